#pragma once

#include "net/net_services.h"

namespace strovane {

class Configuration;
class TokenStorageHelper;

// The token sets in the program's secure storage.
class SecureTokenStore : public TokenStore {
public:
    explicit SecureTokenStore(std::shared_ptr<TokenStorageHelper> helper = nullptr);
    QCoro::Task<std::optional<QJsonObject>> getTokens(QString key) override;
    QCoro::Task<void> saveTokens(QString key, QJsonObject tokens) override;
    std::optional<QDateTime> getTokenExpiration(const QString& token) override;

private:
    std::shared_ptr<TokenStorageHelper> helper_;
};

// The user's certificate trust decisions kept by the trusted certificate store.
class StoredCertificateTrust : public CertificateTrust {
public:
    bool isTrusted(const QString& host, const QSslCertificate& certificate) override;
    void storePending(const QString& host, const QSslCertificate& certificate) override;
    std::optional<QSslCertificate> consumePending(const QString& host) override;
    QCoro::Task<void> trustAndRemember(QString host, QSslCertificate certificate) override;
};

// The net layer wired to the core services: secure token storage, trusted certificates, the
// configuration's environment settings, the package version and the Entra pre-authentication
// store. The shell, the application rows and the trust dialog are added by the layers that own them.
NetServices makeCoreNetServices(std::shared_ptr<Configuration> configuration);

} // namespace strovane
