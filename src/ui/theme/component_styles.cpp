#include "ui/theme/component_styles.h"

#include "ui/theme/button_styles.h"

#include <QHashFunctions>

namespace strovane {
namespace {

using S = WidgetState;
constexpr CornerRadii kSquare{0, 0, 0, 0};

QColor withAlpha(QColor c, double opacity) {
    c.setAlphaF(static_cast<float>(opacity));
    return c;
}

} // namespace

ListTileTheme wListTileStyle(const WSemanticColors& c) {
    ListTileTheme t;
    t.radius = CornerRadii{8, 8, 8, 8};
    t.selectedColor = c.textStrong;
    t.iconColor = c.iconPrimary;
    t.titleStyle = wTextStyleExt().tileTitle.withColor(c.textPrimary);
    t.subtitleStyle = wTextTheme().bodySmall->withColor(c.textSecondary);
    t.contentPadding = QMargins(8, 0, 8, 0);
    t.selectedTileColor = c.fillSelected;
    t.minLeadingWidth = 4;
    return t;
}

ListTileTheme overviewTileTheme(const WSemanticColors& c) {
    ListTileTheme t = wListTileStyle(c);
    t.contentPadding = QMargins(16, 2, 16, 2);
    t.dense = true;
    t.titleStyle = wTextStyleExt().tileTitle.withSize(14).withColor(c.brandPrimary);
    t.radius = kSquare;
    t.density = {0, -4};
    return t;
}

ListTileTheme treeViewTileTheme(const WSemanticColors& c, TreeviewSize size) {
    ListTileTheme t = wListTileStyle(c);
    t.contentPadding = QMargins(15, 0, 0, 0);
    t.dense = size != TreeviewSize::large;
    t.density = {-4, size == TreeviewSize::small ? -4 : -3};
    t.radius = kSquare;
    t.clickableCursor = true;
    t.textColor = c.textStrong;
    t.titleStyle = wTextStyleExt().tileTitle.withSize(14).withWeight(400);
    return t;
}

ListTileTheme largeTileTheme(const WSemanticColors& c) {
    ListTileTheme t = wListTileStyle(c);
    t.contentPadding = QMargins(16, 0, 16, 0);
    t.horizontalTitleGap = 16;
    t.tileColor = c.surfaceTile;
    t.minTileHeight = 65;
    return t;
}

FabTheme wfloatingActionButtonStyle(const WSemanticColors& c) {
    return {QColor::fromRgba(0xFFFFFFFF), c.brandPrimary, c.accentBrand500, 100};
}

MenuTheme wMenuStyle(const WSemanticColors& c) {
    return {c.surfaceMenu, QMargins(4, 0, 4, 0), QSize(350, 400), 8, c.border200, 59680, 14};
}

MenuButtonTheme wMenuButtonStyle(const WSemanticColors& c) {
    return {*wTextTheme().bodySmall, c.fillMenuHover, QSize(350, 400), 14, 4, {-4, -4}};
}

std::optional<QColor> fillColor(WidgetStates states, const WSemanticColors& c) {
    return rules<QColor>()
        .when(S::disabled, c.fillDisabled)
        .unless(S::selected, std::nullopt)
        .when(S::error, c.accentDanger400)
        .otherwise(c.brandPrimary)
        .resolve(states);
}

std::optional<QColor> checkColor(WidgetStates states, const WSemanticColors& c) {
    return rules<QColor>().when(S::disabled, c.textDisabled).otherwise(QColor::fromRgba(0xFFFFFFFF)).resolve(states);
}

std::optional<QColor> overlayColor(WidgetStates states, const WSemanticColors& c) {
    return rules<QColor>().when(S::hovered, c.overlayHover).otherwise(std::nullopt).resolve(states);
}

CheckboxTheme wCheckboxStyle(const WSemanticColors& c) {
    CheckboxTheme t;
    t.fill = rules<QColor>()
                 .when(S::disabled, c.fillDisabled)
                 .unless(S::selected, std::nullopt)
                 .when(S::error, c.accentDanger400)
                 .otherwise(c.brandPrimary);
    t.check = rules<QColor>().when(S::disabled, c.textDisabled).otherwise(QColor::fromRgba(0xFFFFFFFF));
    t.overlay = rules<QColor>().when(S::hovered, c.overlayHover).otherwise(std::nullopt);
    t.splashRadius = 16;
    t.radius = 4;
    return t;
}

ChipTheme wChipStyle(const WSemanticColors& c) {
    ChipTheme t;
    t.deleteIconColor = QColor::fromRgba(0xFFD30909);
    t.selectedColor = c.overlayBrandHover;
    t.checkmarkColor = c.iconSuccess;
    t.labelPadding = QMargins(4, 0, 4, 0);
    t.radius = 6;
    t.side = c.border200;
    t.labelStyle = wTextTheme().labelSmall->withColor(c.textSecondary);
    t.secondaryLabelStyle = t.labelStyle;
    return t;
}

SwitchTheme wSwitchStyle(const WSemanticColors& c) {
    SwitchTheme t;
    t.thumb = rules<QColor>().when(S::disabled, withAlpha(c.textDisabled, 0.5)).otherwise(QColor::fromRgba(0xFFFFFFFF));
    t.track = rules<QColor>()
                  .when(S::disabled, withAlpha(c.fillDisabled, 0.5))
                  .when(S::selected, c.brandPrimary)
                  .otherwise(c.fillDisabled);
    t.trackOutline = QColor::fromRgba(0x00000000);
    return t;
}

DataTableTheme wDataTableStyle(const WSemanticColors& c) {
    return {c.fillSubtle, 35, WTextStyle{0, 700, 0, c.textPrimary}, 1};
}

DialogTheme wDialogStyle(const WSemanticColors& c) {
    return {c.surface, 8, c.barrier};
}

WListTileExt WListTileExt::lerp(const WListTileExt* other, double t) const {
    if (!other)
        return *this;
    return lerpTakesOther(t) ? *other : *this;
}

size_t qHash(const ListTileTheme& t, size_t seed) {
    QtPrivate::QHashCombine combine;
    auto color = [](const std::optional<QColor>& c) {
        return c ? c->rgba() : 0u;
    };
    seed = combine(seed, color(t.selectedColor));
    seed = combine(seed, color(t.iconColor));
    seed = combine(seed, color(t.textColor));
    seed = combine(seed, qHash(t.titleStyle));
    seed = combine(seed, qHash(t.subtitleStyle));
    seed = combine(seed, t.contentPadding.left() + 1000 * t.contentPadding.top());
    seed = combine(seed, color(t.selectedTileColor));
    seed = combine(seed, color(t.tileColor));
    seed = combine(seed, t.minLeadingWidth);
    seed = combine(seed, t.horizontalTitleGap.value_or(-1));
    seed = combine(seed, t.minTileHeight.value_or(-1));
    seed = combine(seed, t.dense);
    seed = combine(seed, t.density.horizontal * 100 + t.density.vertical);
    return combine(seed, t.clickableCursor);
}

size_t qHash(const WListTileExt& e, size_t seed) {
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(e.large));
    seed = combine(seed, qHash(e.treeView));
    return combine(seed, qHash(e.overview));
}

} // namespace strovane
