#include "store/objectstore/store.h"

#include "store/objectstore/flat_table.h"
#include "store/objectstore/schema_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <lmdb.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <unordered_map>

namespace strovane::obstore {

namespace {

constexpr size_t kHeadroomBytes = 64 * 1024 * 1024;

// Directories held open by a store of this process.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::set<QString>& registry() {
    static std::set<QString> paths;
    return paths;
}

struct Frame {
    const Store* store;
    MDB_txn* txn;
    bool write;
    int depth;
    bool roomChecked = false;
    // Id sequences handed out in this transaction, written back on commit.
    std::vector<std::pair<quint32, quint64>> sequences;
    // Read transactions keep one cursor per entity database for lookups by id: a positioned cursor finds a
    // neighbouring key on its current page without searching down from the root again.
    std::vector<std::pair<MDB_dbi, MDB_cursor*>> readCursors;

    void closeReadCursors() {
        for (auto& [dbi, cursor] : readCursors)
            mdb_cursor_close(cursor);
        readCursors.clear();
    }
};
thread_local std::vector<Frame> tlsFrames;

quint64 nextSerial() {
    static std::atomic<quint64> last{0};
    return ++last;
}
// The store whose queued asynchronous transaction this thread runs, if any: such a transaction may still begin
// while its store drains the queue on close.
thread_local const Store* tlsQueueOf = nullptr;

Frame* currentFrame(const Store* store) {
    for (auto it = tlsFrames.rbegin(); it != tlsFrames.rend(); ++it) {
        if (it->store == store)
            return &*it;
    }
    return nullptr;
}

QString lmdbText(int rc) {
    return QString::fromLocal8Bit(mdb_strerror(rc));
}

[[noreturn]] void fail(int rc, const char* what) {
    if (rc == MDB_MAP_FULL)
        throw DbFullException(QStringLiteral("the store reached its size limit during %1").arg(QLatin1String(what)));
    throw StorageException(rc, QStringLiteral("%1 failed: %2").arg(QLatin1String(what), lmdbText(rc)));
}

void check(int rc, const char* what) {
    if (rc != MDB_SUCCESS)
        fail(rc, what);
}

void putBigEndian(uint8_t* out, quint64 v) {
    for (int i = 7; i >= 0; --i) {
        out[i] = uint8_t(v & 0xFF);
        v >>= 8;
    }
}
quint64 readBigEndian(const void* p) {
    const auto* b = static_cast<const uint8_t*>(p);
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | b[i];
    return v;
}

struct Key12 {
    uint8_t bytes[12];
    Key12(quint32 prefix, quint64 value) {
        for (int i = 3; i >= 0; --i) {
            bytes[i] = uint8_t(prefix & 0xFF);
            prefix >>= 8;
        }
        putBigEndian(bytes + 4, value);
    }
    MDB_val val() { return MDB_val{sizeof(bytes), bytes}; }
};

struct IndexEntry {
    quint32 indexId;
    quint64 key;
};

} // namespace

struct Store::Impl {
    MDB_env* env = nullptr;
    MDB_dbi meta = 0;
    MDB_dbi idx = 0;
    MDB_dbi rel = 0;
    MDB_dbi relrev = 0;
    std::unordered_map<quint32, MDB_dbi> entityDbs;
    // Standalone relations by id: owner entity and target entity.
    std::unordered_map<quint32, std::pair<quint32, quint32>> relations;
    QThreadPool pool;
    QString registeredPath;

    // Open: anyone may begin a transaction. Draining: close() waits for the queue; only queued transactions
    // begin. Closing: close() waits for the running transactions to end; none begins. Closed: the files are shut.
    enum class State { Open, Draining, Closing, Closed };
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    State state = State::Open;
    int running = 0; // transactions begun and not yet ended, on every thread
    QFuture<void> lastQueued;
    std::atomic<bool> closed{false};

