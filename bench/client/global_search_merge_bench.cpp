// Merging a search result of 10,000 decrypted entries into a stored result of 10,000 (half of the ids shared),
// against the floor of the work: a QHash of the 20,000 ids.
#include "state/client/global_search_model.h"

#include <benchmark/benchmark.h>

#include <QHash>

namespace {

using namespace strovane;

constexpr int kEntries = 10000;

QList<SharedDecryptedEntry> makeEntries(int first) {
    QList<SharedDecryptedEntry> entries;
    entries.reserve(kEntries);
    for (int i = first; i < first + kEntries; ++i) {
        auto entry = std::make_shared<biz::DecryptedEntry>();
        entry->id = QStringLiteral("0f6c2a1e-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        entries.append(entry);
    }
    return entries;
}

SharedSearchEntity entity(QList<SharedDecryptedEntry> entries, GlobalSearchEntitySource source) {
    auto e = std::make_shared<GlobalSearchEntity>();
    e->application = appdb::LightApplication{QStringLiteral("app"), {}, {}, {}};
    e->vault = std::make_shared<biz::Vault>();
    e->vault->id = QStringLiteral("vault");
    e->source = source;
    e->decryptedEntries = std::move(entries);
    return e;
}

void BM_MergeOrReplaceGivenEntities(benchmark::State& state) {
    const QList<SharedDecryptedEntry> stored = makeEntries(0);
    const QList<SharedDecryptedEntry> incoming = makeEntries(kEntries / 2);
    for (auto _ : state) {
        state.PauseTiming();
        SearchEntityList target{entity(stored, GlobalSearchEntitySource::Locale)};
        const SearchEntityList given{entity(incoming, GlobalSearchEntitySource::Remote)};
        state.ResumeTiming();
        GlobalSearchModel::mergeOrReplaceGivenEntities(target, given);
        benchmark::DoNotOptimize(target);
    }
}
BENCHMARK(BM_MergeOrReplaceGivenEntities)->Unit(benchmark::kMillisecond);

void BM_HashOfAllIds(benchmark::State& state) {
    const QList<SharedDecryptedEntry> stored = makeEntries(0);
    const QList<SharedDecryptedEntry> incoming = makeEntries(kEntries / 2);
    for (auto _ : state) {
        QHash<QString, qsizetype> ids;
        for (const auto& e : stored)
            ids.insert(*e->id, ids.size());
        for (const auto& e : incoming)
            ids.insert(*e->id, ids.size());
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_HashOfAllIds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
