#pragma once

#include "model/business/generated/audit.h"
#include "model/connection/generated/connection.h"
#include "model/connection/generated/quorlen_gateway.h"
#include "model/connection/generated/quorlen_gateway_session.h"
#include <QDateTime>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>

#include <optional>

namespace strovane {

class JsonWriter;

// Readers throw std::invalid_argument for a value of the wrong JSON type.
struct GatewayMetadata {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> encryptedPrivateKey;
    std::optional<QString> publicKeyId;
    std::optional<bool> isRunning;
    std::optional<bool> isFarm;
    std::optional<QString> farmId;
    std::optional<QDateTime> lastPing;
    std::optional<QString> token;
    qint64 version = 1;
    QJsonValue networkAccessRules = QJsonValue(QJsonValue::Undefined); // kept as it came
    std::optional<QString> linkedGatewayId;
    std::optional<bool> isVirtual;
    bool forceVirtual = false;

    static GatewayMetadata fromJson(const QJsonObject& json);
    void write(JsonWriter& w) const;
};

struct GatewayPermissions {
    std::optional<bool> areUserVaultsAllowed;
    QSet<QString> groupIds;
    QSet<QString> userIds;
    QSet<QString> vaultIds;

    static GatewayPermissions fromJson(const QJsonObject& json);
    void write(JsonWriter& w) const;
};

struct GatewayPrivateKey {
    std::optional<QString> encryptedPrivateKey;
    std::optional<QString> publicKeyId;
    std::optional<qint64> version;

    static GatewayPrivateKey fromJson(const QJsonObject& json);
    QByteArray toJsonText() const;
};

// A remote-session gateway as the cloud service lists it; `data` is its encrypted definition.
struct Gateway {
    std::optional<biz::Audit> audit;
    std::optional<QString> data;
    QString id;
    std::optional<GatewayMetadata> metadata;
    std::optional<GatewayPermissions> permissions;

    static Gateway fromJson(const QJsonObject& json);
    void write(JsonWriter& w) const;
    QByteArray toJsonText() const;
};

// A gateway with its decrypted definition; the encrypted data is not kept.
struct DecryptedGateway : Gateway {
    std::optional<cm::QuorlenGateway> decryptedData;
};

struct GatewaySessionMetadata {
    std::optional<QString> gatewayId;
    std::optional<QString> vaultId;
    std::optional<QString> entryId;
    std::optional<qint64> status;

    static GatewaySessionMetadata fromJson(const QJsonObject& json);
    void write(JsonWriter& w) const;
};

struct GatewaySession {
    std::optional<biz::Audit> audit;
    std::optional<QString> sessionData;
    std::optional<QString> connectionData;
    std::optional<QString> id;
    std::optional<GatewaySessionMetadata> metadata;
    bool hasGatewayRecording = false;
    std::optional<QString> entryLogId;

    static GatewaySession fromJson(const QJsonObject& json);
    void writeMembers(JsonWriter& w) const;
    QByteArray toJsonText() const;
};

// The answer when a session is initiated; the token decrypts to an object whose "Token" is the gateway token.
struct GatewaySessionResult {
    std::optional<GatewaySession> session;
    std::optional<QString> encryptedToken;

    static GatewaySessionResult fromJson(const QJsonObject& json);
    QByteArray toJsonText() const;
};

struct InitiateGatewaySessionRequest {
    std::optional<QString> entryId;
    std::optional<QString> vaultId;
    std::optional<QString> encryptedAlternateHost;

    QByteArray toJsonText() const;
};

struct DecryptedSession : GatewaySession {
    DecryptedSession(std::optional<QString> sessionId, std::optional<cm::Connection> connection,
                     std::optional<cm::QuorlenGatewaySession> details);

    std::optional<cm::QuorlenGatewaySession> sessionDetails;
    std::optional<cm::Connection> sessionConnection;
    std::optional<QString> avatar;

    QByteArray toJsonText() const;
};

struct GenerateTokenResult {
    QString token;
    GatewaySession session;
    DecryptedGateway gateway;
};

} // namespace strovane
