#include "store/cache/cloud_from.h"

#include "model/connection/enum_meta.h"
#include "store/cached_permission_flags.h"
#include "store/objectstore/box.h"
#include "store/stored_enum.h"

#include <memory>

namespace strovane::cache {

namespace {

std::optional<QDateTime> date(const std::optional<cm::DateTime>& d) {
    if (!d)
        return std::nullopt;
    return d->toQDateTime();
}

using stored::ordinal;

QStringList texts(const std::optional<cm::TextList>& list) {
    QStringList out;
    if (!list)
        return out;
    for (const std::optional<QString>& item : *list) {
        if (item)
            out.append(*item);
    }
    return out;
}

// A container's assignments point back to it without owning it, so a converted graph holds no ownership cycle;
// the container itself is owned by the row that links to it.
template <class T> std::shared_ptr<T> unowned(const std::shared_ptr<T>& object) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), object.get());
}

OBExpireBool expireBoolFrom(const std::optional<biz::ExpireBool>& grant) {
    OBExpireBool b;
    if (grant) {
        b.expireInMinutes = grant->expireInMinutes.value_or(0);
        b.value = grant->value.value_or(false);
    }
    return b;
}

// The entry permission flags the cache keeps, in row order.
#define STROVANE_ENTRY_FLAGS(X)                                                                                        \
    X(addEntries)                                                                                                      \
    X(deleteEntries)                                                                                                   \
    X(editEntries)                                                                                                     \
    X(executeEntries)                                                                                                  \
    X(manageAttachments)                                                                                               \
    X(manageDocumentation)                                                                                             \
    X(viewEntries)                                                                                                     \
    X(viewEntryHistory)                                                                                                \
    X(viewEntryLogs)                                                                                                   \
    X(viewPassword)                                                                                                    \
    X(viewPasswordHistory)                                                                                             \
    X(viewSensitive)                                                                                                   \
    X(viewSensitiveHistory)                                                                                            \
    X(forceCheckin)                                                                                                    \
    X(approveCheckout)                                                                                                 \
    X(temporaryAccessApprover)

#define STROVANE_TEMPORARY_FLAGS(X)                                                                                    \
    STROVANE_ENTRY_FLAGS(X)                                                                                            \
    X(viewRecordings)                                                                                                  \
    X(editVPNSSHGatewayConfiguration)                                                                                  \
    X(editSessionRecordingConfiguration)

template <class Flag> bool flagOf(const Flag& f) {
    if constexpr (std::is_same_v<Flag, bool>)
        return f;
    else
        return f.value_or(false);
}

OBEntry entryFrom(const biz::Entry& entry, const QString& version) {
    if (!entry.audit || !entry.metadata)
        throw IncompleteEntryError("An entry without audit or metadata cannot be cached");
    OBEntry row{obstore::NoDefaultTargets{}};
    row.entryId = entry.id.value_or(QString());
    row.vaultId = entry.vaultId.value_or(QString());
    row.audit.setTarget(obAuditFrom(&*entry.audit));
    row.metadata.setTarget(obEntryMetaDataFrom(*entry.metadata));
    row.data = entry.data.value_or(QString());
    row.sensitiveKey = entry.sensitiveKey.value_or(QString());
    row.passwordKey = entry.passwordKey.value_or(QString());
    if (entry.attachments)
        row.attachments = QStringList(entry.attachments->begin(), entry.attachments->end());
    row.version = version;
    if (entry.aggregatedUserPermissions)
        row.aggregatedUserPermissions.setTarget(obEntryPermissionFrom(*entry.aggregatedUserPermissions));
    if (entry.aggregatedUserTemporaryPermissions)
        row.aggregatedUserTemporaryPermissions.setTarget(
            obEntryTemporaryPermissionFrom(*entry.aggregatedUserTemporaryPermissions));
    if (entry.offlineCreationDate)
        row.offlineCreationDate = entry.offlineCreationDate->toQDateTime();
    else
        row.offlineCreationDate = obstore::epoch();
    return row;
}

OBSystemPermission emptySystemPermission() {
    return OBSystemPermission();
}

} // namespace

OBAudit obAuditFrom(const biz::Audit* audit) {
    OBAudit row;
    if (!audit)
        return row;
    row.createdBy = audit->createdBy;
    row.createdByUsername = audit->createdByUsername;
    row.createdDate = date(audit->createdDate);
    row.createdOn = audit->createdOn;
    row.modifiedBy = audit->modifiedBy;
    row.modifiedByUsername = audit->modifiedByUsername;
    row.modifiedDate = date(audit->modifiedDate);
    row.modifiedOn = audit->modifiedOn;
    return row;
}

