#pragma once

// Which server vaults the import screen offers as targets. On servers with granular administrative permissions
// the import permission is checked per vault; on older servers, or when anything on the way fails, the gate stops
// checking and only PAM vaults are refused: the server stays the authority and refuses what it does not allow.

#include "model/zorv/administrative_permissions.h"
#include "services/zorv/zorv_administrative_permissions_repository.h"
#include "services/zorv/zorv_server_calls.h"

#include <QCoro/QCoroTask>

#include <functional>

namespace strovane::zorv {

// What resolving a gate uses of the program's services.
struct ImportPermissionGateServices {
    // None: answered as for a data source without a local store.
    ZorvAdministrativePermissionsRepository* repository = nullptr;
    ZorvServerCalls* serverCalls = nullptr;
    // Opens the data source's local store.
    std::function<QCoro::Task<void>(std::optional<QString>)> openStore;
};

class ImportPermissionGate {
public:
    ImportPermissionGate(bool checksImportPermission, ZorvEffectivePermissions effectivePermissions)
        : checksImportPermission(checksImportPermission), effectivePermissions(std::move(effectivePermissions)) {}

    // Never fails. `onSynced` runs after permissions that were never synchronised have been synchronised.
    static QCoro::Task<ImportPermissionGate> resolve(appdb::ZorvApplication application,
                                                     ImportPermissionGateServices services,
                                                     std::function<void()> onSynced = {});
    // The server takes bulk imports from 2026.3.0.0; an unknown version counts as older.
    static bool supportsBulkImport(const std::optional<QString>& serverVersion);

    bool allows(const std::optional<QString>& vaultId) const;
    // PAM vaults never, the private vault always, the others by `allows`.
    bool allowsVault(const ZorvVault& vault) const;

    bool checksImportPermission;
    ZorvEffectivePermissions effectivePermissions;
};

} // namespace strovane::zorv
