#pragma once

// Who may do what on a cloud entry or vault. Every check works on data the client already holds;
// an absent user, vault, entry, permission set or flag always reads as "not allowed".

#include "model/business/decrypted_entry.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/entry.h"
#include "model/business/generated/enums/entry_permission_type.h"
#include "model/business/generated/group.h"
#include "model/business/generated/system_settings.h"
#include "model/business/generated/user.h"
#include "model/business/generated/vault.h"
#include "model/business/generated/vault_permission.h"
#include "model/business/generated/vault_permission_role.h"
#include "model/business/generated/vault_permissions.h"
#include "model/business/generated/vault_role.h"

#include "model/client/web_session_config.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace strovane::biz {

enum class VaultPermissionTypeV3 {
    ViewVault,
    ManageVault,
    AddEntries,
    EditEntries,
    DeleteEntries,
    RestoreEntries,
    ExecuteEntries,
    ViewPassword,
    ViewPasswordHistory,
    ManageAttachments,
    ManageDocumentation,
    ViewEntryLogs,
    ViewEntryHistory,
    ClearEntryHistory,
    ViewActivityLogs,
    ViewDeletedEntries,
    TemporaryAccessApprover,
    ViewSensitive,
    ViewSensitiveHistory,
    ViewEntries,
    EditVPNSSHGatewayConfiguration,
};

// The answer of an entry check; the reason code is never set by the cloud checks.
struct EntryPermissionCheck {
    std::optional<bool> allowed;
    std::optional<int> reason;
    bool isAllowed() const { return allowed.value_or(false); }
};

// Role id -> the organisation's current definition of that role.
using VaultRoleMap = QHash<QString, VaultRole>;
// A user or a group whose rights on a vault are asked.
using PermissionSubject = std::variant<const User*, const Group*>;

// What the web-session check needs besides the entry: the signed-in user, the current vault, the
// nearest ancestor folder whose VPN mode is not inherited, and the service's gateway question.
struct WebSessionContext {
    const User* user = nullptr;
    const Vault* currentVault = nullptr;
    std::function<std::optional<DecryptedEntry>(const DecryptedEntry&)> inheritedVpnFolder;
    std::function<QCoro::Task<bool>(QString)> canViewGateway;
};

class PermissionsServiceV3 {
public:
    static EntryPermissionCheck canOnEntry(EntryPermissionType type, const User* user, const Vault* vault,
                                           const Entry* entry);
    static bool canOnVault(VaultPermissionTypeV3 type, const User* user, const Vault* vault);
    static bool canUserOrGroupOnVault(VaultPermissionTypeV3 type, PermissionSubject subject, const Vault* vault,
                                      const QList<Group>& groups, const SystemSettings* settings,
                                      const VaultRoleMap& roleMap);
    // Whether the user may manage the vault.
    static bool userCanOnVault(const User* user, const Vault* vault, const QList<Group>& groups,
                               const SystemSettings* settings, const VaultRoleMap& roleMap,
                               bool ignoreAdministratorFlag);
    static VaultPermission getAggregateVaultPermission(PermissionSubject subject, const SystemSettings* settings,
                                                       const Vault* vault, const VaultRoleMap& roleMap,
                                                       const QList<Group>& userGroups,
                                                       bool ignoreAdministratorFlag = false);
    static VaultPermission getVaultPermission(PermissionSubject subject, const VaultPermissions* permissions,
                                              const VaultRoleMap& roleMap, const QList<Group>& userGroups,
                                              bool ignoreAdministratorFlag = false);
    static VaultPermission getVaultPermissionByRole(const std::optional<VaultPermissionRole>& role,
                                                    const VaultRoleMap& roleMap);
    // The flag a vault type reads; none for a type the vault checks do not answer.
    static std::optional<bool> vaultFlag(VaultPermissionTypeV3 type, const VaultPermission& permission);

    // Whether the entry's session may open inside the program, and through which gateway.
    static QCoro::Task<WebBasedSessionPermissions> canOpenWebBasedSession(DecryptedEntry entry,
                                                                          WebSessionContext context);

    // Reached through an instance, as callers expect.
    bool canSendMessages(const User* user, const SystemSettings* settings) const;
};

} // namespace strovane::biz
