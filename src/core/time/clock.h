#pragma once

#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>

namespace strovane {

// A scheduled call that can be called off. Dropping the last handle cancels it.
class ScheduledCall {
public:
    virtual ~ScheduledCall() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Current time and one-shot timers, injectable so that tests move time by hand instead of sleeping.
// Used on the thread that owns the event loop.
class Clock {
public:
    virtual ~Clock() = default;

    // The current time in UTC.
    virtual QDateTime now() const = 0;
    // Runs `callback` once after `delay` on this thread's event loop.
    virtual std::shared_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay,
                                                    std::function<void()> callback) = 0;

    // The wall clock with QTimer-based timers.
    static Clock& system();
};

} // namespace strovane
