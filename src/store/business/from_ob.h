#pragma once

// Cloud records rebuilt from their cached object-store rows. Integers and texts that the cache
// stores as plain values come back as values (0, empty text), never absent; sub-records that the
// cache always writes come back as placeholders. A stored enumeration position outside its list
// fails that conversion with cm::ReadError.

#include "model/business/generated/all_records.h"
#include "store/objectstore_gen/ob_entities.h"

namespace strovane::biz {

Audit auditFromOB(OBAudit& entity);
Entry entryFromOB(OBEntry& entity);
EntryMetaData entryMetaDataFromOB(OBEntryMetaData& entity);
EntryPermission entryPermissionFromOB(OBEntryPermission& entity);
EntryTemporaryPermission entryTemporaryPermissionFromOB(OBEntryTemporaryPermission& entity);

VaultPermission vaultPermissionFromOB(OBVaultPermission& entity);
VaultPermissions vaultPermissionsFromOB(OBVaultPermissions& entity);
VaultTransactionState vaultTransactionStateFromOB(OBVaultTransactionState& entity);
Vault vaultFromOB(OBVault& entity);

SystemPermissions systemPermissionsFromOB(OBSystemPermissions& entity);
StrovaneSettings strovaneSettingsFromOB(OBStrovaneSettings& entity);
PamHeartbeat pamHeartbeatFromOB(OBPamHeartbeat& entity);
PamConfigurations pamConfigurationsFromOB(OBPamConfigurations& entity);
SystemSettings systemSettingsFromOB(OBSystemSettings& entity);

UserSettings userSettingsFromOB(OBUserSettings& entity);
Group groupFromOB(OBGroup& entity);
AuthenticatedUser authenticatedUserFromOB(OBAuthenticatedUser& entity);

} // namespace strovane::biz
