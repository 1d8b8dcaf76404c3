#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QThread>

#include <exception>
#include <functional>
#include <optional>

namespace strovane::test {

namespace detail {
template <typename T> QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr& error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}
inline QCoro::Task<bool> captureVoid(QCoro::Task<void> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}
} // namespace detail

// Runs a task to its end in a nested event loop and gives its value, or throws what it threw
// (QCoro::waitFor never returns when the task throws).
template <typename T> T wait(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::captureVoid(std::move(task), error));
        if (error) {
            std::rethrow_exception(error);
        }
    } else {
        std::optional<T> value = QCoro::waitFor(detail::capture(std::move(task), error));
        if (error) {
            std::rethrow_exception(error);
        }
        return std::move(*value);
    }
}

// Turns the event loop until the condition holds or `limitMs` of real time passed (the loopback
// peer needs a moment); gives the condition. Never used to wait out a time-out: tests move a
// FakeClock for that.
inline bool spinUntil(const std::function<bool()>& condition, int limitMs = 10000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!condition()) {
            QThread::usleep(200);
        }
    }
    return condition();
}

// Lets the event loop settle: a number of turns, each handling what is pending.
inline void settle(int turns = 100) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

} // namespace strovane::test