    MDB_dbi dbOf(const EntityDef& e) const {
        auto it = entityDbs.find(e.id.id);
        if (it == entityDbs.end())
            throw StoreException(QStringLiteral("Entity %1 is not part of this store's model").arg(e.name));
        return it->second;
    }
};

quint64 Store::hashText(QByteArrayView utf8) {
    quint64 h = 14695981039346656037ULL;
    for (char c : utf8) {
        h ^= quint8(c);
        h *= 1099511628211ULL;
    }
    return h;
}

Store::Store(QString directory, ModelDefinition model, qint64 maxDbSizeInKb)
    : directory_(std::move(directory)), model_(std::move(model)), maxDbSizeInKb_(maxDbSizeInKb), serial_(nextSerial()),
      d_(std::make_unique<Impl>()) {
    d_->pool.setMaxThreadCount(1);
    d_->pool.setExpiryTimeout(-1);
}

std::shared_ptr<Store> Store::open(const QString& directory, ModelDefinition model, qint64 maxDbSizeInKb) {
    const qint64 limitKb = maxDbSizeInKb > 0 ? maxDbSizeInKb : kDefaultMaxDbSizeInKb;
    if (!QDir().mkpath(directory))
        throw StoreException(QStringLiteral("Could not create the store directory %1").arg(directory));
    // The cache holds user data: only the owner may enter the directory.
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    {
        std::lock_guard lock(registryMutex());
        if (!registry().insert(canonical).second)
            throw DirectoryInUseError(directory);
    }

    std::shared_ptr<Store> store(new Store(directory, std::move(model), limitKb));
    store->d_->registeredPath = canonical;
    auto& d = *store->d_;
    try {
        check(mdb_env_create(&d.env), "creating the environment");
        check(mdb_env_set_maxdbs(d.env, MDB_dbi(store->model_.info.entities->size() + 8)), "setting the databases");
        // Puts are refused once the pages in use reach the limit; the map is larger by some headroom, because
        // LMDB writes copy-on-write and only reuses freed pages two transactions later, so the removals that
        // make room, and the write after them, must still find pages.
        const size_t pageRound = 64 * 1024;
        size_t mapSize = size_t(limitKb) * 1024 + kHeadroomBytes;
        mapSize = (mapSize + pageRound - 1) / pageRound * pageRound;
        check(mdb_env_set_mapsize(d.env, mapSize), "setting the size limit");
        const QByteArray path = QFile::encodeName(directory);
        int rc = mdb_env_open(d.env, path.constData(), MDB_NOTLS, 0600);
        if (rc != MDB_SUCCESS)
            throw StoreException(QStringLiteral("Could not open the store in %1: %2").arg(directory, lmdbText(rc)));

        store->write([&] {
            MDB_txn* txn = currentFrame(store.get())->txn;
            check(mdb_dbi_open(txn, "meta", MDB_CREATE, &d.meta), "opening the meta database");
            check(mdb_dbi_open(txn, "idx", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &d.idx), "opening the index");
            check(mdb_dbi_open(txn, "rel", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &d.rel), "opening the links");
            check(mdb_dbi_open(txn, "relrev", MDB_CREATE | MDB_DUPSORT | MDB_DUPFIXED, &d.relrev), "opening the links");
            for (const auto& e : *store->model_.info.entities) {
                const QByteArray name = "e" + QByteArray::number(e.id.id);
                MDB_dbi dbi = 0;
                check(mdb_dbi_open(txn, name.constData(), MDB_CREATE | MDB_INTEGERKEY, &dbi), "opening an entity");
                d.entityDbs[e.id.id] = dbi;
                for (const auto& r : e.relations)
                    d.relations[r.id.id] = {e.id.id, r.target.id};
            }
            MDB_val key{5, const_cast<char*>("model")};
            MDB_val val;
            std::optional<QByteArray> stored;
            rc = mdb_get(txn, d.meta, &key, &val);
            if (rc == MDB_SUCCESS)
                stored = QByteArray(static_cast<const char*>(val.mv_data), qsizetype(val.mv_size));
            else if (rc != MDB_NOTFOUND)
                fail(rc, "reading the stored model");
            const QByteArray merged = checkAndMergeModel(store->model_.info, stored);
            if (!stored || merged != *stored) {
                MDB_val out{size_t(merged.size()), const_cast<char*>(merged.constData())};
                check(mdb_put(txn, d.meta, &key, &out, 0), "writing the model");
            }
        });
    } catch (...) {
        if (d.env)
            mdb_env_close(d.env);
        d.env = nullptr;
        d.closed = true;
        d.state = Impl::State::Closed;
        std::lock_guard lock(registryMutex());
        registry().erase(canonical);
        throw;
    }
    return store;
}

