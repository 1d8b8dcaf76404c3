#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace strovane {

// The family of every theme text style. Debian's package names the family "Open Sans"; the
// widget layer maps one name onto the other.
inline constexpr const char* kThemeFontFamily = "OpenSans";

// A text style in logical pixels. Zero size, weight or height means "unset": the surrounding
// style or the toolkit default applies.
struct WTextStyle {
    WTextStyle() = default;
    WTextStyle(double size, int weight, double height, std::optional<QColor> color = std::nullopt,
               bool underline = false)
        : fontSize(size), weight(weight), height(height), color(std::move(color)), underline(underline) {}

    double fontSize = 0;
    int weight = 0;    // 100..900; 400 regular, 600 semi-bold
    double height = 0; // line height as a multiple of the size
    std::optional<QColor> color;
    bool underline = false;

    friend bool operator==(const WTextStyle&, const WTextStyle&) = default;

    WTextStyle withColor(const QColor& c) const {
        WTextStyle s = *this;
        s.color = c;
        return s;
    }
    WTextStyle withWeight(int w) const {
        WTextStyle s = *this;
        s.weight = w;
        return s;
    }
    WTextStyle withSize(double px) const {
        WTextStyle s = *this;
        s.fontSize = px;
        return s;
    }
    // Fills the unset parts from `base`.
    WTextStyle merged(const WTextStyle& base) const;

    // The font of this style in the theme family (unset parts: 14 px, regular).
    QFont font() const;
    // The line height in pixels (the size when no height factor is set).
    double lineHeightPx() const;

    // Blends two styles: sizes, weights, heights and colours continuously (weights snap to the
    // nearest hundred), the underline switches at the middle. NaN counts as the end.
    static WTextStyle lerp(const WTextStyle& a, const WTextStyle& b, double t);
};

size_t qHash(const WTextStyle& style, size_t seed = 0);

// The six extra text styles of the design system, all semi-bold and without colour.
struct WTextStyleExt {
    WTextStyle buttonLarge{16, 600, 1.35};
    WTextStyle buttonMedium{14, 600, 1.37};
    WTextStyle buttonSmall{12, 600, 1.3};
    WTextStyle tileTitle{14, 600, 1.35};
    WTextStyle captionSemiBold{12, 600, 1.3};
    WTextStyle bodySemiBold{16, 600, 1.35};

    // The names some screens use for the same styles.
    const WTextStyle& large() const { return buttonLarge; }
    const WTextStyle& medium() const { return buttonMedium; }
    const WTextStyle& small() const { return buttonSmall; }
    const WTextStyle& mediumAlt() const { return tileTitle; }
    const WTextStyle& smallAlt() const { return captionSemiBold; }
    const WTextStyle& largeAlt() const { return bodySemiBold; }

    friend bool operator==(const WTextStyleExt&, const WTextStyleExt&) = default;

    // Absent other: this extension unchanged; otherwise every style blended.
    WTextStyleExt lerp(const WTextStyleExt* other, double t) const;
};

size_t qHash(const WTextStyleExt& ext, size_t seed = 0);

inline WTextStyleExt wTextStyleExt() {
    return {};
}

// The text theme: sizes and line heights only. The display slots and titleSmall stay unset.
struct WTextTheme {
    std::optional<WTextStyle> displayLarge, displayMedium, displaySmall;
    std::optional<WTextStyle> headlineLarge{WTextStyle{32, 0, 1.38}};
    std::optional<WTextStyle> headlineMedium{WTextStyle{24, 0, 1.38}};
    std::optional<WTextStyle> headlineSmall{WTextStyle{22, 0, 1.35}};
    std::optional<WTextStyle> titleLarge{WTextStyle{20, 0, 1.35}};
    std::optional<WTextStyle> titleMedium{WTextStyle{18, 0, 1.4}};
    std::optional<WTextStyle> titleSmall;
    std::optional<WTextStyle> bodyLarge{WTextStyle{16, 0, 1.35}};
    std::optional<WTextStyle> bodyMedium{WTextStyle{14, 0, 1.35}};
    std::optional<WTextStyle> bodySmall{WTextStyle{12, 0, 1.35}};
    std::optional<WTextStyle> labelLarge{WTextStyle{16, 0, 1.35}};
    std::optional<WTextStyle> labelMedium{WTextStyle{14, 0, 1.35}};
    std::optional<WTextStyle> labelSmall{WTextStyle{12, 0, 1.35}};

    friend bool operator==(const WTextTheme&, const WTextTheme&) = default;
};

inline WTextTheme wTextTheme() {
    return {};
}

// The families tried for secrets and other fixed-width text, in order.
QStringList monospaceFamilies();

} // namespace strovane