OBEntry obEntryFrom(const biz::Entry& entry) {
    return entryFrom(entry, entry.version.value_or(QString()));
}

OBEntry obEntryFrom(const biz::DecryptedEntry& entry) {
    return entryFrom(entry, entry.version ? QString::number(*entry.version) : QString());
}

OBEntryMetaData obEntryMetaDataFrom(const biz::EntryMetaData& m) {
    OBEntryMetaData row{obstore::NoDefaultTargets{}};
    row.description = m.description.value_or(QString());
    row.name = m.name.value_or(QString());
    row.version = m.version.value_or(0);
    row.sensitiveKey = m.sensitiveKey.value_or(QString());
    row.passwordKey = m.passwordKey.value_or(QString());
    row.passwordChanged = date(m.passwordChanged);
    row.type = m.type.value_or(0);
    row.parentId = m.parentId;
    row.vaultVersion = m.vaultVersion.value_or(0);
    row.connectionType = m.connectionType.value_or(0);
    row.targetEntryId = m.targetEntryId;
    row.permissions.setTarget(m.permissions ? obEntryPermissionsFrom(*m.permissions)
                                            : std::make_shared<OBEntryPermissions>());
    return row;
}

std::shared_ptr<OBEntryPermissions> obEntryPermissionsFrom(const biz::EntryPermissions& permissions) {
    auto row = std::make_shared<OBEntryPermissions>();
    auto assign = [&](const std::optional<biz::OrderedMap<biz::EntryPermissionRole>>& map, bool users) {
        if (!map)
            return;
        for (const auto& [key, role] : *map) {
            auto assignment = std::make_shared<OBEntryPermissionAssignment>();
            assignment->key = key;
            assignment->permissionRole.setTarget(obEntryPermissionRoleFrom(role));
            (users ? assignment->permissionsUser : assignment->permissionsGroup).setTarget(unowned(row));
            (users ? row->users : row->groups).add(assignment);
        }
    };
    assign(permissions.users, true);
    assign(permissions.groups, false);
    return row;
}

OBEntryPermissionRole obEntryPermissionRoleFrom(const biz::EntryPermissionRole& role) {
    OBEntryPermissionRole row;
    row.roleId = role.roleId.value_or(QString());
#define STROVANE_COPY(flag) row.flag = flagOf(role.flag);
    STROVANE_ENTRY_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return row;
}

OBEntryPermission obEntryPermissionFrom(const biz::EntryPermission& permission) {
    OBEntryPermission row;
#define STROVANE_COPY(flag) row.flag = flagOf(permission.flag);
    STROVANE_ENTRY_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return row;
}

OBEntryTemporaryPermission obEntryTemporaryPermissionFrom(const biz::EntryTemporaryPermission& permission) {
    OBEntryTemporaryPermission row;
#define STROVANE_COPY(flag) row.flag.setTarget(expireBoolFrom(permission.flag));
    STROVANE_TEMPORARY_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return row;
}

OBVault obVaultFrom(const biz::Vault& vault) {
    OBVault row;
    row.vaultId = vault.id.value_or(QString());
    row.name = vault.name.value_or(QString());
    row.description = vault.description;
    row.type = vault.type.value_or(1);
    row.state = vault.state.value_or(0);
    row.version = vault.version.value_or(1);
    row.visibility = vault.visibility.value_or(0);
    row.vaultContentType = cm::indexOf(vault.vaultContentType);
    row.offlineEntriesLoaded = vault.offlineEntriesLoaded;
    row.sortPriority = vault.sortPriority.value_or(0);
    row.isAllowedOffline = vault.isAllowedOffline;
    row.vaultPermissions.setTarget(vault.vaultPermissions ? obVaultPermissionsFrom(*vault.vaultPermissions)
                                                          : std::make_shared<OBVaultPermissions>());
    row.aggregatedUserPermissions.setTarget(vault.aggregatedUserPermissions
                                                ? obVaultPermissionFrom(*vault.aggregatedUserPermissions)
                                                : OBVaultPermission());
    row.audit.setTarget(obAuditFrom(vault.audit ? &*vault.audit : nullptr));
    row.pamConfigurations.setTarget(
        obPamVaultConfigurationsFrom(vault.pamConfigurations ? &*vault.pamConfigurations : nullptr));
    row.vaultTransactionStates.setTarget(
        obVaultTransactionStateFrom(vault.vaultTransactionStates ? &*vault.vaultTransactionStates : nullptr));
    row.recentlyViewedDate = date(vault.recentlyViewedDate);
    return row;
}

