#pragma once

// The server's sign-in, data-source registration, instance information and version support. Nearly every
// operation is static; the requests follow ZorvRequest's pattern.

#include "model/zorv/custom_images.h"
#include "model/zorv/device_grant.h"
#include "model/zorv/generated/data_source_settings.h"
#include "model/zorv/generated/permission_set.h"
#include "model/zorv/generated/user_entity.h"
#include "model/zorv/generated/user_web_settings_model.h"
#include "model/zorv/generated/zorv_account_info_entity.h"
#include "model/zorv/generated/zorv_user_list_item.h"
#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_service_calls.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QUrl>

#include <optional>

namespace strovane::zorv {

struct CreateApplicationOptions {
    // The row being signed in again, when there is one.
    std::optional<appdb::ZorvApplication> zorvApplication;
    std::optional<QString> uid;
    // True: the existing row is a pending one, matched by its address alone.
    bool updateFromPending = false;
};

// How the account is read: with a fresh token during sign-in, and whether the cache may answer.
struct ZorvAccountOptions {
    std::optional<QString> accessToken;
    std::optional<QString> url;
    std::shared_ptr<CancelToken> cancelToken;
    bool forceHttpCall = false;
};

// The operations of ZorvServiceCalls are named through this class as well.
class ZORVService : public ZorvServiceCalls {
public:
    using AccountOptions = ZorvAccountOptions;
    // ---- device sign-in and registration ----

    // The device authorization object, or nothing (no reply, another status, or no usable
    // verification_uri_complete). A verification_uri_complete that is not an http(s) URL counts as none.
    static QCoro::Task<std::optional<QJsonObject>> connectDevice(QString serverUrl);
    // One poll of the token endpoint; never fails (no reply reads as pending).
    static QCoro::Task<ZorvDeviceGrant> verifyGrant(QString serverUrl, QString deviceCode);
    // Stores the token set under the id and drops the source's cached client; false without an id.
    static QCoro::Task<bool> connectionSuccessful(std::optional<QString> id, QString accessToken, QString idToken,
                                                  QString refreshToken);
    // Writes the signed-in data source as the current one. `publicInfo` is the public instance information.
    static QCoro::Task<bool> createApplication(std::optional<QJsonObject> publicInfo, QString idToken, QString host,
                                               int isAdmin, QString displayName, QJsonObject dataSource,
                                               CreateApplicationOptions options = {});
    // A data source that is not signed in yet (deployment configuration, custom installation).
    static QCoro::Task<bool> createPendingApplication(QString serverUrl, std::optional<QString> name);
    static QCoro::Task<bool> updateApplication(appdb::ZorvApplication app);
    static QCoro::Task<bool> disconnect() { co_return true; }
    static QCoro::Task<bool> registerDeviceForPush() { co_return false; }
    static QString strovaneDisplayName(const std::optional<appdb::ZorvApplication>& app);
    // Base URL and path joined by exactly one "/"; nothing when the text does not parse.
    static std::optional<QUrl> getCleanUrl(const QString& baseUrl, const QString& path = {});

    // The name a re-registered row keeps: the user's own name survives, a name never changed follows the server.
    static QString preservedStrovaneName(const std::optional<appdb::ZorvApplication>& existing,
                                         const QString& serverName);
    // The payload claims of a JWT; empty when it is none.
    static QJsonObject decodeClaims(const QString& jwt);
    static QString generateRandomString(int length);

    // ---- instance and data-source information ----

    // The public instance information (`data` of the envelope), or nothing; no request while offline.
    static QCoro::Task<std::optional<QJsonObject>> getServerInformation(QString serverUrl);
    static QCoro::Task<std::optional<QJsonObject>>
    getPrivateServerInformation(std::optional<appdb::ZorvApplication> app = std::nullopt);
    // Throws what the transport throws.
    static QCoro::Task<std::optional<DataSourceSettings>>
    getDatasourceInformation(QString serverUrl, appdb::ZorvApplication app, bool completeInfo);
    static QCoro::Task<std::optional<DataSourceSettings>>
    getDatasourceInformations(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken = nullptr,
                              std::optional<bool> isOffline = std::nullopt);
    static QCoro::Task<std::optional<DataSourceSettings>> cachedDatasourceSettings(appdb::ZorvApplication app);
    static QCoro::Task<std::optional<QJsonObject>> getDatasourceInfo(QString serverUrl, QString accessToken);

    // ---- users and roles ----

    // The signed-in user's account information; the cached copy when offline, on failure or on re-sign-in.
    static QCoro::Task<std::optional<ZorvAccountInfoEntity>> getUserAccount(std::optional<appdb::ZorvApplication> app,
                                                                            ZorvAccountOptions options = {});
    static QCoro::Task<std::optional<UserWebSettingsModel>>
    getUserWebSettings(std::optional<appdb::ZorvApplication> app = std::nullopt);
    static QCoro::Task<bool> updateUserWebSettings(UserWebSettingsModel settings,
                                                   std::optional<appdb::ZorvApplication> app = std::nullopt);
    // Empty while offline or reading the cache; shared with concurrent callers and kept for 5 minutes.
    static QCoro::Task<QList<ZorvUserListItem>>
    getUserListItem(std::optional<appdb::ZorvApplication> app = std::nullopt,
                    std::optional<QString> vaultId = std::nullopt);
    static QCoro::Task<QList<ZorvUserListItem>> getUsersList();
    static void clearUsersListCache();
    // Empty while offline or without a source; nothing on a failed reply.
    static QCoro::Task<std::optional<QList<ZorvUserListItem>>> getRolesList();
    // The whole decoded reply object, or nothing.
    static QCoro::Task<std::optional<QJsonObject>> getAllCultures();
    // The signed-in user's entity: the cached copy unless a fresh read is asked for (or nothing is cached);
    // no request while offline or for a source still waiting for its sign-in.
    static QCoro::Task<std::optional<UserEntity>> getUserFromId(std::optional<appdb::ZorvApplication> app,
                                                                bool forceHttpCall);
    // `fromCache`: the cached copy only; otherwise the server's, which is then cached. Nothing on any failure.
    static QCoro::Task<std::optional<UserEntity>>
    getUserEntity(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken, bool fromCache);
    static QCoro::Task<std::optional<QList<PermissionSet>>> getPermissionSetsByType();
    static QCoro::Task<std::optional<ZorvPagedResult>>
    getCustomImages(int pageNumber, std::optional<appdb::ZorvApplication> app = std::nullopt);
    // The list of all users last fetched without a vault (the user model's list).
    static const QList<ZorvUserListItem>& allUsers();

    // ---- version support ----
    static bool isVersionSupported(const QString& version);
    static int getYearVersion(const QString& version);
    static int getMajorVersion(const QString& version);
    static int getMinorVersion(const QString& version);
};

} // namespace strovane::zorv
