#pragma once

// Remote-access gateways of a cloud organisation: their encrypted definitions, health, signing
// keys and the sessions prepared through them, with the RS256 session token a gateway accepts.

#include "model/client/gateway_models.h"
#include "net/transport/business_requests.h"
#include "services/business/organisation_key.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <optional>

namespace strovane::biz {

enum class GatewayHealthState { Up, ConfigurationNotInSync, Error };

class GatewayService : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/gateways";

    explicit GatewayService(OrganisationKeyReader organisationKey);

    QCoro::Task<QList<DecryptedGateway>> getAllGateways();
    QCoro::Task<QList<DecryptedGateway>> getFarmMembers(QString farmId);
    QCoro::Task<std::optional<DecryptedGateway>> getDecryptedGateway(std::optional<QString> id);
    QCoro::Task<std::optional<DecryptedGateway>> decryptGateway(Gateway gateway);
    // Asked of the gateway itself with a plain client.
    QCoro::Task<GatewayHealthState> getGatewayHealth(QString gatewayUrl, QString gatewayId);
    // Whether the gateway's clock endpoint answers 200. Asked with a plain client: the gateway is
    // outside the cloud, so the cloud's bearer token and hash are not sent to it.
    QCoro::Task<bool> getGatewayDiagnostics(std::optional<QString> gatewayUrl);
    QCoro::Task<std::optional<GatewayPrivateKey>> getGatewayPrivateKey(std::optional<QString> id);
    QCoro::Task<bool> canViewGateway(QString gatewayId);

    QCoro::Task<std::optional<GenerateTokenResult>> generateGatewayToken(DecryptedGateway gateway,
                                                                         GatewayPrivateKey key,
                                                                         cm::Connection connection, QString host,
                                                                         std::optional<qint64> port);
    static cm::QuorlenGatewaySession createQuorlenGatewaySession(const cm::Connection& connection, const QString& host,
                                                                 std::optional<qint64> port);
    static std::optional<QString> getAssociationProtocol(const cm::Connection* connection);
    // The signed token, or an empty text when the key cannot be decrypted, read or used.
    QCoro::Task<QString> buildSessionToken(DecryptedGateway gateway, GatewayPrivateKey key,
                                           cm::QuorlenGatewaySession session);
    QCoro::Task<std::optional<GatewaySession>>
    createGatewaySession(QString gatewayId, cm::QuorlenGatewaySession session, cm::Connection connection);
    QCoro::Task<std::optional<GatewaySession>> encryptGatewaySession(DecryptedSession session);
    QCoro::Task<std::optional<GatewaySession>> setGatewaySession(std::optional<QString> gatewayId,
                                                                 std::optional<GatewaySession> session);
    QCoro::Task<std::optional<GatewaySessionResult>> postInitiateSession(std::optional<QString> gatewayId,
                                                                         InitiateGatewaySessionRequest request);

    // The token's parts, written in the order the gateway reads them.
    static QByteArray tokenHeader(const std::optional<QString>& keyId);
    static QByteArray tokenClaims(const cm::QuorlenGatewaySession& session, qint64 nowSeconds, const QString& tokenId);
    // header.claims.signature with RS256 over the unpadded base64url parts; none when the PEM
    // key cannot be read or used.
    static std::optional<QString> signRs256(const QByteArray& header, const QByteArray& claims,
                                            const QByteArray& privateKeyPem);

private:
    QCoro::Task<QList<DecryptedGateway>> listGateways(QString path, QString operation);
    OrganisationKeyReader organisationKey_;
};

} // namespace strovane::biz
