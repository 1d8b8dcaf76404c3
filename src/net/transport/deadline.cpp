#include "net/transport/deadline.h"

#include "core/async/shared_result.h"
#include "core/time/clock.h"

namespace strovane {
namespace {
QCoro::Task<void> forward(QCoro::Task<HttpResponse> call, SharedResult<std::optional<HttpResponse>> result) {
    std::optional<HttpResponse> response;
    try {
        response = co_await std::move(call);
    } catch (...) {
        result.completeWithError(std::current_exception());
        co_return;
    }
    result.complete(std::move(response));
}
} // namespace

QCoro::Task<std::optional<HttpResponse>> withDeadline(QCoro::Task<HttpResponse> call, std::chrono::milliseconds limit,
                                                      Clock& clock) {
    SharedResult<std::optional<HttpResponse>> result;
    auto timer = clock.schedule(limit, [result]() mutable { result.complete(std::nullopt); });
    forward(std::move(call), result);
    std::optional<HttpResponse> out = co_await result;
    timer->cancel();
    co_return out;
}

} // namespace strovane
