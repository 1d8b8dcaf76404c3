#pragma once

#include "core/rx/rx.h"
#include "ui/theme/app_theme.h"

#include <optional>

namespace strovane {

enum class ThemeMode { system, light, dark };

// The stored theme choice ("themeValue"): 0 light, 1 dark, 2 or absent system. Any other value
// keeps light.
ThemeMode themeModeFromValue(std::optional<int> themeValue);

// The chosen theme mode. Starts at light; the root view sets the stored choice at start and keeps
// it current (for system, dark or light as the platform changes).
class ThemeModeNotifier : public rx::Notifier<ThemeMode> {
public:
    void setMode(ThemeMode mode) { setState(mode); }

protected:
    ThemeMode build() override { return ThemeMode::light; }
};

// The colour set of the chosen mode: dark for dark, and for system while the platform is dark.
class ThemeColors : public rx::Notifier<WSemanticColors> {
protected:
    WSemanticColors build() override;
};

inline const rx::NotifierProvider<ThemeModeNotifier> themeModeNotifierProvider{"themeModeNotifierProvider",
                                                                               rx::KeepAlive};
inline const rx::NotifierProvider<ThemeColors> themeColorsProvider{"themeColorsProvider", rx::KeepAlive};
// The tree-view density the tree tiles are built for ("treeviewSize"); read when the theme is built.
inline const rx::StateProvider<TreeviewSize> treeviewSizeProvider{"treeviewSizeProvider", rx::KeepAlive,
                                                                  TreeviewSize::small};

AppThemeData appThemeDataOf(rx::Ref& ref);

// The theme every window of the program uses.
inline const rx::Provider<AppThemeData> themeDataProvider{"themeDataProvider", rx::KeepAlive, [](rx::Ref& ref) {
                                                              return appThemeDataOf(ref);
                                                          }};

// Whether the platform currently asks for dark (the platform service, settable in tests).
bool platformIsDark();

} // namespace strovane
