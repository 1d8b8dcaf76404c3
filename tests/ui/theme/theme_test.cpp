#include "core/theme/w_colors.h"
#include "platform/appearance/platform_brightness.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icon_registry.h"
#include "ui/theme/theme_providers.h"
#include "ui/theme/theme_scope.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace strovane {
namespace {

using S = WidgetState;

TEST(StateRules, FirstMatchingRuleWinsInOrder) {
    const WSemanticColors c = lightColors();
    const ButtonStyle filled = wFilledButtonStyle(c);
    struct Case {
        WidgetStates states;
        std::optional<QColor> background;
        std::optional<QColor> overlay;
    };
    const Case cases[] = {
        {{}, c.brandPrimary, std::nullopt},
        {S::hovered, c.accentBrand500, c.accentBrand500},
        // Disabled comes first, so it beats hovering.
        {S::disabled | S::hovered, c.fillDisabled, c.accentBrand500},
        // The background rule does not look at pressed: it stays hovered while the pointer is there.
        {S::pressed | S::hovered, c.accentBrand500, c.overlayPressed},
        {S::pressed, c.brandPrimary, c.overlayPressed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.states.toInt());
        EXPECT_EQ(filled.background.resolve(k.states), k.background);
        EXPECT_EQ(filled.overlay.resolve(k.states), k.overlay);
    }
    // The base shape shows the disabled-border side only while pressed or disabled.
    EXPECT_EQ(filled.side(S::pressed), c.borderDisabled);
    EXPECT_EQ(filled.side({}), std::nullopt);
}

TEST(StateRules, CheckboxFillNegatedRule) {
    const WSemanticColors c = lightColors();
    EXPECT_EQ(fillColor(S::selected | S::error, c), c.accentDanger400);
    EXPECT_EQ(fillColor(S::disabled, c), c.fillDisabled);
    EXPECT_EQ(fillColor(S::disabled | S::selected, c), c.fillDisabled);
    EXPECT_EQ(fillColor({}, c), std::nullopt);
    EXPECT_EQ(fillColor(S::error, c), std::nullopt);
    EXPECT_EQ(fillColor(S::selected, c), c.brandPrimary);
}

TEST(ButtonStyles, DisabledVariantsAndOutlines) {
    const WSemanticColors c = darkBlueColors();
    const AppTheme t = AppTheme::fromColors(c);
    for (const ButtonStyle* s : {&t.filledButton.secondary, &t.elevatedButton.small, &t.outlinedButton.large,
                                 &t.destructiveButton.medium, &t.textButton.small}) {
        EXPECT_EQ(s->background.resolve(S::disabled), c.fillDisabled);
        EXPECT_EQ(s->foreground.resolve(S::disabled), c.textDisabled);
        EXPECT_EQ(s->side(S::disabled), c.borderDisabled);
    }
    EXPECT_EQ(t.textButton.link.background.resolve(S::disabled), QColor(Qt::transparent));
    EXPECT_EQ(t.outlinedButton.destructive.side({}), c.borderDestructive);
}

TEST(ButtonStyles, SecondarySizesAndLinkHover) {
    const WSemanticColors c = lightColors();
    struct Case {
        ButtonSize size;
        QSize min;
        QMargins padding;
        double text;
    };
    for (const Case& k :
         {Case{ButtonSize::Small, {50, 26}, {10, 4, 10, 4}, 12}, Case{ButtonSize::Medium, {80, 34}, {12, 6, 12, 6}, 14},
          Case{ButtonSize::Large, {100, 44}, {16, 8, 16, 8}, 16}}) {
        const ButtonStyle s = applySecondaryOverrides(c, k.size);
        EXPECT_EQ(s.minimumSize, k.min);
        EXPECT_EQ(s.padding, k.padding);
        EXPECT_EQ(s.textStyle.resolve({})->fontSize, k.text);
    }
    const ButtonStyle link = wTextButtonExt(c).link;
    EXPECT_TRUE(link.textStyle.resolve(S::hovered)->underline);
    EXPECT_FALSE(link.textStyle.resolve({})->underline);
    EXPECT_EQ(link.overlay.resolve(S::hovered), QColor(Qt::transparent));
    // Onboarding: 15 % and 30 % of the way to black, opaque.
    const ButtonStyle onboarding = applyOnboardingOverrides(c);
    EXPECT_EQ(onboarding.background.resolve(S::hovered), QColor(25, 179, 150));
    EXPECT_EQ(onboarding.background.resolve(S::pressed), QColor(20, 148, 123));
}

TEST(ThemeLerp, SwitchesAtHalfAndOnNaN) {
    const AppTheme light = AppTheme::fromColors(lightColors());
    const AppTheme dark = AppTheme::fromColors(darkBlueColors());
    EXPECT_EQ(light.lerp(&dark, 0.49), light);
    EXPECT_EQ(light.lerp(&dark, 0.5), dark);
    EXPECT_EQ(light.lerp(&dark, 1.0), dark);
    EXPECT_EQ(light.lerp(&dark, std::numeric_limits<double>::quiet_NaN()), dark);
    EXPECT_EQ(light.lerp(nullptr, 0.9), light);

    WTextStyleExt a;
    WTextStyleExt b;
    b.buttonLarge = WTextStyle{20, 600, 1.35};
    EXPECT_DOUBLE_EQ(a.lerp(&b, 0.5).buttonLarge.fontSize, 18);
    EXPECT_DOUBLE_EQ(a.lerp(&b, 0.25).buttonLarge.fontSize, 17);
}

TEST(ThemeEquality, EqualFromSameColorsAndChangedByOneStyle) {
    const AppTheme a = AppTheme::fromColors(lightColors());
    AppTheme b = AppTheme::fromColors(lightColors());
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.textButton.large.iconSize = 21;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}

TEST(SemanticColors, RoleNamesMatchTheirLightValues) {
    const WSemanticColors c = lightColors();
    const auto r = c.roles();
    struct Case {
        const char* name;
        QColor value;
        QRgb expected;
    };
    const Case cases[] = {
        {"brand", r.brand(), 0xFF0068C3},
        {"brand500", r.brand500(), 0xFF054A7A},
        {"danger", r.danger(), 0xFFFF0101},
        {"info100", r.info100(), 0xFFEAF5FF},
        {"info200", r.info200(), 0xFF9DDAFB},
        {"fieldFill", r.fieldFill(), 0xFFF9F9F9},
        {"secondaryFill", r.secondaryFill(), 0xFFF1F8FE},
        {"hover", r.hover(), 0x0D000000},
        {"canvas", r.canvas(), 0xFFF9F9F9},
        {"surfaceMuted", r.surfaceMuted(), 0xFFF2F2F2},
        {"surfaceSunken", r.surfaceSunken(), 0xFFECECEC},
        {"surfaceBrandTint", r.surfaceBrandTint(), 0xFFFAFCFF},
        {"scrim", r.scrim(), 0xB2424242},
        {"dividerSoft", r.dividerSoft(), 0xFFF2F2F2},
        {"border", r.border(), 0xFFD9D9D9},
        {"borderStrong", r.borderStrong(), 0xFF999999},
        {"borderSubtle", r.borderSubtle(), 0x0D000000},
        {"borderMuted", r.borderMuted(), 0xFFF2F2F2},
        {"borderBrand", r.borderBrand(), 0x590068C3},
        {"borderDangerSubtle", r.borderDangerSubtle(), 0xFFFB9D9D},
        {"textOnBrand", r.textOnBrand(), 0xFFFFFFFF},
        {"textOnCaution", r.textOnCaution(), 0xFF312C02},
        {"iconDisabled", r.iconDisabled(), 0xFF999999},
        {"fillBrandSelected", r.fillBrandSelected(), 0xFFE1F0FF},
        {"fillBrandHighlight", r.fillBrandHighlight(), 0xFFD1E9FF},
        {"overlayHover", r.overlayHover(), 0xFFFAFCFF},
        {"overlayPressed", r.overlayPressed(), 0x1A9DDAFB},
        {"overlayDestructiveOutlinedHover", r.overlayDestructiveOutlinedHover(), 0x1AFB9D9D},
        {"accentTeal", r.accentTeal(), 0xFF1DD3B0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.value.rgba(), k.expected) << k.name;
    // The same names mean their own colours on the set itself.
    EXPECT_EQ(c.overlayHover.rgba(), 0x0D000000u);
    EXPECT_EQ(c.accentTeal.rgba(), 0xFF33CC99u);
    EXPECT_EQ(darkBlueColors().overlayHover.rgba(), 0x12FFFFFFu);
}

class ThemeFlowTest : public ::testing::Test {
protected:
    void TearDown() override { PlatformBrightness::instance().setOverride(std::nullopt); }
    rx::ProviderContainer container;
};

TEST_F(ThemeFlowTest, ModeDrivesColoursAndThemeData) {
    PlatformBrightness::instance().setOverride(false);
    EXPECT_EQ(container.read(themeModeNotifierProvider), ThemeMode::light);
    EXPECT_EQ(container.read(themeDataProvider).appTheme.colors, lightColors());

    container.notifier(themeModeNotifierProvider).setMode(ThemeMode::dark);
    const AppThemeData& dark = container.read(themeDataProvider);
    EXPECT_EQ(dark.brightness, Brightness::dark);
    EXPECT_EQ(dark.appTheme, AppTheme::fromColors(darkBlueColors()));

    container.notifier(themeModeNotifierProvider).setMode(ThemeMode::system);
    EXPECT_EQ(container.read(themeDataProvider).brightness, Brightness::light);
}

TEST_F(ThemeFlowTest, SystemModeOnDarkPlatformAndStoredValues) {
    PlatformBrightness::instance().setOverride(true);
    container.notifier(themeModeNotifierProvider).setMode(themeModeFromValue(std::nullopt));
    EXPECT_EQ(container.read(themeColorsProvider), darkBlueColors());
    EXPECT_EQ(container.read(themeDataProvider).brightness, Brightness::dark);
    EXPECT_EQ(themeModeFromValue(0), ThemeMode::light);
    EXPECT_EQ(themeModeFromValue(1), ThemeMode::dark);
    EXPECT_EQ(themeModeFromValue(2), ThemeMode::system);
    EXPECT_EQ(themeModeFromValue(7), ThemeMode::light);
    EXPECT_EQ(themeModeFromValue(-1), ThemeMode::light);
}

TEST_F(ThemeFlowTest, NearestScopeAndMainWindowPalette) {
    QWidget window;
    QWidget nav(&window);
    QWidget navButton(&nav);
    QWidget content(&window);
    QWidget orphan;
    EXPECT_THROW(appTheme(&orphan), std::logic_error);

    bindWindowTheme(&window, container, true);
    ThemeScope::install(&nav, themeDataNavigation());
    EXPECT_EQ(appTheme(&content).colors, lightColors());
    EXPECT_EQ(appTheme(&navButton).colors, darkBlueColors());
    EXPECT_EQ(WColors::text400().rgba(), 0xFF0D0D0Du);
    EXPECT_EQ(WColors::productsZorvLogo().rgba(), 0xFFFF1131u);

    container.notifier(themeModeNotifierProvider).setMode(ThemeMode::dark);
    EXPECT_EQ(appTheme(&content).colors, darkBlueColors());
    EXPECT_EQ(WColors::text400().rgba(), 0xFFFFFFFFu);
    EXPECT_EQ(WColors::productsZorvLogo().rgba(), 0xFFFF1131u);
    EXPECT_LT(window.palette().color(QPalette::Window).lightness(), 128);
    WColors::setMainWindowBrightnessSource({});
    EXPECT_THROW(WColors::fill100(), std::logic_error);
}

TEST(IconRegistry, UnknownGlyphDrawsPlaceholderAndRendersAreCached) {
    const QPixmap unknown = IconRegistry::pixmap(WIcon{0xF0000}, 16, Qt::red);
    ASSERT_FALSE(unknown.isNull());
    // The placeholder's frame is visible at its edge.
    EXPECT_GT(qAlpha(unknown.toImage().pixel(1, 8)), 0);
    const int before = IconRegistry::cacheSize();
    IconRegistry::pixmap(WIcons::close, 16, Qt::red);
    IconRegistry::pixmap(WIcons::close, 16, Qt::red);
    EXPECT_EQ(IconRegistry::cacheSize(), before + 1);
    EXPECT_TRUE(IconRegistry::isKnown(WIcons::refresh));
    EXPECT_FALSE(IconRegistry::isKnown(WIcon{0xF0000}));
}

} // namespace
} // namespace strovane
