#pragma once

#include "core/theme/theme_helper.h"

#include <QColor>

#include <functional>
#include <optional>

namespace strovane {

// Palette steps with a dark and a light value (ARGB), dark first.
#define STROVANE_PALETTE_COLORS(X)                                                                                     \
    X(fill100, 0xFF161B26, 0xFFFFFFFF)                                                                                 \
    X(fill200, 0xFF0C111D, 0xFFF9F9F9)                                                                                 \
    X(text100, 0xFF73767D, 0xFF999999)                                                                                 \
    X(text400, 0xFFFFFFFF, 0xFF0D0D0D)                                                                                 \
    X(border200, 0xFF2F3441, 0xFFD9D9D9)                                                                               \
    X(fillBrand100, 0xFF101D2F, 0xFFFAFCFF)                                                                            \
    X(accentBrand100, 0xFF01131C, 0xFFE7F7FE)                                                                          \
    X(accentBrand300, 0xFF065C98, 0xFF54B6F8)                                                                          \
    X(accentBrand600, 0xFF93DBFB, 0xFF022131)                                                                          \
    X(accentCaution100, 0xFF322C01, 0xFFFFF8D6)                                                                        \
    X(accentCaution300, 0xFF988706, 0xFFF6D623)                                                                        \
    X(accentCaution600, 0xFFFBEF93, 0xFF312C02)                                                                        \
    X(accentDanger100, 0xFF280101, 0xFFFFE0E0)                                                                         \
    X(accentDanger300, 0xFF980606, 0xFFF85454)                                                                         \
    X(accentDanger600, 0xFFFB9393, 0xFF530303)                                                                         \
    X(accentSuccess400, 0xFF3FBF08, 0xFF0FB800)                                                                        \
    X(accentUpdate100, 0xFF1A0230, 0xFFF5F3FF)                                                                         \
    X(accentUpdate300, 0xFF7C3AED, 0xFFA020F0)                                                                         \
    X(accentUpdate600, 0xFFD8B4FE, 0xFF4C1D95)                                                                         \
    X(accentWarning100, 0xFF361D02, 0xFFFFEEDB)                                                                        \
    X(accentWarning300, 0xFF985106, 0xFFFFB057)                                                                        \
    X(accentWarning400, 0xFFE67C0A, 0xFFFF8800)                                                                        \
    X(accentWarning600, 0xFFFBC993, 0xFF844706)                                                                        \
    X(productsZorvLogo, 0xFFFF1131, 0xFFFF1131)

// Palette colours for code that has no widget at hand. Each getter follows the brightness of the
// main window's theme at the moment of the call; nothing is cached.
class WColors {
public:
#define STROVANE_DECLARE_PALETTE(name, dark, light) static QColor name();
    STROVANE_PALETTE_COLORS(STROVANE_DECLARE_PALETTE)
#undef STROVANE_DECLARE_PALETTE

    // The main window installs where its brightness is read; an empty function (or a source that
    // answers nothing) means there is no main window yet, and the getters throw std::logic_error.
    using BrightnessSource = std::function<std::optional<Brightness>()>;
    static void setMainWindowBrightnessSource(BrightnessSource source);

    // The two values of a getter by its name, for tests and for callers holding a brightness.
    static QColor pick(Brightness brightness, QRgb dark, QRgb light) {
        return QColor::fromRgba(brightness == Brightness::dark ? dark : light);
    }

private:
    static Brightness mainWindowBrightness();
};

} // namespace strovane
