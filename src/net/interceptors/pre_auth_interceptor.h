#pragma once

#include "net/http/interceptor.h"

namespace strovane {

class HttpClient;
class PreAuthDirectory;

// In front of a Zorv server published through Microsoft Entra ID application proxy: the Entra token
// goes in Authorization, the server's own token moves to X-ZORV-Authorization, and a challenge
// answer gets one retry with a fresh Entra token.
class PreAuthInterceptor : public Interceptor {
public:
    static constexpr const char* injectedBearerKey = "zorvPreAuthInjectedBearer";
    static constexpr const char* directAccessProbeKey = "zorvPreAuthDirectAccessProbe";
    static constexpr const char* retriedKey = "zorvPreAuthRetried";

    // `client` is the client this interceptor belongs to (retries go through it).
    PreAuthInterceptor(HttpClient* client, std::shared_ptr<PreAuthDirectory> directory);

    bool handlesRequest() const override { return true; }
    bool handlesResponse() const override { return true; }
    QCoro::Task<InterceptorOutcome> onRequest(HttpRequest& request) override;
    QCoro::Task<InterceptorOutcome> onResponse(HttpResponse& response) override;

private:
    HttpClient* client_;
    std::shared_ptr<PreAuthDirectory> directory_;
};

} // namespace strovane
