#pragma once

#include <QtGlobal>

#include <memory>
#include <utility>
#include <vector>

namespace strovane::obstore {

class Store;
class ToOneBase;

// Selects the constructor of an entity class that leaves out the default targets of its to-one relations.
struct NoDefaultTargets {};

// Ties a to-many list to the store: a standalone relation (owner entity, relation id, owner id) or a backlink
// (source entity, the source's Relation property id, owner id, and the way to reach a source's holder).
struct RelationInfo {
    enum class Kind { Standalone, Backlink };
    using SourceHolder = ToOneBase& (*)(void* sourceObject);

    Kind kind = Kind::Standalone;
    quint32 entityId = 0; // owner entity (standalone) or source entity (backlink)
    quint32 id = 0;       // relation id (standalone) or source property id (backlink)
    qint64 ownerId = 0;
    SourceHolder sourceHolder = nullptr;

    static RelationInfo standalone(quint32 ownerEntityId, quint32 relationId, qint64 ownerId) {
        return {Kind::Standalone, ownerEntityId, relationId, ownerId, nullptr};
    }
    static RelationInfo backlink(quint32 sourceEntityId, quint32 sourcePropertyId, qint64 ownerId,
                                 SourceHolder holder) {
        return {Kind::Backlink, sourceEntityId, sourcePropertyId, ownerId, holder};
    }
};

// A to-one relation: a target id, and the target object once it is set or loaded. Attached to a store it loads
// its target by id on first access.
class ToOneBase {
public:
    virtual ~ToOneBase() = default;

    qint64 targetId() const { return targetId_; }
    // Setting the id drops any target object held so far; 0 leaves the relation without target.
    void setTargetId(qint64 id) {
        targetId_ = id;
        dropObject();
    }
    void attach(Store* store) { store_ = store; }
    Store* store() const { return store_; }

    virtual bool hasTargetObject() const = 0;
    // Puts the target object when it was never stored, then takes its id. Called inside the owner's put.
    virtual void putTargetIfNew(Store& store) = 0;

protected:
    virtual void dropObject() = 0;

    qint64 targetId_ = 0;
    Store* store_ = nullptr;
};

template <typename T> class ToOne : public ToOneBase {
public:
    // The target, loaded from the store on first access; null when there is none or it no longer exists.
    T* target();
    bool hasTarget() const { return object_ != nullptr || targetId_ != 0; }
    void setTarget(std::shared_ptr<T> object) {
        object_ = std::move(object);
        targetId_ = object_ ? object_->id : 0;
    }
    void setTarget(T object) { setTarget(std::make_shared<T>(std::move(object))); }
    const std::shared_ptr<T>& targetObject() const { return object_; }

    bool hasTargetObject() const override { return object_ != nullptr; }
    void putTargetIfNew(Store& store) override;

protected:
    void dropObject() override { object_.reset(); }

private:
    std::shared_ptr<T> object_;
};

// A to-many relation list. Members added or removed are pending until the owner is put.
class ToManyBase {
public:
    virtual ~ToManyBase() = default;
    void attach(Store* store, const RelationInfo& info) {
        store_ = store;
        info_ = info;
    }
    // Applies the pending additions and removals; runs inside the owner's put, after the owner was stored.
    virtual void applyChanges(Store& store, const RelationInfo& info) = 0;

protected:
    Store* store_ = nullptr;
    RelationInfo info_;
};

template <typename T> class ToMany : public ToManyBase {
public:
    const std::vector<std::shared_ptr<T>>& items();
    qsizetype size() { return qsizetype(items().size()); }
    T& at(qsizetype i) { return *items()[size_t(i)]; }

    void add(std::shared_ptr<T> object) {
        items();
        items_.push_back(object);
        added_.push_back(std::move(object));
    }
    void add(T object) { add(std::make_shared<T>(std::move(object))); }
    void removeAt(qsizetype i) {
        items();
        auto object = items_[size_t(i)];
        items_.erase(items_.begin() + i);
        std::erase(added_, object);
        removed_.push_back(std::move(object));
    }
    bool hasPendingChanges() const { return !added_.empty() || !removed_.empty(); }

    void applyChanges(Store& store, const RelationInfo& info) override;

private:
    std::vector<std::shared_ptr<T>> items_;
    std::vector<std::shared_ptr<T>> added_;
    std::vector<std::shared_ptr<T>> removed_;
    bool loaded_ = false;
};

} // namespace strovane::obstore
