#include "net/interceptors/auth_interceptor.h"

#include "core/time/clock.h"
#include "net/net_services.h"

namespace strovane {

AuthInterceptor::AuthInterceptor(QString storageKey, std::shared_ptr<TokenStore> tokenStore, bool serverMode,
                                 HashSource hashSource, Clock* clock)
    : storageKey_(std::move(storageKey)), tokenStore_(std::move(tokenStore)), serverMode_(serverMode),
      hashSource_(std::move(hashSource)), clock_(clock ? clock : &NetServices::current().clockOrSystem()) {}

void AuthInterceptor::invalidateAccessToken() {
    cachedToken_.reset();
    cachedExpiry_.reset();
}

bool AuthInterceptor::cachedTokenUsable() const {
    if (!cachedToken_) {
        return false;
    }
    return !cachedExpiry_ || clock_->now() < cachedExpiry_->addSecs(-30);
}

QCoro::Task<InterceptorOutcome> AuthInterceptor::onRequest(HttpRequest& request) {
    if (!request.headers.contains(u"Authorization")) {
        std::optional<QString> token;
        if (cachedTokenUsable()) {
            token = cachedToken_;
        } else {
            std::optional<QJsonObject> tokens;
            if (tokenStore_) {
                tokens = co_await tokenStore_->getTokens(storageKey_);
            }
            if (tokens) {
                const QJsonValue access = tokens->value(QStringLiteral("accessToken"));
                if (access.isString()) {
                    token = access.toString();
                }
                const QJsonValue debugExpiry = tokens->value(QStringLiteral("debugAccessTokenExpiry"));
                if (debugExpiry.isString()) {
                    const QDateTime expiry = QDateTime::fromString(debugExpiry.toString(), Qt::ISODateWithMs);
                    if (expiry.isValid() && clock_->now() > expiry) {
                        // A developer setting: behave as if the token had expired.
                        invalidateAccessToken();
                        co_return InterceptorOutcome::next();
                    }
                }
            }
            cachedToken_ = token;
            cachedExpiry_.reset();
            if (token && !token->isEmpty() && tokenStore_) {
                cachedExpiry_ = tokenStore_->getTokenExpiration(*token);
            }
        }
        if (!token && storageKey_.startsWith(QLatin1String("quorlen_account."))) {
            co_return InterceptorOutcome::reject(TransportFailure(std::make_shared<const HttpRequest>(request),
                                                                  FailureKind::cancelled,
                                                                  QuorlenAccountReauthRequiredException()));
        }
        if (token) {
            request.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
        }
    }
    if (!serverMode_) {
        const QString version = NetServices::current().applicationVersion();
        request.headers.set(QStringLiteral("vandry-platform"), QStringLiteral("10"));
        request.headers.set(QStringLiteral("vandry-platform-version"), version);
        request.headers.set(QStringLiteral("User-Agent"), QStringLiteral("Strovane desktop/") + version);
        if (hashSource_) {
            if (!cachedHash_) {
                cachedHash_ = co_await hashSource_();
            }
            if (cachedHash_) {
                request.headers.set(QStringLiteral("vandry-hash"), *cachedHash_);
            }
        }
    }
    co_return InterceptorOutcome::next();
}

} // namespace strovane