Store::~Store() {
    close();
}

void Store::close() {
    if (currentFrame(this))
        throw StoreException(QStringLiteral("A store cannot be closed inside one of its own transactions"));
    {
        std::unique_lock lock(d_->stateMutex);
        if (d_->state != Impl::State::Open) {
            // Another thread closes it: return once it is shut.
            d_->stateChanged.wait(lock, [&] { return d_->state == Impl::State::Closed; });
            return;
        }
        d_->state = Impl::State::Draining;
    }
    waitForQueue();
    {
        std::unique_lock lock(d_->stateMutex);
        d_->state = Impl::State::Closing;
        d_->stateChanged.wait(lock, [&] { return d_->running == 0; });
    }
    if (d_->env)
        mdb_env_close(d_->env);
    d_->env = nullptr;
    {
        std::lock_guard lock(registryMutex());
        registry().erase(d_->registeredPath);
    }
    std::lock_guard lock(d_->stateMutex);
    d_->closed = true;
    d_->state = Impl::State::Closed;
    d_->stateChanged.notify_all();
}

bool Store::isClosed() const {
    return d_->closed;
}

const EntityDef& Store::entity(quint32 entityId) const {
    const EntityDef* e = model_.info.entity(entityId);
    if (!e)
        throw StoreException(QStringLiteral("Unknown entity %1").arg(entityId));
    return *e;
}

bool Store::beginScope(bool write) {
    // Joining the thread's running transaction needs no check: close() waits for it to end.
    if (Frame* f = currentFrame(this)) {
        if (write && !f->write)
            throw StoreException(QStringLiteral("A write cannot run inside a read transaction"));
        ++f->depth;
        return false;
    }
    {
        std::lock_guard lock(d_->stateMutex);
        const bool open = d_->state == Impl::State::Open || (d_->state == Impl::State::Draining && tlsQueueOf == this);
        if (!open)
            throw StoreException(QStringLiteral("The store is closed"));
        ++d_->running;
    }
    MDB_txn* txn = nullptr;
    const int rc = mdb_txn_begin(d_->env, nullptr, write ? 0 : MDB_RDONLY, &txn);
    if (rc != MDB_SUCCESS) {
        transactionEnded();
        fail(rc, "beginning a transaction");
    }
    tlsFrames.push_back({this, txn, write, 1, false, {}, {}});
    return true;
}

void Store::transactionEnded() {
    std::lock_guard lock(d_->stateMutex);
    if (--d_->running == 0)
        d_->stateChanged.notify_all();
}

void Store::commitScope(bool began) {
    Frame* f = currentFrame(this);
    if (!began) {
        --f->depth;
        return;
    }
    if (f->write) {
        for (auto [entityId, last] : f->sequences) {
            const QByteArray name = "seq:" + QByteArray::number(entityId);
            MDB_val key{size_t(name.size()), const_cast<char*>(name.constData())};
            MDB_val out{8, &last};
            check(mdb_put(f->txn, d_->meta, &key, &out, 0), "writing an id sequence");
        }
    }
    f->closeReadCursors();
    const Frame frame = *f;
    tlsFrames.erase(tlsFrames.begin() + (f - tlsFrames.data()));
    int rc = MDB_SUCCESS;
    if (frame.write)
        rc = mdb_txn_commit(frame.txn);
    else
        mdb_txn_abort(frame.txn);
    transactionEnded();
    check(rc, "committing");
}

