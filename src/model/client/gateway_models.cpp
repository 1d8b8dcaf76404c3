#include "model/client/gateway_models.h"

#include "core/json/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace strovane {

namespace {

[[noreturn]] void wrongType(const char* key, const char* expected) {
    throw std::invalid_argument(std::string("\"") + key + "\" is not " + expected);
}

bool absent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

std::optional<QString> text(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongType(key, "text");
    return value.toString();
}

std::optional<bool> flag(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (!value.isBool())
        wrongType(key, "a boolean");
    return value.toBool();
}

std::optional<qint64> integer(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || std::abs(value.toDouble()) > 9.2e18)
        wrongType(key, "an integer");
    return static_cast<qint64>(std::trunc(value.toDouble()));
}

std::optional<QJsonObject> object(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    if (absent(value))
        return std::nullopt;
    if (!value.isObject())
        wrongType(key, "an object");
    return value.toObject();
}

QSet<QString> idSet(const QJsonObject& json, const char* key) {
    const QJsonValue value = json.value(QLatin1String(key));
    QSet<QString> ids;
    if (absent(value))
        return ids;
    if (!value.isArray())
        wrongType(key, "a list");
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isString())
            wrongType(key, "a list of text");
        ids.insert(element.toString());
    }
    return ids;
}

void put(JsonWriter& w, const char* key, const std::optional<QString>& v) {
    w.key(key);
    if (v)
        w.value(*v);
    else
        w.value(nullptr);
}
void put(JsonWriter& w, const char* key, const std::optional<bool>& v) {
    w.key(key);
    if (v)
        w.value(*v);
    else
        w.value(nullptr);
}
void put(JsonWriter& w, const char* key, const std::optional<qint64>& v) {
    w.key(key);
    if (v)
        w.value(*v);
    else
        w.value(nullptr);
}
void putIds(JsonWriter& w, const char* key, const QSet<QString>& ids) {
    // A set has no order of its own; sorted output keeps the text stable.
    QStringList sorted(ids.begin(), ids.end());
    sorted.sort();
    w.key(key).beginArray();
    for (const QString& id : sorted)
        w.value(id);
    w.endArray();
}
void putAudit(JsonWriter& w, const std::optional<biz::Audit>& audit) {
    w.key("audit");
    if (audit)
        audit->write(w);
    else
        w.value(nullptr);
}

} // namespace

GatewayMetadata GatewayMetadata::fromJson(const QJsonObject& json) {
    GatewayMetadata m;
    m.name = text(json, "name");
    m.description = text(json, "description");
    m.encryptedPrivateKey = text(json, "encryptedPrivateKey");
    m.publicKeyId = text(json, "publicKeyId");
    m.isRunning = flag(json, "isRunning");
    m.isFarm = flag(json, "isFarm");
    m.farmId = text(json, "farmId");
    if (const std::optional<QString> ping = text(json, "lastPing")) {
        const QDateTime parsed = QDateTime::fromString(*ping, Qt::ISODateWithMs);
        if (!parsed.isValid())
            wrongType("lastPing", "an ISO-8601 date");
        m.lastPing = parsed;
    }
    m.token = text(json, "token");
    m.version = integer(json, "version").value_or(1);
    const QJsonValue rules = json.value(QLatin1String("networkAccessRules"));
    if (!absent(rules))
        m.networkAccessRules = rules;
    m.linkedGatewayId = text(json, "linkedGatewayId");
    m.isVirtual = flag(json, "isVirtual");
    m.forceVirtual = flag(json, "forceVirtual").value_or(false);
    return m;
}

void GatewayMetadata::write(JsonWriter& w) const {
    w.beginObject();
    put(w, "name", name);
    put(w, "description", description);
    put(w, "encryptedPrivateKey", encryptedPrivateKey);
    put(w, "publicKeyId", publicKeyId);
    put(w, "isRunning", isRunning);
    put(w, "isFarm", isFarm);
    put(w, "farmId", farmId);
    put(w, "lastPing", lastPing ? std::optional<QString>(lastPing->toString(Qt::ISODateWithMs)) : std::nullopt);
    put(w, "token", token);
    w.key("version").value(version);
    w.key("networkAccessRules");
    if (networkAccessRules.isUndefined())
        w.value(nullptr);
    else
        w.value(networkAccessRules);
    put(w, "linkedGatewayId", linkedGatewayId);
    put(w, "isVirtual", isVirtual);
    w.key("forceVirtual").value(forceVirtual);
    w.endObject();
}

GatewayPermissions GatewayPermissions::fromJson(const QJsonObject& json) {
    GatewayPermissions p;
    p.areUserVaultsAllowed = flag(json, "areUserVaultsAllowed");
    p.groupIds = idSet(json, "groupIds");
    p.userIds = idSet(json, "userIds");
    p.vaultIds = idSet(json, "vaultIds");
    return p;
}

void GatewayPermissions::write(JsonWriter& w) const {
    w.beginObject();
    put(w, "areUserVaultsAllowed", areUserVaultsAllowed);
    putIds(w, "groupIds", groupIds);
    putIds(w, "userIds", userIds);
    putIds(w, "vaultIds", vaultIds);
    w.endObject();
}

