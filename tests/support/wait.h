#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>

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

// Turns the event loop until the condition holds or the turns run out; gives the condition.
inline bool spinUntil(const std::function<bool()>& condition, int turns = 2000) {
    for (int i = 0; i < turns && !condition(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return condition();
}

} // namespace strovane::test
