#pragma once

#include "store/objectstore/flat_builder.h"
#include "store/objectstore/flat_table.h"
#include "store/objectstore/model.h"
#include "store/objectstore/relations.h"

#include <utility>
#include <vector>

namespace strovane::obstore {

using ToOneList = std::vector<ToOneBase*>;
using ToManyMap = std::vector<std::pair<RelationInfo, ToManyBase*>>;

// The six operations of one entity class. The id getter and setter are the same for every class: every entity
// class keeps its id in the field `id`.
template <typename T> struct Binding : BindingBase {
    qint64 (*write)(const T& object, FlatBuilder& builder) = nullptr;
    T (*read)(Store* store, const FlatTable& table) = nullptr;
    ToOneList (*toOneRelations)(T& object) = nullptr;
    ToManyMap (*toManyRelations)(T& object) = nullptr;

    static qint64 getId(const T& object) { return object.id; }
    static void setId(T& object, qint64 id) { object.id = id; }
};

// The binding of an entity class; defined by the generated bindings.
template <typename T> const Binding<T>& bindingOf();

} // namespace strovane::obstore
