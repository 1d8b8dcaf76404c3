// Cloud gateways: definitions, health, keys, sessions and the gateway's session token.

#include "services/business/gateway_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/json/json_writer.h"
#include "core/log/log_helper.h"
#include "model/connection/generated/enums/alternate_host_mode.h"
#include "model/connection/generated/enums/power_shell_remote_console_connection_mode.h"
#include "model/connection/generated/enums/quorlen_gateway_session_type.h"
#include "model/connection/generated/power_shell_connection.h"
#include "services/business/cloud_paths.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace strovane::biz {

namespace {

using cm::ConnectionType;

QString basePath() {
    return QString::fromLatin1(GatewayService::kBasePath);
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QByteArray base64Url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonValue decodeBody(const ResponseRecord& response) {
    return StringHelper::jsonDecodeSafe(StringHelper::utf8Decode(QString::fromUtf8(response.bodyBytes)));
}

QString shapeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("bool");
    case QJsonValue::Double:
        return QStringLiteral("number");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Map");
    default:
        return QStringLiteral("Null");
    }
}

QString exceptionText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// The session types that open through a gateway association.
bool isAssociationType(std::optional<ConnectionType> type) {
    return type == ConnectionType::SSHShell || type == ConnectionType::RDPConfigured;
}

} // namespace

GatewayService::GatewayService(OrganisationKeyReader organisationKey) : organisationKey_(std::move(organisationKey)) {}

QCoro::Task<std::optional<DecryptedGateway>> GatewayService::decryptGateway(Gateway gateway) {
    std::optional<QString> key;
    if (organisationKey_)
        key = co_await organisationKey_();
    const std::optional<QString> text = CryptoUtils::decryptData(gateway.data, key);
    if (!text) {
        LogHelper::writeInLog(QStringLiteral("Error decrypting data with the associated Key."));
        co_return std::nullopt;
    }
    try {
        const QJsonValue json = StringHelper::jsonDecodeSafe(StringHelper::utf8Decode(*text));
        if (!json.isObject())
            co_return std::nullopt;
        DecryptedGateway out;
        out.audit = gateway.audit;
        out.id = gateway.id;
        out.metadata = gateway.metadata;
        out.permissions = gateway.permissions;
        out.decryptedData = cm::QuorlenGateway::fromJson(json.toObject());
        co_return out;
    } catch (const std::exception&) {
        LogHelper::writeInLog(QStringLiteral("Error decoding json in decryptGateway."));
        co_return std::nullopt;
    }
}

QCoro::Task<QList<DecryptedGateway>> GatewayService::listGateways(QString path, QString operation) {
    QList<DecryptedGateway> out;
    const ResponseRecord response = co_await get(path, createHttpRequestHeader());
    if (response.statusCode != 200)
        co_return out;
    const QJsonValue decoded = decodeBody(response);
    QList<QJsonObject> items;
    if (decoded.isArray()) {
        for (const QJsonValue& item : decoded.toArray()) {
            if (item.isObject())
                items.append(item.toObject());
        }
    } else if (decoded.isObject()) {
        items.append(decoded.toObject());
    } else {
        // A bare number or text is no list of gateways; it is named in the log by its JSON type.
        const QJsonArray wrapped = QJsonDocument::fromJson('[' + response.bodyBytes + ']').array();
        const QJsonValue shape = wrapped.isEmpty() ? decoded : wrapped.first();
        if (!response.bodyBytes.trimmed().isEmpty())
            LogHelper::writeInLog(operation + QStringLiteral(": unexpected JSON shape (") + shapeName(shape) +
                                  QStringLiteral(")"));
        co_return out;
    }
    for (const QJsonObject& item : items) {
        std::optional<Gateway> gateway;
        try {
            gateway = Gateway::fromJson(item);
        } catch (const std::exception&) {
            continue;
        }
        std::optional<DecryptedGateway> decrypted = co_await decryptGateway(std::move(*gateway));
        if (decrypted)
            out.append(std::move(*decrypted));
    }
    co_return out;
}

QCoro::Task<QList<DecryptedGateway>> GatewayService::getAllGateways() {
    co_return co_await listGateways(basePath(), QStringLiteral("getAllGateways"));
}