void Store::abortScope(bool began) {
    Frame* f = currentFrame(this);
    if (!f)
        return;
    if (!began) {
        --f->depth;
        return;
    }
    f->closeReadCursors();
    MDB_txn* txn = f->txn;
    tlsFrames.erase(tlsFrames.begin() + (f - tlsFrames.data()));
    mdb_txn_abort(txn);
    transactionEnded();
}

bool Store::inWriteTransaction() const {
    const Frame* f = currentFrame(this);
    return f && f->write;
}

namespace {
MDB_txn* txnOf(const Store* store, bool needWrite) {
    Frame* f = currentFrame(store);
    if (!f)
        throw StoreException(QStringLiteral("No transaction is active"));
    if (needWrite && !f->write)
        throw StoreException(QStringLiteral("A write transaction is required"));
    return f->txn;
}
} // namespace

QFuture<void> Store::enqueue(std::function<void(Store&)> fn, std::shared_ptr<std::exception_ptr> error) {
    // Queued under the state lock, so a close() that starts now drains this transaction too.
    std::lock_guard lock(d_->stateMutex);
    if (d_->state != Impl::State::Open)
        throw StoreException(QStringLiteral("The store is closed"));
    QFuture<void> future = QtConcurrent::run(&d_->pool, [this, fn = std::move(fn), error] {
        tlsQueueOf = this;
        try {
            write([&] { fn(*this); });
        } catch (...) {
            *error = std::current_exception();
        }
        tlsQueueOf = nullptr;
    });
    d_->lastQueued = future;
    return future;
}

QCoro::Task<void> Store::runInTransactionAsync(std::function<void(Store&)> fn) {
    auto error = std::make_shared<std::exception_ptr>();
    QFuture<void> future = enqueue(std::move(fn), error);
    co_await future;
    if (*error)
        std::rethrow_exception(*error);
}

QCoro::Task<void> Store::awaitQueueCompletion() {
    QFuture<void> last;
    {
        std::lock_guard lock(d_->stateMutex);
        last = d_->lastQueued;
    }
    if (last.isValid() && !last.isFinished())
        co_await last;
}

void Store::waitForQueue() {
    d_->pool.waitForDone();
}

void Store::ensureRoomForGrowth() {
    Frame* f = currentFrame(this);
    if (!f || !f->write)
        throw StoreException(QStringLiteral("A write transaction is required"));
    if (f->roomChecked)
        return;
    f->roomChecked = true;
    // Pages in use are the high-water mark less the free pages; both come from the last committed state.
    MDB_txn* reader = nullptr;
    check(mdb_txn_begin(d_->env, nullptr, MDB_RDONLY, &reader), "checking the store size");
    MDB_envinfo info;
    MDB_stat stat;
    mdb_env_info(d_->env, &info);
    mdb_env_stat(d_->env, &stat);
    size_t freePages = 0;
    MDB_cursor* cursor = nullptr;
    if (mdb_cursor_open(reader, 0, &cursor) == MDB_SUCCESS) {
        MDB_val key;
        MDB_val val;
        int rc = mdb_cursor_get(cursor, &key, &val, MDB_FIRST);
        while (rc == MDB_SUCCESS) {
            size_t count = 0;
            if (val.mv_size >= sizeof(size_t))
                std::memcpy(&count, val.mv_data, sizeof(size_t));
            freePages += count;
            rc = mdb_cursor_get(cursor, &key, &val, MDB_NEXT);
        }
        mdb_cursor_close(cursor);
    }
    mdb_txn_abort(reader);
    const size_t usedPages = info.me_last_pgno + 1 > freePages ? info.me_last_pgno + 1 - freePages : 0;
    if (quint64(usedPages) * stat.ms_psize >= quint64(maxDbSizeInKb_) * 1024)
        throw DbFullException(QStringLiteral("the store reached its size limit"));
}

