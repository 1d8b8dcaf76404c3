#include "model/zorv/generated/favorite_connection_types.h"
#include "model/zorv/generated/user_profile_entity.h"
#include "model/zorv/generated/user_web_settings_model.h"
#include "model/zorv/generated/zorv_user_list_item.h"

#include <algorithm>

namespace strovane::zorv {

QString ZorvUserListItem::getNonNullName() const {
    if (fullName && !fullName->isEmpty() && *fullName != QLatin1String("  "))
        return *fullName;
    return name.value_or(QString());
}

QStringList ZorvUserListItem::getSearchableNames() const {
    return {fullName.value_or(QString()).toLower(), name.value_or(QString()).toLower()};
}

QString UserProfileEntity::getNonNullName() const {
    if (fullName && !fullName->isEmpty() && *fullName != QLatin1String("  "))
        return *fullName;
    return firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString());
}

void FavoriteConnectionTypes::addFavorite(const QString& name) {
    const QString lower = name.toLower();
    for (const QString& t : typeNames)
        if (t.toLower() == lower)
            return;
    typeNames.append(name);
}

void FavoriteConnectionTypes::removeFavorite(const QString& name) {
    const QString lower = name.toLower();
    typeNames.removeIf([&](const QString& t) { return t.toLower() == lower; });
}

const QString& UserWebSettingsModel::setTheme(const QString& theme) {
    static const QLatin1String kValid[] = {QLatin1String("default"), QLatin1String("light"), QLatin1String("dark")};
    const bool valid = std::any_of(std::begin(kValid), std::end(kValid), [&](QLatin1String v) { return theme == v; });
    m_theme = valid ? theme : QStringLiteral("default");
    return m_theme;
}

} // namespace strovane::zorv
