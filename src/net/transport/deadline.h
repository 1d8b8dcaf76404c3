#pragma once

#include "net/http/http_types.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace strovane {

class Clock;

// Awaits a call for at most `limit`. Gives none when the limit passed first (the call itself goes on
// and its outcome is dropped); rethrows the call's failure.
QCoro::Task<std::optional<HttpResponse>> withDeadline(QCoro::Task<HttpResponse> call, std::chrono::milliseconds limit,
                                                      Clock& clock);

} // namespace strovane
