#include "core/time/debouncer.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

using namespace std::chrono_literals;

TEST(Debouncer, RunsOnlyTheLastActionOfABurstOneDelayAfterIt) {
    test::FakeClock clock;
    Debouncer debouncer(500ms, clock);
    QStringList ran;
    debouncer.run([&] { ran << "a"; });
    clock.advance(300ms);
    debouncer.run([&] { ran << "b"; });
    clock.advance(300ms);
    debouncer.run([&] { ran << "c"; });
    clock.advance(499ms);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(ran, QStringList{"c"});
    EXPECT_FALSE(debouncer.isPending());
}

TEST(Debouncer, CancelAndDestructionDropThePendingAction) {
    test::FakeClock clock;
    int runs = 0;
    {
        Debouncer debouncer(250ms, clock);
        debouncer.run([&] { ++runs; });
        debouncer.cancel();
        clock.advance(1s);
        debouncer.run([&] { ++runs; });
    }
    clock.advance(1s);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace strovane
