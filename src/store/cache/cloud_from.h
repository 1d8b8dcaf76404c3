#pragma once

// Cached object-store rows built from cloud records. Each conversion builds a new graph of rows with id 0 that
// one put stores together; it never reads the store. Absent model values take the cache's defaults, and absent
// related records get default rows, except where a function says otherwise.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/all_records.h"
#include "store/objectstore_gen/ob_entities.h"

#include <memory>
#include <stdexcept>

namespace strovane::cache {

// An entry without its audit or metadata block cannot be cached.
class IncompleteEntryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

OBAudit obAuditFrom(const biz::Audit* audit);

// Throws IncompleteEntryError without audit or metadata. The permission and temporary-permission links stay
// without target when the entry has none. A decrypted entry caches its own version number as the text version.
OBEntry obEntryFrom(const biz::Entry& entry);
OBEntry obEntryFrom(const biz::DecryptedEntry& entry);
// Containers of assignments come as shared objects: each assignment links back to that very object (without
// owning it), so link the container where it belongs and keep it there until it is put.
OBEntryMetaData obEntryMetaDataFrom(const biz::EntryMetaData& metadata);
std::shared_ptr<OBEntryPermissions> obEntryPermissionsFrom(const biz::EntryPermissions& permissions);
OBEntryPermissionRole obEntryPermissionRoleFrom(const biz::EntryPermissionRole& role);
// The three newer flags (recordings and the two gateway configurations) are not cached.
OBEntryPermission obEntryPermissionFrom(const biz::EntryPermission& permission);
OBEntryTemporaryPermission obEntryTemporaryPermissionFrom(const biz::EntryTemporaryPermission& permission);

OBVault obVaultFrom(const biz::Vault& vault);
std::shared_ptr<OBVaultPermissions> obVaultPermissionsFrom(const biz::VaultPermissions& permissions);
OBVaultPermissionRole obVaultPermissionRoleFrom(const biz::VaultPermissionRole& role);
OBVaultPermission obVaultPermissionFrom(const biz::VaultPermission& permission);
OBPAMVaultConfigurations obPamVaultConfigurationsFrom(const biz::PAMVaultConfigurations* configurations);
OBVaultTransactionState obVaultTransactionStateFrom(const biz::VaultTransactionState* state);

// Network filters and webhooks are not cached, nor the MaxMind licence key.
OBSystemSettings obSystemSettingsFrom(const biz::SystemSettings& settings);
std::shared_ptr<OBSystemPermissions> obSystemPermissionsFrom(const biz::SystemPermissions& permissions);
OBSystemPermission obSystemPermissionFrom(const biz::SystemPermission& permission);
OBPamConfigurations obPamConfigurationsFrom(const biz::PamConfigurations& configurations);
OBVandryNotification obVandryNotificationFrom(const biz::VandryNotification& notification);
// The file-sending region is not cached.
OBStrovaneSettings obStrovaneSettingsFrom(const biz::StrovaneSettings& settings);

// The settings link stays without target when the user has none.
OBAuthenticatedUser obAuthenticatedUserFrom(const biz::AuthenticatedUser& user);
OBUserSettings obUserSettingsFrom(const biz::UserSettings& settings);
OBGroup obGroupFrom(const biz::Group& group);

} // namespace strovane::cache