QCoro::Task<QList<DecryptedGateway>> GatewayService::getFarmMembers(QString farmId) {
    const QString path = basePath() + QLatin1Char('/') + pathSegment(farmId) + QStringLiteral("/members");
    co_return co_await listGateways(path, QStringLiteral("getFarmMembers"));
}

QCoro::Task<std::optional<DecryptedGateway>> GatewayService::getDecryptedGateway(std::optional<QString> id) {
    if (!id)
        co_return std::nullopt;
    try {
        const ResponseRecord response =
            co_await get(basePath() + QLatin1Char('/') + pathSegment(*id), createHttpRequestHeader());
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonValue decoded = decodeBody(response);
        if (!decoded.isObject())
            co_return std::nullopt;
        Gateway gateway = Gateway::fromJson(decoded.toObject());
        co_return co_await decryptGateway(std::move(gateway));
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting getting gateway: ") + exceptionText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<GatewayHealthState> GatewayService::getGatewayHealth(QString gatewayUrl, QString gatewayId) {
    try {
        const ResponseRecord response =
            co_await getWithoutBaseUrl(gatewayUrl + QStringLiteral("/jet/health"), createHttpRequestHeader());
        if (response.statusCode != 200 || response.bodyBytes.isEmpty())
            co_return GatewayHealthState::Error;
        const QJsonValue decoded = decodeBody(response);
        if (!decoded.isObject())
            co_return GatewayHealthState::Error;
        const QJsonValue id = decoded.toObject().value(QStringLiteral("id"));
        co_return id.isString() && id.toString() == gatewayId ? GatewayHealthState::Up
                                                              : GatewayHealthState::ConfigurationNotInSync;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting getting gateway's health: ") + exceptionText(e));
        co_return GatewayHealthState::Error;
    }
}

QCoro::Task<bool> GatewayService::getGatewayDiagnostics(std::optional<QString> gatewayUrl) {
    if (!gatewayUrl)
        co_return false;
    try {
        const QString url = *gatewayUrl + QStringLiteral("/jet/diagnostics/clock");
        const ResponseRecord response = co_await getWithoutBaseUrl(url, createHttpRequestHeader());
        const ResponseRecord handled = handleHttpResponse(response, url);
        co_return handled.statusCode == 200;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting gateway: ") + exceptionText(e));
        co_return false;
    }
}

QCoro::Task<std::optional<GatewayPrivateKey>> GatewayService::getGatewayPrivateKey(std::optional<QString> id) {
    if (!id)
        co_return std::nullopt;
    try {
        const QString path = basePath() + QLatin1Char('/') + pathSegment(*id) + QStringLiteral("/private-key");
        const ResponseRecord response = co_await get(path, createHttpRequestHeader());
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonValue decoded = decodeBody(response);
        if (!decoded.isObject())
            co_return std::nullopt;
        co_return GatewayPrivateKey::fromJson(decoded.toObject());
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting gateway private key: ") + exceptionText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> GatewayService::canViewGateway(QString gatewayId) {
    try {
        const QString path =
            basePath() + QLatin1Char('/') + pathSegment(gatewayId) + QStringLiteral("/can-view-gateway");
        const ResponseRecord response = co_await get(path, createHttpRequestHeader());
        if (response.statusCode != 200)
            co_return false;
        co_return QString::fromUtf8(response.bodyBytes).trimmed().toLower() == QStringLiteral("true");
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting canViewGateway: ") + exceptionText(e));
        co_return false;
    }
}

std::optional<QString> GatewayService::getAssociationProtocol(const cm::Connection* connection) {
    if (!connection)
        return std::nullopt;
    const std::optional<ConnectionType> type = connection->connectionType();
    if (!type)
        return std::nullopt;
    switch (*type) {
    case ConnectionType::RDPConfigured:
        return QStringLiteral("rdp");
    case ConnectionType::VNC:
        return QStringLiteral("vnc");
    case ConnectionType::AppleRemoteDesktop:
        return QStringLiteral("ard");
    case ConnectionType::PowerShellRemoteConsole: {
        const cm::PowerShellConnection* ps = connection->powerShell();
        const bool ssh = ps && ps->remoteConsoleConnectionMode() == cm::PowerShellRemoteConsoleConnectionMode::SSH;
        return ssh ? QStringLiteral("ssh-pwsh") : QStringLiteral("winrm-http-pwsh");
    }
    case ConnectionType::SSHShell:
        return QStringLiteral("ssh");
    case ConnectionType::Telnet:
        return QStringLiteral("telnet");
    default:
        return std::nullopt;
    }
}

cm::QuorlenGatewaySession GatewayService::createQuorlenGatewaySession(const cm::Connection& connection,
                                                                      const QString& host, std::optional<qint64> port) {
    cm::QuorlenGatewaySession session;
    session.setHost(host);
    session.setPort(port);
    session.setId(newUuid());
    if (isAssociationType(connection.connectionType())) {
        session.setType(cm::QuorlenGatewaySessionType::Association);
        session.setProtocol(getAssociationProtocol(&connection));
    }
    const auto mode = connection.alternateHostMode();
    const auto hosts = connection.alternateHostList();
    if (mode && *mode != cm::AlternateHostMode::Default && hosts && !hosts->isEmpty())
        session.setAlternateHosts(hosts);
    return session;
}

QByteArray GatewayService::tokenHeader(const std::optional<QString>& keyId) {
    JsonWriter w;
    w.beginObject();
    w.key("kid");
    if (keyId)
        w.value(*keyId);
    else
        w.value(nullptr);
    w.key("cty").value("ASSOCIATION");
    w.key("alg").value("RS256");
    w.key("typ").value("JWT");
    w.endObject();
    return w.take();
}

namespace {
void writeText(JsonWriter& w, const char* key, const std::optional<QString>& value) {
    w.key(key);
    if (value)
        w.value(*value);
    else
        w.value(nullptr);
}
} // namespace

QByteArray GatewayService::tokenClaims(const cm::QuorlenGatewaySession& session, qint64 nowSeconds,
                                       const QString& tokenId) {
    QString destination = QStringLiteral("tcp://") + session.host().value_or(QString());
    if (const std::optional<qint64> port = session.port())
        destination += QLatin1Char(':') + QString::number(*port);
    JsonWriter w;
    w.beginObject();
    w.key("iat").value(nowSeconds);
    w.key("nbf").value(nowSeconds);
    w.key("exp").value(nowSeconds + 300);
    writeText(w, "jet_aid", session.id());
    w.key("jti").value(tokenId);
    writeText(w, "jet_ap", session.protocol());
    writeText(w, "jet_gw_id", session.gatewayID());
    w.key("dst_hst").value(destination);
    w.key("jet_cm").value("fwd");
    w.key("dst_alt").beginArray();
    if (const auto alternates = session.alternateHosts()) {
        for (const std::optional<QString>& host : *alternates) {
            if (host)
                w.value(*host);
            else
                w.value(nullptr);
        }
    }
    w.endArray();
    w.endObject();
    return w.take();
}

std::optional<QString> GatewayService::signRs256(const QByteArray& header, const QByteArray& claims,
                                                 const QByteArray& privateKeyPem) {
    const QByteArray signingInput = base64Url(header) + '.' + base64Url(claims);
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(privateKeyPem.constData(), static_cast<int>(privateKeyPem.size())), BIO_free);
    if (!bio)
        return std::nullopt;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1)
        return std::nullopt;
    size_t length = 0;
    const auto* data = reinterpret_cast<const unsigned char*>(signingInput.constData());
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data, signingInput.size()) != 1)
        return std::nullopt;
    QByteArray signature(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, data,
                       signingInput.size()) != 1)
        return std::nullopt;
    signature.resize(static_cast<qsizetype>(length));
    return QString::fromLatin1(signingInput + '.' + base64Url(signature));
}

