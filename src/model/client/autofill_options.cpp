#include "model/client/autofill_options.h"

#include "core/helpers/string_helper.h"

#include <QJsonArray>
#include <QJsonValue>

namespace strovane {

namespace {

std::optional<QMap<QString, bool>> readBoolMap(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    QMap<QString, bool> map;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isBool())
            return std::nullopt;
        map.insert(it.key(), it.value().toBool());
    }
    return map;
}

std::optional<QStringList> readTextList(const QJsonValue& value) {
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            return std::nullopt;
        list.append(element.toString());
    }
    return list;
}

QJsonObject boolMapJson(const QMap<QString, bool>& map) {
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

} // namespace

bool AutofillOptions::isVaultDisabled(const QString& applicationId, const QString& vaultId) const {
    for (const QMap<QString, QStringList>& element : disabledVaultsId) {
        const auto it = element.find(applicationId);
        if (it != element.end() && it->contains(vaultId))
            return true;
    }
    return false;
}

QString AutofillOptions::toJsonText() const {
    QJsonArray disabled;
    for (const QMap<QString, QStringList>& element : disabledVaultsId) {
        QJsonObject object;
        for (auto it = element.begin(); it != element.end(); ++it)
            object.insert(it.key(), QJsonArray::fromStringList(it.value()));
        disabled.append(object);
    }
    return StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{
        {QStringLiteral("autofillEnabled"), boolMapJson(autofillEnabled)},
        {QStringLiteral("autofillSyncing"), boolMapJson(autofillSyncing)},
        {QStringLiteral("vaultSyncing"),
         vaultSyncing ? QJsonValue(QJsonArray::fromStringList(*vaultSyncing)) : QJsonValue()},
        {QStringLiteral("disabledVaultsId"), disabled},
    });
}

std::optional<AutofillOptions> AutofillOptions::fromJson(const QJsonObject& json) {
    AutofillOptions options;
    std::optional<QMap<QString, bool>> enabled = readBoolMap(json.value(QLatin1String("autofillEnabled")));
    std::optional<QMap<QString, bool>> syncing = readBoolMap(json.value(QLatin1String("autofillSyncing")));
    if (!enabled || !syncing)
        return std::nullopt;
    options.autofillEnabled = std::move(*enabled);
    options.autofillSyncing = std::move(*syncing);
    const QJsonValue vaults = json.value(QLatin1String("vaultSyncing"));
    if (!vaults.isNull() && !vaults.isUndefined()) {
        options.vaultSyncing = readTextList(vaults);
        if (!options.vaultSyncing)
            return std::nullopt;
    }
    const QJsonValue disabled = json.value(QLatin1String("disabledVaultsId"));
    if (!disabled.isArray())
        return std::nullopt;
    for (const QJsonValue& element : disabled.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        QMap<QString, QStringList> map;
        const QJsonObject object = element.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            std::optional<QStringList> ids = readTextList(it.value());
            if (!ids)
                return std::nullopt;
            map.insert(it.key(), std::move(*ids));
        }
        options.disabledVaultsId.append(std::move(map));
    }
    return options;
}

QString OfflineOptions::toJsonText() const {
    return StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{{QStringLiteral("forceOffline"), forceOffline}});
}

OfflineOptions OfflineOptions::fromJson(const QJsonObject& json) {
    const QJsonValue value = json.value(QLatin1String("forceOffline"));
    OfflineOptions options;
    if (value.isBool())
        options.forceOffline = value.toBool();
    return options;
}

} // namespace strovane
