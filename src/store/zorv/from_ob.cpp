#include "store/zorv/from_ob.h"

#include "model/connection/generated/root_connection.h"
#include "model/connection/generated/shared_setting.h"
#include "store/objectstore/box.h"
#include "store/stored_enum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace strovane::zorv {

namespace {

using stored::positionIn;

QString text(const QString& s) {
    return s;
}
QString text(const std::optional<QString>& s) {
    return s.value_or(QString());
}
std::optional<QString> optionalText(const std::optional<QString>& s) {
    if (!s || s->isEmpty())
        return std::nullopt;
    return s;
}
qint64 integer(qint64 v) {
    return v;
}
qint64 integer(const std::optional<qint64>& v) {
    return v.value_or(0);
}

cm::DateTime dateOrEpoch(const std::optional<QDateTime>& d) {
    if (d && d->isValid())
        return fromQDateTime(d->timeSpec() == Qt::LocalTime ? *d : d->toLocalTime());
    thread_local const cm::DateTime epoch = fromQDateTime(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
    return epoch;
}

// Stored JSON text read by `read` at the start of the document; null reads as `onNull`.
template <class T, class F> T readStoredJson(const QString& stored, const char* what, T onNull, F&& read) {
    const QByteArray utf8 = stored.toUtf8();
    cm::JsonReader r(utf8.constData(), utf8.constData() + utf8.size());
    if (takeNull(r)) {
        endDocument(r);
        return onNull;
    }
    try {
        T out = read(r);
        endDocument(r);
        return out;
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(what));
    }
}

// The `data` map: no text reads as "{}", a stored null as an empty map, anything but an object fails.
OrderedMap<cm::RawJson> dataMap(const std::optional<QString>& stored, const char* what) {
    if (!stored || stored->isEmpty())
        return {};
    return readStoredJson<OrderedMap<cm::RawJson>>(*stored, what, {}, [&](cm::JsonReader& r) {
        expectStart(r, '{', "Map<String, dynamic>", what);
        return *readAnyMap(r, what);
    });
}

std::optional<OrderedMap<QString>> tagSources(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return readStoredJson<std::optional<OrderedMap<QString>>>(
        *stored, "inheritedTagSourcesJson", std::nullopt, [](cm::JsonReader& r) {
            expectStart(r, '{', "Map<String, dynamic>", "inheritedTagSourcesJson");
            return readTextMap(r, "inheritedTagSourcesJson");
        });
}

std::shared_ptr<PartialConnectionPermissions> permissions(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return nullptr;
    return readStoredJson<std::shared_ptr<PartialConnectionPermissions>>(
        *stored, "permissionsJson", nullptr, [](cm::JsonReader& r) {
            expectStart(r, '{', "Map<String, dynamic>", "permissionsJson");
            return std::make_shared<PartialConnectionPermissions>(PartialConnectionPermissions::readFrom(r, 0));
        });
}

std::shared_ptr<cm::RootConnection> rootOf(const std::optional<qint64>& tagConfigurationMode) {
    if (!tagConfigurationMode)
        return nullptr;
    auto root = std::make_shared<cm::RootConnection>();
    root->setTagConfigurationMode(positionIn<cm::TagConfigurationMode>(*tagConfigurationMode, "tagConfigurationMode"));
    return root;
}

// What the tree node and the stored root keep under the same names.
template <class Node, class Entity> void copyCommon(Node& n, Entity& e) {
    n.repositoryId = text(e.repositoryId);
    n.attachmentCount = integer(e.attachmentCount);
    n.connectionSubType = text(e.connectionSubType);
    n.connectionType = positionIn<cm::ConnectionType>(e.connectionType, "connectionType");
    n.domainOverrideType = positionIn<cm::DomainOverrideType>(e.domainOverrideType, "domainOverrideType");
    n.userNameFormat = positionIn<cm::ConnectionUserNameFormat>(e.userNameFormat, "userNameFormat");
    n.customPort = text(e.customPort);
    n.customDnsServer = text(e.customDnsServer);
    n.undockMaximized = positionIn<cm::DefaultBoolean>(e.undockMaximized, "undockMaximized");
    n.templateSearchPathMode =
        positionIn<cm::TemplateSearchPathMode>(e.templateSearchPathMode, "templateSearchPathMode");
    n.automaticallyClose = e.automaticallyClose;
    n.automaticallyCloseInterval = e.automaticallyCloseInterval;
    n.excludeFromNotifications = e.excludeFromNotifications;
    n.databaseId = text(e.databaseId);
    n.description = text(e.description);
    n.domain = text(e.domain);
    n.expiration = text(e.expiration);
    n.group = text(e.group);
    n.groupName = text(e.groupName);
    n.handbookCount = e.handbookCount;
    n.image = text(e.image);
    n.imageName = text(e.imageName);
    n.customImageId = text(e.customImageId);
    n.isExpired = e.isExpired;
    n.isImageModified = e.isImageModified;
    n.isPrivate = e.isPrivate;
    n.isVirtual = e.isVirtual;
    n.keywords = text(e.keywords);
    n.allTags = e.allTags;
    n.inheritedTagSources = tagSources(e.inheritedTagSourcesJson);
    n.originalName = text(e.originalName);
    n.originalId = text(e.originalId);
    n.name = text(e.name);
    n.sortPriority = e.sortPriority;
    n.status = e.status;
    n.statusLockedBy = text(e.statusLockedBy);
    n.statusMessage = text(e.statusMessage);
    n.typeId = text(e.typeId);
    n.typeDescription = text(e.typeDescription);
    n.userName = text(e.userName);
    n.inventoryReportCount = e.inventoryReportCount;
    n.createdBy = text(e.createdBy);
    n.createdDate = text(e.createdDate);
    n.modifiedBy = text(e.modifiedBy);
    n.modifiedDate = text(e.modifiedDate);
    n.checkOutMode = positionIn<cm::CheckOutMode>(e.checkOutMode, "checkOutMode");
    n.checkOutCommentMode = positionIn<cm::CheckOutCommentMode>(e.checkOutCommentMode, "checkOutCommentMode");
    n.isJumpHost = e.isJumpHost;
    n.templateName = text(e.templateName);
    n.displayMode = positionIn<cm::ConnectionDisplayMode>(e.displayMode, "displayMode");
    n.displayMonitor = positionIn<cm::DisplayMonitor>(e.displayMonitor, "displayMonitor");
    n.displayVirtualDesktop = positionIn<cm::DisplayVirtualDesktop>(e.displayVirtualDesktop, "displayVirtualDesktop");
    n.passwordPwnedUsage = positionIn<cm::PasswordPwnedUsage>(e.passwordPwnedUsage, "passwordPwnedUsage");
    n.permissions = permissions(e.permissionsJson);
    n.resolvedCheckOutCommentMode =
        positionIn<cm::CheckOutCommentMode>(e.resolvedCheckOutCommentMode, "resolvedCheckOutCommentMode");
    n.resolvedCheckOutMode = positionIn<cm::CheckOutMode>(e.resolvedCheckOutMode, "resolvedCheckOutMode");
    n.resolvedAllowOffline = positionIn<cm::AllowOffline>(e.resolvedAllowOffline, "resolvedAllowOffline");
    n.resolvedSynchronizeDocumentToOfflineMode = positionIn<cm::SynchronizeDocumentToOfflineMode>(
        e.resolvedSynchronizeDocumentToOfflineMode, "resolvedSynchronizeDocumentToOfflineMode");
    n.resolvedTemporaryAccessMode =
        positionIn<cm::TemporaryAccessMode>(e.resolvedTemporaryAccessMode, "resolvedTemporaryAccessMode");
    n.riskyEvents = positionIn<cm::RiskyEvents>(e.riskyEvents, "riskyEvents");
    n.sealState = positionIn<cm::SealState>(e.sealState, "sealState");
    n.resolvedCredentialConnectionId = text(e.resolvedCredentialConnectionId);
    n.resolvedCredentialSourceMode =
        positionIn<cm::CredentialSourceMode>(e.resolvedCredentialSourceMode, "resolvedCredentialSourceMode");
    n.resolvedOtpCombineMode = positionIn<cm::OTPCombineMode>(e.resolvedOtpCombineMode, "resolvedOtpCombineMode");
    n.resolvedOtpCombineString = text(e.resolvedOtpCombineString);
    n.customField1Value = text(e.customField1Value);
    n.customField1ValueSensitive = text(e.customField1ValueSensitive);
    n.customField2Value = text(e.customField2Value);
    n.customField2ValueSensitive = text(e.customField2ValueSensitive);
    n.customField3Value = text(e.customField3Value);
    n.customField3ValueSensitive = text(e.customField3ValueSensitive);
    n.customField4Value = text(e.customField4Value);
    n.customField4ValueSensitive = text(e.customField4ValueSensitive);
    n.customField5Value = text(e.customField5Value);
    n.customField5ValueSensitive = text(e.customField5ValueSensitive);
    n.root = rootOf(e.tagConfigurationMode);
}

std::shared_ptr<ConnectionStateInformationDetail> stateDetailFromOB(OBConnectionStateInformationDetail& e) {
    auto d = std::make_shared<ConnectionStateInformationDetail>();
    d->expirationDate = e.expirationDate;
    d->state = positionIn<ConnectionStateType>(e.state.value_or(0), "state");
    d->userID = e.userID;
    d->comment = e.comment;
    d->creationDate = e.creationDate;
    d->creationLoggedUserName = e.creationLoggedUserName;
    d->creationUsername = e.creationUsername;
    d->repositoryID = e.repositoryID;
    d->connectionID = e.connectionID;
    d->machineName = text(e.machineName);
    return d;
}

QList<std::shared_ptr<PartialConnectionModel>> childrenFromOB(obstore::ToMany<OBPartialConnectionModel>& rows,
                                                              const QString& parentId) {
    QList<std::shared_ptr<PartialConnectionModel>> out;
    const auto& items = rows.items();
    out.reserve(qsizetype(items.size()));
    for (const auto& child : items)
        out.append(partialConnectionModelFromOB(*child, parentId));
    return out;
}

} // namespace

