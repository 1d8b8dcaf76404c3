#pragma once

#include "net/http/interceptor.h"

namespace strovane {

// Status bookkeeping on answers and failures: the cloud sign-in and stale-key guards, forbid reasons,
// and a log line for 412 and 500.
class ErrorHandlerInterceptor : public Interceptor {
public:
    explicit ErrorHandlerInterceptor(std::optional<QString> cloudApplicationId = std::nullopt)
        : cloudApplicationId_(std::move(cloudApplicationId)) {}

    bool handlesResponse() const override { return true; }
    bool handlesError() const override { return true; }
    QCoro::Task<InterceptorOutcome> onResponse(HttpResponse& response) override;
    QCoro::Task<InterceptorOutcome> onError(TransportFailure& failure) override;

private:
    void applyStatusRules(const HttpResponse& response, const HttpRequest& request);
    void applyForbidRules(const HttpResponse& response, const HttpRequest& request);

    std::optional<QString> cloudApplicationId_;
};

// For account and file-sending clients: a 401 that the refresh could not cure becomes the account
// re-authentication error.
class QuorlenAccountErrorInterceptor : public Interceptor {
public:
    explicit QuorlenAccountErrorInterceptor(QString storageKey) : storageKey_(std::move(storageKey)) {}
    bool handlesError() const override { return true; }
    QCoro::Task<InterceptorOutcome> onError(TransportFailure& failure) override;

private:
    QString storageKey_;
};

} // namespace strovane
