#include "net/interceptors/certificate_trust_interceptor.h"

#include "net/http/http_client.h"
#include "net/net_services.h"

namespace strovane {
namespace {
bool gPromptOpen = false;

// Clears the program-wide prompt mark however the step ends.
struct PromptMark {
    PromptMark() { gPromptOpen = true; }
    ~PromptMark() { gPromptOpen = false; }
};
} // namespace

CertificateTrustInterceptor::CertificateTrustInterceptor(HttpClient* client, std::shared_ptr<CertificateTrust> trust,
                                                         std::shared_ptr<CertificateTrustPrompt> prompt)
    : client_(client), trust_(std::move(trust)), prompt_(std::move(prompt)) {}

bool CertificateTrustInterceptor::promptOpen() {
    return gPromptOpen;
}

bool CertificateTrustInterceptor::isCertificateFailure(const TransportFailure& failure) {
    if (failure.kind != FailureKind::unknown) {
        return false;
    }
    if (failure.innerAs<TlsHandshakeError>()) {
        return true;
    }
    if (const auto* socket = failure.innerAs<SocketError>()) {
        const QString upper = socket->message.toUpper();
        return upper.contains(QLatin1String("CERTIFICATE")) || upper.contains(QLatin1String("HANDSHAKE")) ||
               upper.contains(QLatin1String("TLS"));
    }
    return false;
}

QCoro::Task<InterceptorOutcome> CertificateTrustInterceptor::onError(TransportFailure& failure) {
    if (!isCertificateFailure(failure) || !trust_ || !failure.request) {
        co_return InterceptorOutcome::next();
    }
    const QString host = failure.request->url.host();
    const std::optional<QSslCertificate> certificate = trust_->consumePending(host);
    if (!certificate) {
        co_return InterceptorOutcome::next();
    }
    if (gPromptOpen || !prompt_ || !prompt_->canPrompt()) {
        co_return InterceptorOutcome::next();
    }
    PromptMark mark;
    const bool trusted = co_await prompt_->ask(host, *certificate);
    if (!trusted) {
        co_return InterceptorOutcome::next();
    }
    co_await trust_->trustAndRemember(host, *certificate);
    std::optional<HttpResponse> retried;
    try {
        retried = co_await client_->fetch(*failure.request);
    } catch (const std::exception&) {
        // The retry's own failure is not what the caller asked about: hand on the certificate failure.
    }
    if (retried) {
        co_return InterceptorOutcome::resolve(std::move(*retried));
    }
    co_return InterceptorOutcome::next();
}

} // namespace strovane
