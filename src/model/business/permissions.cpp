// Merges, presets and tests of the entry, vault and system permission records.

#include "core/i18n/translate.h"
#include "model/business/generated/entry_permission.h"
#include "model/business/generated/entry_permission_role.h"
#include "model/business/generated/entry_temporary_permission.h"
#include "model/business/generated/group.h"
#include "model/business/generated/system_permissions.h"
#include "model/business/generated/vault_permission.h"
#include "model/business/generated/vault_permission_role.h"

namespace strovane::biz {

namespace {

// The nineteen entry flags in EntryPermissionType order, with the same flag of a vault and of the
// temporary grants.
struct EntryFlag {
    std::optional<bool> EntryPermission::*entry;
    bool VaultPermission::*vault;
    std::optional<ExpireBool> EntryTemporaryPermission::*temporary;
};

#define STROVANE_ENTRY_FLAG(name)                                                                                      \
    { &EntryPermission::name, &VaultPermission::name, &EntryTemporaryPermission::name }
constexpr EntryFlag kEntryFlags[] = {
    STROVANE_ENTRY_FLAG(viewEntries),
    STROVANE_ENTRY_FLAG(addEntries),
    STROVANE_ENTRY_FLAG(editEntries),
    STROVANE_ENTRY_FLAG(deleteEntries),
    STROVANE_ENTRY_FLAG(executeEntries),
    STROVANE_ENTRY_FLAG(viewPassword),
    STROVANE_ENTRY_FLAG(viewPasswordHistory),
    STROVANE_ENTRY_FLAG(manageAttachments),
    STROVANE_ENTRY_FLAG(manageDocumentation),
    STROVANE_ENTRY_FLAG(viewEntryLogs),
    STROVANE_ENTRY_FLAG(viewEntryHistory),
    STROVANE_ENTRY_FLAG(viewSensitive),
    STROVANE_ENTRY_FLAG(viewSensitiveHistory),
    STROVANE_ENTRY_FLAG(forceCheckin),
    STROVANE_ENTRY_FLAG(approveCheckout),
    STROVANE_ENTRY_FLAG(temporaryAccessApprover),
    STROVANE_ENTRY_FLAG(viewRecordings),
    STROVANE_ENTRY_FLAG(editVPNSSHGatewayConfiguration),
    STROVANE_ENTRY_FLAG(editSessionRecordingConfiguration),
};
#undef STROVANE_ENTRY_FLAG

constexpr bool VaultPermission::*kVaultFlags[] = {
    &VaultPermission::viewVault,
    &VaultPermission::manageVault,
    &VaultPermission::addEntries,
    &VaultPermission::editEntries,
    &VaultPermission::deleteEntries,
    &VaultPermission::restoreEntries,
    &VaultPermission::executeEntries,
    &VaultPermission::viewPassword,
    &VaultPermission::viewPasswordHistory,
    &VaultPermission::clearHistory,
    &VaultPermission::manageAttachments,
    &VaultPermission::manageDocumentation,
    &VaultPermission::viewEntryLogs,
    &VaultPermission::viewEntryHistory,
    &VaultPermission::viewActivityLogs,
    &VaultPermission::viewDeletedEntries,
    &VaultPermission::exportEntries,
    &VaultPermission::temporaryAccessApprover,
    &VaultPermission::viewSensitiveHistory,
    &VaultPermission::viewSensitive,
    &VaultPermission::forceCheckin,
    &VaultPermission::approveCheckout,
    &VaultPermission::viewEntries,
    &VaultPermission::viewRecordings,
    &VaultPermission::editVPNSSHGatewayConfiguration,
    &VaultPermission::editSessionRecordingConfiguration,
};

// Every right except managing global images makes an administrator.
constexpr bool SystemPermission::*kCountedSystemFlags[] = {
    &SystemPermission::addVaults,
    &SystemPermission::manageEntryTemplates,
    &SystemPermission::managePasswordTemplates,
    &SystemPermission::manageSystemSettings,
    &SystemPermission::manageUsersGroups,
    &SystemPermission::viewAdministrationLogs,
    &SystemPermission::manageGateways,
    &SystemPermission::managePAMProviders,
    &SystemPermission::managePAMTasks,
    &SystemPermission::addPAMVaults,
    &SystemPermission::forceCheckin,
    &SystemPermission::releaseLock,
    &SystemPermission::manageGlobalMacrosScriptsTools,
    &SystemPermission::manageGlobalVpns,
};

bool isTrue(const std::optional<bool>& b) {
    return b.value_or(false);
}

bool anyCounted(const SystemPermission& p) {
    for (auto flag : kCountedSystemFlags)
        if (p.*flag)
            return true;
    return false;
}

} // namespace

EntryPermission EntryPermission::admin() {
    EntryPermission p;
    for (const EntryFlag& f : kEntryFlags)
        p.*f.entry = true;
    return p;
}

EntryPermission EntryPermission::reader() {
    EntryPermission p;
    p.viewEntries = true;
    return p;
}

bool EntryPermission::flag(EntryPermissionType type) const {
    const qint64 i = positionOf(type);
    return i >= 0 && i < qint64(std::size(kEntryFlags)) && isTrue(this->*kEntryFlags[i].entry);
}

EntryPermission EntryPermission::mergeTemporaryPermission(const EntryPermission& permission,
                                                          const EntryTemporaryPermission& temporaryPermission) {
    EntryPermission out;
    for (const EntryFlag& f : kEntryFlags) {
        const std::optional<ExpireBool>& grant = temporaryPermission.*f.temporary;
        out.*f.entry = isTrue(permission.*f.entry) || (grant && grant->isActive() && isTrue(grant->value));
    }
    return out;
}

EntryPermission EntryPermission::mergeVaultPermission(const EntryPermission& permission,
                                                      const std::optional<VaultPermission>& vaultPermission) {
    EntryPermission out;
    for (const EntryFlag& f : kEntryFlags)
        out.*f.entry = isTrue(permission.*f.entry) || (vaultPermission && (*vaultPermission).*f.vault);
    return out;
}

QString EntryPermission::getPermissionDeniedString(int reason) {
    switch (reason) {
    case 1:
        return Translate(QStringLiteral("lblCannotEditEntry"));
    case 2:
        return Translate(QStringLiteral("lblCannotDeleteEntry"));
    case 3:
        return Translate(QStringLiteral("lblCannotMoveEntry"));
    default:
        return Translate(QStringLiteral("lblEntryIsSealed"));
    }
}

EntryPermissionRole EntryPermissionRole::fromEntryPermission(std::optional<QString> roleId,
                                                             const std::optional<EntryPermission>& permission) {
    EntryPermissionRole role;
    for (const EntryFlag& f : kEntryFlags)
        role.*f.entry = permission && isTrue((*permission).*f.entry);
    role.roleId = std::move(roleId);
    return role;
}

VaultPermission VaultPermission::admin() {
    VaultPermission p;
    for (auto flag : kVaultFlags)
        p.*flag = true;
    return p;
}

VaultPermission VaultPermission::merge(const VaultPermission& a, const VaultPermission& b) {
    VaultPermission out;
    for (auto flag : kVaultFlags)
        out.*flag = a.*flag || b.*flag;
    return out;
}

VaultPermissionRole VaultPermissionRole::fromVaultPermission(std::optional<QString> roleId,
                                                             const VaultPermission& permission) {
    VaultPermissionRole role;
    static_cast<VaultPermission&>(role) = permission;
    // A role built from a permission never carries the check-out rights.
    role.forceCheckin = false;
    role.approveCheckout = false;
    role.roleId = std::move(roleId);
    return role;
}

bool SystemPermissions::userHasAtLeastOneAdminPermission(const std::optional<QString>& userId,
                                                         const QList<std::optional<Group>>& groupList) const {
    if (users && userId) {
        if (const SystemPermission* own = users->find(*userId))
            return anyCounted(*own);
    }
    const Group* first = nullptr;
    for (const std::optional<Group>& g : groupList) {
        if (!g || !g->userIds)
            continue;
        if (g->userIds->contains(userId)) {
            first = &*g;
            break;
        }
    }
    if (!first || !groups || !first->id)
        return false;
    const SystemPermission* p = groups->find(*first->id);
    return p && anyCounted(*p);
}

Group Group::empty() {
    Group g;
    g.id = QStringLiteral("00000000-0000-0000-0000-000000000000");
    g.name = QString();
    g.description = QString();
    g.userIds = cm::TextList();
    g.isOrganizationMember = false;
    g.isSynchronizedToOrganization = false;
    return g;
}

} // namespace strovane::biz
