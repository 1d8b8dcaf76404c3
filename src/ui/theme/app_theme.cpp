#include "ui/theme/app_theme.h"

#include <QHashFunctions>

namespace strovane {

AppTheme AppTheme::lerp(const AppTheme* other, double t) const {
    if (!other)
        return *this;
    return AppTheme{lerpTakesOther(t) ? other->colors : colors,
                    filledButton.lerp(&other->filledButton, t),
                    elevatedButton.lerp(&other->elevatedButton, t),
                    destructiveButton.lerp(&other->destructiveButton, t),
                    outlinedButton.lerp(&other->outlinedButton, t),
                    textButton.lerp(&other->textButton, t),
                    listTile.lerp(&other->listTile, t)};
}

AppTheme AppTheme::fromColors(const WSemanticColors& c, TreeviewSize treeviewSize) {
    return AppTheme{c,
                    wFilledButtonExt(c),
                    wElevatedButtonExt(c),
                    wDestructiveButtonExt(c),
                    wOutlinedButtonExt(c),
                    wTextButtonExt(c),
                    WListTileExt{largeTileTheme(c), treeViewTileTheme(c, treeviewSize), overviewTileTheme(c)}};
}

size_t qHash(const AppTheme& theme, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(theme.colors));
    seed = combine(seed, qHash(theme.filledButton));
    seed = combine(seed, qHash(theme.elevatedButton));
    seed = combine(seed, qHash(theme.destructiveButton));
    seed = combine(seed, qHash(theme.outlinedButton));
    seed = combine(seed, qHash(theme.textButton));
    return combine(seed, qHash(theme.listTile));
}

AppThemeData appThemeData(const WSemanticColors& c, Brightness brightness, TreeviewSize treeviewSize) {
    AppThemeData d;
    d.brightness = brightness;
    d.colorScheme = {c.textPrimary, c.brandPrimary,    c.textTertiary, c.accentBrand200,
                     c.textDanger,  c.accentDanger400, c.surface,      c.textPrimary};
    d.filledButton = wFilledButtonStyle(c);
    d.elevatedButton = wElevatedButtonStyle(c);
    d.outlinedButton = wOutlinedButtonStyle(c);
    d.textButton = wTextButtonStyle(c);
    d.textTheme = wTextTheme();
    d.hoverColor = c.overlayHover;
    d.dividerColor = c.divider;
    d.listTile = wListTileStyle(c);
    d.floatingActionButton = wfloatingActionButtonStyle(c);
    d.menu = wMenuStyle(c);
    d.menuButton = wMenuButtonStyle(c);
    d.checkbox = wCheckboxStyle(c);
    d.chip = wChipStyle(c);
    d.dataTable = wDataTableStyle(c);
    d.switchTheme = wSwitchStyle(c);
    d.dialog = wDialogStyle(c);
    d.appTheme = AppTheme::fromColors(c, treeviewSize);
    d.textStyleExt = WTextStyleExt{};
    return d;
}

AppThemeData themeDataNavigation(TreeviewSize treeviewSize) {
    return appThemeData(darkBlueColors(), Brightness::dark, treeviewSize);
}

QPalette AppThemeData::palette() const {
    const WSemanticColors& c = appTheme.colors;
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, c.backgroundBase);
        p.setColor(group, QPalette::WindowText, c.textPrimary);
        p.setColor(group, QPalette::Base, c.fillField);
        p.setColor(group, QPalette::AlternateBase, c.fillSubtle);
        p.setColor(group, QPalette::Text, c.textStrong);
        p.setColor(group, QPalette::PlaceholderText, c.textTertiary);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, c.textPrimary);
        p.setColor(group, QPalette::Highlight, c.brandPrimary);
        p.setColor(group, QPalette::HighlightedText, QColor::fromRgba(0xFFFFFFFF));
        p.setColor(group, QPalette::ToolTipBase, c.fillTooltip);
        p.setColor(group, QPalette::ToolTipText, c.textStrong);
        p.setColor(group, QPalette::Link, c.textBrand);
        p.setColor(group, QPalette::LinkVisited, c.textBrand);
        p.setColor(group, QPalette::Light, c.border100);
        p.setColor(group, QPalette::Midlight, c.border200);
        p.setColor(group, QPalette::Mid, c.border300);
        p.setColor(group, QPalette::Dark, c.border300);
        p.setColor(group, QPalette::Shadow, QColor::fromRgba(0x33000000));
        p.setColor(group, QPalette::BrightText, c.textStrong);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, c.backgroundBase);
    p.setColor(QPalette::Disabled, QPalette::Base, c.fillDisabled);
    p.setColor(QPalette::Disabled, QPalette::Button, c.fillDisabled);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        p.setColor(QPalette::Disabled, role, c.textDisabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.fillDisabled);
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, c.textDisabled);
    return p;
}

QString AppThemeData::scrollBarStyleSheet() const {
    const WSemanticColors& c = appTheme.colors;
    return QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                          "QScrollBar:horizontal{background:transparent;height:8px;margin:0;}"
                          "QScrollBar::handle{background:%1;border-radius:2px;margin:2px;}"
                          "QScrollBar::handle:hover{background:%2;}"
                          "QScrollBar::handle:vertical{min-height:24px;}"
                          "QScrollBar::handle:horizontal{min-width:24px;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{width:0;height:0;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
        .arg(c.border200.name(QColor::HexArgb), c.border300.name(QColor::HexArgb));
}

QString AppThemeData::menuStyleSheet() const {
    const WSemanticColors& c = appTheme.colors;
    return QStringLiteral("QMenu{background:%1;border:1px solid %2;border-radius:8px;padding:4px;"
                          "font-family:'OpenSans';font-size:12px;color:%3;}"
                          "QMenu::item{padding:6px 12px;border-radius:4px;}"
                          "QMenu::item:selected{background:%4;}"
                          "QMenu::item:disabled{color:%5;}"
                          "QMenu::separator{height:1px;background:%6;margin:4px 0;}")
        .arg(menu.background.name(QColor::HexArgb), menu.side.name(QColor::HexArgb),
             c.textPrimary.name(QColor::HexArgb), menuButton.overlay.name(QColor::HexArgb),
             c.textDisabled.name(QColor::HexArgb), c.divider.name(QColor::HexArgb));
}

} // namespace strovane
