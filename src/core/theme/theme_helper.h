#pragma once

#include "core/theme/semantic_colors.h"

#include <QColor>
#include <QString>

#include <optional>

namespace strovane {

class SharedPreferences;

// Brightness of the theme in force where a colour is used.
enum class Brightness { light, dark };

// Purpose colours with a dark and a light value (ARGB), dark first. One list, so the named
// accessors and the lookup by name cannot drift apart.
#define STROVANE_THEME_COLORS(X)                                                                                       \
    X(getErrorColor, 0xFFF20000, 0xFFFF1A1A)                                                                           \
    X(getWarningColor, 0xFFD4B100, 0xFFFFCC00)                                                                         \
    X(getInformationColor, 0xFF3AA3FF, 0xFF0068C3)                                                                     \
    X(getPrimaryColor, 0xFF3AA3FF, 0xFF0068C3)                                                                         \
    X(getMessageSectionAccentColor, 0xFF3AA3FF, 0xFF0087FE)                                                            \
    X(accentInformation100, 0xFF01131C, 0xFFE7F7FE)                                                                    \
    X(getCheckoutButtonBackgroundColor, 0xFF262D21, 0xFFEFF6EA)                                                        \
    X(getPlatformTextThemeColor, 0xFFFFFFFF, 0xFF000000)                                                               \
    X(getBarrierColor, 0xFF000000, 0xFFFFFFFF)                                                                         \
    X(getDesktopTooltipTextColor, 0xFF000000, 0xFFFFFFFF)                                                              \
    X(getPlatformSubtitleColor, 0x99FFFFFF, 0x99000000)                                                                \
    X(getTextSecondaryColor, 0x99FFFFFF, 0x99000000)                                                                   \
    X(getTextPrimaryColor, 0xCCFFFFFF, 0xCC000000)                                                                     \
    X(getTextTertiaryColor, 0x66FFFFFF, 0x66000000)                                                                    \
    X(getDisabledColor, 0x66FFFFFF, 0x66000000)                                                                        \
    X(getBorderColor, 0x1FFFFFFF, 0x1F000000)                                                                          \
    X(getDefaultStatus, 0x4DFFFFFF, 0x4D000000)                                                                        \
    X(getDefaultStatusBackground, 0x0DFFFFFF, 0x0D000000)                                                              \
    X(getMenuHeaderTextColor, 0xFFBDBDBD, 0x99000000)                                                                  \
    X(getDisabledTextFieldColor, 0xFF707070, 0xFFBDBDBD)                                                               \
    X(getPlatformPasswordThemeColor, 0xFFBDBDBD, 0xFF999999)                                                           \
    X(getPlatformHintThemeColor, 0xFF525252, 0xFFBDBDBD)                                                               \
    X(getPlatformBackgroundCardColor, 0xFF333333, 0xFFD7D7D7)                                                          \
    X(getPlatformFieldColor, 0xFF202020, 0xFFFAFAFA)                                                                   \
    X(getPlatformDivider2Color, 0xFF212121, 0xFFEEEEEE)                                                                \
    X(getPlatformListTile2Color, 0xFF1F1F1F, 0xFFEEEEEE)                                                               \
    X(getPlatformButtonsColor, 0xFFBDBDBD, 0xFF616161)                                                                 \
    X(getPlatformSectionTitleColor, 0xFFD6D6D6, 0xFF212121)                                                            \
    X(getShimmerBaseColor, 0xFF424242, 0xFFE0E0E0)                                                                     \
    X(getShimmerHightlightColor, 0xFF757575, 0xFFF5F5F5)                                                               \
    X(getDataTableEvenColor, 0xFF141414, 0xFFFFFFFF)                                                                   \
    X(getDataTableUnevenColor, 0xFF0A0A0A, 0xFFF8F8F8)                                                                 \
    X(getMobileTreeviewTileColor, 0x00000000, 0xFFFFFFFF)                                                              \
    X(getDesktopTitleColor, 0xFF8E8E8E, 0xFF0068C3)                                                                    \
    X(getDesktopTextColor, 0xFFE0E0E0, 0xFF2A2A2A)                                                                     \
    X(getDesktopSubtitleColor, 0xFFE0E0E0, 0xFF696969)                                                                 \
    X(getDesktopSubtitle2Color, 0xFF999999, 0xFF696969)                                                                \
    X(getDesktopDashboardBackground, 0xFF1A1A1A, 0xFFF2F7FC)                                                           \
    X(getDesktopListBackgroundColor, 0xFF222222, 0xFFF7FBFF)                                                           \
    X(getDesktopFilterBackground, 0xFF252525, 0xFFFFFFFF)                                                              \
    X(getDesktopFormBackgroundColor, 0xFF000000, 0xFFFFFFFF)                                                           \
    X(getDesktopFormButtonBarColor, 0xFF212121, 0xFFF5F5F5)                                                            \
    X(getDesktopHoverTileColor, 0xFF2A2A2A, 0xFFF5F5F5)                                                                \
    X(getDesktopSelectedTileColor, 0xFF3D3D3D, 0xFFCFE7FF)                                                             \
    X(getDesktopNewTileColor, 0xFF00294D, 0xFF9AC6FD)                                                                  \
    X(getDesktopHoverIconColor, 0xFF292929, 0x4DD7D7D7)                                                                \
    X(getDesktopSendContentColor, 0xFFFFFFFF, 0xFF212121)                                                              \
    X(getTitleButtonHoverColor, 0xFF00539C, 0xFFE1EDFA)                                                                \
    X(getTempAccessBannerColor, 0xFF00294E, 0xFFBFD9F0)                                                                \
    X(getTempAccessBannerBorderColor, 0xFF0168C3, 0xFF1568C3)                                                          \
    X(getWarningBannerBackgroundColor, 0xFF1C2833, 0xFFE1EDFA)                                                         \
    X(getWarningBannerBarColor, 0xFF075AA3, 0xFF0068C3)                                                                \
    X(getExpiredBannerBackgroundColor, 0xFF361E1E, 0xFFFEE8E8)                                                         \
    X(getExpiredBannerBarColor, 0xFFD31C1C, 0xFFFF1A1A)                                                                \
    X(getArchivedBannerBackgroundColor, 0xFF2A231E, 0xFFECEAEB)                                                        \
    X(getArchivedBannerBarColor, 0xFF763E16, 0xFF8B4513)                                                               \
    X(getDisabledBannerBackgroundColor, 0xFF2B2B2B, 0xFFF5F5F5)                                                        \
    X(getDisabledBannerBarColor, 0xFF818181, 0xFFB8B8B8)                                                               \
    X(getLockedBannerBackgroundColor, 0xFF362A1C, 0xFFFEF2E5)                                                          \
    X(getBrokenBannerBackgroundColor, 0xFF3B3621, 0xFFFFFBE9)                                                          \
    X(getBrokenBannerBarColor, 0xFFD8BB23, 0xFFFFDA23)                                                                 \
    X(getPendingCheckoutBannerBackgroundColor, 0xFF3B2E21, 0xFFFFF2E5)                                                 \
    X(getPendingCheckoutBannerBarColor, 0xFFD36F07, 0xFFFF8200)                                                        \
    X(getCheckedoutByBannerBarColor, 0xFFD31C1C, 0xFFD31C1C)                                                           \
    X(getOutOfSyncBannerBarColor, 0xFFD31B1B, 0xFFFF1A1A)                                                              \
    X(getCheckoutButtonColor, 0xFF61AA30, 0xFF61AA30)

// Corner radii of a rounded-rectangle shape.
struct CornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomLeft = 0;
    double bottomRight = 0;

