#include "services/general/async/call_queue.h"
#include "services/general/async/live_value.h"
#include "services/general/async/polling_service.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace strovane;
using namespace std::chrono_literals;

namespace {

QCoro::Task<void> sleepFor(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<QString> guarded(QCoro::Task<int> task) {
    try {
        const int v = co_await std::move(task);
        co_return QString::number(v);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(CallQueueTest, RunsOneAtATimeInOrderAndSurvivesFailures) {
    QStringList log;
    auto task = [&](int id, int ms, bool fail) {
        return [&log, id, ms, fail]() -> QCoro::Task<int> {
            log << QStringLiteral("start %1").arg(id);
            co_await sleepFor(ms);
            log << QStringLiteral("end %1").arg(id);
            if (fail)
                throw std::runtime_error("failed");
            co_return id;
        };
    };
    QCoro::Task<QString> a = guarded(CallQueue::add<int>(task(1, 30, false)));
    // Idle queue: the first call started before add returned.
    EXPECT_EQ(log, QStringList{"start 1"});
    QCoro::Task<QString> b = guarded(CallQueue::add<int>(task(2, 1, true)));
    QCoro::Task<QString> c = guarded(CallQueue::add<int>(task(3, 1, false)));
    EXPECT_EQ(test::wait(std::move(c)), "3");
    EXPECT_EQ(test::wait(std::move(a)), "1");
    EXPECT_EQ(test::wait(std::move(b)), "failed");
    EXPECT_EQ(log, (QStringList{"start 1", "end 1", "start 2", "end 2", "start 3", "end 3"}));
    EXPECT_EQ(CallQueue::pending(), 0u);
}

TEST(LiveValueTest, FreshForSixtySecondsAndOneSource) {
    test::FakeClock clock;
    LiveValue<int> value(clock);
    EXPECT_FALSE(value.within("app"));
    value.arrived(7, "app");
    clock.advance(59s);
    EXPECT_EQ(value.within("app"), 7);
    EXPECT_FALSE(value.within("other"));
    clock.advance(1s);
    EXPECT_EQ(value.within("app"), 7);
    clock.advance(1s);
    EXPECT_FALSE(value.within("app"));
    value.arrived(8, "app");
    value.clear();
    EXPECT_FALSE(value.within("app"));
}

TEST(PollingServiceTest, DeliversDataAndErrorsAtTheIntervalUntilDropped) {
    test::FakeClock clock;
    int calls = 0;
    PollingService<int> service(
        [&]() -> QCoro::Task<int> {
            ++calls;
            if (calls % 2 == 0)
                throw std::runtime_error("down");
            co_return calls;
        },
        10s, clock);
    QList<PollingResult<int>> results;
    auto listen = [&](int count) -> QCoro::Task<void> {
        auto stream = service.stream();
        auto it = co_await stream.begin();
        for (int i = 0; i < count && it != stream.end(); ++i) {
            results.append(*it);
            if (i + 1 < count)
                co_await ++it;
        }
    };
    QCoro::Task<void> listening = listen(3);
    ASSERT_EQ(results.size(), 1); // polled at once
    EXPECT_EQ(results[0].data, 1);
    clock.advance(9s);
    EXPECT_EQ(calls, 1);
    clock.advance(1s);
    ASSERT_EQ(results.size(), 2);
    EXPECT_TRUE(results[1].isError());
    clock.advance(10s);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[2].data, 3);
    test::wait(std::move(listening));
    // The listener is gone: no further poll happens.
    clock.advance(60s);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(clock.pendingCount(), 0);
}
