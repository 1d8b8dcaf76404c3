#include "net/interceptors/token_refresh_interceptor.h"

#include "core/log/log_helper.h"
#include "core/time/clock.h"
#include "net/auth/token_refresh_helper.h"
#include "net/http/http_client.h"
#include "net/interceptors/auth_interceptor.h"
#include "net/net_services.h"

namespace strovane {

TokenRefreshInterceptor::TokenRefreshInterceptor(QString storageKey, std::shared_ptr<AuthInterceptor> auth,
                                                 HttpClient* client, std::shared_ptr<TokenRefreshHelper> helper,
                                                 std::optional<QString> email, bool isZorv, Clock* clock)
    : storageKey_(std::move(storageKey)), auth_(std::move(auth)), client_(client), helper_(std::move(helper)),
      email_(std::move(email)), isZorv_(isZorv), clock_(clock ? clock : &NetServices::current().clockOrSystem()) {}

TransportFailure TokenRefreshInterceptor::reauthFailure(const HttpResponse& answer) const {
    InnerError inner;
    if (storageKey_.startsWith(QLatin1String("quorlen_account."))) {
        inner = QuorlenAccountReauthRequiredException(email_.value_or(QString()));
    } else if (isZorv_) {
        inner = ZorvReauthRequiredException(storageKey_);
    }
    return TransportFailure(answer.request, FailureKind::badResponse, std::move(inner), answer);
}

QCoro::Task<InterceptorOutcome> TokenRefreshInterceptor::onResponse(HttpResponse& response) {
    if (response.statusCode != 401 || !response.request) {
        co_return InterceptorOutcome::next();
    }
    if (response.request->extra.value(QString::fromLatin1(retryKey)).toBool()) {
        LogHelper::writeInLog(QStringLiteral("[Auth] 401 persists after a successful token refresh (app=") +
                              storageKey_ + QStringLiteral(", zorv=") +
                              (isZorv_ ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral(") on ") +
                              response.request->url.toString(QUrl::RemoveUserInfo) +
                              QStringLiteral(" — likely a non-token authorization issue (e.g. vault/session not "
                                             "established)."));
        co_return InterceptorOutcome::reject(
            TransportFailure(response.request, FailureKind::badResponse, {}, response));
    }
    if (blockedUntil_ && clock_->now() < *blockedUntil_) {
        co_return InterceptorOutcome::reject(reauthFailure(response));
    }
    QueueItem item{response.request, SharedResult<HttpResponse>(), response};
    queue_.append(item);

    if (!refreshing_) {
        refreshing_ = true;
        bool refreshed = false;
        std::optional<QString> refreshError;
        try {
            refreshed = co_await helper_->refreshTokenForApplication(storageKey_);
        } catch (const std::exception& e) {
            refreshError = QString::fromUtf8(e.what());
        }
        if (refreshError) {
            LogHelper::writeAdvanced(QStringLiteral("Token refresh exception for application ") + storageKey_ +
                                     QStringLiteral(": ") + *refreshError);
            refreshed = false;
        }
        std::optional<QString> stepError;
        try {
            if (refreshed) {
                if (auth_) {
                    auth_->invalidateAccessToken();
                }
                blockedUntil_.reset();
                setZorvDisconnectedIfActive(false);
                co_await retryQueue();
            } else {
                blockedUntil_ = clock_->now().addSecs(blockAfterFailure.count());
                failQueue();
            }
        } catch (const std::exception& e) {
            stepError = QString::fromUtf8(e.what());
        }
        if (stepError) {
            LogHelper::writeAdvanced(QStringLiteral("Token refresh failed with exception for application ") +
                                     storageKey_ + QStringLiteral(": ") + *stepError);
            blockedUntil_ = clock_->now().addSecs(blockAfterFailure.count());
            failQueue();
        }
        refreshing_ = false;
    }

    std::optional<HttpResponse> answer;
    std::optional<TransportFailure> failure;
    try {
        answer = co_await item.result;
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (const std::exception& e) {
        failure = TransportFailure(response.request, FailureKind::badResponse, OtherError{QString::fromUtf8(e.what())},
                                   response);
    }
    if (failure) {
        co_return InterceptorOutcome::reject(std::move(*failure));
    }
    co_return InterceptorOutcome::resolve(std::move(*answer));
}

QCoro::Task<void> TokenRefreshInterceptor::retryQueue() {
    const QList<QueueItem> items = std::exchange(queue_, {});
    for (const QueueItem& item : items) {
        if (item.result.isCompleted()) {
            continue;
        }
        HttpRequest retry = *item.request;
        retry.extra.insert(QString::fromLatin1(retryKey), true);
        retry.headers.remove(u"Authorization");
        SharedResult<HttpResponse> result = item.result;
        std::optional<HttpResponse> answer;
        try {
            answer = co_await client_->fetch(std::move(retry));
        } catch (...) {
            result.completeWithError(std::current_exception());
        }
        if (answer) {
            result.complete(std::move(*answer));
        }
    }
}

void TokenRefreshInterceptor::failQueue() {
    setZorvDisconnectedIfActive(true);
    const QList<QueueItem> items = std::exchange(queue_, {});
    for (QueueItem item : items) {
        const TransportFailure failure = reauthFailure(item.answer);
        if (item.result.isCompleted()) {
            LogHelper::writeInLog(QStringLiteral("TokenRefreshInterceptor - Queued request was already completed for "
                                                 "application ") +
                                  storageKey_ + QStringLiteral(": ") + failure.toString());
            continue;
        }
        if (storageKey_.startsWith(QLatin1String("quorlen_account."))) {
            LogHelper::writeInLog(QStringLiteral("TokenRefreshInterceptor - Refresh failed for Quorlen Account (") +
                                  email_.value_or(QStringLiteral("unknown")) +
                                  QStringLiteral("), throwing re-auth exception"));
        } else if (isZorv_) {
            LogHelper::writeInLog(QStringLiteral("TokenRefreshInterceptor - Refresh failed for ZORV application ") +
                                  storageKey_ + QStringLiteral(", throwing re-auth exception"));
        }
        item.result.completeWithError(std::make_exception_ptr(failure));
    }
}

void TokenRefreshInterceptor::setZorvDisconnectedIfActive(bool active) {
    if (!isZorv_) {
        return;
    }
    try {
        ShellBridge& shell = NetServices::current().shellOrDefault();
        if (shell.currentDesktopApplicationId() == storageKey_) {
            shell.setDisconnected(active);
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(
            QStringLiteral("TokenRefreshInterceptor - Unexpected error in _setZorvDisconnectedIfActive: ") +
            QString::fromUtf8(e.what()));
    }
}

} // namespace strovane
