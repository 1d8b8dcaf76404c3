#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace strovane {

// A result that completes once and can be awaited by any number of coroutines, before or after it
// completes (a QCoro task can be awaited only once). Copies share the same state.
//
// Waiters are resumed from the event loop, never from inside complete(), so whoever completes the
// result finishes its own step first. Single-threaded: complete and await on one thread.
template <typename T> class SharedResult {
    struct State {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedResult() : state_(std::make_shared<State>()) {}

    bool isCompleted() const { return state_->done; }
    // The same pending result (not merely an equal value).
    bool operator==(const SharedResult& other) const { return state_ == other.state_; }

    // Each returns false (and changes nothing) when the result was completed already.
    bool complete(T value) {
        if (state_->done) {
            return false;
        }
        state_->value.emplace(std::move(value));
        finish();
        return true;
    }
    bool completeWithError(std::exception_ptr error) {
        if (state_->done) {
            return false;
        }
        state_->error = std::move(error);
        finish();
        return true;
    }

    // The value (throws the stored error). Only valid once completed.
    const T& get() const {
        if (state_->error) {
            std::rethrow_exception(state_->error);
        }
        return *state_->value;
    }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
        T await_resume() const {
            if (state->error) {
                std::rethrow_exception(state->error);
            }
            return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    void finish() {
        state_->done = true;
        auto waiters = std::exchange(state_->waiters, {});
        for (auto handle : waiters) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
        }
    }

    std::shared_ptr<State> state_;
};

} // namespace strovane