quint64& Store::sequenceOf(const EntityDef& entity) {
    Frame* f = currentFrame(this);
    if (!f || !f->write)
        throw StoreException(QStringLiteral("A write transaction is required"));
    for (auto& [entityId, last] : f->sequences) {
        if (entityId == entity.id.id)
            return last;
    }
    const QByteArray name = "seq:" + QByteArray::number(entity.id.id);
    MDB_val key{size_t(name.size()), const_cast<char*>(name.constData())};
    MDB_val val;
    quint64 last = 0;
    const int rc = mdb_get(f->txn, d_->meta, &key, &val);
    if (rc == MDB_SUCCESS && val.mv_size == 8)
        std::memcpy(&last, val.mv_data, 8);
    else if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        fail(rc, "reading an id sequence");
    f->sequences.emplace_back(entity.id.id, last);
    return f->sequences.back().second;
}

qint64 Store::nextId(const EntityDef& entity) {
    return qint64(++sequenceOf(entity));
}

void Store::noteExplicitId(const EntityDef& entity, qint64 id) {
    quint64& last = sequenceOf(entity);
    if (quint64(id) > last)
        last = quint64(id);
}

std::optional<QByteArrayView> Store::getRecord(const EntityDef& entity, qint64 id) {
    Frame* f = currentFrame(this);
    if (!f)
        throw StoreException(QStringLiteral("No transaction is active"));
    const MDB_dbi dbi = d_->dbOf(entity);
    size_t k = size_t(id);
    MDB_val key{sizeof(k), &k};
    MDB_val val;
    int rc;
    if (f->write) {
        rc = mdb_get(f->txn, dbi, &key, &val);
    } else {
        MDB_cursor* cursor = nullptr;
        for (const auto& [cursorDbi, open] : f->readCursors) {
            if (cursorDbi == dbi) {
                cursor = open;
                break;
            }
        }
        if (!cursor) {
            check(mdb_cursor_open(f->txn, dbi, &cursor), "opening a cursor");
            f->readCursors.emplace_back(dbi, cursor);
        }
        rc = mdb_cursor_get(cursor, &key, &val, MDB_SET);
    }
    if (rc == MDB_NOTFOUND)
        return std::nullopt;
    check(rc, "reading an object");
    return QByteArrayView(static_cast<const char*>(val.mv_data), qsizetype(val.mv_size));
}

namespace {
// Visits the index entries of a record; called for every put, so it collects nothing.
template <typename Visit> void forEachIndexEntry(const EntityDef& entity, QByteArrayView record, Visit&& visit) {
    const FlatTable table(record);
    for (const auto& p : entity.properties) {
        if (!p.index)
            continue;
        if (p.type == PropertyType::Relation) {
            const qint64 target = table.int64(p.slot());
            if (target != 0)
                visit(IndexEntry{p.index->id, quint64(target)});
        } else if (p.type == PropertyType::String) {
            if (auto text = table.rawString(p.slot()))
                visit(IndexEntry{p.index->id, Store::hashText(*text)});
        }
    }
}

std::vector<IndexEntry> indexEntriesOf(const EntityDef& entity, QByteArrayView record) {
    std::vector<IndexEntry> out;
    forEachIndexEntry(entity, record, [&](IndexEntry e) { out.push_back(e); });
    return out;
}
} // namespace

