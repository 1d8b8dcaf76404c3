#include "net/net_wiring.h"

#include "core/app/package_info.h"
#include "core/config/configuration.h"
#include "core/crypto/certificate_trust_store.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "net/auth/entra/entra_pre_auth_session.h"

namespace strovane {

SecureTokenStore::SecureTokenStore(std::shared_ptr<TokenStorageHelper> helper) : helper_(std::move(helper)) {
    if (!helper_) {
        helper_ = std::make_shared<TokenStorageHelper>(std::make_shared<StrovaneSecureStorage>());
    }
}

QCoro::Task<std::optional<QJsonObject>> SecureTokenStore::getTokens(QString key) {
    std::optional<QJsonObject> tokens = helper_->getTokens(key);
    co_return tokens;
}

QCoro::Task<void> SecureTokenStore::saveTokens(QString key, QJsonObject tokens) {
    helper_->saveTokens(key, tokens);
    co_return;
}

std::optional<QDateTime> SecureTokenStore::getTokenExpiration(const QString& token) {
    return TokenStorageHelper::getTokenExpiration(token);
}

bool StoredCertificateTrust::isTrusted(const QString& host, const QSslCertificate& certificate) {
    return CertificateTrustStore::isTrusted(host, certificate);
}

void StoredCertificateTrust::storePending(const QString& host, const QSslCertificate& certificate) {
    CertificateTrustStore::storePending(host, certificate);
}

std::optional<QSslCertificate> StoredCertificateTrust::consumePending(const QString& host) {
    return CertificateTrustStore::consumePending(host);
}

QCoro::Task<void> StoredCertificateTrust::trustAndRemember(QString host, QSslCertificate certificate) {
    CertificateTrustStore::trustAndRemember(host, certificate);
    co_return;
}

NetServices makeCoreNetServices(std::shared_ptr<Configuration> configuration) {
    NetServices services;
    services.tokenStore = std::make_shared<SecureTokenStore>();
    services.certificateTrust = std::make_shared<StoredCertificateTrust>();
    services.preAuth = EntraPreAuthStore::instance();
    services.settings.environmentVariable = [configuration](const QString& name) -> std::optional<QString> {
        if (!configuration) {
            return std::nullopt;
        }
        return configuration->environementText(name);
    };
    services.settings.applicationVersion = [] {
        return PackageInfo::applicationVersion();
    };
    return services;
}

} // namespace strovane
