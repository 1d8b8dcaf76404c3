// Rebuilding 10,000 cached cloud entries (with their audit, metadata, permission and temporary
// grant rows, as the cache writes them) against the store's own gets of the same rows in the same
// run. Goal: the conversion adds no more than the gets cost.
// Run: build/bench/cloud_from_ob_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "store/business/from_ob.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace strovane;

namespace {

constexpr int kEntries = 10'000;

struct Cache {
    QTemporaryDir dir;
    std::shared_ptr<obstore::Store> store;
    Cache() {
        store = obstore::Store::open(dir.filePath("cache"), getObjectBoxModel());
        std::vector<OBEntry> rows;
        rows.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            OBEntry e; // with the placeholder rows the cache writes for every sub-record
            e.entryId = QStringLiteral("entry-%1").arg(i);
            e.vaultId = QStringLiteral("vault-%1").arg(i % 10);
            e.data = QString(2048, QLatin1Char('x'));
            e.version = QStringLiteral("v");
            e.attachments = QStringList{QStringLiteral("a")};
            e.offlineCreationDate = QDateTime::fromMSecsSinceEpoch(1700000000000 + i);
            e.audit.target()->createdBy = QStringLiteral("user");
            e.metadata.target()->name = QStringLiteral("Entry %1").arg(i);
            e.aggregatedUserPermissions.target()->viewEntries = true;
            rows.push_back(std::move(e));
        }
        store->box<OBEntry>().putMany(rows);
    }
    ~Cache() { store->close(); }
};

Cache& cache() {
    static Cache c;
    return c;
}

// Reads every row an entry's conversion reads: the entry, its audit, metadata, permissions and the
// sixteen stored temporary grants.
void BM_CachedEntries_StoreGets(benchmark::State& state) {
    Cache& c = cache();
    for (auto _ : state) {
        int n = 0;
        c.store->read([&] {
            for (OBEntry& e : c.store->box<OBEntry>().getAll()) {
                n += e.audit.target() != nullptr;
                n += e.metadata.target() != nullptr;
                n += e.aggregatedUserPermissions.target() != nullptr;
                if (OBEntryTemporaryPermission* t = e.aggregatedUserTemporaryPermissions.target()) {
                    for (obstore::ToOne<OBExpireBool>* g :
                         {&t->addEntries, &t->deleteEntries, &t->editEntries, &t->executeEntries, &t->manageAttachments,
                          &t->manageDocumentation, &t->viewEntries, &t->viewEntryHistory, &t->viewEntryLogs,
                          &t->viewPassword, &t->viewPasswordHistory, &t->viewSensitive, &t->viewSensitiveHistory,
                          &t->forceCheckin, &t->approveCheckout, &t->temporaryAccessApprover})
                        n += g->target() != nullptr;
                }
            }
        });
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CachedEntries_StoreGets)->Unit(benchmark::kMillisecond);

void BM_CachedEntries_FromOB(benchmark::State& state) {
    Cache& c = cache();
    for (auto _ : state) {
        QList<biz::Entry> out;
        out.reserve(kEntries);
        c.store->read([&] {
            for (OBEntry& e : c.store->box<OBEntry>().getAll())
                out.append(biz::entryFromOB(e));
        });
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CachedEntries_FromOB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