GatewayPrivateKey GatewayPrivateKey::fromJson(const QJsonObject& json) {
    return {text(json, "encryptedPrivateKey"), text(json, "publicKeyId"), integer(json, "version")};
}

QByteArray GatewayPrivateKey::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    put(w, "encryptedPrivateKey", encryptedPrivateKey);
    put(w, "publicKeyId", publicKeyId);
    put(w, "version", version);
    w.endObject();
    return w.take();
}

Gateway Gateway::fromJson(const QJsonObject& json) {
    Gateway g;
    if (const std::optional<QJsonObject> audit = object(json, "audit"))
        g.audit = biz::Audit::fromJson(*audit);
    g.data = text(json, "data");
    g.id = text(json, "id").value_or(QString());
    if (const std::optional<QJsonObject> metadata = object(json, "metadata"))
        g.metadata = GatewayMetadata::fromJson(*metadata);
    if (const std::optional<QJsonObject> permissions = object(json, "permissions"))
        g.permissions = GatewayPermissions::fromJson(*permissions);
    return g;
}

void Gateway::write(JsonWriter& w) const {
    w.beginObject();
    putAudit(w, audit);
    put(w, "data", data);
    w.key("id").value(id);
    w.key("metadata");
    if (metadata)
        metadata->write(w);
    else
        w.value(nullptr);
    w.key("permissions");
    if (permissions)
        permissions->write(w);
    else
        w.value(nullptr);
    w.endObject();
}

QByteArray Gateway::toJsonText() const {
    JsonWriter w;
    write(w);
    return w.take();
}

GatewaySessionMetadata GatewaySessionMetadata::fromJson(const QJsonObject& json) {
    return {text(json, "gatewayId"), text(json, "vaultId"), text(json, "entryId"), integer(json, "status")};
}

void GatewaySessionMetadata::write(JsonWriter& w) const {
    w.beginObject();
    put(w, "gatewayId", gatewayId);
    put(w, "vaultId", vaultId);
    put(w, "entryId", entryId);
    put(w, "status", status);
    w.endObject();
}

GatewaySession GatewaySession::fromJson(const QJsonObject& json) {
    GatewaySession s;
    if (const std::optional<QJsonObject> audit = object(json, "audit"))
        s.audit = biz::Audit::fromJson(*audit);
    s.sessionData = text(json, "sessionData");
    s.connectionData = text(json, "connectionData");
    s.id = text(json, "id");
    if (const std::optional<QJsonObject> metadata = object(json, "metadata"))
        s.metadata = GatewaySessionMetadata::fromJson(*metadata);
    s.hasGatewayRecording = flag(json, "hasGatewayRecording").value_or(false);
    s.entryLogId = text(json, "entryLogId");
    return s;
}

void GatewaySession::writeMembers(JsonWriter& w) const {
    putAudit(w, audit);
    put(w, "sessionData", sessionData);
    put(w, "connectionData", connectionData);
    put(w, "id", id);
    w.key("metadata");
    if (metadata)
        metadata->write(w);
    else
        w.value(nullptr);
    w.key("hasGatewayRecording").value(hasGatewayRecording);
    put(w, "entryLogId", entryLogId);
}

QByteArray GatewaySession::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    writeMembers(w);
    w.endObject();
    return w.take();
}

GatewaySessionResult GatewaySessionResult::fromJson(const QJsonObject& json) {
    GatewaySessionResult r;
    if (const std::optional<QJsonObject> session = object(json, "session"))
        r.session = GatewaySession::fromJson(*session);
    r.encryptedToken = text(json, "encryptedToken");
    return r;
}

QByteArray GatewaySessionResult::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    w.key("session");
    if (session) {
        w.beginObject();
        session->writeMembers(w);
        w.endObject();
    } else {
        w.value(nullptr);
    }
    put(w, "encryptedToken", encryptedToken);
    w.endObject();
    return w.take();
}

QByteArray InitiateGatewaySessionRequest::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    put(w, "entryId", entryId);
    put(w, "vaultId", vaultId);
    put(w, "encryptedAlternateHost", encryptedAlternateHost);
    w.endObject();
    return w.take();
}

DecryptedSession::DecryptedSession(std::optional<QString> sessionId, std::optional<cm::Connection> connection,
                                   std::optional<cm::QuorlenGatewaySession> details)
    : sessionDetails(std::move(details)), sessionConnection(std::move(connection)) {
    id = std::move(sessionId);
}

QByteArray DecryptedSession::toJsonText() const {
    JsonWriter w;
    w.beginObject();
    writeMembers(w);
    w.key("sessionDetails");
    if (sessionDetails)
        sessionDetails->write(w);
    else
        w.value(nullptr);
    w.key("sessionConnection");
    if (sessionConnection)
        sessionConnection->write(w);
    else
        w.value(nullptr);
    put(w, "avatar", avatar);
    w.endObject();
    return w.take();
}

} // namespace strovane
