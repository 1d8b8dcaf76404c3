#include "core/rx/rx.h"
#include "rx_test_support.h"

#include <gtest/gtest.h>

#include <QCoroSignal>
#include <QCoroTask>

#include <stdexcept>
#include <vector>

using namespace strovane::rx;
using strovane::rx::test::Gate;
using strovane::rx::test::turn;

namespace {

enum class Kind { Loading, Data, Error };

template <class T> Kind kindOf(const AsyncValue<T>& v) {
    return v.isLoading() ? Kind::Loading : v.hasError() ? Kind::Error : Kind::Data;
}

// Waits for the gate; a negative number fails the build.
QCoro::Task<int> waitFor(Gate* gate) {
    const int value = co_await qCoro(gate, &Gate::opened);
    if (value < 0) {
        throw std::runtime_error("load failed");
    }
    co_return value;
}

} // namespace

TEST(RxAsync, FutureProviderGoesFromLoadingToDataOrError) {
    struct Case {
        const char* what;
        int gateValue;
        Kind settled;
    };
    for (const Case& c : {Case{"data", 7, Kind::Data}, Case{"error", -1, Kind::Error}}) {
        Gate gate;
        const FutureProvider<int> load{"load", KeepAlive, [&gate](Ref) {
                                           return waitFor(&gate);
                                       }};
        ProviderContainer container;
        std::vector<Kind> seen;
        auto sub = container.listen(
            load, [&](const AsyncValue<int>*, const AsyncValue<int>& v) { seen.push_back(kindOf(v)); });
        EXPECT_TRUE(container.read(load).isLoading()) << c.what;
        gate.open(c.gateValue);
        turn(); // the awaited signal resumes on the next turn
        ASSERT_EQ(seen, std::vector<Kind>{c.settled}) << c.what;
        if (c.settled == Kind::Data) {
            EXPECT_EQ(container.read(load).requireValue(), 7);
        } else {
            EXPECT_THROW(container.read(load).requireValue(), std::runtime_error);
        }
    }
}

TEST(RxAsync, BuildThatNeverSuspendsIsDataAtOnce) {
    const FutureProvider<QString> ready{"ready", KeepAlive, [](Ref) -> QCoro::Task<QString> {
                                            co_return "now";
                                        }};
    ProviderContainer container;
    const auto& value = container.read(ready);
    ASSERT_FALSE(value.isLoading());
    EXPECT_EQ(value.requireValue(), "now");
}

TEST(RxAsync, RebuildKeepsDataWhileLoadingAndDropsStaleResults) {
    Gate first;
    Gate second;
    const StateProvider<int> source{"source", KeepAlive, 1};
    const FutureProvider<int> derived{"derived", KeepAlive, [&](Ref ref) -> QCoro::Task<int> {
                                          const int n = ref.watch(source);
                                          const int v = co_await waitFor(n == 1 ? &first : &second);
                                          co_return v + n;
                                      }};
    ProviderContainer container;
    auto sub = container.listen(derived, [](const AsyncValue<int>*, const AsyncValue<int>&) {});
    first.open(10);
    turn();
    EXPECT_EQ(container.read(derived).requireValue(), 11);

    container.notifier(source).setState(2); // rebuild while the old data is shown
    const auto& reloading = container.read(derived);
    EXPECT_TRUE(reloading.isLoading());
    ASSERT_TRUE(reloading.hasValue());
    EXPECT_EQ(*reloading.valueOrNull(), 11);

    container.notifier(source).setState(1); // a third build; the second's answer must not win
    second.open(100);
    turn();
    EXPECT_TRUE(container.read(derived).isLoading());
    first.open(20);
    turn();
    EXPECT_EQ(container.read(derived).requireValue(), 21);
}

TEST(RxAsync, ResultAfterDisposalIsDropped) {
    Gate gate;
    bool mountedAfterAwait = true;
    const FutureProvider<int> load{"load", AutoDispose, [&](Ref ref) -> QCoro::Task<int> {
                                       const int v = co_await waitFor(&gate);
                                       mountedAfterAwait = ref.mounted();
                                       co_return v;
                                   }};
    ProviderContainer container;
    EXPECT_TRUE(container.read(load).isLoading());
    turn(); // nothing watches it: disposed
    EXPECT_FALSE(container.exists(load));
    gate.open(1);
    turn();
    EXPECT_FALSE(mountedAfterAwait);
    EXPECT_FALSE(container.exists(load));
}

namespace {
class Preferences : public AsyncNotifier<QString> {
public:
    explicit Preferences(Gate* gate) : gate_(gate) {}
    void replace(const QString& v) { setState(AsyncValue<QString>::data(v)); }

protected:
    QCoro::Task<QString> build() override {
        const int n = co_await waitFor(gate_);
        co_return QString::number(n);
    }

private:
    Gate* gate_;
};
} // namespace

TEST(RxAsync, AsyncNotifierAndAwaitingItsValue) {
    Gate gate;
    const AsyncNotifierProvider<Preferences> prefs{"sharedPreferencesProvider", KeepAlive, [&gate] {
                                                       return std::make_unique<Preferences>(&gate);
                                                   }};
    // A start-up gate that waits for the preferences, as the start-up provider does.
    const FutureProvider<QString> startup{"appStartupProvider", KeepAlive, [&](Ref ref) -> QCoro::Task<QString> {
                                              const QString v = co_await future(ref, prefs);
                                              co_return "ready with " + v;
                                          }};
    ProviderContainer container;
    EXPECT_TRUE(container.read(startup).isLoading());
    gate.open(5);
    turn();
    EXPECT_EQ(container.read(startup).requireValue(), "ready with 5");

    // The start-up provider watched the preferences: replacing them builds it again.
    container.notifier(prefs).replace("6");
    EXPECT_EQ(container.read(startup).requireValue(), "ready with 6");
}

TEST(RxAsync, AwaitingAFailedProviderRethrows) {
    Gate gate;
    const FutureProvider<int> load{"load", KeepAlive, [&gate](Ref) {
                                       return waitFor(&gate);
                                   }};
    ProviderContainer container;
    bool threw = false;
    auto waiter = [&]() -> QCoro::Task<> {
        try {
            co_await future(container, load);
        } catch (const std::runtime_error&) {
            threw = true;
        }
    }();
    gate.open(-1);
    turn();
    QCoro::waitFor(waiter);
    EXPECT_TRUE(threw);
}

namespace {
class VaultLoader : public AsyncNotifier<QString> {
public:
    explicit VaultLoader(const QString& id) : id_(id) {}

protected:
    QCoro::Task<QString> build() override { co_return "vault " + id_; }

private:
    QString id_;
};
} // namespace

TEST(RxAsync, AsyncFamiliesTakeTheirArgument) {
    const Family<QString, FutureProvider<qsizetype>> templates{"zorvTemplatesProvider", AutoDispose,
                                                               [](Ref, QString id) -> QCoro::Task<qsizetype> {
                                                                   co_return id.size();
                                                               }};
    const Family<QString, AsyncNotifierProvider<VaultLoader>> vaults{"vaultLoaderProvider", KeepAlive};
    ProviderContainer container;
    EXPECT_EQ(templates("abc").toString(), "zorvTemplatesProvider(abc)");
    EXPECT_EQ(container.read(templates("abc")).requireValue(), 3);
    EXPECT_EQ(container.read(vaults("v1")).requireValue(), "vault v1");
}
