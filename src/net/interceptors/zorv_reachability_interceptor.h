#pragma once

#include "net/http/interceptor.h"

namespace strovane {

class ZorvReachability;

// Refuses requests to a server known to be down, and reports each answer and failure of that
// server to the reachability tracker.
class ZorvReachabilityInterceptor : public Interceptor {
public:
    ZorvReachabilityInterceptor(QString applicationId, QString serverUrl, ZorvReachability& reachability);

    bool handlesRequest() const override { return true; }
    bool handlesResponse() const override { return true; }
    bool handlesError() const override { return true; }
    QCoro::Task<InterceptorOutcome> onRequest(HttpRequest& request) override;
    QCoro::Task<InterceptorOutcome> onResponse(HttpResponse& response) override;
    QCoro::Task<InterceptorOutcome> onError(TransportFailure& failure) override;

    bool targetsServer(const QUrl& url) const;

private:
    QString applicationId_;
    QString serverUrl_;
    QUrl server_;
    ZorvReachability& reachability_;
};

} // namespace strovane
