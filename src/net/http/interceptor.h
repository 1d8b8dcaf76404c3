#pragma once

#include "net/http/transport_failure.h"

#include <QCoro/QCoroTask>

namespace strovane {

// What an interceptor step decided: hand the item on (possibly changed), end the request with an
// answer, or end it with a failure. Ending skips every later step.
struct InterceptorOutcome {
    enum class Action { next, resolve, reject };
    Action action = Action::next;
    std::optional<HttpResponse> response;
    std::optional<TransportFailure> failure;

    static InterceptorOutcome next() { return {}; }
    // Hands on a changed answer (answer step) or failure (failure step).
    static InterceptorOutcome nextWith(HttpResponse r) { return {Action::next, std::move(r), std::nullopt}; }
    static InterceptorOutcome nextWith(TransportFailure f) { return {Action::next, std::nullopt, std::move(f)}; }
    static InterceptorOutcome resolve(HttpResponse r) { return {Action::resolve, std::move(r), std::nullopt}; }
    static InterceptorOutcome reject(TransportFailure f) { return {Action::reject, std::nullopt, std::move(f)}; }
};

// One link of a client's chain. Request, answer and failure steps each run in chain order. A step
// that the interceptor does not handle is skipped without a coroutine.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    virtual bool handlesRequest() const { return false; }
    virtual bool handlesResponse() const { return false; }
    virtual bool handlesError() const { return false; }

    virtual QCoro::Task<InterceptorOutcome> onRequest(HttpRequest& request);
    virtual QCoro::Task<InterceptorOutcome> onResponse(HttpResponse& response);
    virtual QCoro::Task<InterceptorOutcome> onError(TransportFailure& failure);
};

} // namespace strovane
