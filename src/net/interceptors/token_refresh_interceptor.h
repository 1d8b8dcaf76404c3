#pragma once

#include "core/async/shared_result.h"
#include "net/http/interceptor.h"

#include <QDateTime>

namespace strovane {

class AuthInterceptor;
class Clock;
class HttpClient;
class TokenRefreshHelper;

// Catches 401 answers, holds the requests that met them while one refresh runs, then re-sends them
// one after the other with the new token, or fails them all with the re-authentication error. After
// a failed refresh every 401 fails at once for five seconds.
class TokenRefreshInterceptor : public Interceptor {
public:
    static constexpr const char* retryKey = "isRetryAfterRefresh";
    static constexpr std::chrono::seconds blockAfterFailure{5};

    TokenRefreshInterceptor(QString storageKey, std::shared_ptr<AuthInterceptor> auth, HttpClient* client,
                            std::shared_ptr<TokenRefreshHelper> helper, std::optional<QString> email = std::nullopt,
                            bool isZorv = false, Clock* clock = nullptr);

    bool handlesResponse() const override { return true; }
    QCoro::Task<InterceptorOutcome> onResponse(HttpResponse& response) override;

    bool isRefreshing() const { return refreshing_; }
    const std::optional<QDateTime>& blockedUntil() const { return blockedUntil_; }

private:
    struct QueueItem {
        std::shared_ptr<const HttpRequest> request;
        SharedResult<HttpResponse> result;
        HttpResponse answer;
    };

    TransportFailure reauthFailure(const HttpResponse& answer) const;
    QCoro::Task<void> retryQueue();
    void failQueue();
    void setZorvDisconnectedIfActive(bool active);

    QString storageKey_;
    std::shared_ptr<AuthInterceptor> auth_;
    HttpClient* client_;
    std::shared_ptr<TokenRefreshHelper> helper_;
    std::optional<QString> email_;
    bool isZorv_;
    Clock* clock_;
    QList<QueueItem> queue_;
    bool refreshing_ = false;
    std::optional<QDateTime> blockedUntil_;
};

} // namespace strovane
