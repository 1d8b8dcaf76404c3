#include "support/fake_clock.h"
#include "ui/widgets/hybrid_swap.h"
#include "widget_fixture.h"

#include <QCoro/QCoroSignal>
#include <QLabel>

namespace strovane {
namespace {

using namespace std::chrono_literals;

// Fetch results that the test hands out by hand, each to the fetch that asked for it.
class Gate : public QObject {
    Q_OBJECT
public:
    // The awaiting fetch resumes on the next turn of the event loop.
    void resolve(int fetch, QVariant value) {
        emit resolved(fetch, std::move(value));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void fail(int fetch) { emit failed(fetch); }
signals:
    void resolved(int fetch, QVariant value);
    void failed(int fetch);
};

class HybridSwapTest : public test::ThemedWindowTest {
protected:
    test::FakeClock clock;
    Gate gate;
    int fetches = 0;

    HybridSwap* make(bool animations = true) {
        AnimationPolicy::setAnimationsEnabled(animations);
        HybridSwap::Config cfg;
        cfg.fetchKey = 1;
        cfg.clock = &clock;
        cfg.fetch = [this]() -> QCoro::Task<QVariant> {
            const int mine = ++fetches;
            while (true) {
                auto outcome = co_await qCoro(&gate, &Gate::resolved);
                if (std::get<0>(outcome) == mine)
                    co_return std::get<1>(outcome);
            }
        };
        cfg.builder = [](const QVariant& v) {
            return new QLabel(v.toString());
        };
        cfg.skeletonBuilder = [] {
            return new QLabel(QStringLiteral("skeleton"));
        };
        return new HybridSwap(std::move(cfg), window.get());
    }
    void TearDown() override {
        AnimationPolicy::setAnimationsEnabled(false);
        ThemedWindowTest::TearDown();
    }
};

TEST_F(HybridSwapTest, QuickFetchShowsNoSkeleton) {
    auto* swap = make();
    clock.advance(100ms);
    gate.resolve(1, QStringLiteral("a"));
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
    clock.advance(1s);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
}

TEST_F(HybridSwapTest, SlowFetchKeepsTheSkeletonItsMinimumTime) {
    auto* swap = make();
    clock.advance(249ms);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::initial);
    clock.advance(1ms);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::skeleton);
    clock.advance(50ms);
    gate.resolve(1, QStringLiteral("a"));
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::skeleton);
    clock.advance(349ms);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::skeleton);
    clock.advance(1ms);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
    EXPECT_EQ(swap->data(), QVariant(QStringLiteral("a")));
}

TEST_F(HybridSwapTest, RefetchDimsOldDataAndOnlyTheLastResultCounts) {
    auto* swap = make();
    gate.resolve(1, QStringLiteral("a"));
    swap->setFetchKey(2);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::stale);
    EXPECT_DOUBLE_EQ(swap->shownOpacity(), 0.45);
    swap->setFetchKey(3);
    gate.resolve(3, QStringLiteral("c"));
    gate.resolve(2, QStringLiteral("b"));
    EXPECT_EQ(swap->data(), QVariant(QStringLiteral("c")));
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
    // An equal key fetches nothing.
    swap->setFetchKey(3);
    EXPECT_EQ(fetches, 3);
}

TEST_F(HybridSwapTest, AnimationsOffNoDimmingNoMinimumSkeleton) {
    auto* swap = make(false);
    gate.resolve(1, QStringLiteral("a"));
    swap->setFetchKey(2);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
    clock.advance(250ms);
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::skeleton);
    clock.advance(10ms);
    gate.resolve(2, QStringLiteral("b"));
    EXPECT_EQ(swap->phase(), HybridSwap::Phase::data);
    EXPECT_EQ(swap->data(), QVariant(QStringLiteral("b")));
}

} // namespace
} // namespace strovane

#include "hybrid_swap_test.moc"