    friend bool operator==(const CornerRadii&, const CornerRadii&) = default;
};

// Which body text style tree rows use.
enum class BodyTextSize { small, medium, large };

// The program's colours, shapes and small styling decisions by purpose. The widget layer passes
// the brightness of the theme in force, and for purposes that follow the theme, the theme's own
// value; nothing here reads the stored theme preference.
class ThemeHelper {
public:
#define STROVANE_DECLARE_THEME_COLOR(name, dark, light) static QColor name(Brightness brightness);
    STROVANE_THEME_COLORS(STROVANE_DECLARE_THEME_COLOR)
#undef STROVANE_DECLARE_THEME_COLOR

    // A two-valued purpose colour by its accessor's name ("getErrorColor"); nothing when unknown.
    static std::optional<QColor> colorByName(const QString& name, Brightness brightness);

    static bool isDarkMode(Brightness brightness) {
        return brightness == Brightness::dark;
    }
    static bool isLightMode(Brightness brightness) {
        return brightness == Brightness::light;
    }

    // Colours that do not depend on the theme.
    static QColor getPlatformAccentColor() {
        return QColor::fromRgba(0xFF0087F2);
    }
    static QColor getPlatformCredentialColor() {
        return QColor::fromRgba(0xFFEB7800);
    }

    // Colours read from the semantic set of the theme in force.
    static QColor getSuccessColor(const WSemanticColors& colors) {
        return colors.accentSuccess400;
    }
    static QColor getSuccessColor(Brightness brightness) {
        return getSuccessColor(semanticColors(brightness));
    }
    static QColor fill200(const WSemanticColors& colors) {
        return colors.fillField;
    }
    static QColor fill300(const WSemanticColors& colors) {
        return colors.fillSubtle;
    }
    static QColor fillBrand400(const WSemanticColors& colors) {
        return colors.fillMenuHover;
    }
    static QColor accentBrand400(const WSemanticColors& colors) {
        return colors.iconBrand;
    }
    static QColor text100(const WSemanticColors& colors) {
        return colors.textTertiary;
    }
    // The semantic set of a brightness: the dark set for dark, the light set otherwise.
    static WSemanticColors semanticColors(Brightness brightness) {
        return brightness == Brightness::dark ? darkBlueColors() : lightColors();
    }

    // Purposes that take one value from the theme in force.
    static QColor getDesktopBackgroundColor(Brightness brightness, const QColor& scaffoldBackground);
    static QColor geCustomDividerColor(Brightness brightness, const QColor& themeDivider);
    static QColor getExpansionTileBackgroundColor(Brightness brightness, const QColor& hover,
                                                  const QColor& listTileSelected);
    static QColor getAdvancedSearchBackgroundColor(Brightness brightness, const QColor& hover);

    // The avatar palette colour of a name: the sum of its code points modulo 18; black when empty.
    static QColor getAvatarRandomColor(const QString& name);
    // Tree rows use the small body text for size 0, the large for 2, the medium otherwise.
    static BodyTextSize getTreeFontSize(int treeviewSize);
    // The Font Awesome Brands code point of a card type ("visa"), compared case-sensitively.
    static std::optional<char32_t> getCreditCardIconFromType(const QString& type);
    // Stores the theme choice (0 light, 1 dark, 2 system) under "themeValue". Throws StateError
    // ("RefHolder not initialized") without a preferences store.
    static void setThemeSP(SharedPreferences* preferences, int value);

    static const CornerRadii roundShapeTile;
    static const CornerRadii roundTopLeftRightOnly;
    static const CornerRadii roundBottomLeftRightOnly;
    static const CornerRadii halfRoundShapeTile;
    static const CornerRadii slightlyRoundShapeTile;
    static const CornerRadii slightlyRoundTopLeftRightOnly;
};

} // namespace strovane
