#pragma once

#include "net/http/interceptor.h"

#include <QDateTime>

namespace strovane {

class Clock;
class TokenStore;

// Puts the stored bearer token on each request (reused until 30 s before its JWT expiry) and, for
// the cloud, account and file-sending services, the platform headers and the organisation hash.
class AuthInterceptor : public Interceptor {
public:
    using HashSource = std::function<QCoro::Task<std::optional<QString>>()>;

    AuthInterceptor(QString storageKey, std::shared_ptr<TokenStore> tokenStore, bool serverMode,
                    HashSource hashSource = {}, Clock* clock = nullptr);

    bool handlesRequest() const override { return true; }
    QCoro::Task<InterceptorOutcome> onRequest(HttpRequest& request) override;

    // Drops the cached token (not the organisation hash).
    void invalidateAccessToken();

    const QString& storageKey() const { return storageKey_; }

private:
    bool cachedTokenUsable() const;

    QString storageKey_;
    std::shared_ptr<TokenStore> tokenStore_;
    bool serverMode_;
    HashSource hashSource_;
    Clock* clock_;
    std::optional<QString> cachedToken_;
    std::optional<QDateTime> cachedExpiry_;
    std::optional<QString> cachedHash_;
};

} // namespace strovane
