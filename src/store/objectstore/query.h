#pragma once

#include "store/objectstore/model.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace strovane::obstore {

class Store;

// The entity list of the program's model, built once on first use (defined by the generated model).
const std::vector<EntityDef>& modelEntities();

struct ConditionNode {
    enum class Kind { Equal, OneOf, Less, IsTrue, And, Link };
    Kind kind = Kind::And;
    quint32 entityId = 0;
    quint32 propertyId = 0;
    QByteArray text;                                            // Equal: UTF-8, compared byte for byte (case-sensitive)
    std::vector<QByteArray> texts;                              // OneOf
    qint64 value = 0;                                           // Less: milliseconds or integer
    std::vector<std::shared_ptr<const ConditionNode>> children; // And: all; Link: the target's condition
    quint32 targetEntityId = 0;                                 // Link
};

template <typename T> struct Condition {
    std::shared_ptr<const ConditionNode> node;

    // Both must hold.
    Condition operator&(const Condition& other) const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = ConditionNode::Kind::And;
        n->children = {node, other.node};
        return Condition{n};
    }
};

namespace QueryOrder {
constexpr int Descending = 1;
}

// Runs a condition over one entity's records in the current transaction of a store.
class QueryCore {
public:
    QueryCore(const EntityDef& entity, std::shared_ptr<const ConditionNode> condition, const PropertyDef* order,
              int orderFlags);

    // Visits the matching records in result order (ascending id unless ordered), at most `limit` (0 = all).
    void run(Store& store, qint64 limit, const std::function<void(qint64, QByteArrayView)>& visit) const;
    std::vector<qint64> findIds(Store& store, qint64 limit) const;
    qint64 count(Store& store) const;
    const EntityDef& entity() const { return *entity_; }

private:
    const EntityDef* entity_;
    std::shared_ptr<const ConditionNode> condition_;
    const PropertyDef* order_;
    int orderFlags_;
};

template <typename T> class QueryStringProperty {
public:
    constexpr QueryStringProperty(quint32 entityId, quint32 propertyId)
        : entityId_(entityId), propertyId_(propertyId) {}
    Condition<T> equals(const QString& text) const {
        auto n = node(ConditionNode::Kind::Equal);
        n->text = text.toUtf8();
        return {n};
    }
    Condition<T> oneOf(const QStringList& texts) const {
        auto n = node(ConditionNode::Kind::OneOf);
        for (const auto& t : texts)
            n->texts.push_back(t.toUtf8());
        return {n};
    }
    const PropertyDef& property() const { return resolve(entityId_, propertyId_); }

private:
    std::shared_ptr<ConditionNode> node(ConditionNode::Kind kind) const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = kind;
        n->entityId = entityId_;
        n->propertyId = propertyId_;
        return n;
    }
    static const PropertyDef& resolve(quint32 entityId, quint32 propertyId);
    quint32 entityId_;
    quint32 propertyId_;
};

template <typename T> class QueryDateProperty {
public:
    constexpr QueryDateProperty(quint32 entityId, quint32 propertyId) : entityId_(entityId), propertyId_(propertyId) {}
    // Compared in whole milliseconds since the epoch.
    Condition<T> lessThan(const QDateTime& value) const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = ConditionNode::Kind::Less;
        n->entityId = entityId_;
        n->propertyId = propertyId_;
        n->value = value.toMSecsSinceEpoch();
        return {n};
    }
    const PropertyDef& property() const;

private:
    quint32 entityId_;
    quint32 propertyId_;
};

template <typename T> class QueryBooleanProperty {
public:
    constexpr QueryBooleanProperty(quint32 entityId, quint32 propertyId)
        : entityId_(entityId), propertyId_(propertyId) {}
    Condition<T> isTrue() const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = ConditionNode::Kind::IsTrue;
        n->entityId = entityId_;
        n->propertyId = propertyId_;
        return {n};
    }
    const PropertyDef& property() const;

private:
    quint32 entityId_;
    quint32 propertyId_;
};

template <typename T, typename Target> class QueryRelationToOne {
public:
    constexpr QueryRelationToOne(quint32 entityId, quint32 propertyId, quint32 targetEntityId)
        : entityId_(entityId), propertyId_(propertyId), targetEntityId_(targetEntityId) {}
    // Selects the owners whose target meets `condition`.
    Condition<T> link(const Condition<Target>& condition) const {
        auto n = std::make_shared<ConditionNode>();
        n->kind = ConditionNode::Kind::Link;
        n->entityId = entityId_;
        n->propertyId = propertyId_;
        n->targetEntityId = targetEntityId_;
        n->children = {condition.node};
        return {n};
    }
    const PropertyDef& property() const;

private:
    quint32 entityId_;
    quint32 propertyId_;
    quint32 targetEntityId_;
};

const PropertyDef& resolveQueryProperty(quint32 entityId, quint32 propertyId);

template <typename T> const PropertyDef& QueryStringProperty<T>::resolve(quint32 entityId, quint32 propertyId) {
    return resolveQueryProperty(entityId, propertyId);
}
template <typename T> const PropertyDef& QueryDateProperty<T>::property() const {
    return resolveQueryProperty(entityId_, propertyId_);
}
template <typename T> const PropertyDef& QueryBooleanProperty<T>::property() const {
    return resolveQueryProperty(entityId_, propertyId_);
}
template <typename T, typename Target> const PropertyDef& QueryRelationToOne<T, Target>::property() const {
    return resolveQueryProperty(entityId_, propertyId_);
}

} // namespace strovane::obstore
