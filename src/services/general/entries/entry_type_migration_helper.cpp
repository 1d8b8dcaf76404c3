#include "services/general/entries/entry_type_migration_helper.h"

#include "services/general/definitions/definitions.h"

#include <QJsonDocument>

namespace strovane {

QString EntryTypeMigrationHelper::plainPathKeepingPayload(const QString& protectedPath, const QString& plainPath) {
    const bool rooted = protectedPath.startsWith(QLatin1String("$."));
    const QString from = rooted ? protectedPath.mid(2) : protectedPath;
    const QString to = plainPath.startsWith(QLatin1String("$.")) ? plainPath.mid(2) : plainPath;
    const QString firstFrom = from.section(u'.', 0, 0);
    const QString firstTo = to.section(u'.', 0, 0);
    if (firstFrom == firstTo)
        return plainPath;
    const QString kept = firstFrom + u'.' + to.section(u'.', 1);
    return rooted ? QStringLiteral("$.") + kept : kept;
}

void EntryTypeMigrationHelper::handleListCases(const QString& path, QJsonArray list, QJsonObject& connection) {
    const QString mask = QLatin1String(maskedValue);
    auto moveIn = [&](const char* safeKey, std::initializer_list<const char*> plainKeys) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!list[i].isObject())
                continue;
            QJsonObject item = list[i].toObject();
            const QJsonValue value = item.value(QLatin1String(safeKey));
            if (value.isUndefined() || value.isNull() || value == QJsonValue(mask))
                continue;
            for (const char* key : plainKeys)
                item.insert(QLatin1String(key), value);
            item.remove(QLatin1String(safeKey));
            list[i] = item;
        }
    };
    auto writeBack = [&](const char* payload, const char* member) {
        QJsonObject holder = connection.value(QLatin1String(payload)).toObject();
        holder.insert(QLatin1String(member), list);
        connection.insert(QLatin1String(payload), holder);
    };
    if (path == QLatin1String("MetaInformation.CustomFieldEntities[*].SafeCustomFieldValueSensitive")) {
        moveIn("SafeCustomFieldValueSensitive", {"CustomFieldValue", "CustomFieldValueSensitive"});
        writeBack("MetaInformation", "CustomFieldEntities");
    } else if (path == QLatin1String("$.Credentials.PasswordList[*].SafePassword")) {
        moveIn("SafePassword", {"Password"});
        writeBack("Credentials", "PasswordList");
    }
}

void EntryTypeMigrationHelper::mapSafeFieldsToPlainText(biz::DecryptedEntry& entry) {
    if (!entry.connection)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(entry.connection->toJsonText());
    if (!doc.isObject())
        return;
    QJsonObject map = doc.object();
    const QString mask = QLatin1String(maskedValue);
    const QHash<QString, QString> pairs = Definitions::getSafeUnsafeMapEquivalents();
    for (auto it = pairs.cbegin(); it != pairs.cend(); ++it) {
        const std::optional<QJsonValue> value = Definitions::getFieldFromPath(it.key(), map);
        if (!value)
            continue;
        if (value->isArray()) {
            handleListCases(it.key(), value->toArray(), map);
            continue;
        }
        if (*value == QJsonValue(mask))
            continue;
        Definitions::setFieldFromPath(it.key(), QJsonValue::Null, map);
        Definitions::setFieldFromPath(plainPathKeepingPayload(it.key(), it.value()), *value, map);
    }
    try {
        entry.connection = cm::Connection::fromJson(map);
    } catch (const std::exception&) {
        // A map the connection reader refuses leaves the entry as it was.
    }
}

} // namespace strovane
