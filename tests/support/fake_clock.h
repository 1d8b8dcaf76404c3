#pragma once

#include "core/time/clock.h"

#include <cstdint>
#include <map>

namespace strovane::test {

// A clock that moves only when the test says so. advance() runs every call that falls due, in
// order of due time, with now() set to each call's due time while it runs.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override {
        ++nowReads_;
        return now_;
    }
    std::shared_ptr<ScheduledCall> schedule(std::chrono::milliseconds delay, std::function<void()> callback) override;

    void advance(std::chrono::milliseconds by);
    // Due times of the calls still waiting, as offsets from now.
    std::vector<std::chrono::milliseconds> pendingDelays() const;
    int pendingCount() const { return static_cast<int>(calls_.size()); }
    // How often now() was read: lets a test wait until code that stamps the time has run.
    int nowReads() const { return nowReads_; }
    // Whether a call is due exactly `delay` from now.
    bool hasPending(std::chrono::milliseconds delay) const;

private:
    class Call;
    QDateTime now_;
    mutable int nowReads_ = 0;
    std::uint64_t nextSeq_ = 0;
    std::map<std::pair<qint64, std::uint64_t>, std::function<void()>> calls_;
    std::shared_ptr<bool> alive_;
};

} // namespace strovane::test