SummaryModel summaryModelFromOB(OBSummaryModel& e) {
    SummaryModel s;
    s.sessionCount = e.sessionCount;
    s.folderCount = e.folderCount;
    s.credentialCount = e.credentialCount;
    s.dataEntryCount = e.dataEntryCount;
    s.documentCount = e.documentCount;
    s.contactCount = e.contactCount;
    s.sessionScriptToolCount = e.sessionScriptToolCount;
    s.synchronizerCount = e.synchronizerCount;
    s.vpnCount = e.vpnCount;
    s.certificateCount = e.certificateCount;
    s.brokenEntryCount = e.brokenEntryCount;
    s.pendingApprovalEntryCount = e.pendingApprovalEntryCount;
    s.allEntriesCount = e.allEntriesCount;
    return s;
}

std::shared_ptr<PartialConnectionModel> partialConnectionModelFromOB(OBPartialConnectionModel& e,
                                                                     const QString& parentId) {
    auto n = std::make_shared<PartialConnectionModel>();
    copyCommon(*n, e);
    n->id = e.connectionId;
    // The parent is a relation in the cache; the transient text is set only on rows about to be stored.
    n->parentId = e.parentId && !e.parentId->isEmpty() ? *e.parentId : parentId;
    n->data = dataMap(e.data, "data");
    n->iconCacheDomain = optionalText(e.iconCacheDomain);
    n->otpQrCodeApplicationName = optionalText(e.otpQrCodeApplicationName);
    n->url = optionalText(e.url);
    QList<std::shared_ptr<ConnectionStateInformationDetail>> states;
    for (const auto& row : e.connectionStateInformationDetail.items())
        states.append(stateDetailFromOB(*row));
    n->connectionStateInformationDetail = std::move(states);
    n->partialConnections = childrenFromOB(e.partialConnections, n->id);
    return n;
}