std::shared_ptr<OBVaultPermissions> obVaultPermissionsFrom(const biz::VaultPermissions& permissions) {
    auto row = std::make_shared<OBVaultPermissions>();
    auto assign = [&](const std::optional<biz::OrderedMap<std::optional<biz::VaultPermissionRole>>>& map, bool users) {
        if (!map)
            return;
        for (const auto& [key, role] : *map) {
            if (!role)
                continue;
            auto assignment = std::make_shared<OBVaultPermissionAssignment>();
            assignment->key = key;
            assignment->role.setTarget(obVaultPermissionRoleFrom(*role));
            (users ? assignment->vaultPermissionsUser : assignment->vaultPermissionsGroup).setTarget(unowned(row));
            (users ? row->users : row->groups).add(assignment);
        }
    };
    assign(permissions.users, true);
    assign(permissions.groups, false);
    return row;
}

OBVaultPermissionRole obVaultPermissionRoleFrom(const biz::VaultPermissionRole& role) {
    OBVaultPermissionRole row;
    row.roleId = role.roleId;
#define STROVANE_COPY(flag) row.flag = flagOf(role.flag);
    STROVANE_VAULT_PERMISSION_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return row;
}

OBVaultPermission obVaultPermissionFrom(const biz::VaultPermission& permission) {
    OBVaultPermission row;
#define STROVANE_COPY(flag) row.flag = flagOf(permission.flag);
    STROVANE_VAULT_PERMISSION_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return row;
}

OBPAMVaultConfigurations obPamVaultConfigurationsFrom(const biz::PAMVaultConfigurations* configurations) {
    OBPAMVaultConfigurations row;
    if (configurations) {
        row.usePasswordTemplateFromProvider = configurations->usePasswordTemplateFromProvider.value_or(false);
        row.passwordTemplateId = configurations->passwordTemplateId;
    }
    return row;
}

OBVaultTransactionState obVaultTransactionStateFrom(const biz::VaultTransactionState* state) {
    OBVaultTransactionState row;
    if (state) {
        row.vaultId = state->vaultId;
        row.transactionId = state->id;
        row.tick = state->tick;
    }
    return row;
}

