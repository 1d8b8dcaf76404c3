// Static permission checks on cloud entries and vaults.

#include "services/business/permissions_service_v3.h"

#include "model/business/generated/entry_permission.h"
#include "model/business/generated/entry_temporary_permission.h"
#include "model/connection/generated/enums/session_recording_mode.h"
#include "model/connection/generated/enums/vpn_application.h"
#include "model/connection/generated/recording_connection.h"
#include "model/connection/generated/vpn_connection.h"

namespace strovane::biz {

namespace {

bool isAdministrator(const User* user) {
    return user && user->isAdministrator.value_or(false);
}

// The groups of `groups` that list the user as a member.
QList<Group> groupsOfUser(const User& user, const QList<Group>& groups) {
    QList<Group> out;
    if (!user.id)
        return out;
    for (const Group& group : groups) {
        if (!group.userIds)
            continue;
        for (const std::optional<QString>& member : *group.userIds) {
            if (member && *member == *user.id) {
                out.append(group);
                break;
            }
        }
    }
    return out;
}

const VaultPermissions* vaultPermissionsOf(const Vault* vault) {
    return vault && vault->vaultPermissions ? &*vault->vaultPermissions : nullptr;
}

const VaultPermissions* systemPermissionsOf(const SystemSettings* settings) {
    return settings && settings->systemVaultPermissions ? &*settings->systemVaultPermissions : nullptr;
}

} // namespace

EntryPermissionCheck PermissionsServiceV3::canOnEntry(EntryPermissionType type, const User* user, const Vault* vault,
                                                      const Entry* entry) {
    if (!user || !vault || !entry)
        return {false, std::nullopt};
    if (isAdministrator(user) || vault->isOwnUserVault(user))
        return {true, std::nullopt};
    if (!entry->aggregatedUserPermissions)
        return {false, std::nullopt};
    EntryPermission permission = *entry->aggregatedUserPermissions;
    if (entry->aggregatedUserTemporaryPermissions)
        permission = EntryPermission::mergeTemporaryPermission(permission, *entry->aggregatedUserTemporaryPermissions);
    return {permission.flag(type), std::nullopt};
}

std::optional<bool> PermissionsServiceV3::vaultFlag(VaultPermissionTypeV3 type, const VaultPermission& p) {
    using T = VaultPermissionTypeV3;
    switch (type) {
    case T::ViewVault:
        return p.viewVault;
    case T::ManageVault:
        return p.manageVault;
    case T::AddEntries:
        return p.addEntries;
    case T::EditEntries:
        return p.editEntries;
    case T::DeleteEntries:
        return p.deleteEntries;
    case T::RestoreEntries:
        return p.restoreEntries;
    case T::ExecuteEntries:
        return p.executeEntries;
    case T::ViewPassword:
        return p.viewPassword;
    case T::ViewPasswordHistory:
        return p.viewPasswordHistory;
    case T::ManageAttachments:
        return p.manageAttachments;
    case T::ManageDocumentation:
        return p.manageDocumentation;
    case T::ViewEntryLogs:
        return p.viewEntryLogs;
    case T::ViewEntryHistory:
        return p.viewEntryHistory;
    case T::ClearEntryHistory:
        return p.clearHistory;
    case T::ViewActivityLogs:
        return p.viewActivityLogs;
    case T::ViewDeletedEntries:
        return p.viewDeletedEntries;
    case T::TemporaryAccessApprover:
        return p.temporaryAccessApprover;
    case T::ViewSensitive:
        return p.viewSensitive;
    case T::ViewSensitiveHistory:
        return p.viewSensitiveHistory;
    case T::ViewEntries:
        return p.viewEntries;
    case T::EditVPNSSHGatewayConfiguration:
        // The vault records carry this flag like the others and the entry check reads its namesake.
        return p.editVPNSSHGatewayConfiguration;
    }
    return std::nullopt;
}

bool PermissionsServiceV3::canOnVault(VaultPermissionTypeV3 type, const User* user, const Vault* vault) {
    if (!user)
        return false;
    if (isAdministrator(user))
        return true;
    if (!vault)
        return false;
    if (vault->isOwnUserVault(user))
        return true;
    if (!vault->aggregatedUserPermissions)
        return false;
    return vaultFlag(type, *vault->aggregatedUserPermissions).value_or(false);
}

VaultPermission PermissionsServiceV3::getVaultPermissionByRole(const std::optional<VaultPermissionRole>& role,
                                                               const VaultRoleMap& roleMap) {
    if (!role)
        return VaultPermission::empty();
    if (role->roleId) {
        const auto found = roleMap.constFind(*role->roleId);
        if (found != roleMap.constEnd())
            return found->permission ? VaultPermission(*found->permission) : VaultPermission::empty();
    }
    return static_cast<const VaultPermission&>(*role);
}

VaultPermission PermissionsServiceV3::getVaultPermission(PermissionSubject subject, const VaultPermissions* permissions,
                                                         const VaultRoleMap& roleMap, const QList<Group>& userGroups,
                                                         bool ignoreAdministratorFlag) {
    VaultPermission result = VaultPermission::empty();
    if (const User* const* userPtr = std::get_if<const User*>(&subject)) {
        const User* user = *userPtr;
        if (!user)
            return result;
        if (!ignoreAdministratorFlag && isAdministrator(user))
            return VaultPermission::admin();
        if (!permissions)
            return result;
        if (user->id && permissions->users) {
            if (const auto* role = permissions->users->find(*user->id))
                result = getVaultPermissionByRole(*role, roleMap);
        }
        if (!userGroups.isEmpty() && permissions->groups) {
            for (const auto& [groupId, role] : *permissions->groups) {
                for (const Group& group : userGroups) {
                    if (group.id && *group.id == groupId) {
                        result = VaultPermission::merge(result, getVaultPermissionByRole(role, roleMap));
                        break;
                    }
                }
            }
        }
        return result;
    }
    const Group* group = std::get<const Group*>(subject);
    if (!group || !group->id || !permissions || !permissions->groups)
        return result;
    if (const auto* role = permissions->groups->find(*group->id))
        return getVaultPermissionByRole(*role, roleMap);
    return result;
}

VaultPermission PermissionsServiceV3::getAggregateVaultPermission(PermissionSubject subject,
                                                                  const SystemSettings* settings, const Vault* vault,
                                                                  const VaultRoleMap& roleMap,
                                                                  const QList<Group>& userGroups,
                                                                  bool ignoreAdministratorFlag) {
    const VaultPermission system =
        getVaultPermission(subject, systemPermissionsOf(settings), roleMap, userGroups, ignoreAdministratorFlag);
    const VaultPermission own =
        getVaultPermission(subject, vaultPermissionsOf(vault), roleMap, userGroups, ignoreAdministratorFlag);
    return VaultPermission::merge(system, own);
}

bool PermissionsServiceV3::canUserOrGroupOnVault(VaultPermissionTypeV3 type, PermissionSubject subject,
                                                 const Vault* vault, const QList<Group>& groups,
                                                 const SystemSettings* settings, const VaultRoleMap& roleMap) {
    QList<Group> subjectGroups;
    if (const User* const* userPtr = std::get_if<const User*>(&subject)) {
        if (isAdministrator(*userPtr))
            return true;
        if (*userPtr)
            subjectGroups = groupsOfUser(**userPtr, groups);
    }
    const VaultPermission merged = getAggregateVaultPermission(subject, settings, vault, roleMap, subjectGroups);
    return vaultFlag(type, merged).value_or(false);
}

bool PermissionsServiceV3::userCanOnVault(const User* user, const Vault* vault, const QList<Group>& groups,
                                          const SystemSettings* settings, const VaultRoleMap& roleMap,
                                          bool ignoreAdministratorFlag) {
    if (!user)
        return false;
    if (!ignoreAdministratorFlag && isAdministrator(user))
        return true;
    const QList<Group> userGroups = groupsOfUser(*user, groups);
    return getAggregateVaultPermission(user, settings, vault, roleMap, userGroups, ignoreAdministratorFlag).manageVault;
}

bool PermissionsServiceV3::canSendMessages(const User* user, const SystemSettings* settings) const {
    if (!user || !settings || !user->userSendMessagePermission)
        return false;
    const qint64 own = *user->userSendMessagePermission;
    if (own == 0 || own == 1)
        return true;
    return own == 3 && (settings->userSendMessagePermission == 0 || settings->userSendMessagePermission == 1);
}

QCoro::Task<WebBasedSessionPermissions> PermissionsServiceV3::canOpenWebBasedSession(DecryptedEntry entry,
                                                                                     WebSessionContext context) {
    using cm::ConnectionType;
    using cm::VPNApplication;
    const std::optional<ConnectionType> type = entry.connectionType();
    if (type != ConnectionType::SSHShell && type != ConnectionType::RDPConfigured)
        co_return WebBasedSessionPermissions{type == ConnectionType::WebBrowser, std::nullopt};

    const bool canExecute =
        canOnEntry(EntryPermissionType::ExecuteEntries, context.user, context.currentVault, &entry).isAllowed();

    const cm::VPNConnection* vpn = entry.connection ? entry.connection->vpn() : nullptr;
    std::optional<VPNApplication> application = vpn ? vpn->application() : std::nullopt;
    const bool inherited = application == VPNApplication::Inherited;
    std::optional<DecryptedEntry> folder;
    if (inherited && context.inheritedVpnFolder) {
        folder = context.inheritedVpnFolder(entry);
        const cm::VPNConnection* folderVpn = folder && folder->connection ? folder->connection->vpn() : nullptr;
        application = folderVpn ? folderVpn->application() : std::nullopt;
    }
    const bool throughGateway = application == VPNApplication::QuorlenGateway;

    std::optional<QString> gatewayId;
    if (throughGateway) {
        const cm::VPNConnection* folderVpn = folder && folder->connection ? folder->connection->vpn() : nullptr;
        gatewayId = folderVpn ? folderVpn->quorlenGatewayID() : std::nullopt;
        if (!gatewayId || gatewayId->isEmpty())
            gatewayId = vpn ? vpn->quorlenGatewayID() : std::nullopt;
        if (gatewayId && gatewayId->isEmpty())
            gatewayId.reset();
    }
    if (throughGateway && gatewayId && context.canViewGateway) {
        const bool visible = co_await context.canViewGateway(*gatewayId);
        if (!visible)
            co_return WebBasedSessionPermissions{false, gatewayId};
    }

    const cm::RecordingConnection* recording = entry.connection ? entry.connection->recording() : nullptr;
    const bool recordingRequired = recording && recording->mode() == cm::SessionRecordingMode::Required;
    // An inherited mode must have found its folder; an entry with its own mode needs none.
    const bool folderFound = !inherited || folder.has_value();
    const bool allowed = throughGateway && folderFound && canExecute && !recordingRequired;
    co_return WebBasedSessionPermissions{allowed, gatewayId};
}

} // namespace strovane::biz
