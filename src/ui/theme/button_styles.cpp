#include "ui/theme/button_styles.h"

#include <QHashFunctions>

#include <cmath>

namespace strovane {
namespace {

using S = WidgetState;
const QColor kWhite = QColor::fromRgba(0xFFFFFFFF);
const QColor kTransparent = QColor::fromRgba(0x00000000);

constexpr CornerRadii kRadius6{6, 6, 6, 6};

template <class T> size_t hashProp(const StateProp<T>& prop, size_t seed) {
    QtPrivate::QHashCombine combine;
    for (const auto& rule : prop.rules) {
        seed = combine(seed, rule.all.toInt());
        seed = combine(seed, rule.none.toInt());
        seed = combine(seed, rule.value.has_value());
        if (rule.value) {
            if constexpr (std::is_same_v<T, QColor>)
                seed = combine(seed, rule.value->rgba());
            else
                seed = combine(seed, qHash(*rule.value));
        }
    }
    return seed;
}

template <class Ext> Ext pickExt(const Ext& self, const Ext* other, double t) {
    if (!other)
        return self;
    return lerpTakesOther(t) ? *other : self;
}

} // namespace

bool lerpTakesOther(double t) {
    return std::isnan(t) || t >= 0.5;
}

QColor towardsBlack(const QColor& color, double factor) {
    auto mix = [factor](int v) {
        return static_cast<int>(std::lround(v + (0 - v) * factor));
    };
    auto mixAlpha = [factor](int v) {
        return static_cast<int>(std::lround(v + (255 - v) * factor));
    };
    return QColor(mix(color.red()), mix(color.green()), mix(color.blue()), mixAlpha(color.alpha()));
}

size_t qHash(const ButtonStyle& s, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = hashProp(s.textStyle, seed);
    seed = hashProp(s.background, seed);
    seed = hashProp(s.foreground, seed);
    seed = hashProp(s.overlay, seed);
    seed = combine(seed, s.padding.left());
    seed = combine(seed, s.padding.top());
    seed = combine(seed, s.padding.right());
    seed = combine(seed, s.padding.bottom());
    seed = combine(seed, s.minimumSize.width());
    seed = combine(seed, s.minimumSize.height());
    seed = combine(seed, s.fixedSize ? s.fixedSize->width() * 65536 + s.fixedSize->height() : -1);
    seed = combine(seed, s.iconSize);
    seed = combine(seed,
                   s.radius.topLeft + 10 * s.radius.topRight + 100 * s.radius.bottomLeft + 1000 * s.radius.bottomRight);
    seed = hashProp(s.shapeSide, seed);
    seed = hashProp(s.outline, seed);
    return combine(seed, s.clickableCursor);
}

ButtonStyle wButtonStyle() {
    ButtonStyle s;
    s.textStyle = wTextStyleExt().buttonMedium;
    s.padding = QMargins(12, 6, 12, 6);
    s.minimumSize = QSize(80, 34);
    s.iconSize = 16;
    s.radius = kRadius6;
    return s;
}

namespace {
// The base shape gains a disabled-border side while pressed or disabled.
ButtonStyle withBaseShapeSide(ButtonStyle s, const WSemanticColors& c) {
    s.shapeSide = rules<QColor>().when(S::pressed, c.borderDisabled).when(S::disabled, c.borderDisabled).otherwise({});
    return s;
}
} // namespace

ButtonStyle largeButtonStyle(ButtonStyle s) {
    s.minimumSize = QSize(100, 44);
    s.padding = QMargins(16, 8, 16, 8);
    s.textStyle = wTextStyleExt().buttonLarge;
    s.iconSize = 20;
    return s;
}

ButtonStyle smallButtonStyle(ButtonStyle s) {
    s.minimumSize = QSize(50, 26);
    s.padding = QMargins(10, 4, 10, 4);
    s.textStyle = wTextStyleExt().buttonSmall;
    s.iconSize = 12;
    return s;
}

ButtonStyle wFilledButtonStyle(const WSemanticColors& c) {
    ButtonStyle s = withBaseShapeSide(wButtonStyle(), c);
    s.background =
        rules<QColor>().when(S::disabled, c.fillDisabled).when(S::hovered, c.accentBrand500).otherwise(c.brandPrimary);
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(kWhite);
    s.overlay = rules<QColor>().when(S::pressed, c.overlayPressed).when(S::hovered, c.accentBrand500).otherwise({});
    return s;
}

ButtonStyle wElevatedButtonStyle(const WSemanticColors& c) {
    ButtonStyle s = wButtonStyle();
    s.background =
        rules<QColor>().when(S::disabled, c.fillDisabled).when(S::pressed, c.fillPressed).otherwise(c.fillBrandSubtle);
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.textBrand);
    s.overlay = rules<QColor>().when(S::pressed, c.overlayPressed).otherwise({});
    s.shapeSide = rules<QColor>().when(S::disabled, c.borderDisabled).otherwise(c.borderBrandSubtle);
    return s;
}

