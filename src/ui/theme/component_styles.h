#pragma once

#include "core/theme/semantic_colors.h"
#include "core/theme/text_styles.h"
#include "core/theme/theme_helper.h"
#include "ui/theme/widget_states.h"

#include <QMargins>
#include <QSize>

namespace strovane {

// Compactness of a control: negative values take pixels away (4 per step).
struct VisualDensity {
    int horizontal = 0;
    int vertical = 0;
    friend bool operator==(const VisualDensity&, const VisualDensity&) = default;
};

struct ListTileTheme {
    CornerRadii radius;
    std::optional<QColor> selectedColor;
    std::optional<QColor> iconColor;
    std::optional<QColor> textColor;
    WTextStyle titleStyle;
    WTextStyle subtitleStyle;
    QMargins contentPadding;
    std::optional<QColor> selectedTileColor;
    std::optional<QColor> tileColor;
    int minLeadingWidth = 0;
    std::optional<int> horizontalTitleGap;
    std::optional<int> minTileHeight;
    bool dense = false;
    VisualDensity density;
    bool clickableCursor = false;
    friend bool operator==(const ListTileTheme&, const ListTileTheme&) = default;
};

struct MenuTheme {
    QColor background;
    QMargins padding;
    QSize maximumSize;
    double radius = 0;
    QColor side;
    char32_t submenuIcon = 0;
    int submenuIconSize = 0;
    friend bool operator==(const MenuTheme&, const MenuTheme&) = default;
};

struct MenuButtonTheme {
    WTextStyle textStyle;
    QColor overlay;
    QSize maximumSize;
    int iconSize = 0;
    double radius = 0;
    VisualDensity density;
    friend bool operator==(const MenuButtonTheme&, const MenuButtonTheme&) = default;
};

struct CheckboxTheme {
    StateProp<QColor> fill;
    StateProp<QColor> check;
    StateProp<QColor> overlay;
    double splashRadius = 0;
    double radius = 0;
    friend bool operator==(const CheckboxTheme&, const CheckboxTheme&) = default;
};

struct ChipTheme {
    QColor deleteIconColor;
    QColor selectedColor;
    QColor checkmarkColor;
    QMargins labelPadding;
    double radius = 0;
    QColor side;
    WTextStyle labelStyle;
    WTextStyle secondaryLabelStyle;
    friend bool operator==(const ChipTheme&, const ChipTheme&) = default;
};

struct SwitchTheme {
    StateProp<QColor> thumb;
    StateProp<QColor> track;
    QColor trackOutline;
    friend bool operator==(const SwitchTheme&, const SwitchTheme&) = default;
};

struct DataTableTheme {
    QColor headingRowColor;
    int headingRowHeight = 0;
    WTextStyle headingTextStyle;
    int dividerThickness = 0;
    friend bool operator==(const DataTableTheme&, const DataTableTheme&) = default;
};

struct DialogTheme {
    QColor background;
    double radius = 0;
    QColor barrier;
    friend bool operator==(const DialogTheme&, const DialogTheme&) = default;
};

struct FabTheme {
    QColor foreground;
    QColor background;
    QColor hover;
    double radius = 0;
    friend bool operator==(const FabTheme&, const FabTheme&) = default;
};

// The three named list-tile themes of the design system.
struct WListTileExt {
    ListTileTheme large, treeView, overview;
    friend bool operator==(const WListTileExt&, const WListTileExt&) = default;
    WListTileExt lerp(const WListTileExt* other, double t) const;
};
size_t qHash(const ListTileTheme& t, size_t seed = 0);
size_t qHash(const WListTileExt& e, size_t seed = 0);

// Tree-view sizes kept in the preference "treeviewSize".
enum class TreeviewSize { small = 0, standard = 1, large = 2 };

ListTileTheme wListTileStyle(const WSemanticColors& c);
ListTileTheme overviewTileTheme(const WSemanticColors& c);
ListTileTheme treeViewTileTheme(const WSemanticColors& c, TreeviewSize size);
ListTileTheme largeTileTheme(const WSemanticColors& c);
FabTheme wfloatingActionButtonStyle(const WSemanticColors& c);
MenuTheme wMenuStyle(const WSemanticColors& c);
MenuButtonTheme wMenuButtonStyle(const WSemanticColors& c);
CheckboxTheme wCheckboxStyle(const WSemanticColors& c);
ChipTheme wChipStyle(const WSemanticColors& c);
SwitchTheme wSwitchStyle(const WSemanticColors& c);
DataTableTheme wDataTableStyle(const WSemanticColors& c);
DialogTheme wDialogStyle(const WSemanticColors& c);

// The check-box rules; checkColor is also the destructive foreground rule.
std::optional<QColor> fillColor(WidgetStates states, const WSemanticColors& c);
std::optional<QColor> checkColor(WidgetStates states, const WSemanticColors& c);
std::optional<QColor> overlayColor(WidgetStates states, const WSemanticColors& c);

} // namespace strovane
