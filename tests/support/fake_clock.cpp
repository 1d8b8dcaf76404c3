#include "support/fake_clock.h"

#include <QCoreApplication>

namespace strovane::test {

class FakeClock::Call final : public ScheduledCall {
public:
    Call(FakeClock* clock, std::pair<qint64, std::uint64_t> key, std::shared_ptr<bool> alive)
        : clock_(clock), key_(key), alive_(std::move(alive)) {}
    ~Call() override { cancel(); }
    void cancel() override {
        if (*alive_) {
            clock_->calls_.erase(key_);
        }
    }
    bool isActive() const override { return *alive_ && clock_->calls_.contains(key_); }

private:
    FakeClock* clock_;
    std::pair<qint64, std::uint64_t> key_;
    std::shared_ptr<bool> alive_;
};

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)), alive_(std::make_shared<bool>(true)) {}

FakeClock::~FakeClock() {
    *alive_ = false;
}

std::shared_ptr<ScheduledCall> FakeClock::schedule(std::chrono::milliseconds delay, std::function<void()> callback) {
    const std::pair<qint64, std::uint64_t> key{now_.toMSecsSinceEpoch() + delay.count(), nextSeq_++};
    calls_.emplace(key, std::move(callback));
    return std::make_shared<Call>(this, key, alive_);
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const qint64 target = now_.toMSecsSinceEpoch() + by.count();
    while (!calls_.empty() && calls_.begin()->first.first <= target) {
        auto node = calls_.extract(calls_.begin());
        now_ = QDateTime::fromMSecsSinceEpoch(node.key().first, Qt::UTC);
        node.mapped()();
        // Let the work the call started (replies, coroutine resumptions) run before the next one.
        QCoreApplication::processEvents();
    }
    now_ = QDateTime::fromMSecsSinceEpoch(target, Qt::UTC);
}

bool FakeClock::hasPending(std::chrono::milliseconds delay) const {
    const auto delays = pendingDelays();
    return std::find(delays.begin(), delays.end(), delay) != delays.end();
}

std::vector<std::chrono::milliseconds> FakeClock::pendingDelays() const {
    std::vector<std::chrono::milliseconds> out;
    for (const auto& [key, fn] : calls_) {
        out.emplace_back(key.first - now_.toMSecsSinceEpoch());
    }
    return out;
}

} // namespace strovane::test