PartialConnectionModelCollection partialConnectionModelCollectionFromOB(OBPartialConnectionModelCollection& e) {
    PartialConnectionModelCollection c;
    copyCommon(c, e);
    c.id = e.partialConnectionId;
    c.parentId = e.parentId;
    c.data = dataMap(e.dataJson, "dataJson");
    if (OBSummaryModel* summary = e.summaryModel.target())
        c.summaryModel = std::make_shared<SummaryModel>(summaryModelFromOB(*summary));
    else
        c.summaryModel = std::make_shared<SummaryModel>(SummaryModel::fromJson(QByteArrayView("{}")));
    c.partialConnections = childrenFromOB(e.partialConnections, c.id);
    c.offlineCreationDate = dateOrEpoch(e.offlineCreationDate);
    return c;
}

RepositorySettings repositorySettingsFromOB(OBRepositorySettings& e) {
    RepositorySettings s;
    s.allowSave = e.allowSave;
    s.alwaysAskForOldPassword = e.alwaysAskForOldPassword;
    s.isPasswordProtected = e.isPasswordProtected;
    s.isVersionCompatible = e.isVersionCompatible;
    s.masterPasswordHash = e.masterPasswordHash;
    s.securityProviderName = e.securityProviderName;
    s.securityProviderSettings = e.securityProviderSettings;
    s.sortPriority = e.sortPriority;
    s.vaultAllowAccessRequestRole = e.vaultAllowAccessRequestRole;
    s.vaultContentType = positionIn<cm::VaultContentType>(e.vaultContentType, "vaultContentType");
    s.vaultOwnerUsersAndRoles = e.vaultOwnerUsersAndRoles;
    s.vaultOwnerUsersAndRolesIDs = e.vaultOwnerUsersAndRolesIDs;
    s.vaultSecurityLevel = e.vaultSecurityLevel;
    s.vaultType = e.vaultType;
    s.version = e.version;
    s.isEmpty = e.isEmpty;
    s.quickAddEntries = std::nullopt;
    return s;
}

