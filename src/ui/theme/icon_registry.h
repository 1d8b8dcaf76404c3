#pragma once

#include <QColor>
#include <QPixmap>

namespace strovane {

// A glyph of the program's icon set "QuorlenIcons", named by its code point.
struct WIcon {
    char32_t codePoint = 0;
    friend bool operator==(const WIcon&, const WIcon&) = default;
};

// Named glyphs the kit itself uses.
namespace WIcons {
inline constexpr WIcon close{0xE93E};
inline constexpr WIcon warning{0xEB53};
inline constexpr WIcon refresh{60051};
inline constexpr WIcon back{59688};
inline constexpr WIcon forward{59682};
inline constexpr WIcon history{60048};
inline constexpr WIcon search{0xEAB6};
inline constexpr WIcon splitMenu{59788};
inline constexpr WIcon dropdown{60348};
inline constexpr WIcon submenu{59680};
inline constexpr WIcon collapsed{59679};
inline constexpr WIcon passwordShown{0xEB0B};
inline constexpr WIcon passwordHidden{0xEB65};
} // namespace WIcons

// Draws the program's glyphs. Each known code point maps to a drawing of the installed icon font;
// an unknown one draws a visible placeholder box. Tinted renders are cached.
class IconRegistry {
public:
    static bool isKnown(WIcon icon);
    // The glyph at `size` logical pixels in `color`, for a screen of `devicePixelRatio`.
    static QPixmap pixmap(WIcon icon, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // A Font Awesome glyph (card brands), with the same caching; a placeholder when the font is missing.
    static QPixmap brandPixmap(char32_t codePoint, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // How many renders are cached (tests check that a second request reuses the first).
    static int cacheSize();
};

} // namespace strovane