OBSystemSettings obSystemSettingsFrom(const biz::SystemSettings& s) {
    OBSystemSettings row{obstore::NoDefaultTargets{}};
    row.allowUserVault = s.allowUserVault.value_or(false);
    row.automaticFlagAsClosedEnabled = s.automaticFlagAsClosedEnabled.value_or(false);
    row.automaticFlagAsClosedAfter = s.automaticFlagAsClosedAfter.value_or(0);
    row.blockTorTraffic = s.blockTorTraffic.value_or(false);
    row.disableReason = s.disableReason;
    row.encryptedEmergencyKey = s.encryptedEmergencyKey;
    row.emergencyKeyVersion = s.emergencyKeyVersion.value_or(0);
    row.forceTwoFactorAuthentication = s.forceTwoFactorAuthentication.value_or(false);
    row.forceTwoFactorUnlocking = s.forceTwoFactorUnlocking.value_or(false);
    row.systemSettingsId = s.id.value_or(QString());
    row.inactivityLogoutTime = s.inactivityLogoutTime;
    row.isEnabled = s.isEnabled.value_or(false);
    row.isTrusted = s.isTrusted.value_or(false);
    row.passwordTemplateEnforcement = s.passwordTemplateEnforcement.value_or(0);
    row.passwordTemplateId = s.passwordTemplateId;
    row.temporaryPasswordInviteType = s.temporaryPasswordInviteType.value_or(0);
    row.isLoginViaOrganizationEnabled = s.isLoginViaOrganizationEnabled.value_or(false);
    row.isLoginViaOrganizationPending = s.isLoginViaOrganizationPending.value_or(false);
    row.isOrgSyncEnabled = s.isOrgSyncEnabled.value_or(false);
    row.hasBetaOktaSCIMAccess = s.hasBetaOktaSCIMAccess.value_or(false);
    row.lastOrgSyncedDate = date(s.lastOrgSyncedDate);
    row.organizationId = s.organizationId;
    row.forcePromptLogin = s.forcePromptLogin.value_or(false);
    row.forceSSOLogin = s.forceSSOLogin.value_or(false);
    row.vaultVersion = s.vaultVersion.value_or(0);
    row.usageProfile = s.usageProfile;
    row.userSendMessagePermission = s.userSendMessagePermission;
    row.webBrowserExtensionMode = s.webBrowserExtensionMode;
    // Sending files stays allowed unless the organisation says otherwise.
    row.quorlenSendEnabled = s.quorlenSendEnabled.value_or(true);
    row.systemMessage = s.systemMessage;
    row.defaultCheckoutMode = ordinal(s.defaultCheckoutMode);
    row.defaultCheckoutCommentMode = ordinal(s.defaultCheckoutCommentMode);
    row.allowUsersToSubmitASupportTicket = s.allowUsersToSubmitASupportTicket.value_or(false);
    row.quorlenSendPassphraseMandatory = s.quorlenSendPassphraseMandatory.value_or(false);
    row.debug = s.debug.value_or(false);
    row.deletedOn = date(s.deletedOn);
    row.allowOfflineAccess = s.allowOfflineAccess.value_or(false);
    row.encryptionServiceUrl = s.encryptionServiceUrl;
    row.fixZT2755 = s.fixVY2755.value_or(false);
    row.forceTwoFactorNumberMatching = s.forceTwoFactorNumberMatching.value_or(false);
    row.isEncryptionServiceEnabled = s.isEncryptionServiceEnabled.value_or(false);
    row.isUsingOrganization = s.isUsingOrganization.value_or(false);
    row.majorVersionMismatchMode = s.majorVersionMismatchMode.value_or(0);
    row.maximumLinkedAccount = s.maximumLinkedAccount.value_or(0);
    row.subdomain = s.subdomain;
    row.needPersonalSetup = s.needPersonalSetup.value_or(false);
    row.passwordPwnedUsage = s.passwordPwnedUsage.value_or(0);
    row.systemSettingsVersion = s.systemSettingsVersion.value_or(0);
    row.vaultVisibility = s.vaultVisibility.value_or(0);
    row.version = s.version.value_or(0);
    row.quorlenGatewayRecordingEnabled = s.quorlenGatewayRecordingEnabled.value_or(false);
    row.isIpAllowListEnabled = s.isIpAllowListEnabled.value_or(false);
    row.tagConfigurationMode = qint64(cm::indexOf(s.tagConfigurationMode));
    row.dashboardConfigurationMode = ordinal(s.dashboardConfigurationMode);
    row.forbiddenPasswordUsage = ordinal(s.forbiddenPasswordUsage);
    row.disableUserVaultExport = s.disableUserVaultExport;

    row.audit.setTarget(obAuditFrom(s.audit ? &*s.audit : nullptr));
    OBDefaultStatus status;
    if (s.defaultStatus) {
        status.connectionStatusID = s.defaultStatus->connectionStatusID;
        status.statusMessage = s.defaultStatus->statusMessage;
    }
    row.defaultStatus.setTarget(std::move(status));
    row.vandryNotification.setTarget(s.vandryNotification ? obVandryNotificationFrom(*s.vandryNotification)
                                                          : OBVandryNotification());
    OBOfflineSettings offline;
    offline.expirationDays = s.offlineSettings ? s.offlineSettings->expirationDays : 7;
    row.offlineSettings.setTarget(std::move(offline));
    row.pamConfigurations.setTarget(s.pamConfigurations ? obPamConfigurationsFrom(*s.pamConfigurations)
                                                        : OBPamConfigurations());
    row.systemPermissions.setTarget(s.systemPermissions ? obSystemPermissionsFrom(*s.systemPermissions)
                                                        : std::make_shared<OBSystemPermissions>());
    row.systemVaultPermissions.setTarget(s.systemVaultPermissions ? obVaultPermissionsFrom(*s.systemVaultPermissions)
                                                                  : std::make_shared<OBVaultPermissions>());
    row.strovaneSettings.setTarget(
        obStrovaneSettingsFrom(s.strovaneSettings ? *s.strovaneSettings : biz::StrovaneSettings()));
    OBMaxMindSettings maxMind;
    if (s.maxMindSettings) {
        // The licence key is a secret of the organisation: it never reaches the cache.
        maxMind.accountId = s.maxMindSettings->accountId;
        maxMind.enabled = s.maxMindSettings->enabled.value_or(false);
        maxMind.isEnabled = s.maxMindSettings->isEnabled.value_or(false);
    }
    row.maxMindSettings.setTarget(std::move(maxMind));
    return row;
}