void Store::putRecord(const EntityDef& entity, qint64 id, QByteArrayView record, bool knownNew) {
    MDB_txn* txn = txnOf(this, true);
    if (!knownNew) {
        if (auto old = getRecord(entity, id)) {
            const auto entries = indexEntriesOf(entity, *old);
            for (auto e : entries) {
                Key12 k(e.indexId, e.key);
                MDB_val kv = k.val();
                uint8_t idBytes[8];
                putBigEndian(idBytes, quint64(id));
                MDB_val dv{8, idBytes};
                const int rc = mdb_del(txn, d_->idx, &kv, &dv);
                if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
                    fail(rc, "updating an index");
            }
        }
    }
    const FlatTable table(record);
    uint8_t idBytes[8];
    putBigEndian(idBytes, quint64(id));
    // Unique keys this put already entered in the index.
    quint32 claimed[4];
    size_t claimedCount = 0;
    for (const auto& p : entity.properties) {
        if (!p.isUniqueKey() || !p.index)
            continue;
        const auto text = table.rawString(p.slot());
        if (!text)
            continue;
        const quint64 hash = hashText(*text);
        // Entering the key fails only when some object holds a text of the same hash; that is the rare case.
        Key12 k(p.index->id, hash);
        MDB_val kv = k.val();
        MDB_val dv{8, idBytes};
        const int rc = mdb_put(txn, d_->idx, &kv, &dv, MDB_NOOVERWRITE);
        if (rc == MDB_SUCCESS) {
            if (claimedCount < std::size(claimed))
                claimed[claimedCount++] = p.index->id;
            continue;
        }
        if (rc != MDB_KEYEXIST)
            fail(rc, "updating an index");
        for (qint64 other : indexLookup(p.index->id, hash)) {
            if (other == id)
                continue;
            auto otherRecord = getRecord(entity, other);
            if (otherRecord && FlatTable(*otherRecord).rawString(p.slot()) == *text)
                removeObject(entity, other); // unique key: the new object replaces the one that held it
        }
    }
    size_t k = size_t(id);
    MDB_val key{sizeof(k), &k};
    MDB_val val{size_t(record.size()), const_cast<char*>(record.data())};
    const MDB_dbi dbi = d_->dbOf(entity);
    // A new object's id comes from the sequence, above every stored id: appending skips the search for its
    // place. Should an older id lie above it after all, LMDB says so and the plain put follows.
    int rc = knownNew ? mdb_put(txn, dbi, &key, &val, MDB_APPEND) : MDB_KEYEXIST;
    if (rc == MDB_KEYEXIST)
        rc = mdb_put(txn, dbi, &key, &val, 0);
    check(rc, "storing an object");
    forEachIndexEntry(entity, record, [&](IndexEntry e) {
        if (std::find(claimed, claimed + claimedCount, e.indexId) != claimed + claimedCount)
            return;
        Key12 ik(e.indexId, e.key);
        MDB_val kv = ik.val();
        MDB_val dv{8, idBytes};
        const int rc = mdb_put(txn, d_->idx, &kv, &dv, MDB_NODUPDATA);
        if (rc != MDB_SUCCESS && rc != MDB_KEYEXIST)
            fail(rc, "updating an index");
    });
}

namespace {
std::vector<qint64> dupValues(MDB_txn* txn, MDB_dbi dbi, MDB_val key) {
    std::vector<qint64> out;
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txn, dbi, &cursor), "opening a cursor");
    MDB_val data;
    int rc = mdb_cursor_get(cursor, &key, &data, MDB_SET_KEY);
    while (rc == MDB_SUCCESS) {
        if (data.mv_size == 8)
            out.push_back(qint64(readBigEndian(data.mv_data)));
        rc = mdb_cursor_get(cursor, &key, &data, MDB_NEXT_DUP);
    }
    mdb_cursor_close(cursor);
    if (rc != MDB_NOTFOUND)
        fail(rc, "reading an index");
    return out;
}

void delPair(MDB_txn* txn, MDB_dbi dbi, quint32 prefix, quint64 keyValue, quint64 dataValue) {
    Key12 k(prefix, keyValue);
    MDB_val kv = k.val();
    uint8_t bytes[8];
    putBigEndian(bytes, dataValue);
    MDB_val dv{8, bytes};
    const int rc = mdb_del(txn, dbi, &kv, &dv);
    if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        fail(rc, "removing a link");
}

