#pragma once

#include "net/http/interceptor.h"

namespace strovane {

class CertificateTrust;
class CertificateTrustPrompt;
class HttpClient;

// Turns a refused server certificate into the trust question and, when the user trusts it, one
// retry through the same client. One question at a time in the whole program.
class CertificateTrustInterceptor : public Interceptor {
public:
    CertificateTrustInterceptor(HttpClient* client, std::shared_ptr<CertificateTrust> trust,
                                std::shared_ptr<CertificateTrustPrompt> prompt);

    bool handlesError() const override { return true; }
    QCoro::Task<InterceptorOutcome> onError(TransportFailure& failure) override;

    static bool isCertificateFailure(const TransportFailure& failure);
    static bool promptOpen();

private:
    HttpClient* client_;
    std::shared_ptr<CertificateTrust> trust_;
    std::shared_ptr<CertificateTrustPrompt> prompt_;
};

} // namespace strovane
