#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_query_fields.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <lmdb.h>
#include <malloc.h>

#include <memory>
#include <vector>

// Puts, gets and queries of 10,000 cached entries with their audit and metadata rows, beside raw LMDB puts and
// gets of the same record bytes in the same run. Goals: put and get within twice raw LMDB; a query over 10,000
// entries under 20 ms.

namespace {

using namespace strovane;

constexpr int kEntries = 10000;

OBEntry makeEntry(int i) {
    OBEntry e;
    e.entryId = QStringLiteral("entry-%1").arg(i);
    e.vaultId = QStringLiteral("vault-%1").arg(i % 10);
    e.data = QString(300, QLatin1Char('x'));
    e.sensitiveKey = QStringLiteral("sk-%1").arg(i);
    e.version = QStringLiteral("1");
    e.offlineCreationDate = QDateTime::fromMSecsSinceEpoch(1700000000000 + i);
    OBAudit audit;
    audit.createdBy = QStringLiteral("user");
    audit.createdDate = QDateTime::fromMSecsSinceEpoch(1700000000000);
    e.audit.setTarget(audit);
    OBEntryMetaData meta;
    meta.name = QStringLiteral("Entry %1").arg(i);
    meta.permissions.setTargetId(0);
    e.metadata.setTarget(meta);
    // Only the audit and metadata rows, so both sides store three records per entry.
    e.aggregatedUserPermissions.setTargetId(0);
    e.aggregatedUserTemporaryPermissions.setTargetId(0);
    return e;
}

std::vector<OBEntry> makeEntries() {
    std::vector<OBEntry> out;
    out.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
        out.push_back(makeEntry(i));
    return out;
}

template <typename T> QByteArray bytesOf(const T& object) {
    obstore::FlatBuilder b;
    obstore::bindingOf<T>().write(object, b);
    return b.data().toByteArray();
}

// The three records of each entry as the object store writes them.
struct RawRows {
    std::vector<QByteArray> entries, audits, metas;
};

RawRows rawRows() {
    RawRows rows;
    auto entries = makeEntries();
    qint64 id = 0;
    for (auto& e : entries) {
        ++id;
        e.id = id;
        e.audit.targetObject()->id = id;
        e.metadata.targetObject()->id = id;
        e.audit.setTarget(e.audit.targetObject());
        e.metadata.setTarget(e.metadata.targetObject());
        rows.entries.push_back(bytesOf(e));
        rows.audits.push_back(bytesOf(*e.audit.targetObject()));
        rows.metas.push_back(bytesOf(*e.metadata.targetObject()));
    }
    return rows;
}

class RawLmdb {
public:
    explicit RawLmdb(const QString& dir) {
        QDir().mkpath(dir);
        mdb_env_create(&env_);
        mdb_env_set_maxdbs(env_, 8);
        mdb_env_set_mapsize(env_, size_t(1) << 30);
        mdb_env_open(env_, QFile::encodeName(dir).constData(), MDB_NOTLS, 0600);
        MDB_txn* txn;
        mdb_txn_begin(env_, nullptr, 0, &txn);
        for (int i = 0; i < 3; ++i)
            mdb_dbi_open(txn, QByteArray::number(i).constData(), MDB_CREATE | MDB_INTEGERKEY, &dbs_[i]);
        mdb_txn_commit(txn);
    }
    ~RawLmdb() { mdb_env_close(env_); }

    [[gnu::noinline]] void putAll(const RawRows& rows) {
        MDB_txn* txn;
        mdb_txn_begin(env_, nullptr, 0, &txn);
        const std::vector<QByteArray>* tables[] = {&rows.entries, &rows.audits, &rows.metas};
        for (int t = 0; t < 3; ++t) {
            for (size_t i = 0; i < tables[t]->size(); ++i) {
                size_t id = i + 1;
                MDB_val k{sizeof(id), &id};
                const QByteArray& b = (*tables[t])[i];
                MDB_val v{size_t(b.size()), const_cast<char*>(b.constData())};
                mdb_put(txn, dbs_[t], &k, &v, 0);
            }
        }
        mdb_txn_commit(txn);
    }

