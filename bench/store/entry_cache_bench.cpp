#include "core/helpers/diacritics.h"
#include "store/cache/cloud_from.h"
#include "store/cache/entry_cache.h"
#include "store/cache/local_search.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The offline cache's hot paths beside raw engine work in the same run:
// - putEntries of 10,000 entries (conversion, removal of the vault's previous rows, one putMany in one transaction)
//   against putMany of the same entities built beforehand; goal within 1.5x;
// - one local keyword search over 100,000 cached entries against a plain engine scan of the metadata names with
//   the same folding; goal within 2x.

namespace {

using namespace strovane;

constexpr int kPutEntries = 10000;
constexpr int kSearchEntries = 100000;

// A fresh per-user data folder holding the data-source store "bench".
struct FreshStores {
    QTemporaryDir dir;
    std::shared_ptr<obstore::Store> store;
    FreshStores() {
        qputenv("XDG_DATA_HOME", dir.path().toUtf8());
        test::wait(ObjectBoxService::openObjectBoxStore(QStringLiteral("bench")));
        store = ObjectBoxService::openStoreOf(QStringLiteral("bench"));
    }
    ~FreshStores() {
        store.reset();
        test::wait(ObjectBoxService::closeAll());
    }
    void clear() {
        store->write([&] { ObjectBoxService::clearStoreContentsTx(*store); });
    }
};

biz::Entry entry(int i) {
    biz::Entry e;
    e.id = QStringLiteral("entry-%1").arg(i);
    e.data = QString(300, QLatin1Char('x'));
    e.sensitiveKey = QStringLiteral("sk-%1").arg(i);
    e.version = QStringLiteral("1");
    biz::Audit audit;
    audit.createdBy = QStringLiteral("user");
    e.audit = audit;
    biz::EntryMetaData meta;
    meta.name = QStringLiteral("Éntry %1").arg(i);
    e.metadata = meta;
    return e;
}

appdb::BusinessApplication benchApplication() {
    appdb::BusinessApplication app;
    app.id = QStringLiteral("bench");
    return app;
}

void BM_PutEntries10k(benchmark::State& state) {
    FreshStores stores;
    const appdb::BusinessApplication app = benchApplication();
    for (auto _ : state) {
        state.PauseTiming();
        stores.clear();
        QList<std::optional<biz::Entry>> entries;
        entries.reserve(kPutEntries);
        for (int i = 0; i < kPutEntries; ++i)
            entries.append(entry(i));
        state.ResumeTiming();
        test::wait(EntryCache::putEntries(QStringLiteral("vault"), std::move(entries), app));
    }
}
BENCHMARK(BM_PutEntries10k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PutManyPrebuilt10k(benchmark::State& state) {
    FreshStores stores;
    for (auto _ : state) {
        state.PauseTiming();
        stores.clear();
        std::vector<OBEntry> rows;
        rows.reserve(kPutEntries);
        for (int i = 0; i < kPutEntries; ++i) {
            biz::Entry e = entry(i);
            e.vaultId = QStringLiteral("vault");
            rows.push_back(cache::obEntryFrom(e));
        }
        state.ResumeTiming();
        stores.store->write([&] { stores.store->box<OBEntry>().putMany(rows); });
    }
}
BENCHMARK(BM_PutManyPrebuilt10k)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100,000 cached entries under one cached vault; built once per benchmark.
void fillForSearch(FreshStores& stores) {
    OBVault vault;
    vault.vaultId = QStringLiteral("vault");
    stores.store->box<OBVault>().put(vault);
    std::vector<OBEntry> rows;
    rows.reserve(kSearchEntries);
    for (int i = 0; i < kSearchEntries; ++i) {
        biz::Entry e = entry(i);
        e.vaultId = QStringLiteral("vault");
        rows.push_back(cache::obEntryFrom(e));
    }
    stores.store->write([&] { stores.store->box<OBEntry>().putMany(rows); });
}

void BM_LocalSearch100k(benchmark::State& state) {
    FreshStores stores;
    fillForSearch(stores);
    const appdb::BusinessApplication app = benchApplication();
    for (auto _ : state) {
        // One keystroke: "entry 4242" finds entry 4242 and entries 42420 to 42429.
        auto hits = test::wait(LocalSearch::findCloudEntries(app, QStringLiteral(" entry 4242")));
        benchmark::DoNotOptimize(hits);
        if (hits.size() != 11)
            state.SkipWithError("unexpected hits");
    }
}
BENCHMARK(BM_LocalSearch100k)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineNameScan100k(benchmark::State& state) {
    FreshStores stores;
    fillForSearch(stores);
    obstore::Store& store = *stores.store;
    const QString keyword = removeDiacritics(QStringLiteral("entry 4242").toLower());
    const int nameSlot = OBEntryMetaData_::name.property().slot();
    for (auto _ : state) {
        int found = 0;
        store.read([&] {
            store.forEachRecord(store.box<OBEntryMetaData>().entity(), [&](qint64, QByteArrayView record) {
                const auto name = obstore::FlatTable(record).rawString(nameSlot);
                const QString text = name ? QString::fromUtf8(*name) : QString();
                if (removeDiacritics(text.toLower()).contains(keyword))
                    ++found;
                return true;
            });
        });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_EngineNameScan100k)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
