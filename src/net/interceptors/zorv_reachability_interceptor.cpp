#include "net/interceptors/zorv_reachability_interceptor.h"

#include "net/reachability/zorv_reachability.h"

namespace strovane {
namespace {
int defaultPort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : 0);
}
} // namespace

ZorvReachabilityInterceptor::ZorvReachabilityInterceptor(QString applicationId, QString serverUrl,
                                                         ZorvReachability& reachability)
    : applicationId_(std::move(applicationId)), serverUrl_(std::move(serverUrl)), server_(serverUrl_.trimmed()),
      reachability_(reachability) {}

bool ZorvReachabilityInterceptor::targetsServer(const QUrl& url) const {
    if (!server_.isValid() || server_.host().isEmpty()) {
        return false;
    }
    if (url.host().compare(server_.host(), Qt::CaseInsensitive) != 0 || defaultPort(url) != defaultPort(server_)) {
        return false;
    }
    QString base = server_.path().toLower();
    if (!base.endsWith(QLatin1Char('/'))) {
        base += QLatin1Char('/');
    }
    return (url.path() + QLatin1Char('/')).toLower().startsWith(base);
}

QCoro::Task<InterceptorOutcome> ZorvReachabilityInterceptor::onRequest(HttpRequest& request) {
    if (targetsServer(request.url) && reachability_.isUnreachable(applicationId_)) {
        co_return InterceptorOutcome::reject(TransportFailure(std::make_shared<const HttpRequest>(request),
                                                              FailureKind::connectionError,
                                                              ZorvServerUnreachableException(applicationId_)));
    }
    co_return InterceptorOutcome::next();
}

QCoro::Task<InterceptorOutcome> ZorvReachabilityInterceptor::onResponse(HttpResponse& response) {
    if (response.request && targetsServer(response.request->url)) {
        reachability_.markReachable(applicationId_);
    }
    co_return InterceptorOutcome::next();
}

QCoro::Task<InterceptorOutcome> ZorvReachabilityInterceptor::onError(TransportFailure& failure) {
    if (!failure.innerAs<ZorvServerUnreachableException>() && failure.request && targetsServer(failure.request->url)) {
        if (ZorvReachability::isUnreachableFailure(failure)) {
            reachability_.markUnreachable(applicationId_, serverUrl_);
        } else if (failure.response) {
            reachability_.markReachable(applicationId_);
        }
    }
    co_return InterceptorOutcome::next();
}

} // namespace strovane
