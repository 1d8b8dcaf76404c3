#include "ui/widgets/button_painter.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace strovane {
namespace {

constexpr int kGap = 8;

WTextStyle textOf(const ButtonStyle& style, WidgetStates states) {
    return style.textStyle.resolve(states).value_or(wTextStyleExt().buttonMedium);
}

double widestWord(const QFontMetricsF& fm, const QString& label) {
    double widest = 0;
    for (const QString& word : label.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// A wrapping caption too narrow for its widest word beside the icon gives the icon's room to the text.
bool showsIcon(const ButtonContent& content, const QFontMetricsF& fm, double innerWidth, int iconSize) {
    if (!content.icon)
        return false;
    if (!content.wrap || content.label.isEmpty())
        return true;
    return widestWord(fm, content.label) <= innerWidth - iconSize - kGap;
}

int flags(const ButtonContent& content) {
    return (content.wrap ? Qt::TextWordWrap : Qt::TextSingleLine) | Qt::AlignVCenter |
           (content.center ? Qt::AlignHCenter : Qt::AlignLeft);
}

} // namespace

QPainterPath roundedPath(const QRectF& r, const CornerRadii& c) {
    QPainterPath path;
    const double maxR = std::min(r.width(), r.height()) / 2;
    const double tl = std::min(c.topLeft, maxR), tr = std::min(c.topRight, maxR);
    const double bl = std::min(c.bottomLeft, maxR), br = std::min(c.bottomRight, maxR);
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

void paintButton(QPainter& p, const QRectF& rect, const ButtonStyle& style, WidgetStates states,
                 const ButtonContent& content, qreal dpr) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const std::optional<QColor> side = style.side(states);
    const QRectF box = side ? rect.adjusted(0.5, 0.5, -0.5, -0.5) : rect;
    const QPainterPath path = roundedPath(box, style.radius);
    if (const auto bg = style.background.resolve(states))
        p.fillPath(path, *bg);
    // The overlay is an ink over the background while hovered, focused or pressed.
    if (states & (WidgetState::hovered | WidgetState::pressed | WidgetState::focused)) {
        if (const auto overlay = style.overlay.resolve(states); overlay && overlay->alpha() > 0)
            p.fillPath(path, *overlay);
    }
    if (side && side->alpha() > 0) {
        p.setPen(QPen(*side, 1));
        p.drawPath(path);
    }

    const QColor fg = style.foreground.resolve(states).value_or(QColor(Qt::black));
    const WTextStyle text = textOf(style, states);
    const QRectF inner = rect.marginsRemoved(style.padding.toMarginsF());
    const QFont font = text.font();
    const QFontMetricsF fm(font);
    const int iconSize = style.iconSize > 0 ? style.iconSize : 16;
    const bool icon = showsIcon(content, fm, inner.width(), iconSize);
    const double iconW = icon ? iconSize + (content.label.isEmpty() ? 0 : kGap) : 0;
    double textW = content.label.isEmpty() ? 0 : fm.horizontalAdvance(content.label);
    if (content.wrap || textW > inner.width() - iconW)
        textW = std::max(0.0, inner.width() - iconW);
    const double total = iconW + textW;
    double x = content.center ? inner.left() + std::max(0.0, (inner.width() - total) / 2) : inner.left();
    if (icon) {
        const QPixmap pm = IconRegistry::pixmap(*content.icon, iconSize, fg, dpr);
        p.drawPixmap(QPointF(x, inner.center().y() - iconSize / 2.0), pm);
        x += iconW;
    }
    if (!content.label.isEmpty()) {
        p.setFont(font);
        p.setPen(fg);
        const QRectF textRect(x, inner.top(), textW, inner.height());
        const QString shown = content.wrap ? content.label : fm.elidedText(content.label, Qt::ElideRight, textW + 0.5);
        p.drawText(textRect, flags(content), shown);
    }
    p.restore();
}

QSize buttonSizeHint(const ButtonStyle& style, WidgetStates states, const ButtonContent& content) {
    const WTextStyle text = textOf(style, states);
    const QFontMetricsF fm(text.font());
    const int iconSize = style.iconSize > 0 ? style.iconSize : 16;
    double w = content.label.isEmpty() ? 0 : fm.horizontalAdvance(content.label);
    if (content.icon)
        w += iconSize + (content.label.isEmpty() ? 0 : kGap);
    double h = std::max<double>(content.icon ? iconSize : 0, content.label.isEmpty() ? 0 : text.lineHeightPx());
    QSize size(static_cast<int>(std::ceil(w)) + style.padding.left() + style.padding.right(),
               static_cast<int>(std::ceil(h)) + style.padding.top() + style.padding.bottom());
    size = size.expandedTo(style.minimumSize);
    if (style.fixedSize)
        size = *style.fixedSize;
    return size;
}

int buttonHeightForWidth(const ButtonStyle& style, WidgetStates states, const ButtonContent& content, int width) {
    const WTextStyle text = textOf(style, states);
    const QFontMetricsF fm(text.font());
    const int iconSize = style.iconSize > 0 ? style.iconSize : 16;
    const double innerW = width - style.padding.left() - style.padding.right();
    const bool icon = showsIcon(content, fm, innerW, iconSize);
    const double iconW = icon ? iconSize + kGap : 0;
    const double textW = std::max(1.0, innerW - iconW);
    const QRectF bounds = fm.boundingRect(QRectF(0, 0, textW, 10000), Qt::TextWordWrap, content.label);
    const double h = std::max<double>(icon ? iconSize : 0, bounds.height());
    return std::max(style.minimumSize.height(),
                    static_cast<int>(std::ceil(h)) + style.padding.top() + style.padding.bottom());
}

} // namespace strovane
