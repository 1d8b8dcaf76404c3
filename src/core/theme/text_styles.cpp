#include "core/theme/text_styles.h"

#include <QHashFunctions>

#include <cmath>

namespace strovane {
namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

QColor mixColor(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(
        static_cast<float>(mix(a.redF(), b.redF(), t)), static_cast<float>(mix(a.greenF(), b.greenF(), t)),
        static_cast<float>(mix(a.blueF(), b.blueF(), t)), static_cast<float>(mix(a.alphaF(), b.alphaF(), t)));
}

} // namespace

WTextStyle WTextStyle::merged(const WTextStyle& base) const {
    WTextStyle s = *this;
    if (s.fontSize <= 0)
        s.fontSize = base.fontSize;
    if (s.weight <= 0)
        s.weight = base.weight;
    if (s.height <= 0)
        s.height = base.height;
    if (!s.color)
        s.color = base.color;
    s.underline = s.underline || base.underline;
    return s;
}

QFont WTextStyle::font() const {
    QFont f(QString::fromLatin1(kThemeFontFamily));
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize > 0 ? fontSize : 14))));
    f.setWeight(static_cast<QFont::Weight>(weight > 0 ? weight : 400));
    f.setUnderline(underline);
    return f;
}

double WTextStyle::lineHeightPx() const {
    const double size = fontSize > 0 ? fontSize : 14;
    // Without a factor, the font's own line spacing (Open Sans: about 1.36 of its size).
    return size * (height > 0 ? height : 1.36);
}

WTextStyle WTextStyle::lerp(const WTextStyle& a, const WTextStyle& b, double t) {
    if (std::isnan(t))
        t = 1;
    WTextStyle r;
    r.fontSize = mix(a.fontSize, b.fontSize, t);
    r.height = mix(a.height, b.height, t);
    r.weight =
        a.weight == b.weight ? a.weight : static_cast<int>(std::lround(mix(a.weight, b.weight, t) / 100.0)) * 100;
    if (a.color && b.color)
        r.color = mixColor(*a.color, *b.color, t);
    else
        r.color = t < 0.5 ? a.color : b.color;
    r.underline = t < 0.5 ? a.underline : b.underline;
    return r;
}

size_t qHash(const WTextStyle& style, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, style.fontSize);
    seed = combine(seed, style.weight);
    seed = combine(seed, style.height);
    seed = combine(seed, style.color ? style.color->rgba() : 0u);
    seed = combine(seed, style.color.has_value());
    return combine(seed, style.underline);
}

WTextStyleExt WTextStyleExt::lerp(const WTextStyleExt* other, double t) const {
    if (!other)
        return *this;
    return WTextStyleExt{WTextStyle::lerp(buttonLarge, other->buttonLarge, t),
                         WTextStyle::lerp(buttonMedium, other->buttonMedium, t),
                         WTextStyle::lerp(buttonSmall, other->buttonSmall, t),
                         WTextStyle::lerp(tileTitle, other->tileTitle, t),
                         WTextStyle::lerp(captionSemiBold, other->captionSemiBold, t),
                         WTextStyle::lerp(bodySemiBold, other->bodySemiBold, t)};
}

size_t qHash(const WTextStyleExt& ext, size_t seed) {
    QtPrivate::QHashCombine combine;
    for (const WTextStyle* s : {&ext.buttonLarge, &ext.buttonMedium, &ext.buttonSmall, &ext.tileTitle,
                                &ext.captionSemiBold, &ext.bodySemiBold})
        seed = combine(seed, qHash(*s));
    return seed;
}

QStringList monospaceFamilies() {
    return {QStringLiteral("Cascadia Code"), QStringLiteral("Consolas"), QStringLiteral("Menlo"),
            QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")};
}

} // namespace strovane
