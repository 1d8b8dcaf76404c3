#include "core/rx/rx.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <vector>

using namespace strovane::rx;

// One change reaching many watchers: a screen of thousands of rows, each watching one value.
static void BM_NotifyListeners(benchmark::State& state) {
    const StateProvider<int> counter{"counter", KeepAlive, 0};
    ProviderContainer container;
    std::vector<ProviderSubscription> subscriptions;
    std::int64_t heard = 0;
    for (int i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(container.listen(counter, [&heard](const int*, const int& v) { heard += v; }));
    }
    int n = 0;
    for (auto _ : state) {
        container.notifier(counter).setState(++n);
    }
    benchmark::DoNotOptimize(heard);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NotifyListeners)->Arg(100)->Arg(10000);

// One change fanned out through derived providers, each with a watcher (one family member per row).
static void BM_DerivedFanOut(benchmark::State& state) {
    const StateProvider<int> counter{"counter", KeepAlive, 0};
    const Family<int, Provider<int>> row{"row", AutoDispose, [&](Ref& ref, const int& i) {
                                             return ref.watch(counter) + i;
                                         }};
    ProviderContainer container;
    std::vector<ProviderSubscription> subscriptions;
    for (int i = 0; i < state.range(0); ++i) {
        subscriptions.push_back(container.listen(row(i), [](const int*, const int&) {}));
    }
    int n = 0;
    for (auto _ : state) {
        container.notifier(counter).setState(++n);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DerivedFanOut)->Arg(100)->Arg(10000);

// The equality gate on a large state: publishing a copy of a 10,000-entry map that changed in one
// entry (the entry cache after a single entry was set).
static void BM_SetLargeMapState(benchmark::State& state) {
    using Map = QHash<QString, QString>;
    const StateProvider<Map> cache{"entryCacheNotifierProvider", KeepAlive, Map{}};
    ProviderContainer container;
    Map map;
    for (int i = 0; i < state.range(0); ++i) {
        map.insert(QString::number(i), QStringLiteral("entry %1").arg(i));
    }
    container.notifier(cache).setState(map);
    auto subscription = container.listen(cache, [](const Map*, const Map&) {});
    int n = 0;
    for (auto _ : state) {
        Map next = container.read(cache);
        next.insert(QStringLiteral("0"), QString::number(++n));
        container.notifier(cache).setState(std::move(next));
    }
}
BENCHMARK(BM_SetLargeMapState)->Arg(10000);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
