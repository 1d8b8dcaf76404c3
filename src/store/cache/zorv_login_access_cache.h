#pragma once

// The cached access rights of the current server data source's user. The local stores fill it in.

#include "model/zorv/generated/zorv_login_access_entity.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

class ZorvLoginAccessCache {
public:
    virtual ~ZorvLoginAccessCache() = default;
    virtual QCoro::Task<std::optional<zorv::ZorvLoginAccessEntity>> getLoginAccessEntity() = 0;
    // Replaces the cached one.
    virtual QCoro::Task<void> putLoginAccessEntity(zorv::ZorvLoginAccessEntity entity) = 0;
};

} // namespace strovane
