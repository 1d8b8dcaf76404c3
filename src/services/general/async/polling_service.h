#pragma once

#include "core/time/clock.h"

#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>

namespace strovane {

// One result of a poll: the data, or the error the poll failed with.
template <typename T> struct PollingResult {
    std::optional<T> data;
    std::exception_ptr error;
    bool isError() const { return error != nullptr; }
};

// Fires once when a clock's timer falls due.
class ClockWait : public QObject {
    Q_OBJECT
public:
    void fire() {
        fired_ = true;
        emit done();
    }
    bool fired() const { return fired_; }

signals:
    void done();

private:
    bool fired_ = false;
};

// An endless stream of poll results: poll at once, deliver, wait the interval, poll again. An error
// is delivered like data and the loop goes on. Dropping the stream ends the loop.
template <typename T> class PollingService {
public:
    PollingService(std::function<QCoro::Task<T>()> poll, std::chrono::milliseconds interval,
                   Clock& clock = Clock::system())
        : poll_(std::move(poll)), interval_(interval), clock_(&clock) {}

    QCoro::AsyncGenerator<PollingResult<T>> stream() const {
        const auto poll = poll_;
        const auto interval = interval_;
        Clock* clock = clock_;
        while (true) {
            PollingResult<T> result;
            try {
                QCoro::Task<T> call = poll();
                result.data = co_await std::move(call);
            } catch (...) {
                result.error = std::current_exception();
            }
            co_yield result;
            ClockWait wait;
            const auto timer = clock->schedule(interval, [&wait] { wait.fire(); });
            if (!wait.fired())
                co_await qCoro(&wait, &ClockWait::done);
        }
    }

private:
    std::function<QCoro::Task<T>()> poll_;
    std::chrono::milliseconds interval_;
    Clock* clock_;
};

} // namespace strovane
