#include "ui/theme/theme_providers.h"

#include "platform/appearance/platform_brightness.h"

namespace strovane {

ThemeMode themeModeFromValue(std::optional<int> themeValue) {
    if (!themeValue)
        return ThemeMode::system;
    switch (*themeValue) {
    case 0:
        return ThemeMode::light;
    case 1:
        return ThemeMode::dark;
    case 2:
        return ThemeMode::system;
    default:
        return ThemeMode::light;
    }
}

bool platformIsDark() {
    return PlatformBrightness::instance().isDark();
}

WSemanticColors ThemeColors::build() {
    const ThemeMode mode = ref().watch(themeModeNotifierProvider);
    const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && platformIsDark());
    return dark ? darkBlueColors() : lightColors();
}

AppThemeData appThemeDataOf(rx::Ref& ref) {
    const WSemanticColors colors = ref.watch(themeColorsProvider);
    const ThemeMode mode = ref.read(themeModeNotifierProvider);
    Brightness brightness = Brightness::light;
    if (mode == ThemeMode::dark || (mode == ThemeMode::system && platformIsDark()))
        brightness = Brightness::dark;
    const TreeviewSize treeviewSize = ref.read(treeviewSizeProvider);
    return appThemeData(colors, brightness, treeviewSize);
}

} // namespace strovane