QCoro::Task<QString> GatewayService::buildSessionToken(DecryptedGateway gateway, GatewayPrivateKey key,
                                                       cm::QuorlenGatewaySession session) {
    std::optional<QString> organisationKey;
    if (organisationKey_)
        organisationKey = co_await organisationKey_();
    std::optional<QByteArray> pem = CryptoUtils::decryptDataBytes(key.encryptedPrivateKey, organisationKey);
    if (!pem)
        co_return QString();
    const std::optional<QString> keyId = gateway.metadata ? gateway.metadata->publicKeyId : std::nullopt;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::optional<QString> token = signRs256(tokenHeader(keyId), tokenClaims(session, now, newUuid()), *pem);
    pem->fill('\0');
    co_return token.value_or(QString());
}

QCoro::Task<std::optional<GatewaySession>> GatewayService::encryptGatewaySession(DecryptedSession session) {
    try {
        std::optional<QString> key;
        if (organisationKey_)
            key = co_await organisationKey_();
        if (!key)
            co_return std::nullopt;
        GatewaySession out;
        out.id = session.id;
        out.metadata = session.metadata;
        if (session.sessionDetails)
            out.sessionData = CryptoUtils::encryptData(QString::fromUtf8(session.sessionDetails->toJsonText()), *key);
        if (session.sessionConnection)
            out.connectionData =
                CryptoUtils::encryptData(QString::fromUtf8(session.sessionConnection->toJsonText()), *key);
        out.hasGatewayRecording = session.hasGatewayRecording;
        co_return out;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<GatewaySession>>
GatewayService::createGatewaySession(QString gatewayId, cm::QuorlenGatewaySession session, cm::Connection connection) {
    const std::optional<QString> sessionId = session.id();
    DecryptedSession decrypted(sessionId, connection, session);
    GatewaySessionMetadata metadata;
    metadata.gatewayId = gatewayId;
    metadata.vaultId = connection.repositoryID();
    metadata.entryId = connection.id();
    metadata.status = 0;
    decrypted.metadata = metadata;
    co_return co_await encryptGatewaySession(std::move(decrypted));
}

QCoro::Task<std::optional<GenerateTokenResult>>
GatewayService::generateGatewayToken(DecryptedGateway gateway, GatewayPrivateKey key, cm::Connection connection,
                                     QString host, std::optional<qint64> port) {
    cm::QuorlenGatewaySession session = createQuorlenGatewaySession(connection, host, port);
    session.setGatewayID(gateway.id);
    QString token = co_await buildSessionToken(gateway, key, session);
    std::optional<GatewaySession> record = co_await createGatewaySession(gateway.id, session, connection);
    GenerateTokenResult result;
    result.token = std::move(token);
    if (record)
        result.session = std::move(*record);
    result.gateway = std::move(gateway);
    co_return result;
}

QCoro::Task<std::optional<GatewaySession>> GatewayService::setGatewaySession(std::optional<QString> gatewayId,
                                                                             std::optional<GatewaySession> session) {
    if (!gatewayId || !session)
        co_return std::nullopt;
    try {
        const QString path = basePath() + QLatin1Char('/') + pathSegment(*gatewayId) + QStringLiteral("/sessions/") +
                             pathSegment(session->id.value_or(QString()));
        const ResponseRecord response = co_await put(path, createHttpRequestHeader(), session->toJsonText());
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonValue decoded = decodeBody(response);
        if (!decoded.isObject())
            co_return std::nullopt;
        co_return GatewaySession::fromJson(decoded.toObject());
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting getting gateway: ") + exceptionText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<GatewaySessionResult>>
GatewayService::postInitiateSession(std::optional<QString> gatewayId, InitiateGatewaySessionRequest request) {
    if (!gatewayId)
        co_return std::nullopt;
    try {
        const QString path = basePath() + QLatin1Char('/') + pathSegment(*gatewayId) + QStringLiteral("/sessions");
        const ResponseRecord response = co_await post(path, createHttpRequestHeader(), request.toJsonText());
        if (response.statusCode != 200)
            co_return std::nullopt;
        const QJsonValue decoded = decodeBody(response);
        if (!decoded.isObject())
            co_return std::nullopt;
        co_return GatewaySessionResult::fromJson(decoded.toObject());
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error getting gateway: ") + exceptionText(e));
        co_return std::nullopt;
    }
}

} // namespace strovane::biz
