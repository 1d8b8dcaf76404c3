#include "store/business/from_ob.h"

#include "store/cached_permission_flags.h"
#include "store/objectstore/box.h"
#include "store/stored_enum.h"

namespace strovane::biz {

namespace {

std::optional<DateTime> date(const std::optional<QDateTime>& d) {
    if (!d || !d->isValid())
        return std::nullopt;
    return fromQDateTime(*d);
}

using stored::positionIn;

template <class T, class F> std::optional<T> related(obstore::ToOne<F>& relation, T (*convert)(F&)) {
    if (F* target = relation.target())
        return convert(*target);
    return std::nullopt;
}

SystemPermission systemPermissionFromOB(OBSystemPermission& e) {
    SystemPermission p;
    p.addVaults = e.addVaults;
    p.manageEntryTemplates = e.manageEntryTemplates;
    p.managePasswordTemplates = e.managePasswordTemplates;
    p.manageSystemSettings = e.manageSystemSettings;
    p.manageUsersGroups = e.manageUsersGroups;
    p.viewAdministrationLogs = e.viewAdministrationLogs;
    p.manageGateways = e.manageGateways;
    p.managePAMProviders = e.managePAMProviders;
    p.managePAMTasks = e.managePAMTasks;
    p.addPAMVaults = e.addPAMVaults;
    p.forceCheckin = e.forceCheckin;
    p.releaseLock = e.releaseLock;
    p.manageGlobalImages = e.manageGlobalImages;
    p.manageGlobalMacrosScriptsTools = e.manageGlobalMacrosScriptsTools;
    p.manageGlobalVpns = e.manageGlobalVpns;
    return p;
}

ExpireBool expireBoolFromOB(obstore::ToOne<OBExpireBool>& relation) {
    ExpireBool b;
    if (OBExpireBool* t = relation.target()) {
        b.expireInMinutes = t->expireInMinutes;
        b.value = t->value;
    }
    return b;
}

VaultPermissionRole vaultRoleFromOB(OBVaultPermissionRole& e) {
    VaultPermissionRole r;
    r.roleId = e.roleId;
#define STROVANE_COPY(flag) r.flag = e.flag.value_or(false);
    STROVANE_VAULT_PERMISSION_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return r;
}

OrderedMap<std::optional<VaultPermissionRole>> vaultAssignments(obstore::ToMany<OBVaultPermissionAssignment>& list) {
    OrderedMap<std::optional<VaultPermissionRole>> out;
    for (const auto& a : list.items())
        if (OBVaultPermissionRole* role = a->role.target())
            out.insert(a->key, vaultRoleFromOB(*role));
    return out;
}

OrderedMap<SystemPermission> systemAssignments(obstore::ToMany<OBSystemPermissionAssignment>& list) {
    OrderedMap<SystemPermission> out;
    for (const auto& a : list.items()) {
        OBSystemPermission* p = a->permission.target();
        out.insert(a->key, p ? systemPermissionFromOB(*p) : SystemPermission());
    }
    return out;
}

} // namespace

Audit auditFromOB(OBAudit& e) {
    Audit a;
    a.createdBy = e.createdBy;
    a.createdByUsername = e.createdByUsername;
    a.createdDate = date(e.createdDate);
    a.createdOn = e.createdOn;
    a.modifiedBy = e.modifiedBy;
    a.modifiedByUsername = e.modifiedByUsername;
    a.modifiedDate = date(e.modifiedDate);
    a.modifiedOn = e.modifiedOn;
    return a;
}

EntryMetaData entryMetaDataFromOB(OBEntryMetaData& e) {
    EntryMetaData m;
    m.description = e.description;
    m.name = e.name;
    m.version = e.version;
    m.sensitiveKey = e.sensitiveKey;
    m.passwordKey = e.passwordKey;
    m.passwordChanged = date(e.passwordChanged);
    m.type = e.type;
    m.parentId = e.parentId;
    m.vaultVersion = e.vaultVersion;
    m.connectionType = e.connectionType;
    m.targetEntryId = e.targetEntryId;
    // The role assignments are not cached with the entry.
    return m;
}

EntryPermission entryPermissionFromOB(OBEntryPermission& e) {
    EntryPermission p;
    p.addEntries = e.addEntries;
    p.deleteEntries = e.deleteEntries;
    p.editEntries = e.editEntries;
    p.executeEntries = e.executeEntries;
    p.manageAttachments = e.manageAttachments;
    p.manageDocumentation = e.manageDocumentation;
    p.viewEntries = e.viewEntries;
    p.viewEntryHistory = e.viewEntryHistory;
    p.viewEntryLogs = e.viewEntryLogs;
    p.viewPassword = e.viewPassword;
    p.viewPasswordHistory = e.viewPasswordHistory;
    p.viewSensitive = e.viewSensitive;
    p.viewSensitiveHistory = e.viewSensitiveHistory;
    p.forceCheckin = e.forceCheckin;
    p.approveCheckout = e.approveCheckout;
    p.temporaryAccessApprover = e.temporaryAccessApprover;
    // Not stored by the cache: they come back false.
    p.viewRecordings = false;
    p.editVPNSSHGatewayConfiguration = false;
    p.editSessionRecordingConfiguration = false;
    return p;
}

EntryTemporaryPermission entryTemporaryPermissionFromOB(OBEntryTemporaryPermission& e) {
    EntryTemporaryPermission t;
    t.addEntries = expireBoolFromOB(e.addEntries);
    t.deleteEntries = expireBoolFromOB(e.deleteEntries);
    t.editEntries = expireBoolFromOB(e.editEntries);
    t.executeEntries = expireBoolFromOB(e.executeEntries);
    t.manageAttachments = expireBoolFromOB(e.manageAttachments);
    t.manageDocumentation = expireBoolFromOB(e.manageDocumentation);
    t.viewEntries = expireBoolFromOB(e.viewEntries);
    t.viewEntryHistory = expireBoolFromOB(e.viewEntryHistory);
    t.viewEntryLogs = expireBoolFromOB(e.viewEntryLogs);
    t.viewPassword = expireBoolFromOB(e.viewPassword);
    t.viewPasswordHistory = expireBoolFromOB(e.viewPasswordHistory);
    t.viewSensitive = expireBoolFromOB(e.viewSensitive);
    t.viewSensitiveHistory = expireBoolFromOB(e.viewSensitiveHistory);
    t.forceCheckin = expireBoolFromOB(e.forceCheckin);
    t.approveCheckout = expireBoolFromOB(e.approveCheckout);
    t.temporaryAccessApprover = expireBoolFromOB(e.temporaryAccessApprover);
    return t;
}

Entry entryFromOB(OBEntry& e) {
    Entry out;
    out.id = e.entryId;
    out.audit = related(e.audit, &auditFromOB);
    out.data = e.data;
    out.metadata = related(e.metadata, &entryMetaDataFromOB);
    out.sensitiveKey = e.sensitiveKey;
    out.passwordKey = e.passwordKey;
    out.attachments = e.attachments; // shared, not copied
    out.version = e.version;
    out.aggregatedUserPermissions = related(e.aggregatedUserPermissions, &entryPermissionFromOB);
    out.aggregatedUserTemporaryPermissions =
        related(e.aggregatedUserTemporaryPermissions, &entryTemporaryPermissionFromOB);
    out.vaultId = e.vaultId;
    // Rows cached without a date count as cached at the epoch, so they read as long expired.
    if (e.offlineCreationDate && e.offlineCreationDate->isValid()) {
        const QDateTime& d = *e.offlineCreationDate;
        out.offlineCreationDate =
            d.timeSpec() == Qt::LocalTime ? fromQDateTime(d) : localFromUtcMilliseconds(d.toMSecsSinceEpoch());
    } else {
        thread_local const DateTime epoch = fromQDateTime(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
        out.offlineCreationDate = epoch;
    }
    return out;
}

VaultPermission vaultPermissionFromOB(OBVaultPermission& e) {
    VaultPermission p;
#define STROVANE_COPY(flag) p.flag = e.flag;
    STROVANE_VAULT_PERMISSION_FLAGS(STROVANE_COPY)
#undef STROVANE_COPY
    return p;
}

VaultPermissions vaultPermissionsFromOB(OBVaultPermissions& e) {
    VaultPermissions p;
    p.users = vaultAssignments(e.users);
    p.groups = vaultAssignments(e.groups);
    return p;
}

VaultTransactionState vaultTransactionStateFromOB(OBVaultTransactionState& e) {
    VaultTransactionState s;
    s.vaultId = e.vaultId;
    s.id = e.transactionId;
    s.tick = e.tick;
    return s;
}

Vault vaultFromOB(OBVault& e) {
    Vault v;
    v.id = e.vaultId;
    v.name = e.name;
    v.description = e.description;
    v.vaultPermissions = related(e.vaultPermissions, &vaultPermissionsFromOB);
    v.aggregatedUserPermissions = related(e.aggregatedUserPermissions, &vaultPermissionFromOB);
    v.audit = related(e.audit, &auditFromOB);
    v.type = e.type;
    v.state = e.state;
    v.version = e.version;
    v.visibility = e.visibility;
    v.sortPriority = e.sortPriority;
    if (OBPAMVaultConfigurations* pam = e.pamConfigurations.target()) {
        PAMVaultConfigurations c;
        c.usePasswordTemplateFromProvider = pam->usePasswordTemplateFromProvider;
        c.passwordTemplateId = pam->passwordTemplateId;
        v.pamConfigurations = c;
    }
    v.vaultContentType = positionIn<cm::VaultContentType>(e.vaultContentType, "vaultContentType");
    v.vaultTransactionStates = related(e.vaultTransactionStates, &vaultTransactionStateFromOB);
    v.isAllowedOffline = e.isAllowedOffline;
    v.recentlyViewedDate = date(e.recentlyViewedDate);
    v.offlineEntriesLoaded = e.offlineEntriesLoaded;
    v.isLoading = false;
    return v;
}

SystemPermissions systemPermissionsFromOB(OBSystemPermissions& e) {
    SystemPermissions p;
    p.users = systemAssignments(e.users);
    p.groups = systemAssignments(e.groups);
    return p;
}

StrovaneSettings strovaneSettingsFromOB(OBStrovaneSettings& e) {
    StrovaneSettings s;
    s.enforceBiometricLock = e.enforceBiometricLock;
    s.forceAutoLock = e.forceAutoLock;
    s.forceAutoLockDuration = e.forceAutoLockDuration;
    s.forceBackgroundLock = e.forceBackgroundLock;
    StrovaneClipboardSettings c;
    c.forceClearClipboard = e.forceClearClipboard;
    c.forceClearClipboardDelay = e.forceClearClipboardDelay;
    s.clipboardSettings = c;
    return s;
}

PamHeartbeat pamHeartbeatFromOB(OBPamHeartbeat& e) {
    PamHeartbeat h;
    h.mode = e.mode;
    h.frequency = e.frequency;
    h.frequencyUnit = e.frequencyUnit;
    h.scheduleAtDateTime = date(e.scheduleAtDateTime);
    return h;
}

PamConfigurations pamConfigurationsFromOB(OBPamConfigurations& e) {
    PamConfigurations c;
    c.heartbeat = related(e.heartbeat, &pamHeartbeatFromOB);
    c.pamAllowCheckoutOwnerAsApprover = e.pamAllowCheckoutOwnerAsApprover;
    c.pamDefaultCheckoutApprovalMode = e.pamDefaultCheckoutApprovalMode;
    c.passwordTemplateMode = e.passwordTemplateMode;
    c.resetPasswordScheduleMode = e.resetPasswordScheduleMode;
    c.scheduleFrequencyUnit = e.scheduleFrequencyUnit;
    c.autoResetPasswordOnChecking = e.autoResetPasswordOnChecking;
    c.scheduleFrequency = e.scheduleFrequency;
    c.version = e.version;
    c.periodicTaskMode = e.periodicTaskMode;
    c.passwordRotationInterval = e.passwordRotationInterval;
    c.pamCheckoutPolicy = e.pamCheckoutPolicy;
    c.passwordRotationPolicy = e.passwordRotationPolicy;
    c.passwordTemplateIdentifier = e.passwordTemplateIdentifier;
    c.scheduleAtDateTime = date(e.scheduleAtDateTime);
    c.pamDefaultCheckoutReasonMode = e.pamDefaultCheckoutReasonMode;
    c.pamDefaultCheckoutTime = e.pamDefaultCheckoutTime;
    c.pamDefaultMaxCheckoutTime = e.pamDefaultMaxCheckoutTime;
    c.pamDefaultCheckoutMode = e.pamDefaultCheckoutMode;
    return c;
}

SystemSettings systemSettingsFromOB(OBSystemSettings& e) {
    SystemSettings s;
    s.allowUsersToSubmitASupportTicket = e.allowUsersToSubmitASupportTicket;
    s.allowUserVault = e.allowUserVault;
    s.disableUserVaultExport = e.disableUserVaultExport;
    s.quorlenSendPassphraseMandatory = e.quorlenSendPassphraseMandatory;
    s.audit = related(e.audit, &auditFromOB);
    s.automaticFlagAsClosedAfter = e.automaticFlagAsClosedAfter;
    s.automaticFlagAsClosedEnabled = e.automaticFlagAsClosedEnabled;
    s.blockTorTraffic = e.blockTorTraffic;
    s.debug = e.debug;
    s.quorlenSendEnabled = e.quorlenSendEnabled;
    s.disableReason = e.disableReason;
    s.deletedOn = date(e.deletedOn);
    if (OBDefaultStatus* d = e.defaultStatus.target()) {
        DefaultStatus status;
        status.connectionStatusID = d->connectionStatusID;
        status.statusMessage = d->statusMessage;
        s.defaultStatus = status;
    }
    s.allowOfflineAccess = e.allowOfflineAccess;
    s.defaultCheckoutMode = positionIn<cm::CheckOutMode>(e.defaultCheckoutMode, "defaultCheckoutMode");
    s.defaultCheckoutCommentMode =
        positionIn<cm::CheckOutCommentMode>(e.defaultCheckoutCommentMode, "defaultCheckoutCommentMode");
    s.emergencyKeyVersion = e.emergencyKeyVersion;
    s.encryptedEmergencyKey = e.encryptedEmergencyKey;
    s.encryptionServiceUrl = e.encryptionServiceUrl;
    // The cache keeps this switch under its entity's own property name.
    s.fixVY2755 = e.fixZT2755;
    s.forcePromptLogin = e.forcePromptLogin;
    s.forceSSOLogin = e.forceSSOLogin;
    s.forceTwoFactorAuthentication = e.forceTwoFactorAuthentication;
    s.forceTwoFactorNumberMatching = e.forceTwoFactorNumberMatching;
    s.forceTwoFactorUnlocking = e.forceTwoFactorUnlocking;
    s.id = e.systemSettingsId;
    s.inactivityLogoutTime = e.inactivityLogoutTime;
    if (OBVandryNotification* n = e.vandryNotification.target()) {
        // The cache keeps only these three of the reminder fields.
        VandryNotification notification;
        notification.isPostFullRekey = n->isPostFullRekey;
        notification.ssoClientSecretExpirationDate = date(n->ssoClientSecretExpirationDate);
        notification.ssoClientSecretLastUpdated = date(n->ssoClientSecretLastUpdated);
        s.vandryNotification = notification;
    }
    s.isEnabled = e.isEnabled;
    s.isEncryptionServiceEnabled = e.isEncryptionServiceEnabled;
    s.isLoginViaOrganizationEnabled = e.isLoginViaOrganizationEnabled;
    s.isOrgSyncEnabled = e.isOrgSyncEnabled;
    s.isUsingOrganization = e.isUsingOrganization;
    s.lastOrgSyncedDate = date(e.lastOrgSyncedDate);
    s.majorVersionMismatchMode = e.majorVersionMismatchMode;
    s.maximumLinkedAccount = e.maximumLinkedAccount;
    s.subdomain = e.subdomain;
    s.needPersonalSetup = e.needPersonalSetup;
    if (OBOfflineSettings* o = e.offlineSettings.target()) {
        OfflineSettings offline;
        offline.expirationDays = o->expirationDays;
        s.offlineSettings = offline;
    }
    s.organizationId = e.organizationId;
    s.pamConfigurations = related(e.pamConfigurations, &pamConfigurationsFromOB);
    s.passwordTemplateEnforcement = e.passwordTemplateEnforcement;
    s.passwordPwnedUsage = e.passwordPwnedUsage;
    s.forbiddenPasswordUsage =
        positionIn<cm::ForbiddenPasswordUsage>(e.forbiddenPasswordUsage, "forbiddenPasswordUsage");
    s.dashboardConfigurationMode =
        positionIn<cm::DashboardConfigurationMode>(e.dashboardConfigurationMode, "dashboardConfigurationMode");
    s.passwordTemplateId = e.passwordTemplateId;
    s.systemPermissions = related(e.systemPermissions, &systemPermissionsFromOB);
    s.systemSettingsVersion = e.systemSettingsVersion;
    s.systemVaultPermissions = related(e.systemVaultPermissions, &vaultPermissionsFromOB);
    s.temporaryPasswordInviteType = e.temporaryPasswordInviteType;
    s.usageProfile = e.usageProfile;
    s.userSendMessagePermission = e.userSendMessagePermission;
    s.vaultVersion = e.vaultVersion;
    s.vaultVisibility = e.vaultVisibility;
    s.version = e.version;
    s.webBrowserExtensionMode = e.webBrowserExtensionMode;
    s.strovaneSettings = related(e.strovaneSettings, &strovaneSettingsFromOB);
    s.quorlenGatewayRecordingEnabled = e.quorlenGatewayRecordingEnabled;
    s.systemMessage = e.systemMessage;
    s.isIpAllowListEnabled = e.isIpAllowListEnabled;
    if (OBMaxMindSettings* m = e.maxMindSettings.target()) {
        MaxMindSettings mm;
        mm.accountId = m->accountId;
        mm.licenseKey = m->licenseKey;
        mm.enabled = m->enabled;
        mm.isEnabled = m->isEnabled;
        s.maxMindSettings = mm;
    }
    s.tagConfigurationMode = e.tagConfigurationMode
                                 ? positionIn<cm::TagConfigurationMode>(*e.tagConfigurationMode, "tagConfigurationMode")
                                 : cm::TagConfigurationMode::Default;
    s.isTrusted = e.isTrusted;
    s.isLoginViaOrganizationPending = e.isLoginViaOrganizationPending;
    s.hasBetaOktaSCIMAccess = e.hasBetaOktaSCIMAccess;
    // Network filters and webhooks are not cached.
    return s;
}

UserSettings userSettingsFromOB(OBUserSettings& e) {
    UserSettings s;
    s.landingVaultId = e.landingVaultId;
    s.theme = e.theme;
    s.entryViewMode = e.entryViewMode;
    s.favoriteVaultIds = cm::TextList(e.favoriteVaultIds.begin(), e.favoriteVaultIds.end());
    s.lastReleaseNotesVersionSeen = e.lastReleaseNotesVersionSeen;
    s.showNewReleaseNotesOnLoad = e.showNewReleaseNotesOnLoad;
    s.firstLogin = e.firstLogin;
    s.usageProfile = e.usageProfile;
    s.systemMessageHashToHide = e.systemMessageHashToHide;
    s.sharedSettingsEncrypted = e.sharedSettingsEncrypted;
    return s;
}

Group groupFromOB(OBGroup& e) {
    Group g;
    g.id = e.groupId;
    g.name = e.name;
    g.description = e.description;
    g.isOrganizationMember = e.isOrganizationMember;
    g.isSynchronizedToOrganization = e.isSynchronizedToOrganization;
    g.userIds = cm::TextList(e.userIds.begin(), e.userIds.end());
    g.audit = related(e.audit, &auditFromOB);
    return g;
}

AuthenticatedUser authenticatedUserFromOB(OBAuthenticatedUser& e) {
    AuthenticatedUser u;
    u.id = e.userId;
    u.name = e.name;
    u.email = e.email;
    u.deleted = e.deleted;
    u.isAdministrator = e.isAdministrator;
    u.gravatarUrl = e.gravatarUrl;
    u.isEnabled = e.isEnabled;
    u.locale = e.locale;
    u.emergencyIsEnabled = e.emergencyIsEnabled;
    u.vaultId = e.vaultId;
    u.userInvitationState = e.userInvitationState;
    u.userType = e.userType;
    u.userKey = e.userKey;
    u.canAccessOffline = e.canAccessOffline;
    u.userSendMessagePermission = e.userSendMessagePermission;
    u.isOrganizationMember = e.isOrganizationMember;
    u.isSynchronizedToOrganization = e.isSynchronizedToOrganization;
    u.userVaultState = e.userVaultState;
    u.audit = related(e.audit, &auditFromOB);
    u.settings = related(e.settings, &userSettingsFromOB);
    QList<Group> groups;
    for (const auto& g : e.groups.items())
        groups.append(groupFromOB(*g));
    u.groups = groups;
    if (OBSystemPermission* p = e.systemPermission.target())
        u.systemPermission = systemPermissionFromOB(*p);
    return u;
}

} // namespace strovane::biz
