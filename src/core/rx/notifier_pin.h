#pragma once

#include "core/rx/element.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>
#include <type_traits>

namespace strovane::rx {

// Mixed into a notifier of an auto-dispose provider that must finish asynchronous work: while its
// pin count is above 0 the provider holds one keep-alive link, so it is not disposed even when no
// screen watches it. Pins nest.
//
//   class ExportNotifier : public rx::Notifier<ExportState>, public rx::NotifierPin { ... };
class NotifierPin {
public:
    virtual ~NotifierPin() = default;

    void pin();
    // Does nothing when not pinned; the count never goes below 0.
    void unpin();
    int pinCount() const { return pinCount_; }

protected:
    NotifierPin() = default;

private:
    int pinCount_ = 0;
    std::optional<KeepAliveLink> link_;
};

// Pins `notifier`, awaits `action()` and unpins, also when the action fails (the failure passes on
// unchanged); returns the action's result.
template <class N, class F> auto withPin(N& notifier, F action) -> std::invoke_result_t<F> {
    using Result = typename std::invoke_result_t<F>::value_type;
    NotifierPin& pinnable = notifier;
    QPointer<QObject> alive(static_cast<QObject*>(&notifier));
    pinnable.pin();
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await action();
            if (alive) {
                pinnable.unpin();
            }
        } else {
            Result result = co_await action();
            if (alive) {
                pinnable.unpin();
            }
            co_return result;
        }
    } catch (...) {
        if (alive) {
            pinnable.unpin();
        }
        throw;
    }
}

} // namespace strovane::rx
