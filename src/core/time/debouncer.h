#pragma once

#include "core/time/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace strovane {

// Runs only the last action of a burst of calls, one delay after the last call, on the clock.
class Debouncer {
public:
    Debouncer(std::chrono::milliseconds delay, Clock& clock = Clock::system()) : delay_(delay), clock_(&clock) {}
    ~Debouncer() { dispose(); }
    Debouncer(const Debouncer&) = delete;
    Debouncer& operator=(const Debouncer&) = delete;

    std::chrono::milliseconds delay() const { return delay_; }

    // Cancels the pending action, then runs `action` one delay from now.
    void run(std::function<void()> action) {
        cancel();
        pending_ = clock_->schedule(delay_, std::move(action));
    }
    // Cancels the pending action and forgets it.
    void cancel() {
        if (pending_) {
            pending_->cancel();
            pending_.reset();
        }
    }
    void dispose() { cancel(); }
    bool isPending() const { return pending_ && pending_->isActive(); }

private:
    std::chrono::milliseconds delay_;
    Clock* clock_;
    std::shared_ptr<ScheduledCall> pending_;
};

} // namespace strovane