ButtonStyle wOutlinedButtonStyle(const WSemanticColors& c) {
    ButtonStyle s = wButtonStyle();
    s.background = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise({});
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.textBrand);
    s.overlay = rules<QColor>().when(S::pressed, c.overlayPressed).when(S::hovered, c.overlayBrandHover).otherwise({});
    s.shapeSide = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise(c.border200);
    s.outline = rules<QColor>().when(S::disabled, c.borderDisabled).otherwise(c.border200);
    return s;
}

ButtonStyle wTextButtonStyle(const WSemanticColors& c) {
    ButtonStyle s = withBaseShapeSide(wButtonStyle(), c);
    s.background = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise({});
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.textBrand);
    s.overlay = rules<QColor>().when(S::pressed, c.overlayPressed).otherwise({});
    return s;
}

ButtonStyle wDestructiveButtonStyle(const WSemanticColors& c) {
    ButtonStyle s = withBaseShapeSide(wButtonStyle(), c);
    s.background = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise(c.accentDanger400);
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(kWhite);
    s.overlay = rules<QColor>()
                    .when(S::pressed, c.overlayDangerPressed)
                    .when(S::hovered, c.overlayDestructiveHover)
                    .otherwise({});
    return s;
}

ButtonStyle applySecondaryOverrides(const WSemanticColors& c, ButtonSize size) {
    ButtonStyle s = wFilledButtonStyle(c);
    if (size == ButtonSize::Small)
        s = smallButtonStyle(s);
    else if (size == ButtonSize::Large)
        s = largeButtonStyle(s);
    s.background = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise(c.fillBrandSubtle);
    s.foreground =
        rules<QColor>().when(S::disabled, c.textDisabled).when(S::pressed, c.accentBrand600).otherwise(c.textBrand);
    s.overlay = rules<QColor>().when(S::pressed, c.overlayPressed).when(S::hovered, c.overlayBrandHover).otherwise({});
    s.radius = kRadius6;
    s.shapeSide = rules<QColor>().when(S::disabled, c.borderDisabled).otherwise(c.borderBrand);
    return s;
}

ButtonStyle applyOnboardingOverrides(const WSemanticColors& c) {
    ButtonStyle s = wFilledButtonStyle(c);
    s.background = rules<QColor>()
                       .when(S::disabled, c.fillDisabled)
                       .when(S::pressed, towardsBlack(c.accentOnboarding, 0.3))
                       .when(S::hovered, towardsBlack(c.accentOnboarding, 0.15))
                       .otherwise(c.accentOnboarding);
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.textInverse);
    s.overlay = StateProp<QColor>(kTransparent);
    return s;
}

ButtonStyle applySecondaryOnboardingOverrides(const WSemanticColors& c) {
    ButtonStyle s = wFilledButtonStyle(c);
    s.background = rules<QColor>().when(S::disabled, c.fillDisabled).otherwise(c.fillBrandSubtle);
    s.foreground = rules<QColor>()
                       .when(S::disabled, c.textDisabled)
                       .when(S::pressed, towardsBlack(c.accentOnboarding, 0.3))
                       .when(S::hovered, towardsBlack(c.accentOnboarding, 0.15))
                       .otherwise(c.accentOnboarding);
    s.overlay = StateProp<QColor>(kTransparent);
    s.radius = kRadius6;
    s.shapeSide = rules<QColor>()
                      .when(S::disabled, c.borderDisabled)
                      .when(S::pressed, towardsBlack(c.accentOnboarding, 0.3))
                      .when(S::hovered, towardsBlack(c.accentOnboarding, 0.15))
                      .otherwise(c.accentOnboarding);
    return s;
}

ButtonStyle baseLinkButtonStyle(const WSemanticColors& c, const WTextStyle& text) {
    ButtonStyle s = wTextButtonStyle(c);
    WTextStyle underlined = text;
    underlined.underline = true;
    s.textStyle = rules<WTextStyle>().when(S::hovered, underlined).otherwise(text);
    s.background = StateProp<QColor>(kTransparent);
    s.overlay = StateProp<QColor>(kTransparent);
    return s;
}

