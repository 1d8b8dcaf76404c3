#pragma once

#include "store/objectstore/binding.h"
#include "store/objectstore/errors.h"
#include "store/objectstore/flat_table.h"
#include "store/objectstore/query.h"
#include "store/objectstore/relations.h"
#include "store/objectstore/store.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <cstring>
#include <optional>
#include <typeindex>
#include <vector>

namespace strovane::obstore {

namespace detail {
// One builder per thread: a put writes its record and stores it before anything else uses the builder.
inline FlatBuilder& threadBuilder() {
    thread_local FlatBuilder builder;
    return builder;
}
} // namespace detail

template <typename T> class Query;
template <typename T> class QueryBuilder;

// The objects of one entity class in one store.
template <typename T> class Box {
public:
    explicit Box(Store& store) : store_(&store), binding_(bindingIn(store)) {}

    // Stores the object and its new related objects in one write transaction; returns its id. An object with
    // id 0 gets a new id; ids are never given twice.
    qint64 put(T& object) {
        return store_->write([&] { return putInTransaction(object); });
    }
    void putMany(std::vector<T>& objects) {
        store_->write([&] {
            for (auto& o : objects)
                putInTransaction(o);
        });
    }

    std::optional<T> get(qint64 id) {
        return store_->read([&]() -> std::optional<T> {
            auto record = store_->getRecord(entity(), id);
            if (!record)
                return std::nullopt;
            return readRecord(*record);
        });
    }
    // One element per id, empty where no object has that id.
    std::vector<std::optional<T>> getMany(const std::vector<qint64>& ids) {
        return store_->read([&] {
            std::vector<std::optional<T>> out;
            out.reserve(ids.size());
            for (qint64 id : ids) {
                if (auto record = store_->getRecord(entity(), id))
                    out.emplace_back(readRecord(*record));
                else
                    out.emplace_back();
            }
            return out;
        });
    }
    // Every object, in ascending id.
    std::vector<T> getAll() {
        return store_->read([&] {
            std::vector<T> out;
            store_->forEachRecord(entity(), [&](qint64, QByteArrayView record) {
                out.push_back(readRecord(record));
                return true;
            });
            return out;
        });
    }

    bool remove(qint64 id) {
        return store_->write([&] { return store_->removeObject(entity(), id); });
    }
    qint64 removeMany(const std::vector<qint64>& ids) {
        return store_->write([&] {
            qint64 removed = 0;
            for (qint64 id : ids)
                removed += store_->removeObject(entity(), id) ? 1 : 0;
            return removed;
        });
    }
    qint64 removeAll() {
        return store_->write([&] {
            std::vector<qint64> ids;
            store_->forEachRecord(entity(), [&](qint64 id, QByteArrayView) {
                ids.push_back(id);
                return true;
            });
            for (qint64 id : ids)
                store_->removeObject(entity(), id);
            return qint64(ids.size());
        });
    }
    qint64 count() {
        return store_->read([&] { return qint64(store_->countObjects(entity())); });
    }

    QueryBuilder<T> query(const Condition<T>& condition = {}) { return QueryBuilder<T>(*store_, condition.node); }

    // ---- used by relation holders, queries and generated code ----
    qint64 putInTransaction(T& object) {
        const EntityDef& e = entity();
        store_->ensureRoomForGrowth();
        bool knownNew = object.id == 0;
        if (!knownNew)
            store_->noteExplicitId(e, object.id);
        ToOneList toOnes = binding_->toOneRelations(object);
        if (!toOnes.empty()) {
            if (object.id == 0)
                Binding<T>::setId(object, store_->nextId(e));
            for (ToOneBase* holder : toOnes) {
                if (!holder->hasTargetObject())
                    continue;
                holder->attach(store_);
                holder->putTargetIfNew(*store_);
            }
        }
        FlatBuilder& builder = detail::threadBuilder();
        builder.reset();
        const qint64 written = binding_->write(object, builder);
        if (written == 0) {
            Binding<T>::setId(object, store_->nextId(e));
            patchId(builder, object.id);
        }
        store_->putRecord(e, object.id, builder.data(), knownNew);
        for (auto& [info, list] : binding_->toManyRelations(object)) {
            list->attach(store_, info);
            list->applyChanges(*store_, info);
        }
        return object.id;
    }

    T readRecord(QByteArrayView record) { return binding_->read(store_, FlatTable(record)); }
    const EntityDef& entity() const { return *binding_->entity; }
    Store& store() const { return *store_; }

private:
    // A box is made for every related object put and every lazy load, so the answer for the last store this
    // thread asked about is kept; store serials are never reused.
    static const Binding<T>* bindingIn(Store& store) {
        thread_local quint64 lastSerial = 0;
        thread_local const Binding<T>* last = nullptr;
        if (store.serial() == lastSerial)
            return last;
        auto it = store.model().bindings.find(std::type_index(typeid(T)));
        if (it == store.model().bindings.end())
            throw StoreException(QStringLiteral("No binding for this class in the store's model"));
        last = static_cast<const Binding<T>*>(it->second);
        lastSerial = store.serial();
        return last;
    }

    // The record was written with id 0; it is stored under its new id, so the id field follows.
    static void patchId(FlatBuilder& builder, qint64 id) {
        const FlatTable table(builder.data());
        if (const size_t pos = table.fieldPos(0))
            std::memcpy(builder.mutableData() + pos, &id, sizeof(id));
    }

    Store* store_;
    const Binding<T>* binding_;
};

template <typename T> class Query {
public:
    Query(Store& store, QueryCore core) : store_(&store), core_(std::move(core)) {}

    Query& limit(qint64 n) {
        limit_ = n;
        return *this;
    }

    std::vector<T> find() {
        return store_->read([&] {
            Box<T> box(*store_);
            std::vector<T> out;
            core_.run(*store_, limit_, [&](qint64, QByteArrayView record) { out.push_back(box.readRecord(record)); });
            return out;
        });
    }
    std::optional<T> findFirst() {
        return store_->read([&]() -> std::optional<T> {
            Box<T> box(*store_);
            std::optional<T> first;
            core_.run(*store_, 1, [&](qint64, QByteArrayView record) { first = box.readRecord(record); });
            return first;
        });
    }
    std::vector<qint64> findIds() {
        return store_->read([&] { return core_.findIds(*store_, limit_); });
    }
    qint64 count() {
        return store_->read([&] { return core_.count(*store_); });
    }
    // Removes every match; returns how many were removed.
    qint64 remove() {
        return store_->write([&] {
            const auto ids = core_.findIds(*store_, limit_);
            qint64 removed = 0;
            for (qint64 id : ids)
                removed += store_->removeObject(core_.entity(), id) ? 1 : 0;
            return removed;
        });
    }

    // Runs the query on a worker thread; the objects come back to the caller's thread. The worker holds the
    // store, so dropping every other reference meanwhile leaves it open until the query ends.
    QCoro::Task<std::vector<T>> findAsync() {
        std::shared_ptr<Store> store = store_->shared_from_this();
        QueryCore core = core_;
        const qint64 limit = limit_;
        auto error = std::make_shared<std::exception_ptr>();
        QFuture<std::vector<T>> future =
            QtConcurrent::run(QThreadPool::globalInstance(), [store = std::move(store), core, limit, error]() mutable {
                // Released before the result is reported: a store closed by this release is shut by then.
                const std::shared_ptr<Store> held = std::move(store);
                try {
                    Query<T> q(*held, core);
                    q.limit(limit);
                    return q.find();
                } catch (...) {
                    *error = std::current_exception();
                    return std::vector<T>();
                }
            });
        auto result = co_await future;
        if (*error)
            std::rethrow_exception(*error);
        co_return result;
    }

    void close() {}

private:
    Store* store_;
    QueryCore core_;
    qint64 limit_ = 0;
};

template <typename T> class QueryBuilder {
public:
    QueryBuilder(Store& store, std::shared_ptr<const ConditionNode> condition)
        : store_(&store), condition_(std::move(condition)) {}

    template <typename Field> QueryBuilder& order(const Field& field, int flags = 0) {
        order_ = &field.property();
        flags_ = flags;
        return *this;
    }
    Query<T> build() {
        Box<T> box(*store_);
        const PropertyDef* order = nullptr;
        if (order_)
            order = box.entity().property(order_->id.id);
        return Query<T>(*store_, QueryCore(box.entity(), condition_, order, flags_));
    }

private:
    Store* store_;
    std::shared_ptr<const ConditionNode> condition_;
    const PropertyDef* order_ = nullptr;
    int flags_ = 0;
};

template <typename T> Box<T> Store::box() {
    return Box<T>(*this);
}

// ---- relation holders ----

template <typename T> T* ToOne<T>::target() {
    if (!object_ && targetId_ != 0 && store_) {
        Store& store = *store_;
        store.read([&] {
            Box<T> box(store);
            if (auto record = store.getRecord(box.entity(), targetId_))
                object_ = std::make_shared<T>(box.readRecord(*record));
        });
    }
    return object_.get();
}

template <typename T> void ToOne<T>::putTargetIfNew(Store& store) {
    if (!object_)
        return;
    if (object_->id == 0)
        store.box<T>().putInTransaction(*object_);
    targetId_ = object_->id;
}

template <typename T> const std::vector<std::shared_ptr<T>>& ToMany<T>::items() {
    if (!loaded_) {
        loaded_ = true;
        if (store_ && info_.ownerId != 0) {
            Store& s = *store_;
            s.read([&] {
                const std::vector<qint64> ids = info_.kind == RelationInfo::Kind::Standalone
                                                    ? s.linkedTargets(info_.id, info_.ownerId)
                                                    : s.backlinkSources(info_.entityId, info_.id, info_.ownerId);
                Box<T> box(s);
                std::vector<std::shared_ptr<T>> loaded;
                for (qint64 id : ids) {
                    if (auto record = s.getRecord(box.entity(), id))
                        loaded.push_back(std::make_shared<T>(box.readRecord(*record)));
                }
                // Members added before the first load stay after the stored ones.
                loaded.insert(loaded.end(), items_.begin(), items_.end());
                items_ = std::move(loaded);
            });
        }
    }
    return items_;
}

template <typename T> void ToMany<T>::applyChanges(Store& store, const RelationInfo& info) {
    if (added_.empty() && removed_.empty())
        return;
    Box<T> box(store);
    if (info.kind == RelationInfo::Kind::Standalone) {
        for (auto& object : added_) {
            if (object->id == 0)
                box.putInTransaction(*object);
            store.link(info.id, info.ownerId, object->id);
        }
        for (auto& object : removed_) {
            if (object->id != 0)
                store.unlink(info.id, info.ownerId, object->id);
        }
    } else {
        for (auto& object : added_) {
            info.sourceHolder(object.get()).setTargetId(info.ownerId);
            box.putInTransaction(*object);
        }
        for (auto& object : removed_) {
            info.sourceHolder(object.get()).setTargetId(0);
            box.putInTransaction(*object);
        }
    }
    added_.clear();
    removed_.clear();
}

} // namespace strovane::obstore