std::shared_ptr<OBSystemPermissions> obSystemPermissionsFrom(const biz::SystemPermissions& permissions) {
    auto row = std::make_shared<OBSystemPermissions>();
    auto assign = [&](const std::optional<biz::OrderedMap<biz::SystemPermission>>& map, bool users) {
        if (!map)
            return;
        for (const auto& [key, permission] : *map) {
            auto assignment = std::make_shared<OBSystemPermissionAssignment>();
            assignment->key = key;
            assignment->permission.setTarget(obSystemPermissionFrom(permission));
            (users ? assignment->permissionsUser : assignment->permissionsGroup).setTarget(unowned(row));
            (users ? row->users : row->groups).add(assignment);
        }
    };
    assign(permissions.users, true);
    assign(permissions.groups, false);
    return row;
}

OBSystemPermission obSystemPermissionFrom(const biz::SystemPermission& p) {
    OBSystemPermission row = emptySystemPermission();
    row.addVaults = p.addVaults;
    row.manageEntryTemplates = p.manageEntryTemplates;
    row.managePasswordTemplates = p.managePasswordTemplates;
    row.manageSystemSettings = p.manageSystemSettings;
    row.manageUsersGroups = p.manageUsersGroups;
    row.viewAdministrationLogs = p.viewAdministrationLogs;
    row.manageGateways = p.manageGateways;
    row.managePAMProviders = p.managePAMProviders;
    row.managePAMTasks = p.managePAMTasks;
    row.addPAMVaults = p.addPAMVaults;
    row.forceCheckin = p.forceCheckin;
    row.releaseLock = p.releaseLock;
    row.manageGlobalImages = p.manageGlobalImages;
    row.manageGlobalMacrosScriptsTools = p.manageGlobalMacrosScriptsTools;
    row.manageGlobalVpns = p.manageGlobalVpns;
    return row;
}

OBPamConfigurations obPamConfigurationsFrom(const biz::PamConfigurations& c) {
    OBPamConfigurations row{obstore::NoDefaultTargets{}};
    row.pamAllowCheckoutOwnerAsApprover = c.pamAllowCheckoutOwnerAsApprover.value_or(0);
    row.pamDefaultCheckoutApprovalMode = c.pamDefaultCheckoutApprovalMode.value_or(0);
    row.passwordTemplateMode = c.passwordTemplateMode.value_or(0);
    row.resetPasswordScheduleMode = c.resetPasswordScheduleMode.value_or(0);
    row.scheduleFrequencyUnit = c.scheduleFrequencyUnit.value_or(0);
    row.autoResetPasswordOnChecking = c.autoResetPasswordOnChecking.value_or(0);
    row.scheduleFrequency = c.scheduleFrequency.value_or(0);
    row.version = c.version.value_or(0);
    row.periodicTaskMode = c.periodicTaskMode.value_or(0);
    row.passwordRotationInterval = c.passwordRotationInterval.value_or(0);
    row.pamCheckoutPolicy = c.pamCheckoutPolicy.value_or(0);
    row.passwordRotationPolicy = c.passwordRotationPolicy.value_or(0);
    row.passwordTemplateIdentifier = c.passwordTemplateIdentifier;
    row.scheduleAtDateTime = date(c.scheduleAtDateTime);
    row.pamDefaultCheckoutReasonMode = c.pamDefaultCheckoutReasonMode.value_or(0);
    row.pamDefaultCheckoutTime = c.pamDefaultCheckoutTime.value_or(0);
    row.pamDefaultMaxCheckoutTime = c.pamDefaultMaxCheckoutTime.value_or(0);
    row.pamDefaultCheckoutMode = c.pamDefaultCheckoutMode.value_or(0);
    OBPamHeartbeat heartbeat;
    if (c.heartbeat) {
        heartbeat.mode = c.heartbeat->mode.value_or(0);
        heartbeat.frequency = c.heartbeat->frequency.value_or(0);
        heartbeat.frequencyUnit = c.heartbeat->frequencyUnit.value_or(0);
        heartbeat.scheduleAtDateTime = date(c.heartbeat->scheduleAtDateTime);
    }
    row.heartbeat.setTarget(std::move(heartbeat));
    return row;
}

