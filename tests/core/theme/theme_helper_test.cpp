#include "core/config/state_error.h"
#include "core/prefs/shared_preferences.h"
#include "core/theme/theme_helper.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace strovane {
namespace {

TEST(ThemeHelperTest, PurposeColoursPerTheme) {
    struct Case {
        const char* name;
        QRgb dark;
        QRgb light;
    };
    const Case cases[] = {
        {"getErrorColor", 0xFFF20000, 0xFFFF1A1A},
        {"getMessageSectionAccentColor", 0xFF3AA3FF, 0xFF0087FE},
        {"getPlatformTextThemeColor", 0xFFFFFFFF, 0xFF000000},
        {"getBarrierColor", 0xFF000000, 0xFFFFFFFF},
        {"getMenuHeaderTextColor", 0xFFBDBDBD, 0x99000000},
        {"getPlatformSectionTitleColor", 0xFFD6D6D6, 0xFF212121},
        {"getShimmerHightlightColor", 0xFF757575, 0xFFF5F5F5},
        {"getMobileTreeviewTileColor", 0x00000000, 0xFFFFFFFF},
        {"getDesktopHoverIconColor", 0xFF292929, 0x4DD7D7D7},
        {"getTempAccessBannerBorderColor", 0xFF0168C3, 0xFF1568C3},
        {"getArchivedBannerBarColor", 0xFF763E16, 0xFF8B4513},
        {"getLockedBannerBackgroundColor", 0xFF362A1C, 0xFFFEF2E5},
        {"getOutOfSyncBannerBarColor", 0xFFD31B1B, 0xFFFF1A1A},
        {"getCheckedoutByBannerBarColor", 0xFFD31C1C, 0xFFD31C1C},
        {"getCheckoutButtonColor", 0xFF61AA30, 0xFF61AA30},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(ThemeHelper::colorByName(name, Brightness::dark)->rgba(), c.dark) << c.name;
        EXPECT_EQ(ThemeHelper::colorByName(name, Brightness::light)->rgba(), c.light) << c.name;
    }
    EXPECT_EQ(ThemeHelper::getPrimaryColor(Brightness::dark).rgba(), 0xFF3AA3FFu);
    EXPECT_EQ(ThemeHelper::getPrimaryColor(Brightness::light).rgba(), 0xFF0068C3u);
    EXPECT_FALSE(ThemeHelper::colorByName(QStringLiteral("getNoSuchColor"), Brightness::dark).has_value());
}

TEST(ThemeHelperTest, FractionalOpacitiesRoundHalfAwayFromZero) {
    const struct {
        QColor (*dark)(Brightness);
        double opacity;
    } cases[] = {
        {&ThemeHelper::getTextPrimaryColor, 0.8},      {&ThemeHelper::getTextSecondaryColor, 0.6},
        {&ThemeHelper::getPlatformSubtitleColor, 0.6}, {&ThemeHelper::getTextTertiaryColor, 0.4},
        {&ThemeHelper::getDisabledColor, 0.4},         {&ThemeHelper::getBorderColor, 0.12},
        {&ThemeHelper::getDefaultStatus, 0.3},         {&ThemeHelper::getDefaultStatusBackground, 0.05},
    };
    for (const auto& c : cases) {
        const int alpha = static_cast<int>(std::round(c.opacity * 255));
        EXPECT_EQ(c.dark(Brightness::dark).rgba(), qRgba(255, 255, 255, alpha)) << c.opacity;
        EXPECT_EQ(c.dark(Brightness::light).rgba(), qRgba(0, 0, 0, alpha)) << c.opacity;
    }
}

TEST(ThemeHelperTest, ColoursThatFollowTheTheme) {
    const QColor scaffold(0x10, 0x20, 0x30);
    const QColor divider(0x40, 0x50, 0x60);
    EXPECT_EQ(ThemeHelper::getDesktopBackgroundColor(Brightness::dark, scaffold), scaffold);
    EXPECT_EQ(ThemeHelper::getDesktopBackgroundColor(Brightness::light, scaffold).rgba(), 0xFFF9F9F9u);
    EXPECT_EQ(ThemeHelper::geCustomDividerColor(Brightness::light, divider), divider);
    EXPECT_EQ(ThemeHelper::geCustomDividerColor(Brightness::dark, divider).rgba(), 0xFF333333u);
    EXPECT_EQ(ThemeHelper::getAdvancedSearchBackgroundColor(Brightness::light, divider).rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(ThemeHelper::getExpansionTileBackgroundColor(Brightness::dark, scaffold, divider), scaffold);
    EXPECT_EQ(ThemeHelper::getExpansionTileBackgroundColor(Brightness::light, scaffold, divider), divider);
}

TEST(ThemeHelperTest, AvatarColourFromCodePoints) {
    EXPECT_EQ(ThemeHelper::getAvatarRandomColor(QString()).rgba(), 0xFF000000u);
    EXPECT_EQ(ThemeHelper::getAvatarRandomColor(QStringLiteral("A")).rgba(), 0xFFE67E22u); // 65 % 18 = 11
    // Same code-point sum, same colour.
    EXPECT_EQ(ThemeHelper::getAvatarRandomColor(QStringLiteral("AD")),
              ThemeHelper::getAvatarRandomColor(QStringLiteral("BC")));
    // U+1F600 counts once with its full code point: 128512 % 18 = 10.
    EXPECT_EQ(ThemeHelper::getAvatarRandomColor(QString::fromUcs4(U"\U0001F600", 1)).rgba(), 0xFFF1C40Fu);
}

TEST(ThemeHelperTest, SmallDecisions) {
    EXPECT_EQ(ThemeHelper::getTreeFontSize(0), BodyTextSize::small);
    EXPECT_EQ(ThemeHelper::getTreeFontSize(2), BodyTextSize::large);
    EXPECT_EQ(ThemeHelper::getTreeFontSize(5), BodyTextSize::medium);
    EXPECT_EQ(ThemeHelper::getCreditCardIconFromType(QStringLiteral("visa")), char32_t(0xF1F0));
    EXPECT_FALSE(ThemeHelper::getCreditCardIconFromType(QStringLiteral("Visa")).has_value());
    EXPECT_EQ(ThemeHelper::getCreditCardIconFromType(QStringLiteral("maestro")),
              ThemeHelper::getCreditCardIconFromType(QStringLiteral("mastercard")));
    EXPECT_EQ(ThemeHelper::getCreditCardIconFromType(QStringLiteral("diners_club")), char32_t(0xF24C));
    EXPECT_EQ(ThemeHelper::roundTopLeftRightOnly, (CornerRadii{8, 8, 0, 0}));
    EXPECT_EQ(ThemeHelper::slightlyRoundShapeTile, ThemeHelper::halfRoundShapeTile);
}

TEST(ThemeHelperTest, SetThemeStoresAnIntegerAndNeedsTheStore) {
    EXPECT_THROW(ThemeHelper::setThemeSP(nullptr, 1), StateError);
    QTemporaryDir dir;
    SharedPreferences prefs(dir.filePath(QStringLiteral("p.json")));
    ThemeHelper::setThemeSP(&prefs, 1);
    EXPECT_EQ(prefs.getInt(QStringLiteral("themeValue")), 1);
}

} // namespace
} // namespace strovane