    // Reads each entry and its metadata row, copying the bytes out as a reader must.
    [[gnu::noinline]] size_t getAll() {
        MDB_txn* txn;
        mdb_txn_begin(env_, nullptr, MDB_RDONLY, &txn);
        size_t total = 0;
        for (size_t id = 1; id <= size_t(kEntries); ++id) {
            for (int t : {0, 2}) {
                MDB_val k{sizeof(id), &id};
                MDB_val v;
                if (mdb_get(txn, dbs_[t], &k, &v) == MDB_SUCCESS)
                    total += QByteArray(static_cast<const char*>(v.mv_data), qsizetype(v.mv_size)).size();
            }
        }
        mdb_txn_abort(txn);
        return total;
    }

private:
    MDB_env* env_ = nullptr;
    MDB_dbi dbs_[3] = {};
};

// Not inlined, for instruction profiles (--toggle-collect='*putEntries*').
[[gnu::noinline]] void putEntries(obstore::Store& store, std::vector<OBEntry>& entries) {
    store.box<OBEntry>().putMany(entries);
}

void BM_ObjectStorePut10k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = obstore::Store::open(dir.filePath("s"), getObjectBoxModel());
        auto entries = makeEntries();
        state.ResumeTiming();
        putEntries(*store, entries);
        state.PauseTiming();
        store->close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ObjectStorePut10k)->Unit(benchmark::kMillisecond);

void BM_RawLmdbPut10k(benchmark::State& state) {
    const RawRows rows = rawRows();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto raw = std::make_unique<RawLmdb>(dir.filePath("raw"));
        state.ResumeTiming();
        raw->putAll(rows);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawLmdbPut10k)->Unit(benchmark::kMillisecond);

// Each entry and its metadata row, as objects: the name is read through the entry's relation. Not inlined, so an
// instruction profile (valgrind --tool=callgrind --toggle-collect='*getEntriesAndNames*') can single it out.
[[gnu::noinline]] size_t getEntriesAndNames(obstore::Store& store, const std::vector<qint64>& ids) {
    return store.read([&] {
        auto got = store.box<OBEntry>().getMany(ids);
        size_t names = 0;
        for (auto& e : got)
            names += size_t(e->metadata.target()->name.size());
        return names;
    });
}

void BM_ObjectStoreGet10k(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = obstore::Store::open(dir.filePath("s"), getObjectBoxModel());
    auto entries = makeEntries();
    store->box<OBEntry>().putMany(entries);
    std::vector<qint64> ids;
    for (const auto& e : entries)
        ids.push_back(e.id);
    for (auto _ : state)
        benchmark::DoNotOptimize(getEntriesAndNames(*store, ids));
    store->close();
}
BENCHMARK(BM_ObjectStoreGet10k)->Unit(benchmark::kMillisecond);

void BM_RawLmdbGet10k(benchmark::State& state) {
    QTemporaryDir dir;
    RawLmdb raw(dir.filePath("raw"));
    raw.putAll(rawRows());
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.getAll());
}
BENCHMARK(BM_RawLmdbGet10k)->Unit(benchmark::kMillisecond);

void BM_ObjectStoreQuery10k(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = obstore::Store::open(dir.filePath("s"), getObjectBoxModel());
    auto entries = makeEntries();
    store->box<OBEntry>().putMany(entries);
    auto query = store->box<OBEntry>()
                     .query(OBEntry_::vaultId.equals(QStringLiteral("vault-3")) &
                            OBEntry_::offlineCreationDate.lessThan(QDateTime::fromMSecsSinceEpoch(1700000005000)))
                     .build();
    for (auto _ : state)
        benchmark::DoNotOptimize(query.find().size());
    store->close();
}
BENCHMARK(BM_ObjectStoreQuery10k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // As the program does at start: without TZ the C library re-reads the zone file on every local-time
    // conversion, and the cached dates written here are local date-times.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Every put iteration opens and closes a store (and a raw environment), which frees all their page buffers
    // at once. The C library would hand that heap top back to the system and fault it in again on the next
    // iteration, or not, depending on unrelated allocations; the program keeps its stores open. Keep the heap.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
