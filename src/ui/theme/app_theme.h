#pragma once

#include "core/theme/semantic_colors.h"
#include "core/theme/text_styles.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/button_styles.h"
#include "ui/theme/component_styles.h"

#include <QPalette>

namespace strovane {

// The design system's theme: the colour set and the pre-built button and list-tile styles.
struct AppTheme {
    WSemanticColors colors;
    WFilledButtonExt filledButton;
    WElevatedButtonExt elevatedButton;
    WDestructiveButtonExt destructiveButton;
    WOutlinedButtonExt outlinedButton;
    WTextButtonExt textButton;
    WListTileExt listTile;

    friend bool operator==(const AppTheme&, const AppTheme&) = default;

    // Absent other: this theme unchanged. Otherwise the colour set switches at 0.5 (NaN counts as
    // past it) and each extension interpolates by its own rule.
    AppTheme lerp(const AppTheme* other, double t) const;

    static AppTheme fromColors(const WSemanticColors& c, TreeviewSize treeviewSize = TreeviewSize::small);
};

size_t qHash(const AppTheme& theme, size_t seed = 0);

// The colour scheme slots the program sets; everything else follows the toolkit.
struct ThemeColorScheme {
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface;
    friend bool operator==(const ThemeColorScheme&, const ThemeColorScheme&) = default;
};

// The whole theme of a window: what appThemeData builds from a colour set.
struct AppThemeData {
    Brightness brightness = Brightness::light;
    ThemeColorScheme colorScheme;
    ButtonStyle filledButton, elevatedButton, outlinedButton, textButton;
    WTextTheme textTheme;
    QColor hoverColor;
    QColor dividerColor;
    ListTileTheme listTile;
    FabTheme floatingActionButton;
    MenuTheme menu;
    MenuButtonTheme menuButton;
    CheckboxTheme checkbox;
    ChipTheme chip;
    DataTableTheme dataTable;
    SwitchTheme switchTheme;
    DialogTheme dialog;
    AppTheme appTheme;
    WTextStyleExt textStyleExt;

    friend bool operator==(const AppThemeData&, const AppThemeData&) = default;

    // The palette stock Qt controls take from this theme.
    QPalette palette() const;
    // Style sheets for the few stock controls whose look the palette cannot set.
    QString scrollBarStyleSheet() const;
    QString menuStyleSheet() const;
};

AppThemeData appThemeData(const WSemanticColors& c, Brightness brightness,
                          TreeviewSize treeviewSize = TreeviewSize::small);

// The fixed dark theme of the navigation area.
AppThemeData themeDataNavigation(TreeviewSize treeviewSize = TreeviewSize::small);

} // namespace strovane