OBVandryNotification obVandryNotificationFrom(const biz::VandryNotification& n) {
    OBVandryNotification row;
    row.lastEmergencyKeyValidation = date(n.lastEmergencyKeyValidation).value_or(obstore::epoch());
    row.nextEmergencyKeyNotification = date(n.nextEmergencyKeyNotification).value_or(obstore::epoch());
    row.ssoClientSecretExpirationDate = date(n.ssoClientSecretExpirationDate);
    row.ssoClientSecretLastUpdated = date(n.ssoClientSecretLastUpdated);
    row.isPostFullRekey = n.isPostFullRekey;
    return row;
}

OBStrovaneSettings obStrovaneSettingsFrom(const biz::StrovaneSettings& s) {
    OBStrovaneSettings row;
    row.enforceBiometricLock = s.enforceBiometricLock;
    row.forceAutoLock = s.forceAutoLock;
    row.forceAutoLockDuration = s.forceAutoLockDuration;
    row.forceBackgroundLock = s.forceBackgroundLock;
    row.forceClearClipboard = s.clipboardSettings ? s.clipboardSettings->forceClearClipboard : false;
    row.forceClearClipboardDelay = s.clipboardSettings ? s.clipboardSettings->forceClearClipboardDelay : 30;
    return row;
}

OBAuthenticatedUser obAuthenticatedUserFrom(const biz::AuthenticatedUser& u) {
    OBAuthenticatedUser row{obstore::NoDefaultTargets{}};
    row.userId = u.id.value_or(QString());
    row.name = u.name.value_or(QString());
    row.email = u.email.value_or(QString());
    row.deleted = u.deleted;
    row.isAdministrator = u.isAdministrator.value_or(false);
    row.gravatarUrl = u.gravatarUrl.value_or(QString());
    row.isEnabled = u.isEnabled.value_or(false);
    row.locale = u.locale.value_or(QString());
    row.emergencyIsEnabled = u.emergencyIsEnabled.value_or(false);
    row.vaultId = u.vaultId.value_or(QString());
    row.userInvitationState = u.userInvitationState.value_or(0);
    row.userType = u.userType.value_or(0);
    row.userKey = u.userKey.value_or(QString());
    row.canAccessOffline = u.canAccessOffline.value_or(false);
    row.userSendMessagePermission = u.userSendMessagePermission.value_or(0);
    row.isOrganizationMember = u.isOrganizationMember.value_or(false);
    row.isSynchronizedToOrganization = u.isSynchronizedToOrganization.value_or(false);
    row.userVaultState = u.userVaultState.value_or(0);
    row.audit.setTarget(obAuditFrom(u.audit ? &*u.audit : nullptr));
    if (u.groups) {
        for (const biz::Group& g : *u.groups)
            row.groups.add(obGroupFrom(g));
    }
    row.systemPermission.setTarget(u.systemPermission ? obSystemPermissionFrom(*u.systemPermission)
                                                      : emptySystemPermission());
    if (u.settings)
        row.settings.setTarget(obUserSettingsFrom(*u.settings));
    return row;
}

OBUserSettings obUserSettingsFrom(const biz::UserSettings& s) {
    OBUserSettings row;
    row.landingVaultId = s.landingVaultId;
    row.theme = s.theme.value_or(0);
    row.entryViewMode = s.entryViewMode.value_or(0);
    row.favoriteVaultIds = texts(s.favoriteVaultIds);
    row.lastReleaseNotesVersionSeen = s.lastReleaseNotesVersionSeen.value_or(QString());
    row.showNewReleaseNotesOnLoad = s.showNewReleaseNotesOnLoad.value_or(false);
    row.firstLogin = s.firstLogin.value_or(false);
    row.usageProfile = s.usageProfile.value_or(0);
    row.systemMessageHashToHide = s.systemMessageHashToHide;
    row.sharedSettingsEncrypted = s.sharedSettingsEncrypted;
    return row;
}

OBGroup obGroupFrom(const biz::Group& g) {
    OBGroup row{obstore::NoDefaultTargets{}};
    row.groupId = g.id.value_or(QString());
    row.name = g.name.value_or(QString());
    row.description = g.description.value_or(QString());
    row.userIds = texts(g.userIds);
    row.isOrganizationMember = g.isOrganizationMember.value_or(false);
    row.isSynchronizedToOrganization = g.isSynchronizedToOrganization.value_or(false);
    row.audit.setTarget(obAuditFrom(g.audit ? &*g.audit : nullptr));
    return row;
}

} // namespace strovane::cache