std::shared_ptr<ZorvVault> zorvVaultFromOB(OBZorvVault& e) {
    auto v = std::make_shared<ZorvVault>();
    v->id = e.vaultId;
    v->name = e.name;
    v->description = e.description;
    v->hasCustomImage = e.hasCustomImage;
    v->idString = e.idString;
    v->isPrivate = e.isPrivate;
    v->repositorySettingsValue = e.repositorySettingsValue;
    v->selected = e.selected;
    v->hasSecurityProvider = e.hasSecurityProvider;
    v->creationDate = e.creationDate;
    v->imageBytes = e.imageBytes;
    v->imageName = e.imageName;
    v->isAllowedOffline = e.isAllowedOffline;
    v->modifiedDate = e.modifiedDate;
    v->modifiedLoggedUserName = e.modifiedLoggedUserName;
    v->modifiedUserName = e.modifiedUserName;
    v->isLocked = e.isLocked;
    v->image = e.image;
    v->sortPriority = e.sortPriority;
    if (e.recentlyViewedDate && e.recentlyViewedDate->isValid())
        v->recentlyViewedDate = fromQDateTime(*e.recentlyViewedDate);
    v->masterPassword = e.masterPassword;
    v->offlineEntriesLoaded = e.offlineEntriesLoaded.value_or(false);
    if (OBRepositorySettings* settings = e.repositorySettings.target())
        v->repositorySettings = std::make_shared<RepositorySettings>(repositorySettingsFromOB(*settings));
    v->isLoading = false;
    v->pamVaultsMergeSupported = false;
    return v;
}

