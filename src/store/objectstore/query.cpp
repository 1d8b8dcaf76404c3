#include "store/objectstore/query.h"

#include "store/objectstore/errors.h"
#include "store/objectstore/flat_table.h"
#include "store/objectstore/store.h"

#include <algorithm>
#include <unordered_set>

namespace strovane::obstore {

const PropertyDef& resolveQueryProperty(quint32 entityId, quint32 propertyId) {
    for (const auto& e : modelEntities()) {
        if (e.id.id == entityId) {
            if (const PropertyDef* p = e.property(propertyId))
                return *p;
        }
    }
    throw StoreException(QStringLiteral("Unknown query property %1 of entity %2").arg(propertyId).arg(entityId));
}

namespace {

// A condition compiled against one store: property slots resolved and link targets evaluated up front.
struct Compiled {
    ConditionNode::Kind kind = ConditionNode::Kind::And;
    int slot = 0;
    const ConditionNode* node = nullptr;
    std::vector<Compiled> children;
    std::unordered_set<qint64> targets; // Link

    bool matches(const FlatTable& t) const {
        switch (kind) {
        case ConditionNode::Kind::Equal: {
            const auto v = t.rawString(slot);
            return v && *v == QByteArrayView(node->text);
        }
        case ConditionNode::Kind::OneOf: {
            const auto v = t.rawString(slot);
            if (!v)
                return false;
            return std::any_of(node->texts.begin(), node->texts.end(),
                               [&](const QByteArray& s) { return *v == QByteArrayView(s); });
        }
        case ConditionNode::Kind::Less:
            // An absent date reads as the epoch, so it compares as 0: an entry cached without a date is expired.
            return t.int64(slot) < node->value;
        case ConditionNode::Kind::IsTrue:
            return t.boolean(slot);
        case ConditionNode::Kind::And:
            return std::all_of(children.begin(), children.end(), [&](const Compiled& c) { return c.matches(t); });
        case ConditionNode::Kind::Link:
            return targets.count(t.int64(slot)) != 0;
        }
        return false;
    }
};

const PropertyDef& propertyOf(const Store& store, quint32 entityId, quint32 propertyId) {
    const PropertyDef* p = store.entity(entityId).property(propertyId);
    if (!p)
        throw StoreException(QStringLiteral("Unknown query property %1 of entity %2").arg(propertyId).arg(entityId));
    return *p;
}

Compiled compile(Store& store, const ConditionNode* node);

std::unordered_set<qint64> matchingIds(Store& store, const EntityDef& entity, const Compiled& c) {
    std::unordered_set<qint64> ids;
    store.forEachRecord(entity, [&](qint64 id, QByteArrayView record) {
        if (c.matches(FlatTable(record)))
            ids.insert(id);
        return true;
    });
    return ids;
}

Compiled compile(Store& store, const ConditionNode* node) {
    Compiled c;
    c.kind = node->kind;
    c.node = node;
    if (node->kind == ConditionNode::Kind::And) {
        for (const auto& child : node->children)
            c.children.push_back(compile(store, child.get()));
        return c;
    }
    c.slot = propertyOf(store, node->entityId, node->propertyId).slot();
    if (node->kind == ConditionNode::Kind::Link) {
        const Compiled inner = compile(store, node->children.front().get());
        c.targets = matchingIds(store, store.entity(node->targetEntityId), inner);
    }
    return c;
}

// An equality on a unique key narrows the records to look at through the index.
std::optional<std::vector<qint64>> indexedCandidates(Store& store, const EntityDef& entity, const ConditionNode* n) {
    if (!n)
        return std::nullopt;
    if (n->kind == ConditionNode::Kind::And) {
        for (const auto& child : n->children) {
            if (auto c = indexedCandidates(store, entity, child.get()))
                return c;
        }
        return std::nullopt;
    }
    if (n->kind != ConditionNode::Kind::Equal || n->entityId != entity.id.id)
        return std::nullopt;
    const PropertyDef& p = propertyOf(store, n->entityId, n->propertyId);
    if (!p.isUniqueKey() || !p.index)
        return std::nullopt;
    auto ids = store.indexLookup(p.index->id, Store::hashText(n->text));
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

QueryCore::QueryCore(const EntityDef& entity, std::shared_ptr<const ConditionNode> condition, const PropertyDef* order,
                     int orderFlags)
    : entity_(&entity), condition_(std::move(condition)), order_(order), orderFlags_(orderFlags) {}

void QueryCore::run(Store& store, qint64 limit, const std::function<void(qint64, QByteArrayView)>& visit) const {
    std::optional<Compiled> compiled;
    if (condition_)
        compiled = compile(store, condition_.get());
    auto matches = [&](QByteArrayView record) {
        return !compiled || compiled->matches(FlatTable(record));
    };

    if (!order_) {
        qint64 found = 0;
        auto take = [&](qint64 id, QByteArrayView record) {
            if (!matches(record))
                return true;
            visit(id, record);
            return limit <= 0 || ++found < limit;
        };
        if (auto candidates = indexedCandidates(store, *entity_, condition_.get())) {
            for (qint64 id : *candidates) {
                auto record = store.getRecord(*entity_, id);
                if (record && !take(id, *record))
                    break;
            }
        } else {
            store.forEachRecord(*entity_, take);
        }
        return;
    }

    const int orderSlot = order_->slot();
    std::vector<std::pair<qint64, qint64>> keyed; // (order value, id)
    auto collect = [&](qint64 id, QByteArrayView record) {
        if (matches(record))
            keyed.emplace_back(FlatTable(record).int64(orderSlot), id);
        return true;
    };
    if (auto candidates = indexedCandidates(store, *entity_, condition_.get())) {
        for (qint64 id : *candidates) {
            if (auto record = store.getRecord(*entity_, id))
                collect(id, *record);
        }
    } else {
        store.forEachRecord(*entity_, collect);
    }
    const bool descending = (orderFlags_ & QueryOrder::Descending) != 0;
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    if (limit > 0 && qint64(keyed.size()) > limit)
        keyed.resize(size_t(limit));
    for (const auto& [value, id] : keyed) {
        Q_UNUSED(value);
        if (auto record = store.getRecord(*entity_, id))
            visit(id, *record);
    }
}

std::vector<qint64> QueryCore::findIds(Store& store, qint64 limit) const {
    std::vector<qint64> ids;
    run(store, limit, [&](qint64 id, QByteArrayView) { ids.push_back(id); });
    return ids;
}

qint64 QueryCore::count(Store& store) const {
    if (!condition_)
        return qint64(store.countObjects(*entity_));
    return qint64(findIds(store, 0).size());
}

} // namespace strovane::obstore
