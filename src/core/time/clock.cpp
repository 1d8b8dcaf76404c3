#include "core/time/clock.h"

#include <QPointer>
#include <QTimer>

namespace strovane {
namespace {

class TimerCall final : public ScheduledCall {
public:
    TimerCall(std::chrono::milliseconds delay, std::function<void()> callback) : timer_(new QTimer) {
        timer_->setSingleShot(true);
        timer_->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer_, &QTimer::timeout, timer_, [cb = std::move(callback)] { cb(); });
        timer_->start(delay);
    }
    ~TimerCall() override {
        // The callback may own this handle; delete the timer later, never from inside its own signal.
        if (timer_) {
            timer_->stop();
            timer_->deleteLater();
        }
    }
    void cancel() override {
        if (timer_) {
            timer_->stop();
        }
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::shared_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay, std::function<void()> callback) override {
        return std::make_shared<TimerCall>(delay, std::move(callback));
    }
};

} // namespace

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}

} // namespace strovane
