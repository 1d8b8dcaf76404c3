#include "store/objectstore/model.h"

namespace strovane::obstore {

const PropertyDef* EntityDef::property(quint32 propertyId) const {
    for (const auto& p : properties) {
        if (p.id.id == propertyId)
            return &p;
    }
    return nullptr;
}

const PropertyDef* EntityDef::propertyByName(const QString& propertyName) const {
    for (const auto& p : properties) {
        if (p.name == propertyName)
            return &p;
    }
    return nullptr;
}

const EntityDef* ModelInfo::entity(quint32 entityId) const {
    if (!entities)
        return nullptr;
    for (const auto& e : *entities) {
        if (e.id.id == entityId)
            return &e;
    }
    return nullptr;
}

const EntityDef* ModelInfo::entityByName(const QString& entityName) const {
    if (!entities)
        return nullptr;
    for (const auto& e : *entities) {
        if (e.name == entityName)
            return &e;
    }
    return nullptr;
}

} // namespace strovane::obstore
