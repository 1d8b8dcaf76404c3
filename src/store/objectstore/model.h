#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace strovane::obstore {

enum class PropertyType : int { Bool = 1, Long = 6, String = 9, Date = 10, Relation = 11, StringVector = 30 };

namespace PropertyFlags {
constexpr quint32 Id = 1;
constexpr quint32 Indexed = 8;
constexpr quint32 Unique = 32;
constexpr quint32 IndexPartialSkipZero = 512;
constexpr quint32 IndexHash = 2048;
constexpr quint32 UniqueOnConflictReplace = 32768;
constexpr quint32 RelationIndex = Indexed | IndexPartialSkipZero;            // 520
constexpr quint32 NaturalKey = Unique | IndexHash | UniqueOnConflictReplace; // 34848
} // namespace PropertyFlags

struct IdUid {
    quint32 id = 0;
    quint64 uid = 0;
};

struct PropertyDef {
    IdUid id;
    QString name;
    PropertyType type = PropertyType::Long;
    quint32 flags = 0;
    std::optional<IdUid> index;
    QString relationField;  // to-one holder name, Relation only
    QString relationTarget; // target entity name, Relation only
    bool nullable = false;

    int slot() const { return int(id.id) - 1; }
    bool isUniqueKey() const { return (flags & PropertyFlags::Unique) != 0; }
};

struct RelationDef {
    IdUid id;
    QString name;
    IdUid target;
};

struct BacklinkDef {
    QString name;
    QString sourceEntity;
    QString sourceField;
};

struct EntityDef {
    IdUid id;
    QString name;
    IdUid lastProperty;
    std::vector<PropertyDef> properties;
    std::vector<RelationDef> relations;
    std::vector<BacklinkDef> backlinks;

    int slotCount() const { return int(lastProperty.id) + 1; }
    const PropertyDef* property(quint32 propertyId) const;
    const PropertyDef* propertyByName(const QString& name) const;
};

struct ModelInfo {
    const std::vector<EntityDef>* entities = nullptr;
    IdUid lastEntity;
    IdUid lastIndex;
    IdUid lastRelation;

    const EntityDef* entity(quint32 entityId) const;
    const EntityDef* entityByName(const QString& name) const;
};

struct BindingBase {
    virtual ~BindingBase() = default;
    const EntityDef* entity = nullptr;
};

// The model a store opens with: the entity list and one binding per entity class.
struct ModelDefinition {
    ModelInfo info;
    std::unordered_map<std::type_index, const BindingBase*> bindings;
};

} // namespace strovane::obstore
