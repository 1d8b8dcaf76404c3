#include "state/client/global_search_entity.h"

#include "core/json/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace strovane {

namespace {

constexpr const char* sourceNames[] = {"Memory", "Locale", "Remote"};

template <class T> std::shared_ptr<T> readRecord(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined())
        return nullptr;
    if (!value.isObject())
        throw std::invalid_argument(std::string("GlobalSearchEntity: \"") + key + "\" is not an object");
    return std::make_shared<T>(T::fromJson(value.toObject()));
}

template <class T> void writeRecord(JsonWriter& w, const char* key, const std::shared_ptr<T>& record) {
    w.key(key);
    if (record)
        record->write(w);
    else
        w.value(nullptr);
}

} // namespace

QString globalSearchEntitySourceName(GlobalSearchEntitySource source) {
    return QLatin1String(sourceNames[static_cast<int>(source)]);
}

GlobalSearchEntitySource globalSearchEntitySourceFromName(const QString& name) {
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(sourceNames[i]))
            return static_cast<GlobalSearchEntitySource>(i);
    }
    throw std::invalid_argument(
        ("GlobalSearchEntitySource: \"" + name + "\" is not one of the supported values Memory, Locale, Remote")
            .toStdString());
}

QString searchEntityKey(const std::optional<QString>& applicationId, const std::optional<QString>& vaultId) {
    if (!vaultId)
        return {};
    if (applicationId)
        return *applicationId + QLatin1Char(':') + *vaultId;
    return *vaultId;
}

std::optional<QString> GlobalSearchEntity::vaultIdentifier() const {
    if (vault && vault->id)
        return vault->id;
    if (zorvVault) {
        if (zorvVault->id)
            return zorvVault->id;
        if (!zorvVault->idString.isEmpty())
            return zorvVault->idString;
    }
    return std::nullopt;
}

QString GlobalSearchEntity::compositeKey() const {
    return searchEntityKey(application ? application->applicationId : std::nullopt, vaultIdentifier());
}

QByteArray GlobalSearchEntity::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    w.key("entries");
    if (entries) {
        w.beginArray();
        for (const SharedEntry& entry : *entries) {
            if (entry)
                entry->write(w);
            else
                w.value(nullptr);
        }
        w.endArray();
    } else {
        w.value(nullptr);
    }
    writeRecord(w, "partialConnectionModel", partialConnectionModel);
    writeRecord(w, "vault", vault);
    writeRecord(w, "zorvVault", zorvVault);
    w.key("source").value(globalSearchEntitySourceName(source));
    w.key("application");
    if (application)
        w.value(application->toJson());
    else
        w.value(nullptr);
    writeRecord(w, "zorvUser", zorvUser);
    writeRecord(w, "user", user);
    w.endObject();
    return w.take();
}

GlobalSearchEntity GlobalSearchEntity::fromJson(const QJsonObject& json) {
    GlobalSearchEntity entity;
    const QJsonValue entries = json.value(QLatin1String("entries"));
    if (!entries.isNull() && !entries.isUndefined()) {
        if (!entries.isArray())
            throw std::invalid_argument("GlobalSearchEntity: \"entries\" is not a list");
        QList<SharedEntry> list;
        for (const QJsonValue& element : entries.toArray()) {
            if (!element.isObject())
                throw std::invalid_argument("GlobalSearchEntity: an element of \"entries\" is not an object");
            list.append(std::make_shared<biz::Entry>(biz::Entry::fromJson(element.toObject())));
        }
        entity.entries = std::move(list);
    }
    entity.partialConnectionModel = readRecord<zorv::PartialConnectionModel>(json, "partialConnectionModel");
    entity.vault = readRecord<biz::Vault>(json, "vault");
    entity.zorvVault = readRecord<zorv::ZorvVault>(json, "zorvVault");
    const QJsonValue source = json.value(QLatin1String("source"));
    if (!source.isNull() && !source.isUndefined()) {
        if (!source.isString())
            throw std::invalid_argument("GlobalSearchEntity: \"source\" is not text");
        entity.source = globalSearchEntitySourceFromName(source.toString());
    }
    const QJsonValue application = json.value(QLatin1String("application"));
    if (!application.isNull() && !application.isUndefined()) {
        if (!application.isObject())
            throw std::invalid_argument("GlobalSearchEntity: \"application\" is not an object");
        entity.application = appdb::LightApplication::fromJson(application.toObject());
    }
    entity.zorvUser = readRecord<zorv::ZorvAccountInfoEntity>(json, "zorvUser");
    entity.user = readRecord<biz::AuthenticatedUser>(json, "user");
    return entity;
}

} // namespace strovane