CustomSecurity customSecurityFromOB(OBCustomSecurity& e) {
    CustomSecurity s;
    s.allowPersonalConnection = e.allowPersonalConnection;
    s.azureADFederation = e.azureADFederation;
    s.containedDatabaseUser = e.containedDatabaseUser;
    s.offlineMode = e.offlineMode;
    s.selectedDayOfWeek = e.selectedDayOfWeek;
    s.timeBasedUsageDays = e.timeBasedUsageDays;
    s.timeBasedUsageHours = e.timeBasedUsageHours;
    s.timeBasedUsageEndTime = e.timeBasedUsageEndTime;
    s.timeBasedUsageStartTime = e.timeBasedUsageStartTime;
    s.disableSqlUserManagement = e.disableSqlUserManagement;
    s.strovaneOfflineMode = e.strovaneOfflineMode;
    s.isEmpty = e.isEmpty;
    s.allowDragAndDrop = e.allowDragAndDrop;
    // Neither is cached: a user read back falls back to the data source's rule for the user vault.
    s.tlsOption = std::nullopt;
    s.hasUserVaultAccess = cm::DefaultBoolean::Default;
    return s;
}

UserSecurityEntity userSecurityEntityFromOB(OBUserSecurityEntity& e) {
    // Built without values: what the cache does not keep comes back as none.
    UserSecurityEntity s;
    if (OBCustomSecurity* custom = e.customSecurity.target())
        s.customSecurityEntity = std::make_shared<CustomSecurity>(customSecurityFromOB(*custom));
    s.id = e.userSecurityEntityId;
    s.domainName = e.domainName;
    s.isPrimaryLinkedAccountID = e.isPrimaryLinkedAccountID;
    s.isServerUserTypeAssumed = e.isServerUserTypeAssumed;
    s.linkedAccountIDWasReadFromTheDataSource = e.linkedAccountIDWasReadFromTheDataSource;
    s.authenticationType = e.authenticationType;
    s.assigned = e.assigned;
    s.hasAccessAndroidYELGO = e.hasAccessAndroidYELGO;
    s.hasAccessCli = e.hasAccessCli;
    s.hasAccessIOSYELGO = e.hasAccessIOSYELGO;
    s.hasAccessSkiplane = e.hasAccessSkiplane;
    s.hasAccessLinuxYELGO = e.hasAccessLinuxYELGO;
    s.hasAccessMacYELGO = e.hasAccessMacYELGO;
    s.hasAccessYELGO = e.hasAccessYELGO;
    s.hasAccessScripting = e.hasAccessScripting;
    s.hasUserVaultAccess = e.hasUserVaultAccess;
    s.hasAccessWeb = e.hasAccessWeb;
    s.hasAccessBrisklet = e.hasAccessBrisklet;
    s.hasAccessWindowsYELGO = e.hasAccessWindowsYELGO;
    s.hasAccessStrovane = e.hasAccessStrovane;
    s.isAdministrator = e.isAdministrator;
    s.isEnabled = e.isEnabled;
    s.isLockedOut = e.isLockedOut;
    s.lastLockoutDate = e.lastLockoutDate;
    s.loginEmail = e.loginEmail;
    s.modifiedDate = e.modifiedDate;
    s.modifiedLoggedUserName = e.modifiedLoggedUserName;
    s.modifiedUserName = e.modifiedUserName;
    s.name = e.name;
    s.repositories = e.repositories;
    s.securityKey = e.securityKey;
    s.upn = e.upn;
    s.userType = e.userType;
    s.linkedAccountID = e.linkedAccountID;
    return s;
}