ButtonStyle applyTextOnboardingOverrides(const WSemanticColors& c) {
    ButtonStyle s = wTextButtonStyle(c);
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.accentOnboarding);
    return s;
}

ButtonStyle destructiveButtonStyle(ButtonStyle s, const WSemanticColors& c) {
    s.foreground = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(c.textDestructive);
    s.overlay =
        rules<QColor>().when(S::pressed, c.overlayDangerPressed).when(S::hovered, c.overlayDangerHover).otherwise({});
    s.outline = rules<QColor>().when(S::disabled, c.borderDisabled).otherwise(c.borderDestructive);
    return s;
}

WFilledButtonExt wFilledButtonExt(const WSemanticColors& c) {
    const ButtonStyle base = wFilledButtonStyle(c);
    return {applySecondaryOverrides(c, ButtonSize::Medium),
            smallButtonStyle(base),
            applySecondaryOverrides(c, ButtonSize::Small),
            largeButtonStyle(base),
            applySecondaryOverrides(c, ButtonSize::Large),
            applyOnboardingOverrides(c),
            applySecondaryOnboardingOverrides(c)};
}

WElevatedButtonExt wElevatedButtonExt(const WSemanticColors& c) {
    const ButtonStyle base = wElevatedButtonStyle(c);
    return {smallButtonStyle(base), largeButtonStyle(base)};
}

WDestructiveButtonExt wDestructiveButtonExt(const WSemanticColors& c) {
    const ButtonStyle base = wDestructiveButtonStyle(c);
    return {smallButtonStyle(base), base, largeButtonStyle(base)};
}

WOutlinedButtonExt wOutlinedButtonExt(const WSemanticColors& c) {
    const ButtonStyle base = wOutlinedButtonStyle(c);
    return {smallButtonStyle(base), largeButtonStyle(base), destructiveButtonStyle(base, c)};
}

WTextButtonExt wTextButtonExt(const WSemanticColors& c) {
    const ButtonStyle base = wTextButtonStyle(c);
    const WTextStyleExt text = wTextStyleExt();
    return {baseLinkButtonStyle(c, text.buttonMedium), smallButtonStyle(base),
            baseLinkButtonStyle(c, text.buttonSmall),  largeButtonStyle(base),
            baseLinkButtonStyle(c, text.buttonLarge),  applyTextOnboardingOverrides(c)};
}

WFilledButtonExt WFilledButtonExt::lerp(const WFilledButtonExt* other, double t) const {
    return pickExt(*this, other, t);
}
WElevatedButtonExt WElevatedButtonExt::lerp(const WElevatedButtonExt* other, double t) const {
    return pickExt(*this, other, t);
}
WDestructiveButtonExt WDestructiveButtonExt::lerp(const WDestructiveButtonExt* other, double t) const {
    return pickExt(*this, other, t);
}
WOutlinedButtonExt WOutlinedButtonExt::lerp(const WOutlinedButtonExt* other, double t) const {
    return pickExt(*this, other, t);
}
WTextButtonExt WTextButtonExt::lerp(const WTextButtonExt* other, double t) const {
    return pickExt(*this, other, t);
}

namespace {
template <class... Styles> size_t hashStyles(size_t seed, const Styles&... styles) {
    QtPrivate::QHashCombine combine;
    ((seed = combine(seed, qHash(styles))), ...);
    return seed;
}
} // namespace

size_t qHash(const WFilledButtonExt& e, size_t seed) {
    return hashStyles(seed, e.secondary, e.small, e.secondarySmall, e.large, e.secondaryLarge, e.onboarding,
                      e.secondaryOnboarding);
}
size_t qHash(const WElevatedButtonExt& e, size_t seed) {
    return hashStyles(seed, e.small, e.large);
}
size_t qHash(const WDestructiveButtonExt& e, size_t seed) {
    return hashStyles(seed, e.small, e.medium, e.large);
}
size_t qHash(const WOutlinedButtonExt& e, size_t seed) {
    return hashStyles(seed, e.small, e.large, e.destructive);
}
size_t qHash(const WTextButtonExt& e, size_t seed) {
    return hashStyles(seed, e.link, e.small, e.linkSmall, e.large, e.linkLarge, e.onboarding);
}

} // namespace strovane
