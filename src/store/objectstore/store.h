#pragma once

#include "store/objectstore/binding.h"
#include "store/objectstore/errors.h"
#include "store/objectstore/model.h"

#include <QByteArrayView>
#include <QString>

#include <QFuture>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace strovane::obstore {

template <typename T> class Box;

// One store: an LMDB environment in its own directory, opened once per process. Entities live in one database
// each, keyed by id; unique keys and to-one relations have index entries; standalone to-many links are kept in
// both directions. Reads and writes run in transactions; a call made while the same thread already runs a
// transaction of this store joins it.
//
// Objects read from a store keep a pointer to it for lazy loads of their relations: keep the store alive (and
// open) while such objects are used, and hand other threads plain data rather than these objects. Work that
// runs on another thread (asynchronous queries) holds a reference of its own, so the store outlives it.
class Store : public std::enable_shared_from_this<Store> {
public:
    // The limit that applies when none is given (the global store).
    static constexpr qint64 kDefaultMaxDbSizeInKb = 1024 * 1024;

    // Opens the store in `directory` (created 0700). `maxDbSizeInKb` <= 0 means the default limit. Throws
    // DirectoryInUseError when this process already holds the directory open, SchemaMismatchException when the
    // stored schema disagrees with the model, StoreException when the files cannot be opened.
    static std::shared_ptr<Store> open(const QString& directory, ModelDefinition model, qint64 maxDbSizeInKb = 0);

    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    // Refuses new transactions, lets the queued asynchronous transactions run, waits for the transactions
    // running on other threads to end, then closes the files and frees the directory. A thread inside one of
    // this store's transactions cannot close it (StoreException): it would wait for itself.
    void close();
    bool isClosed() const;

    const ModelDefinition& model() const { return model_; }
    // A number no other store of this process had or will have.
    quint64 serial() const { return serial_; }
    const QString& directory() const { return directory_; }
    qint64 maxDbSizeInKb() const { return maxDbSizeInKb_; }

    template <typename T> Box<T> box();

    template <typename F> auto read(F&& fn) -> decltype(fn()) { return inTransaction(false, std::forward<F>(fn)); }
    template <typename F> auto write(F&& fn) -> decltype(fn()) { return inTransaction(true, std::forward<F>(fn)); }

    // Runs `fn` in a write transaction on the store's own worker thread, one after the other in submission
    // order. `fn` must not touch objects that belong to another thread; hand it plain data.
    QCoro::Task<void> runInTransactionAsync(std::function<void(Store&)> fn);
    template <typename R, typename P> QCoro::Task<R> runInTransactionAsync(std::function<R(Store&, P)> fn, P parameter);
    // Completes when every asynchronous transaction submitted so far has finished.
    QCoro::Task<void> awaitQueueCompletion();
    // Blocking form, for shutdown paths and tests.
    void waitForQueue();

    // ---- engine operations used by boxes, queries and relation holders; each needs a current transaction ----
    // Refuses growth (DbFullException) once the pages in use reach the size limit; checked once per transaction.
    void ensureRoomForGrowth();
    qint64 nextId(const EntityDef& entity);
    void noteExplicitId(const EntityDef& entity, qint64 id);
    void putRecord(const EntityDef& entity, qint64 id, QByteArrayView record, bool knownNew);
    // The stored bytes; valid until the current transaction ends.
    std::optional<QByteArrayView> getRecord(const EntityDef& entity, qint64 id);
    bool removeObject(const EntityDef& entity, qint64 id);
    quint64 countObjects(const EntityDef& entity);
    // Visits the records in ascending id; the visitor returns false to stop.
    void forEachRecord(const EntityDef& entity, const std::function<bool(qint64, QByteArrayView)>& visit);
    std::vector<qint64> indexLookup(quint32 indexId, quint64 key);
    void link(quint32 relationId, qint64 owner, qint64 target);
    void unlink(quint32 relationId, qint64 owner, qint64 target);
    std::vector<qint64> linkedTargets(quint32 relationId, qint64 owner);
    std::vector<qint64> backlinkSources(quint32 sourceEntityId, quint32 sourcePropertyId, qint64 owner);
    const EntityDef& entity(quint32 entityId) const;
    bool inWriteTransaction() const;

    static quint64 hashText(QByteArrayView utf8);

private:
    struct Impl;
    // Queues `fn` on the store's worker, in a write transaction; a failure lands in `error`.
    QFuture<void> enqueue(std::function<void(Store&)> fn, std::shared_ptr<std::exception_ptr> error);
    quint64& sequenceOf(const EntityDef& entity);
    Store(QString directory, ModelDefinition model, qint64 maxDbSizeInKb);

    // Returns true when a new transaction was begun (false when joining the thread's current one).
    bool beginScope(bool write);
    void commitScope(bool began);
    void abortScope(bool began);
    // A transaction of this thread ended: close() may be waiting for the last one.
    void transactionEnded();

    template <typename F> auto inTransaction(bool write, F&& fn) -> decltype(fn()) {
        const bool began = beginScope(write);
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                commitScope(began);
            } else {
                auto result = fn();
                commitScope(began);
                return result;
            }
        } catch (...) {
            abortScope(began);
            throw;
        }
    }

    QString directory_;
    ModelDefinition model_;
    qint64 maxDbSizeInKb_;
    quint64 serial_;
    std::unique_ptr<Impl> d_;
};

template <typename R, typename P>
QCoro::Task<R> Store::runInTransactionAsync(std::function<R(Store&, P)> fn, P parameter) {
    auto result = std::make_shared<std::optional<R>>();
    auto error = std::make_shared<std::exception_ptr>();
    QFuture<void> future = enqueue(
        [fn = std::move(fn), parameter = std::move(parameter), result](Store& s) { result->emplace(fn(s, parameter)); },
        error);
    co_await future;
    if (*error)
        std::rethrow_exception(*error);
    R value = std::move(**result);
    co_return value;
}

} // namespace strovane::obstore