UserProfileEntity userProfileEntityFromOB(OBUserProfileEntity& e) {
    UserProfileEntity p;
    p.id = e.userProfileId;
    p.fullName = e.fullName;
    p.address = e.address;
    p.cellPhone = e.cellPhone;
    p.companyName = e.companyName;
    p.countryCode = e.countryCode;
    p.countryName = e.countryName;
    p.creationDate = e.creationDate;
    p.culture = e.culture;
    p.department = e.department;
    p.fax = e.fax;
    p.firstName = e.firstName;
    p.gravatarEmail = e.gravatarEmail;
    p.gravatarUrl = e.gravatarUrl;
    p.jobTitle = e.jobTitle;
    p.lastName = e.lastName;
    p.phone = e.phone;
    p.state = e.state;
    p.subscribeToNewsletter = e.subscribeToNewsletter;
    p.usageProfile = e.usageProfile;
    p.userID = e.userID;
    p.workphone = e.workphone;
    QList<std::shared_ptr<cm::SharedSetting>> settings;
    for (const auto& row : e.sharedSettingEntities.items()) {
        auto s = std::make_shared<cm::SharedSetting>();
        s->setName(row->name);
        s->setValue(row->value);
        settings.append(std::move(s));
    }
    p.sharedSettingList = std::move(settings);
    p.sharedSettings = std::nullopt;
    return p;
}

UserAccountEntity userAccountEntityFromOB(OBUserAccountEntity& e) {
    UserAccountEntity a;
    a.id = e.accountId;
    a.hasPrivateVault = e.hasPrivateVault;
    a.hasSpecificSettings = e.hasSpecificSettings;
    a.isChangePasswordAllowed = e.isChangePasswordAllowed;
    a.password = e.password;
    a.connectionOverrides = e.connectionOverrides;
    a.connectionOverridesLegacy = e.connectionOverridesLegacy;
    a.connectionOverridesSafe = e.connectionOverridesSafe;
    a.connectionOverridesCacheID = e.connectionOverridesCacheID;
    a.createdByLoggedUserName = e.createdByLoggedUserName;
    a.createdByUserName = e.createdByUserName;
    a.creationDate = e.creationDate;
    a.data = e.data;
    a.email = e.email;
    a.fullName = e.fullName;
    a.isOwner = e.isOwner;
    a.isTemplate = e.isTemplate;
    a.lastLoginDate = e.lastLoginDate;
    a.lastPasswordChangedDate = e.lastPasswordChangedDate;
    a.modifiedDate = e.modifiedDate;
    a.modifiedLoggedUserName = e.modifiedLoggedUserName;
    a.modifiedUserName = e.modifiedUserName;
    a.resetTwoFactor = e.resetTwoFactor;
    a.securityKey = e.securityKey;
    a.userMustChangePasswordAtNextLogon = e.userMustChangePasswordAtNextLogon;
    a.passwordFormat = std::nullopt;
    a.twoFactorInfo = std::nullopt;
    return a;
}

std::shared_ptr<UserEntity> userEntityFromOB(OBUserEntity& e) {
    auto u = std::make_shared<UserEntity>();
    u->id = e.userId;
    u->allRepositoryIds = QList<QString>(e.allRepositoryIds);
    u->roleGroups = e.roleGroups;
    u->roles = e.roles;
    u->creationDate = e.creationDate;
    u->disableUserGravatar = e.disableUserGravatar;
    u->display = e.display;
    u->sendEmailInvite = e.sendEmailInvite;
    u->unknownProperties = std::nullopt;
    if (OBUserAccountEntity* account = e.userAccount.target())
        u->userAccount = std::make_shared<UserAccountEntity>(userAccountEntityFromOB(*account));
    if (OBUserProfileEntity* profile = e.userProfile.target())
        u->userProfile = std::make_shared<UserProfileEntity>(userProfileEntityFromOB(*profile));
    if (OBUserSecurityEntity* security = e.userSecurity.target())
        u->userSecurity = std::make_shared<UserSecurityEntity>(userSecurityEntityFromOB(*security));
    return u;
}