void putPair(MDB_txn* txn, MDB_dbi dbi, quint32 prefix, quint64 keyValue, quint64 dataValue) {
    Key12 k(prefix, keyValue);
    MDB_val kv = k.val();
    uint8_t bytes[8];
    putBigEndian(bytes, dataValue);
    MDB_val dv{8, bytes};
    const int rc = mdb_put(txn, dbi, &kv, &dv, MDB_NODUPDATA);
    if (rc != MDB_SUCCESS && rc != MDB_KEYEXIST)
        fail(rc, "storing a link");
}
} // namespace

std::vector<qint64> Store::indexLookup(quint32 indexId, quint64 key) {
    Key12 k(indexId, key);
    return dupValues(txnOf(this, false), d_->idx, k.val());
}

bool Store::removeObject(const EntityDef& entity, qint64 id) {
    MDB_txn* txn = txnOf(this, true);
    auto record = getRecord(entity, id);
    if (!record)
        return false;
    for (auto e : indexEntriesOf(entity, *record))
        delPair(txn, d_->idx, e.indexId, e.key, quint64(id));
    for (const auto& [relationId, ends] : d_->relations) {
        if (ends.first == entity.id.id) {
            for (qint64 target : linkedTargets(relationId, id))
                unlink(relationId, id, target);
        }
        if (ends.second == entity.id.id) {
            Key12 k(relationId, quint64(id));
            for (qint64 owner : dupValues(txn, d_->relrev, k.val()))
                unlink(relationId, owner, id);
        }
    }
    size_t k = size_t(id);
    MDB_val key{sizeof(k), &k};
    check(mdb_del(txn, d_->dbOf(entity), &key, nullptr), "removing an object");
    return true;
}

quint64 Store::countObjects(const EntityDef& entity) {
    MDB_stat stat;
    check(mdb_stat(txnOf(this, false), d_->dbOf(entity), &stat), "counting");
    return stat.ms_entries;
}

void Store::forEachRecord(const EntityDef& entity, const std::function<bool(qint64, QByteArrayView)>& visit) {
    MDB_cursor* cursor = nullptr;
    check(mdb_cursor_open(txnOf(this, false), d_->dbOf(entity), &cursor), "opening a cursor");
    MDB_val key;
    MDB_val val;
    int rc = mdb_cursor_get(cursor, &key, &val, MDB_FIRST);
    try {
        while (rc == MDB_SUCCESS) {
            size_t id = 0;
            std::memcpy(&id, key.mv_data, sizeof(id));
            if (!visit(qint64(id), QByteArrayView(static_cast<const char*>(val.mv_data), qsizetype(val.mv_size))))
                break;
            rc = mdb_cursor_get(cursor, &key, &val, MDB_NEXT);
        }
    } catch (...) {
        mdb_cursor_close(cursor);
        throw;
    }
    mdb_cursor_close(cursor);
    if (rc != MDB_SUCCESS && rc != MDB_NOTFOUND)
        fail(rc, "reading objects");
}

void Store::link(quint32 relationId, qint64 owner, qint64 target) {
    MDB_txn* txn = txnOf(this, true);
    putPair(txn, d_->rel, relationId, quint64(owner), quint64(target));
    putPair(txn, d_->relrev, relationId, quint64(target), quint64(owner));
}

void Store::unlink(quint32 relationId, qint64 owner, qint64 target) {
    MDB_txn* txn = txnOf(this, true);
    delPair(txn, d_->rel, relationId, quint64(owner), quint64(target));
    delPair(txn, d_->relrev, relationId, quint64(target), quint64(owner));
}

std::vector<qint64> Store::linkedTargets(quint32 relationId, qint64 owner) {
    Key12 k(relationId, quint64(owner));
    return dupValues(txnOf(this, false), d_->rel, k.val());
}

std::vector<qint64> Store::backlinkSources(quint32 sourceEntityId, quint32 sourcePropertyId, qint64 owner) {
    const PropertyDef* p = entity(sourceEntityId).property(sourcePropertyId);
    if (!p || !p->index)
        throw StoreException(QStringLiteral("Backlink source property %1 has no index").arg(sourcePropertyId));
    return indexLookup(p->index->id, quint64(owner));
}

} // namespace strovane::obstore
