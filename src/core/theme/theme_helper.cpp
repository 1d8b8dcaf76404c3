#include "core/theme/theme_helper.h"

#include "core/config/state_error.h"
#include "core/prefs/shared_preferences.h"

#include <QHash>

namespace strovane {
namespace {

QColor pick(Brightness brightness, QRgb dark, QRgb light) {
    return QColor::fromRgba(brightness == Brightness::dark ? dark : light);
}

struct TwoValued {
    QRgb dark;
    QRgb light;
};

const QHash<QString, TwoValued>& colorTable() {
    static const QHash<QString, TwoValued> table{
#define STROVANE_THEME_COLOR_ENTRY(name, dark, light) {QStringLiteral(#name), {dark, light}},
        STROVANE_THEME_COLORS(STROVANE_THEME_COLOR_ENTRY)
#undef STROVANE_THEME_COLOR_ENTRY
    };
    return table;
}

constexpr QRgb avatarPalette[] = {0xFF1ABC9C, 0xFF2ECC71, 0xFF3498DB, 0xFF9B59B6, 0xFF34495E, 0xFF16A085,
                                  0xFF27AE60, 0xFF2980B9, 0xFF8E44AD, 0xFF2C3E50, 0xFFF1C40F, 0xFFE67E22,
                                  0xFFE74C3C, 0xFF95A5A6, 0xFFF39C12, 0xFFD35400, 0xFFC0392B, 0xFF7F8C8D};

} // namespace

#define STROVANE_DEFINE_THEME_COLOR(name, dark, light)                                                                 \
    QColor ThemeHelper::name(Brightness brightness) {                                                                  \
        return pick(brightness, dark, light);                                                                          \
    }
STROVANE_THEME_COLORS(STROVANE_DEFINE_THEME_COLOR)
#undef STROVANE_DEFINE_THEME_COLOR

const CornerRadii ThemeHelper::roundShapeTile{8, 8, 8, 8};
const CornerRadii ThemeHelper::roundTopLeftRightOnly{8, 8, 0, 0};
const CornerRadii ThemeHelper::roundBottomLeftRightOnly{0, 0, 8, 8};
const CornerRadii ThemeHelper::halfRoundShapeTile{4, 4, 4, 4};
const CornerRadii ThemeHelper::slightlyRoundShapeTile{4, 4, 4, 4};
const CornerRadii ThemeHelper::slightlyRoundTopLeftRightOnly{4, 4, 0, 0};

std::optional<QColor> ThemeHelper::colorByName(const QString& name, Brightness brightness) {
    const auto it = colorTable().constFind(name);
    if (it == colorTable().constEnd())
        return std::nullopt;
    return pick(brightness, it->dark, it->light);
}

QColor ThemeHelper::getDesktopBackgroundColor(Brightness brightness, const QColor& scaffoldBackground) {
    return brightness == Brightness::dark ? scaffoldBackground : QColor::fromRgba(0xFFF9F9F9);
}

QColor ThemeHelper::geCustomDividerColor(Brightness brightness, const QColor& themeDivider) {
    return brightness == Brightness::dark ? QColor::fromRgba(0xFF333333) : themeDivider;
}

QColor ThemeHelper::getExpansionTileBackgroundColor(Brightness brightness, const QColor& hover,
                                                    const QColor& listTileSelected) {
    return brightness == Brightness::dark ? hover : listTileSelected;
}

QColor ThemeHelper::getAdvancedSearchBackgroundColor(Brightness brightness, const QColor& hover) {
    return brightness == Brightness::dark ? hover : QColor::fromRgba(0xFFFFFFFF);
}

QColor ThemeHelper::getAvatarRandomColor(const QString& name) {
    if (name.isEmpty())
        return QColor::fromRgba(0xFF000000);
    quint64 sum = 0;
    // A character outside the basic plane counts once, with its full code point.
    for (const char32_t codePoint : name.toUcs4())
        sum += codePoint;
    return QColor::fromRgba(avatarPalette[sum % std::size(avatarPalette)]);
}

BodyTextSize ThemeHelper::getTreeFontSize(int treeviewSize) {
    if (treeviewSize == 0)
        return BodyTextSize::small;
    if (treeviewSize == 2)
        return BodyTextSize::large;
    return BodyTextSize::medium;
}

std::optional<char32_t> ThemeHelper::getCreditCardIconFromType(const QString& type) {
    static const QHash<QString, char32_t> icons{
        {QStringLiteral("visa"), 0xF1F0},     {QStringLiteral("american_express"), 0xF1F3},
        {QStringLiteral("maestro"), 0xF1F1},  {QStringLiteral("mastercard"), 0xF1F1},
        {QStringLiteral("discover"), 0xF1F2}, {QStringLiteral("diners_club"), 0xF24C},
        {QStringLiteral("jcb"), 0xF24B},
    };
    const auto it = icons.constFind(type);
    if (it == icons.constEnd())
        return std::nullopt;
    return *it;
}

void ThemeHelper::setThemeSP(SharedPreferences* preferences, int value) {
    if (!preferences)
        throw StateError("RefHolder not initialized");
    preferences->setInt(QStringLiteral("themeValue"), value);
}

} // namespace strovane
