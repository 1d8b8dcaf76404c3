#include "net/interceptors/pre_auth_interceptor.h"

#include "core/log/log_helper.h"
#include "net/http/http_client.h"
#include "net/net_services.h"

namespace strovane {

PreAuthInterceptor::PreAuthInterceptor(HttpClient* client, std::shared_ptr<PreAuthDirectory> directory)
    : client_(client), directory_(std::move(directory)) {}

QCoro::Task<InterceptorOutcome> PreAuthInterceptor::onRequest(HttpRequest& request) {
    if (!directory_) {
        co_return InterceptorOutcome::next();
    }
    const std::shared_ptr<PreAuthSession> session = co_await directory_->sessionFor(request.url);
    if (!session) {
        co_return InterceptorOutcome::next();
    }
    const std::optional<QString> token = co_await session->accessToken();
    if (!token) {
        co_return InterceptorOutcome::reject(TransportFailure(std::make_shared<const HttpRequest>(request),
                                                              FailureKind::unknown,
                                                              ZorvReauthRequiredException(session->id())));
    }
    const QString injected = request.extra.value(QString::fromLatin1(injectedBearerKey)).toString();
    if (const auto own = request.headers.value(u"Authorization")) {
        request.headers.remove(u"Authorization");
        if (*own != injected) {
            request.headers.set(QStringLiteral("X-ZORV-Authorization"), *own);
        }
    }
    const QString bearer = QStringLiteral("Bearer ") + *token;
    request.headers.set(QStringLiteral("Authorization"), bearer);
    request.extra.insert(QString::fromLatin1(injectedBearerKey), bearer);
    if (request.extra.value(QString::fromLatin1(directAccessProbeKey)).toBool()) {
        const auto idToken = session->idToken();
        if (idToken && !idToken->isEmpty()) {
            request.headers.set(QStringLiteral("X-ZORV-DirectAccess"), QStringLiteral("true"));
            request.headers.set(QStringLiteral("X-ZORV-Provider"), QStringLiteral("AzureAD"));
            request.headers.set(QStringLiteral("X-ZORV-ProviderToken"), *token);
            request.headers.set(QStringLiteral("X-ZORV-TokenId"), *idToken);
        }
    }
    co_return InterceptorOutcome::next();
}

QCoro::Task<InterceptorOutcome> PreAuthInterceptor::onResponse(HttpResponse& response) {
    if (!directory_ || !response.request || !directory_->isChallengeResponse(response)) {
        co_return InterceptorOutcome::next();
    }
    const std::shared_ptr<PreAuthSession> session = co_await directory_->sessionFor(response.request->url);
    if (!session) {
        co_return InterceptorOutcome::next();
    }
    auto reauth = [&] {
        return InterceptorOutcome::reject(TransportFailure(response.request, FailureKind::badResponse,
                                                           ZorvReauthRequiredException(session->id()), response));
    };
    if (response.request->extra.value(QString::fromLatin1(retriedKey)).toBool()) {
        QUrl target(response.header(QStringLiteral("location")));
        if (target.host().isEmpty()) {
            target = response.realUrl;
        }
        LogHelper::writeInLog(QStringLiteral("PreAuthInterceptor - Azure App Proxy still refuses ") +
                              response.request->url.path() + QStringLiteral(" after a fresh token (") +
                              session->tokenDiagnostic() + QStringLiteral("); it redirected to ") + target.host() +
                              target.path() +
                              QStringLiteral(". Check the publication's Application ID URI and that the user is "
                                             "assigned to the enterprise application."));
        co_return reauth();
    }
    session->invalidate();
    const std::optional<QString> fresh = co_await session->accessToken();
    if (!fresh) {
        co_return reauth();
    }
    HttpRequest retry = *response.request;
    retry.extra.insert(QString::fromLatin1(retriedKey), true);
    std::optional<TransportFailure> failure;
    try {
        HttpResponse retried = co_await client_->fetch(std::move(retry));
        co_return InterceptorOutcome::resolve(std::move(retried));
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (const std::exception& e) {
        failure = TransportFailure(response.request, FailureKind::badResponse, OtherError{QString::fromUtf8(e.what())},
                                   response);
    }
    co_return InterceptorOutcome::reject(std::move(*failure));
}

} // namespace strovane
