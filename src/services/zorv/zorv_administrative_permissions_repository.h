#pragma once

// The cache of the signed-in user's administrative permissions per server data source: read from the data
// source's local store, and synchronised from the server into it. The server services fill it in and install it.

#include "model/zorv/administrative_permissions.h"
#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace strovane::zorv {

class ZorvAdministrativePermissionsRepository {
public:
    virtual ~ZorvAdministrativePermissionsRepository() = default;

    // The cached permissions of the data source; the never-synchronised record without a store or without a meta
    // row. Never fails and makes no server call.
    virtual ZorvEffectivePermissions read(const QString& appId) = 0;
    // Brings the server's permissions of the application into its store; skipped (nothing written) without a
    // store, for an unreachable server or an error reply.
    virtual QCoro::Task<void> sync(appdb::ZorvApplication application) = 0;

    // None until one is installed: callers then answer as for a data source without a store.
    static ZorvAdministrativePermissionsRepository* current();
    static void install(std::shared_ptr<ZorvAdministrativePermissionsRepository> repository);
};

} // namespace strovane::zorv
