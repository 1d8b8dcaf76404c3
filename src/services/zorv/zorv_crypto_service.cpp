#include "services/zorv/zorv_crypto_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "model/zorv/logs.h"
#include "net/net_services.h"
#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_service.h"

#include <stdexcept>

namespace strovane::zorv {

QCoro::Task<std::optional<QString>> ZORVCryptoService::aesEncrypt(QString plainText, QByteArray secretKey) {
    std::optional<QString> out;
    try {
        out = CryptoUtils::encryptData(CryptoInput(plainText), CryptoInput(secretKey));
    } catch (const CryptoError&) {
        out = std::nullopt;
    }
    co_return out;
}

QCoro::Task<std::optional<QString>> ZORVCryptoService::currentSessionKey() {
    auto pending1 = ZorvRequest::resolve(std::nullopt);
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending1);
    const std::shared_ptr<TokenStore> store = NetServices::current().tokenStore;
    if (!app || !store) {
        co_return std::nullopt;
    }
    auto pending2 = store->getTokens(app->id.value_or(QString()));
    const std::optional<QJsonObject> tokens = co_await std::move(pending2);
    const QString access = tokens ? tokens->value(QStringLiteral("accessToken")).toString() : QString();
    if (access.isEmpty()) {
        co_return std::nullopt;
    }
    const QJsonValue key = ZORVService::decodeClaims(access).value(QStringLiteral("Quorlen.SessionKey"));
    if (!key.isString() || key.toString().isEmpty()) {
        co_return std::nullopt;
    }
    co_return key.toString();
}

QCoro::Task<std::optional<QString>> ZORVCryptoService::rsaDecrypt(QString cipherText) {
    auto pending3 = currentSessionKey();
    const std::optional<QString> key = co_await std::move(pending3);
    if (!key) {
        co_return std::nullopt;
    }
    co_return CryptoUtils::decryptData(CryptoInput(cipherText), CryptoInput(*key));
}

QCoro::Task<void> ZorvLogService::postGatewayLog(QString entryId, QString gatewayId, QString gatewaySessionId) {
    auto pending4 = ZorvRequest::resolve(std::nullopt);
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending4);
    if (!app) {
        co_return;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/logentry/add?recordingGatewayID=") + gatewayId +
                                                   QStringLiteral("&recordingGatewaySessionID=") + gatewaySessionId);
    const QString body = QString::fromUtf8(gatewaySessionLog(gatewayId, gatewaySessionId, entryId).toJsonText());
    auto pending5 = ZorvRequest::post(uri, body, ZorvRequest::jsonHeaders(true));
    co_await std::move(pending5);
}

QCoro::Task<void> ZorvLogService::postFlagAsClosed(std::optional<QString> gatewaySessionId) {
    if (!gatewaySessionId) {
        throw std::invalid_argument("recordingGatewaySessionID cannot be null");
    }
    auto pending6 = ZorvRequest::resolve(std::nullopt);
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending6);
    if (!app) {
        co_return;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/logentry/flag-as-closed"));
    auto pending7 = ZorvRequest::post(uri, StringHelper::jsonEncodeSafe(QJsonValue(*gatewaySessionId)),
                                      ZorvRequest::jsonHeaders(true));
    co_await std::move(pending7);
}

} // namespace strovane::zorv
