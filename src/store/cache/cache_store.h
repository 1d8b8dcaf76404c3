#pragma once

// What the cache operations share: finding a data source's store and removing a linked row.

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/service/object_box_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace strovane::cache {

// The open store of a data source (none: the selected one), or null.
inline QCoro::Task<std::shared_ptr<obstore::Store>> storeOf(std::optional<QString> appId) {
    auto lookup = ObjectBoxService::getObjectBoxInstance(std::move(appId));
    std::shared_ptr<obstore::Store> store = co_await std::move(lookup);
    co_return store;
}

// Removes the row a to-one link points at, if any.
template <class T> void removeTarget(obstore::Store& store, const obstore::ToOneBase& link) {
    if (link.targetId() != 0)
        store.box<T>().remove(link.targetId());
}

} // namespace strovane::cache
