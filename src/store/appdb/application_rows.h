#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace strovane::appdb {

// Per-organisation settings, kept as JSON text in the cloud row.
struct BusinessSettings {
    std::optional<QString> landingVaultId;

    QJsonObject toJson() const;
    static BusinessSettings fromJson(const QJsonObject& json);
    bool operator==(const BusinessSettings&) const = default;
};

// Columns by kind. Text and integer fields read from a row without a value stay absent unless listed under
// "read as 0" / "read as empty text".
#define STROVANE_BUSINESS_TEXT(X)                                                                                      \
    X(id)                                                                                                              \
    X(email) X(type) X(url) X(name) X(version) X(userId) X(organizationId) X(providerId) X(userFullName)               \
        X(userVaultId) X(autofillTimeStamp) X(subdomainUrl) X(hash) X(launchDirectlySoftware) X(customIcon)
#define STROVANE_BUSINESS_TEXT_EMPTY(X) X(systemMessageHashToHide)
#define STROVANE_BUSINESS_INT_ZERO(X)                                                                                  \
    X(isCurrent)                                                                                                       \
    X(isPersonal) X(skipOfflineMessage) X(isLinkedForCloudBackup) X(useEncryptionService) X(forceBiometricLock)        \
        X(status) X(skipSystemMessage) X(autofillSyncedEntriesCount) X(isFree) X(shouldUpdateStrovane)                 \
            X(migratedFromPersonal) X(priority)
#define STROVANE_BUSINESS_INT(X) X(resolveVariables) X(launchDirectly) X(autoSync) X(syncOnSpaceAccess)

#define STROVANE_ZORV_TEXT(X)                                                                                          \
    X(serverUrl)                                                                                                       \
    X(serverName) X(serverVersion) X(sessionKey) X(fullName) X(culture) X(id) X(userID) X(tokenId) X(email) X(name)    \
        X(display) X(access) X(uid) X(dbId) X(autofillTimeStamp) X(launchDirectlySoftware) X(customIcon)               \
            X(preAuthAuthorityHost) X(preAuthTenantId) X(preAuthClientId)
#define STROVANE_ZORV_TEXT_EMPTY(X) X(systemMessage) X(systemMessageHashToHide)
#define STROVANE_ZORV_INT_ZERO(X)                                                                                      \
    X(isAdmin) X(skipSystemMessage) X(isCurrent) X(status) X(autofillSyncedEntriesCount) X(priority)
#define STROVANE_ZORV_INT(X)                                                                                           \
    X(enabledLocalNotifications)                                                                                       \
    X(resolveVariables) X(launchDirectly) X(autoSync) X(syncOnSpaceAccess) X(useWindowsAuthentication)                 \
        X(preAuthDirectAccess)

#define STROVANE_DECLARE_TEXT(name) std::optional<QString> name;
#define STROVANE_DECLARE_INT(name) std::optional<qint64> name;

// A configured data source, as the shell keeps its current one.
struct Application {
    virtual ~Application() = default;
    virtual std::optional<QString> applicationId() const = 0;
};

// One row of BusinessApplications: a configured cloud organisation.
struct BusinessApplication : Application {
    BusinessApplication();

    STROVANE_BUSINESS_TEXT(STROVANE_DECLARE_TEXT)
    STROVANE_BUSINESS_TEXT_EMPTY(STROVANE_DECLARE_TEXT)
    STROVANE_BUSINESS_INT_ZERO(STROVANE_DECLARE_INT)
    STROVANE_BUSINESS_INT(STROVANE_DECLARE_INT)
    std::optional<double> autoSyncDelay;
    BusinessSettings settings;
    // The account views' hover state; never stored.
    bool hovered = false;

    std::optional<QString> applicationId() const override { return id; }

    // Every one of the 36 keys, absent values as null; `settings` as JSON text.
    QVariantMap toJson() const;
    // Throws AppDatabaseException when a value has the wrong kind.
    static BusinessApplication fromJson(QVariantMap row);
    // "yyyy-MM-dd HH:mm", or absent.
    std::optional<QString> getAutofillTimeStamp() const;

    // The same organisation address.
    bool operator==(const BusinessApplication& other) const { return url == other.url; }
    // Field-by-field comparison, for round trips.
    bool sameFields(const BusinessApplication& other) const;
};

// One row of ZorvApplications: a configured server.
struct ZorvApplication : Application {
    ZorvApplication();

    STROVANE_ZORV_TEXT(STROVANE_DECLARE_TEXT)
    STROVANE_ZORV_TEXT_EMPTY(STROVANE_DECLARE_TEXT)
    STROVANE_ZORV_INT_ZERO(STROVANE_DECLARE_INT)
    STROVANE_ZORV_INT(STROVANE_DECLARE_INT)
    std::optional<double> autoSyncDelay;
    bool hovered = false;

    std::optional<QString> applicationId() const override { return id; }

    // Every one of the 37 keys, absent values as null.
    QVariantMap toJson() const;
    static ZorvApplication fromJson(QVariantMap row);
    std::optional<QString> getAutofillTimeStamp() const;
    // The id as text; "null" without one.
    QString key() const { return id.value_or(QStringLiteral("null")); }

    bool operator==(const ZorvApplication& other) const { return serverUrl == other.serverUrl; }
    bool sameFields(const ZorvApplication& other) const;
};

size_t qHash(const BusinessApplication& app, size_t seed = 0);
size_t qHash(const ZorvApplication& app, size_t seed = 0);

// The one row of SelectedApplicationContext. `type`: 2 cloud, 3 server, 4 nothing selected.
struct SelectedApplicationContext {
    std::optional<QString> id;
    std::optional<QString> serverUrl;
    std::optional<QString> userID;
    std::optional<qint64> type;

    QVariantMap toJson() const;
    static SelectedApplicationContext fromJson(const QVariantMap& row);
};

enum class LightApplicationType { PasswordVandry, Personal, Zorv };

// A short description of a data source for the search views.
struct LightApplication {
    std::optional<QString> applicationId;
    std::optional<QString> applicationName;
    std::optional<LightApplicationType> applicationType;
    std::optional<QString> connectedUserDisplay;

    QJsonObject toJson() const;
    // Throws AppDatabaseException for a type text that is none of the three names.
    static LightApplication fromJson(const QJsonObject& json);
    bool operator==(const LightApplication&) const = default;
};

// Names that more than one data source uses, in the order they first appear.
QStringList duplicateDatasourceNames(const QList<std::optional<LightApplication>>& applications);

} // namespace strovane::appdb
