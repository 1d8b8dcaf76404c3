#include "model/zorv/deleted_entries.h"

#include "core/json/json_writer.h"
#include "model/zorv/lenient_json.h"

namespace strovane::zorv {

namespace {
std::optional<cm::DateTime> optionalDate(const QJsonObject& json, const QString& key) {
    const std::optional<QString> text = lenient::optionalText(json, key);
    if (!text)
        return std::nullopt;
    try {
        return cm::DateTime::parse(*text);
    } catch (const cm::ReadError& e) {
        throw e.withOuterKey(key);
    }
}

void writeText(JsonWriter& w, const char* key, const std::optional<QString>& v) {
    w.key(key);
    if (v)
        w.value(*v);
    else
        w.value(nullptr);
}

void writeDate(JsonWriter& w, const char* key, const std::optional<cm::DateTime>& v) {
    w.key(key);
    if (v)
        w.value(v->toIsoString());
    else
        w.value(nullptr);
}
} // namespace

DeletedEntriesLogItem DeletedEntriesLogItem::fromJson(const QJsonObject& json) {
    DeletedEntriesLogItem item;
    item.action = lenient::optionalText(json, QStringLiteral("action"));
    item.connectionId = lenient::optionalText(json, QStringLiteral("connectionId"));
    item.connectionSubType = lenient::optionalText(json, QStringLiteral("connectionSubType"));
    if (const std::optional<qint64> code = lenient::optionalInt(json, QStringLiteral("connectionType"))) {
        if (enumMeta(cm::ConnectionType{}).indexOfCode(*code) >= 0)
            item.connectionType = static_cast<cm::ConnectionType>(*code);
    }
    item.creationDate = optionalDate(json, QStringLiteral("creationDate"));
    item.groupName = lenient::optionalText(json, QStringLiteral("groupName"));
    item.id = lenient::optionalInt(json, QStringLiteral("id"));
    item.modifiedDate = optionalDate(json, QStringLiteral("modifiedDate"));
    item.modifiedLoggedUserName = lenient::optionalText(json, QStringLiteral("modifiedLoggedUserName"));
    item.modifiedUsername = lenient::optionalText(json, QStringLiteral("modifiedUsername"));
    item.name = lenient::optionalText(json, QStringLiteral("name"));
    item.vaultId = lenient::optionalText(json, QStringLiteral("vaultId"));
    return item;
}

QByteArray DeletedEntriesLogItem::toJson() const {
    JsonWriter w;
    w.beginObject();
    writeText(w, "action", action);
    writeText(w, "connectionId", connectionId);
    writeText(w, "connectionSubType", connectionSubType);
    w.key("connectionType");
    if (connectionType)
        w.value(static_cast<qint64>(*connectionType));
    else
        w.value(nullptr);
    writeDate(w, "creationDate", creationDate);
    writeText(w, "groupName", groupName);
    w.key("id");
    if (id)
        w.value(*id);
    else
        w.value(nullptr);
    writeDate(w, "modifiedDate", modifiedDate);
    writeText(w, "modifiedLoggedUserName", modifiedLoggedUserName);
    writeText(w, "modifiedUsername", modifiedUsername);
    writeText(w, "name", name);
    writeText(w, "vaultId", vaultId);
    w.endObject();
    return w.take();
}

QString fieldName(DeletedEntriesListFields field) {
    switch (field) {
    case DeletedEntriesListFields::name:
        return QStringLiteral("name");
    case DeletedEntriesListFields::connectionType:
        return QStringLiteral("connectionType");
    case DeletedEntriesListFields::groupName:
        return QStringLiteral("groupName");
    case DeletedEntriesListFields::creationDate:
        return QStringLiteral("creationDate");
    case DeletedEntriesListFields::modifiedDate:
        return QStringLiteral("modifiedDate");
    case DeletedEntriesListFields::modifiedUsername:
        return QStringLiteral("modifiedUsername");
    }
    return {};
}

QString toString(DeletedEntriesListFields field) {
    return QStringLiteral("DeletedEntriesListFields.") + fieldName(field);
}

} // namespace strovane::zorv
