#include "store/cache/zorv_from.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/json/json_writer.h"
#include "model/connection/enum_meta.h"
#include "model/connection/generated/root_connection.h"
#include "model/connection/generated/shared_setting.h"
#include "model/connection/read_error.h"
#include "store/objectstore/box.h"
#include "store/stored_enum.h"

#include <QJsonArray>
#include <QJsonObject>

namespace strovane::cache {

namespace {

using stored::ordinal;

QString text(const std::optional<QString>& value) {
    return value.value_or(QString());
}

template <class T> std::shared_ptr<T> unowned(const std::shared_ptr<T>& object) {
    return std::shared_ptr<T>(std::shared_ptr<T>(), object.get());
}

template <class T> QString jsonText(const T& value) {
    JsonWriter w;
    zorv::writeValue(w, value);
    return QString::fromUtf8(w.take());
}

} // namespace

QString encryptCachedSecret(const QString& secret, const ZorvKey& key) {
    if (secret.isEmpty() || !key || key->isEmpty())
        return QString();
    try {
        return CryptoUtils::encryptData(secret, *key).value_or(QString());
    } catch (const CryptoError&) {
        return QString();
    }
}

QString decryptCachedSecret(const QString& stored, const ZorvKey& key) {
    if (stored.isEmpty() || !key || key->isEmpty())
        return QString();
    return CryptoUtils::decryptData(stored, *key).value_or(QString());
}

// The fields that a tree node and the stored root keep under the same names and write the same way.
template <class Row, class Model> void writeSharedNodeFields(Row& row, const Model& n, const ZorvKey& key) {
    row.repositoryId = n.repositoryId;
    row.attachmentCount = n.attachmentCount;
    row.connectionSubType = n.connectionSubType;
    row.connectionType = ordinal(n.connectionType);
    row.domainOverrideType = ordinal(n.domainOverrideType);
    row.userNameFormat = ordinal(n.userNameFormat);
    row.customPort = n.customPort;
    row.customDnsServer = n.customDnsServer;
    row.undockMaximized = ordinal(n.undockMaximized);
    row.templateSearchPathMode = ordinal(n.templateSearchPathMode);
    row.automaticallyClose = n.automaticallyClose;
    row.automaticallyCloseInterval = n.automaticallyCloseInterval;
    row.excludeFromNotifications = n.excludeFromNotifications;
    row.databaseId = n.databaseId;
    row.description = n.description;
    row.domain = n.domain;
    row.expiration = n.expiration;
    row.group = n.group;
    row.groupName = n.groupName;
    row.handbookCount = n.handbookCount;
    row.image = n.image;
    row.imageName = n.imageName;
    row.customImageId = n.customImageId;
    row.isExpired = n.isExpired;
    row.isImageModified = n.isImageModified;
    row.isSensitiveDataLoaded = n.isSensitiveDataLoaded.value_or(false);
    row.isPrivate = n.isPrivate;
    row.isVirtual = n.isVirtual;
    row.keywords = n.keywords;
    row.originalName = n.originalName;
    row.originalId = n.originalId;
    row.name = n.name;
    // The cache keeps no password of a node.
    row.password = QString();
    row.sortPriority = n.sortPriority;
    row.status = n.status;
    row.statusLockedBy = n.statusLockedBy;
    row.statusMessage = n.statusMessage;
    row.typeId = n.typeId;
    row.typeDescription = n.typeDescription;
    row.userName = n.userName;
    row.inventoryReportCount = n.inventoryReportCount;
    row.createdBy = n.createdBy;
    row.createdDate = n.createdDate;
    row.modifiedBy = n.modifiedBy;
    row.modifiedDate = n.modifiedDate;
    row.checkOutMode = ordinal(n.checkOutMode);
    row.checkOutCommentMode = ordinal(n.checkOutCommentMode);
    row.isJumpHost = n.isJumpHost;
    row.templateName = n.templateName;
    row.displayMode = ordinal(n.displayMode);
    row.displayMonitor = ordinal(n.displayMonitor);
    row.displayVirtualDesktop = ordinal(n.displayVirtualDesktop);
    if (n.templateGroup)
        row.templateGroup = QStringList(n.templateGroup->begin(), n.templateGroup->end());
    row.passwordPwnedUsage = ordinal(n.passwordPwnedUsage);
    row.supportSessionRecording = n.supportSessionRecording.value_or(false);
    row.resolvedCheckOutCommentMode = ordinal(n.resolvedCheckOutCommentMode);
    row.resolvedCheckOutMode = ordinal(n.resolvedCheckOutMode);
    row.resolvedAllowOffline = ordinal(n.resolvedAllowOffline);
    row.resolvedSynchronizeDocumentToOfflineMode = ordinal(n.resolvedSynchronizeDocumentToOfflineMode);
    row.resolvedTemporaryAccessMode = ordinal(n.resolvedTemporaryAccessMode);
    row.riskyEvents = ordinal(n.riskyEvents);
    row.sealState = ordinal(n.sealState);
    row.resolvedCredentialConnectionId = n.resolvedCredentialConnectionId;
    row.resolvedCredentialSourceMode = ordinal(n.resolvedCredentialSourceMode);
    row.resolvedOtpCombineMode = ordinal(n.resolvedOtpCombineMode);
    row.resolvedOtpCombineString = n.resolvedOtpCombineString;
    row.customField1Value = n.customField1Value;
    row.customField1ValueSensitive = encryptCachedSecret(n.customField1ValueSensitive, key);
    row.customField2Value = n.customField2Value;
    row.customField2ValueSensitive = encryptCachedSecret(n.customField2ValueSensitive, key);
    row.customField3Value = n.customField3Value;
    row.customField3ValueSensitive = encryptCachedSecret(n.customField3ValueSensitive, key);
    row.customField4Value = n.customField4Value;
    row.customField4ValueSensitive = encryptCachedSecret(n.customField4ValueSensitive, key);
    row.customField5Value = n.customField5Value;
    row.customField5ValueSensitive = encryptCachedSecret(n.customField5ValueSensitive, key);
    if (n.allTags)
        row.allTags = QStringList(n.allTags->begin(), n.allTags->end());
    if (n.inheritedTagSources)
        row.inheritedTagSourcesJson = jsonText(*n.inheritedTagSources);
    if (n.root)
        row.tagConfigurationMode = ordinal(n.root->tagConfigurationMode());
    if (n.permissions)
        row.permissionsJson = QString::fromUtf8(n.permissions->toJsonText());
}

std::shared_ptr<OBPartialConnectionModel> obPartialConnectionModelFrom(const zorv::PartialConnectionModel& n,
                                                                       const ZorvKey& key) {
    auto row = std::make_shared<OBPartialConnectionModel>(obstore::NoDefaultTargets{});
    writeSharedNodeFields(*row, n, key);
    row->metaInformationData.setTarget(obPartialConnectionMetaInformationDataFrom(n.metaInformationData.get()));
    row->connectionId = n.id;
    if (n.data)
        row->data = jsonText(*n.data);
    row->idString = n.id;
    row->minimumLengthCount = n.minimumLengthCount.value_or(0);
    row->minimumLowerCaseCount = n.minimumLowerCaseCount.value_or(0);
    row->minimumNumericCount = n.minimumNumericCount.value_or(0);
    row->minimumSymbolCount = n.minimumSymbolCount.value_or(0);
    row->minimumUpperCaseCount = n.minimumUpperCaseCount.value_or(0);
    row->passwordTemplateId = n.passwordTemplateId;
    row->passwordValidationUsage = ordinal(n.passwordValidationUsage);
    row->accessRequestApprovedExpirationDate = n.accessRequestApprovedExpirationDate;
    row->accessRequestResolvedAuthorizerSetting = ordinal(n.accessRequestResolvedAuthorizerSetting);
    row->temporaryAccessMode = ordinal(n.temporaryAccessMode);
    row->temporaryAccessAuthorizer = ordinal(n.temporaryAccessAuthorizer);
    row->activeAccessRequestId = n.activeAccessRequestId;
    row->isFavorite = n.isFavorite;
    row->isSubscribed = n.isSubscribed;
    row->hasSubConnections = n.hasSubConnections;
    row->isFromTemplate = n.isFromTemplate;
    row->vpnApplication = ordinal(n.vpnApplication);
    row->pamLastHeartbeatSuccessful = n.pamLastHeartbeatSuccessful;
    row->iconCacheDomain = n.iconCacheDomain;
    row->otpQrCodeApplicationName = n.otpQrCodeApplicationName;
    row->url = n.url;
    row->parentId = n.parentId;
    if (n.partialConnections) {
        for (const auto& child : *n.partialConnections) {
            if (!child)
                continue;
            auto childRow = obPartialConnectionModelFrom(*child, key);
            childRow->parent.setTarget(unowned(row));
            row->partialConnections.add(childRow);
        }
    }
    if (n.connectionStateInformationDetail) {
        for (const auto& detail : *n.connectionStateInformationDetail) {
            if (detail)
                row->connectionStateInformationDetail.add(obConnectionStateInformationDetailFrom(*detail));
        }
    }
    if (n.summaryModel)
        row->summaryModel.setTarget(obSummaryModelFrom(*n.summaryModel));
    return row;
}

std::shared_ptr<OBPartialConnectionModelCollection>
obPartialConnectionModelCollectionFrom(const zorv::PartialConnectionModelCollection& tree, const ZorvKey& key) {
    auto row = std::make_shared<OBPartialConnectionModelCollection>();
    writeSharedNodeFields(*row, tree, key);
    row->partialConnectionId = tree.id;
    if (tree.data)
        row->dataJson = jsonText(*tree.data);
    row->parentId = tree.parentId;
    if (tree.offlineCreationDate)
        row->offlineCreationDate = tree.offlineCreationDate->toQDateTime();
    if (tree.partialConnections) {
        // Top-level nodes hang off the root row, not off a parent node.
        for (const auto& child : *tree.partialConnections) {
            if (child)
                row->partialConnections.add(obPartialConnectionModelFrom(*child, key));
        }
    }
    if (tree.summaryModel)
        row->summaryModel.setTarget(obSummaryModelFrom(*tree.summaryModel));
    return row;
}

OBPartialConnectionMetaInformationData
obPartialConnectionMetaInformationDataFrom(const zorv::PartialConnectionMetaInformationData* meta) {
    OBPartialConnectionMetaInformationData row;
    if (meta)
        row.vendorLinkUsername = meta->vendorLinkUsername;
    return row;
}

OBConnectionStateInformationDetail
obConnectionStateInformationDetailFrom(const zorv::ConnectionStateInformationDetail& d) {
    OBConnectionStateInformationDetail row;
    row.comment = d.comment;
    row.creationDate = d.creationDate;
    row.creationLoggedUserName = d.creationLoggedUserName;
    row.creationUsername = d.creationUsername;
    row.repositoryID = d.repositoryID;
    row.connectionID = d.connectionID;
    row.expirationDate = d.expirationDate;
    row.userID = d.userID;
    row.state = ordinal(d.state);
    row.machineName = d.machineName;
    return row;
}

OBSummaryModel obSummaryModelFrom(const zorv::SummaryModel& s) {
    OBSummaryModel row;
    row.sessionCount = s.sessionCount.value_or(0);
    row.folderCount = s.folderCount.value_or(0);
    row.credentialCount = s.credentialCount.value_or(0);
    row.dataEntryCount = s.dataEntryCount.value_or(0);
    row.documentCount = s.documentCount.value_or(0);
    row.contactCount = s.contactCount.value_or(0);
    row.sessionScriptToolCount = s.sessionScriptToolCount.value_or(0);
    row.synchronizerCount = s.synchronizerCount.value_or(0);
    row.vpnCount = s.vpnCount.value_or(0);
    row.certificateCount = s.certificateCount.value_or(0);
    row.brokenEntryCount = s.brokenEntryCount.value_or(0);
    row.pendingApprovalEntryCount = s.pendingApprovalEntryCount.value_or(0);
    row.allEntriesCount = s.allEntriesCount.value_or(0);
    return row;
}

OBZorvVault obZorvVaultFrom(const zorv::ZorvVault& v) {
    OBZorvVault row;
    row.repositorySettings.setTarget(obRepositorySettingsFrom(v.repositorySettings.get()));
    row.vaultId = text(v.id);
    row.name = v.name;
    row.description = v.description;
    row.hasCustomImage = v.hasCustomImage;
    row.idString = v.idString;
    row.isPrivate = v.isPrivate;
    row.repositorySettingsValue = v.repositorySettingsValue;
    row.selected = v.selected;
    row.hasSecurityProvider = v.hasSecurityProvider;
    row.creationDate = text(v.creationDate);
    row.imageBytes = v.imageBytes;
    row.imageName = v.imageName;
    row.isAllowedOffline = v.isAllowedOffline;
    row.modifiedDate = text(v.modifiedDate);
    row.modifiedLoggedUserName = v.modifiedLoggedUserName;
    row.modifiedUserName = v.modifiedUserName;
    row.isLocked = v.isLocked;
    row.image = v.image;
    row.offlineEntriesLoaded = v.offlineEntriesLoaded;
    if (v.recentlyViewedDate)
        row.recentlyViewedDate = v.recentlyViewedDate->toQDateTime();
    // The vault sign-in stores the master password already encrypted with the local server-data key.
    row.masterPassword = v.masterPassword;
    row.sortPriority = v.sortPriority;
    return row;
}

OBRepositorySettings obRepositorySettingsFrom(const zorv::RepositorySettings* s) {
    OBRepositorySettings row;
    if (!s)
        return row;
    row.allowSave = s->allowSave;
    row.alwaysAskForOldPassword = s->alwaysAskForOldPassword;
    row.isPasswordProtected = s->isPasswordProtected;
    row.isVersionCompatible = s->isVersionCompatible;
    row.masterPasswordHash = s->masterPasswordHash;
    row.securityProviderName = s->securityProviderName;
    row.securityProviderSettings = s->securityProviderSettings;
    row.sortPriority = s->sortPriority;
    row.vaultAllowAccessRequestRole = s->vaultAllowAccessRequestRole;
    row.vaultContentType = ordinal(s->vaultContentType);
    row.vaultOwnerUsersAndRoles = QStringList(s->vaultOwnerUsersAndRoles.begin(), s->vaultOwnerUsersAndRoles.end());
    row.vaultOwnerUsersAndRolesIDs =
        QStringList(s->vaultOwnerUsersAndRolesIDs.begin(), s->vaultOwnerUsersAndRolesIDs.end());
    row.vaultSecurityLevel = s->vaultSecurityLevel;
    row.vaultType = s->vaultType;
    row.version = s->version;
    row.isEmpty = s->isEmpty;
    return row;
}

OBUserAccountEntity obUserAccountEntityFrom(const zorv::UserAccountEntity* a, const ZorvKey& key) {
    OBUserAccountEntity row;
    if (!a)
        return row;
    row.hasPrivateVault = a->hasPrivateVault.value_or(false);
    row.hasSpecificSettings = a->hasSpecificSettings.value_or(false);
    row.isChangePasswordAllowed = a->isChangePasswordAllowed.value_or(false);
    row.password = encryptCachedSecret(text(a->password), key);
    row.connectionOverrides = text(a->connectionOverrides);
    row.connectionOverridesLegacy = text(a->connectionOverridesLegacy);
    row.connectionOverridesSafe = text(a->connectionOverridesSafe);
    row.connectionOverridesCacheID = text(a->connectionOverridesCacheID);
    row.createdByLoggedUserName = text(a->createdByLoggedUserName);
    row.createdByUserName = text(a->createdByUserName);
    row.creationDate = text(a->creationDate);
    row.data = text(a->data);
    row.email = text(a->email);
    row.fullName = text(a->fullName);
    row.accountId = text(a->id);
    row.isOwner = a->isOwner.value_or(false);
    row.isTemplate = a->isTemplate.value_or(false);
    row.lastLoginDate = text(a->lastLoginDate);
    row.lastPasswordChangedDate = text(a->lastPasswordChangedDate);
    row.modifiedDate = text(a->modifiedDate);
    row.modifiedLoggedUserName = text(a->modifiedLoggedUserName);
    row.modifiedUserName = text(a->modifiedUserName);
    row.resetTwoFactor = a->resetTwoFactor.value_or(false);
    row.securityKey = encryptCachedSecret(text(a->securityKey), key);
    row.userMustChangePasswordAtNextLogon = a->userMustChangePasswordAtNextLogon.value_or(false);
    return row;
}

OBUserProfileEntity obUserProfileEntityFrom(const zorv::UserProfileEntity* p) {
    OBUserProfileEntity row;
    if (!p)
        return row;
    row.userProfileId = text(p->id);
    row.fullName = text(p->fullName);
    row.address = text(p->address);
    row.cellPhone = text(p->cellPhone);
    row.companyName = text(p->companyName);
    row.countryCode = text(p->countryCode);
    row.countryName = text(p->countryName);
    row.creationDate = text(p->creationDate);
    row.culture = text(p->culture);
    row.department = text(p->department);
    row.fax = text(p->fax);
    row.firstName = text(p->firstName);
    row.gravatarEmail = text(p->gravatarEmail);
    row.gravatarUrl = text(p->gravatarUrl);
    row.jobTitle = text(p->jobTitle);
    row.lastName = text(p->lastName);
    row.phone = text(p->phone);
    row.state = text(p->state);
    row.subscribeToNewsletter = p->subscribeToNewsletter.value_or(false);
    row.usageProfile = p->usageProfile.value_or(0);
    row.userID = text(p->userID);
    row.workphone = text(p->workphone);
    if (p->sharedSettingList) {
        for (const auto& setting : *p->sharedSettingList) {
            if (!setting)
                continue;
            OBSharedSetting s;
            s.name = text(setting->name());
            s.value = text(setting->value());
            row.sharedSettingEntities.add(std::move(s));
        }
    }
    return row;
}

OBUserSecurityEntity obUserSecurityEntityFrom(const zorv::UserSecurityEntity& s, const ZorvKey& key) {
    OBUserSecurityEntity row{obstore::NoDefaultTargets{}};
    row.userSecurityEntityId = text(s.id);
    row.domainName = text(s.domainName);
    row.authenticationType = s.authenticationType.value_or(0);
    row.isPrimaryLinkedAccountID = s.isPrimaryLinkedAccountID.value_or(false);
    row.isServerUserTypeAssumed = s.isServerUserTypeAssumed.value_or(false);
    row.linkedAccountIDWasReadFromTheDataSource = s.linkedAccountIDWasReadFromTheDataSource.value_or(false);
    row.customSecurityString = text(s.customSecurity);
    row.assigned = text(s.assigned);
    // Client access is granted unless the server says otherwise.
    row.hasAccessAndroidYELGO = s.hasAccessAndroidYELGO.value_or(true);
    row.hasAccessCli = s.hasAccessCli.value_or(true);
    row.hasAccessIOSYELGO = s.hasAccessIOSYELGO.value_or(true);
    row.hasAccessSkiplane = s.hasAccessSkiplane.value_or(true);
    row.hasAccessLinuxYELGO = s.hasAccessLinuxYELGO.value_or(true);
    row.hasAccessMacYELGO = s.hasAccessMacYELGO.value_or(true);
    row.hasAccessYELGO = s.hasAccessYELGO.value_or(true);
    row.hasAccessScripting = s.hasAccessScripting.value_or(true);
    row.hasUserVaultAccess = s.hasUserVaultAccess.value_or(true);
    row.hasAccessWeb = s.hasAccessWeb.value_or(true);
    row.hasAccessBrisklet = s.hasAccessBrisklet.value_or(true);
    row.hasAccessWindowsYELGO = s.hasAccessWindowsYELGO.value_or(true);
    row.hasAccessStrovane = s.hasAccessStrovane.value_or(true);
    row.isAdministrator = s.isAdministrator.value_or(false);
    row.isEnabled = s.isEnabled.value_or(true);
    row.isLockedOut = s.isLockedOut.value_or(false);
    row.lastLockoutDate = text(s.lastLockoutDate);
    row.loginEmail = text(s.loginEmail);
    row.modifiedDate = text(s.modifiedDate);
    row.modifiedLoggedUserName = text(s.modifiedLoggedUserName);
    row.modifiedUserName = text(s.modifiedUserName);
    row.name = text(s.name);
    row.repositories = text(s.repositories);
    row.securityKey = encryptCachedSecret(text(s.securityKey), key);
    row.upn = text(s.upn);
    row.userType = s.userType.value_or(0);
    row.linkedAccountID = text(s.linkedAccountID);
    return row;
}

OBCustomSecurity obCustomSecurityFrom(const zorv::CustomSecurity* c) {
    // An absent custom security is cached as the server's defaults; offline copies stay allowed.
    const zorv::CustomSecurity defaults;
    const zorv::CustomSecurity& s = c ? *c : defaults;
    OBCustomSecurity row;
    row.allowPersonalConnection = s.allowPersonalConnection.value_or(false);
    row.azureADFederation = s.azureADFederation;
    row.containedDatabaseUser = s.containedDatabaseUser;
    row.offlineMode = s.offlineMode;
    row.selectedDayOfWeek = s.selectedDayOfWeek;
    row.timeBasedUsageDays = s.timeBasedUsageDays;
    row.timeBasedUsageHours = s.timeBasedUsageHours;
    row.timeBasedUsageEndTime = s.timeBasedUsageEndTime;
    row.timeBasedUsageStartTime = s.timeBasedUsageStartTime;
    row.disableSqlUserManagement = s.disableSqlUserManagement;
    row.strovaneOfflineMode = s.strovaneOfflineMode;
    row.isEmpty = s.isEmpty;
    row.allowDragAndDrop = s.allowDragAndDrop;
    return row;
}

OBZorvAccountInfoEntity obZorvAccountInfoEntityFrom(const zorv::ZorvAccountInfoEntity& i) {
    OBZorvAccountInfoEntity row;
    row.accountInfoId = i.id;
    row.userId = text(i.userId);
    row.address = i.address;
    row.cellPhone = i.cellPhone;
    row.city = i.city;
    row.companyName = i.companyName;
    row.countryCode = i.countryCode;
    row.countryName = i.countryName;
    row.creationDate = text(i.creationDate);
    row.culture = i.culture;
    row.department = i.department;
    row.email = i.email;
    row.fax = i.fax;
    row.firstName = i.firstName;
    row.gravatarEmail = i.gravatarEmail;
    row.gravatarUrl = i.gravatarUrl;
    row.hasTwoFactorEnabled = i.hasTwoFactorEnabled;
    row.jobTitle = i.jobTitle;
    row.language = i.language;
    row.lastName = i.lastName;
    row.phone = i.phone;
    row.state = i.state;
    row.userName = i.userName;
    row.workPhone = i.workPhone;
    row.zipCode = i.zipCode;
    row.authenticationType = i.authenticationType;
    row.dbId = i.dbId;
    row.hasLegacyPrivateVault = i.hasLegacyPrivateVault;
    row.isAdmin = i.isAdmin;
    row.displayName = i.displayName;
    row.usageProfile = i.usageProfile.value_or(0);
    return row;
}

OBDataSourceSettings obDataSourceSettingsFrom(const zorv::DataSourceSettings& s) {
    OBDataSourceSettings row;
    row.dbid = s.dbid;
    row.offlineModeExpiration = s.offlineModeExpiration;
    row.systemMessage = s.systemMessage;
    row.disablePrivateVault = s.disablePrivateVault;
    row.disableUserVaultExport = s.disableUserVaultExport;
    row.allowConnectionStates = s.allowConnectionStates;
    row.excludedTypes = QStringList(s.excludedTypes.begin(), s.excludedTypes.end());
    row.passwordPwnedUsage = s.passwordPwnedUsage;
    row.defaultPasswordTemplate = s.defaultPasswordTemplate;
    row.forceDefaultPasswordTemplate = s.forceDefaultPasswordTemplate;
    row.quorlenSendRequirePassphrase = s.quorlenSendRequirePassphrase;
    row.secureMessagePermission = s.secureMessagePermission;
    row.webBrowserExtensionMode = s.webBrowserExtensionMode.value_or(0);
    row.forbiddenPasswordUsage = ordinal(s.forbiddenPasswordUsage);
    row.dashboardConfigurationMode = ordinal(s.dashboardConfigurationMode);
    row.passwordComplexityUsage = ordinal(s.passwordComplexityUsage);
    row.forceDefaultStatus = text(s.forceDefaultStatus);
    row.forceDefaultStatusMessage = text(s.forceDefaultStatusMessage);
    row.forceClearClipboard = s.strovaneClipboardSettings ? s.strovaneClipboardSettings->forceClearClipboard : false;
    row.forceClearClipboardDelay =
        s.strovaneClipboardSettings ? s.strovaneClipboardSettings->forceClearClipboardDelay : 30;
    row.passwordConfigurationTemplatesJson = encodePasswordConfigurationTemplates(s.passwordConfigurationTemplates);
    if (s.userTemplatesArray) {
        for (const zorv::UserInfoTemplate& t : *s.userTemplatesArray) {
            OBUserInfoTemplate templ;
            templ.hasUserVaultAccess = t.hasUserVaultAccess;
            templ.isEmpty = t.isEmpty;
            templ.usageProfile = t.usageProfile;
            row.userTemplates.add(std::move(templ));
        }
    }
    return row;
}

std::optional<QString>
encodePasswordConfigurationTemplates(const std::optional<QList<zorv::PasswordConfiguration>>& list) {
    if (!list || list->isEmpty())
        return std::nullopt;
    JsonWriter w;
    w.beginArray();
    for (const zorv::PasswordConfiguration& c : *list)
        c.write(w);
    w.endArray();
    return QString::fromUtf8(w.take());
}

std::optional<QList<zorv::PasswordConfiguration>>
decodePasswordConfigurationTemplates(const std::optional<QString>& t) {
    if (!t || t->isEmpty())
        return std::nullopt;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(*t);
    if (!decoded.isArray())
        return std::nullopt;
    QList<zorv::PasswordConfiguration> out;
    for (const QJsonValue& element : decoded.toArray()) {
        if (!element.isObject())
            continue;
        try {
            out.append(zorv::PasswordConfiguration::fromJson(element.toObject()));
        } catch (const cm::ReadError&) {
            // A damaged configuration is dropped; the others still apply.
        }
    }
    return out;
}

} // namespace strovane::cache
