#include "core/rx/rx.h"
#include "rx_test_support.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>

#include <stdexcept>

using namespace strovane::rx;
using strovane::rx::test::Gate;
using strovane::rx::test::turn;

namespace {

class ExportNotifier : public Notifier<int>, public NotifierPin {
public:
    using Notifier::setState;

protected:
    int build() override { return 0; }
};

struct RxNotifierPin : ::testing::Test {
    NotifierProvider<ExportNotifier> exportProvider{"exportNotifierProvider", AutoDispose};
    ProviderContainer container;
    ExportNotifier& notifier() { return container.notifier(exportProvider); }
    bool alive() {
        turn();
        return container.exists(exportProvider);
    }
};

} // namespace

TEST_F(RxNotifierPin, PinsNestAndUnpinNeverGoesBelowZero) {
    ExportNotifier& n = notifier();
    n.pin();
    n.pin();
    n.unpin();
    EXPECT_TRUE(alive());
    n.unpin();
    EXPECT_EQ(n.pinCount(), 0);
    n.unpin(); // no matching pin: nothing changes
    EXPECT_EQ(n.pinCount(), 0);
    EXPECT_FALSE(alive());
}

TEST_F(RxNotifierPin, WithPinKeepsTheNotifierAliveAndRestoresTheCountOnFailure) {
    Gate gate;
    ExportNotifier& n = notifier();
    auto work = withPin(n, [&]() -> QCoro::Task<int> {
        const auto v = co_await qCoro(&gate, &Gate::opened);
        if (v < 0) {
            throw std::runtime_error("export failed");
        }
        co_return v;
    });
    EXPECT_EQ(n.pinCount(), 1);
    EXPECT_TRUE(alive()); // unwatched, but pinned while it works
    gate.open(-1);
    turn();
    bool threw = false;
    // Caught inside a coroutine: QCoro::waitFor never returns when the awaited task throws.
    QCoro::waitFor([&]() -> QCoro::Task<> {
        try {
            co_await work;
        } catch (const std::runtime_error&) {
            threw = true;
        }
    }());
    EXPECT_TRUE(threw);
    EXPECT_EQ(n.pinCount(), 0);
    EXPECT_FALSE(alive());
}