ZorvAccountInfoEntity zorvAccountInfoEntityFromOB(OBZorvAccountInfoEntity& e) {
    ZorvAccountInfoEntity a;
    a.id = e.accountInfoId;
    a.userId = e.userId;
    a.address = e.address;
    a.cellPhone = e.cellPhone;
    a.city = e.city;
    a.companyName = e.companyName;
    a.countryCode = e.countryCode;
    a.countryName = e.countryName;
    a.creationDate = e.creationDate;
    a.culture = e.culture;
    a.department = e.department;
    a.email = e.email;
    a.fax = e.fax;
    a.firstName = e.firstName;
    a.gravatarEmail = e.gravatarEmail;
    a.gravatarUrl = e.gravatarUrl;
    a.hasTwoFactorEnabled = e.hasTwoFactorEnabled;
    a.jobTitle = e.jobTitle;
    a.language = e.language;
    a.lastName = e.lastName;
    a.phone = e.phone;
    a.state = e.state;
    a.userName = e.userName;
    a.workPhone = e.workPhone;
    a.zipCode = e.zipCode;
    a.authenticationType = e.authenticationType;
    a.dbId = e.dbId;
    a.hasLegacyPrivateVault = e.hasLegacyPrivateVault;
    a.isAdmin = e.isAdmin;
    a.displayName = e.displayName;
    a.usageProfile = e.usageProfile;
    return a;
}

std::optional<QList<PasswordConfiguration>> decodePasswordConfigurationTemplates(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QList<PasswordConfiguration> out;
    for (const QJsonValue& v : doc.array())
        if (v.isObject())
            out.append(PasswordConfiguration::fromJson(v.toObject()));
    return out;
}

DataSourceSettings dataSourceSettingsFromOB(OBDataSourceSettings& e) {
    DataSourceSettings s;
    s.dbid = e.dbid;
    s.offlineModeExpiration = e.offlineModeExpiration;
    s.systemMessage = e.systemMessage;
    s.disablePrivateVault = e.disablePrivateVault;
    s.disableUserVaultExport = e.disableUserVaultExport;
    s.allowConnectionStates = e.allowConnectionStates;
    s.passwordPwnedUsage = e.passwordPwnedUsage;
    s.defaultPasswordTemplate = e.defaultPasswordTemplate;
    s.forceDefaultPasswordTemplate = e.forceDefaultPasswordTemplate;
    s.forceDefaultStatus = e.forceDefaultStatus;
    s.forceDefaultStatusMessage = e.forceDefaultStatusMessage;
    s.quorlenSendRequirePassphrase = e.quorlenSendRequirePassphrase;
    s.secureMessagePermission = e.secureMessagePermission;
    s.webBrowserExtensionMode = e.webBrowserExtensionMode;
    s.excludedTypes = e.excludedTypes;
    QList<UserInfoTemplate> templates;
    for (const auto& row : e.userTemplates.items()) {
        UserInfoTemplate t;
        t.hasUserVaultAccess = row->hasUserVaultAccess;
        t.isEmpty = row->isEmpty;
        t.usageProfile = row->usageProfile;
        templates.append(t);
    }
    s.userTemplatesArray = std::move(templates);
    s.forbiddenPasswordUsage =
        positionIn<cm::ForbiddenPasswordUsage>(e.forbiddenPasswordUsage, "forbiddenPasswordUsage");
    s.dashboardConfigurationMode =
        positionIn<cm::DashboardConfigurationMode>(e.dashboardConfigurationMode, "dashboardConfigurationMode");
    s.passwordComplexityUsage =
        positionIn<cm::PasswordComplexityUsage>(e.passwordComplexityUsage, "passwordComplexityUsage");
    s.passwordConfigurationTemplates = decodePasswordConfigurationTemplates(e.passwordConfigurationTemplatesJson);
    auto clipboard = std::make_shared<StrovaneClipboardSettings>();
    clipboard->forceClearClipboard = e.forceClearClipboard;
    clipboard->forceClearClipboardDelay = e.forceClearClipboardDelay;
    s.strovaneClipboardSettings = std::move(clipboard);
    s.quorlenSendRegion = std::nullopt;
    s.maxFileSizeByte = std::nullopt;
    return s;
}

} // namespace strovane::zorv
