#pragma once

// What the server state models (vaults, user, login access, private instance information) read and call in the
// rest of the program: the offline state, the application database, the stored sign-in, the data source's local
// store, the server services and the desktop shell. The wiring fills it from those layers; tests give a fake.

#include "model/zorv/generated/all_records.h"
#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_server_calls.h"
#include "state/app/menu_index.h"
#include "store/appdb/application_rows.h"
#include "store/cache/zorv_login_access_cache.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace strovane::zorv {

class ZorvStateContext {
public:
    virtual ~ZorvStateContext() = default;

    // ---- offline state ----
    virtual bool isZorvOffline(const std::optional<QString>& appId) const = 0;
    virtual bool useCacheForZorvReads(const std::optional<QString>& appId) const = 0;
    // The program-wide offline flag, without any server's reachability.
    virtual bool isOffline() const = 0;

    // ---- application database and stored sign-in ----
    // That server data source; without an id the selected one (else the first); none when there is none.
    virtual QCoro::Task<std::optional<appdb::ZorvApplication>>
    getZorvApplication(std::optional<QString> id = std::nullopt) = 0;
    // The server access token of the data source's stored sign-in, none without one.
    virtual std::optional<QString> storedAccessToken(const QString& appId) = 0;

    // ---- the data source's local store ----
    virtual QCoro::Task<QList<ZorvVault>> getAllZorvVaults(std::optional<QString> appId) = 0;
    virtual QCoro::Task<void> putVaults(QList<ZorvVault> vaults, std::optional<QString> appId) = 0;
    // The vault's cached entries, tree and row.
    virtual QCoro::Task<bool> removeZorvVaultAndData(QString vaultId, std::optional<QString> appId) = 0;
    virtual QCoro::Task<std::optional<ZorvVault>> getZorvVaultById(std::optional<QString> vaultId) = 0;
    virtual QCoro::Task<void> putUserEntity(UserEntity user) = 0;
    virtual QCoro::Task<void> putZorvUser(ZorvAccountInfoEntity info) = 0;
    virtual QCoro::Task<std::optional<UserWebSettingsModel>> getCachedUserWebSettings(std::optional<QString> appId) = 0;
    virtual QCoro::Task<void> putUserWebSettings(UserWebSettingsModel settings, std::optional<QString> appId) = 0;
    virtual ZorvLoginAccessCache& loginAccessCache() = 0;

    // ---- server services ----
    // Transport failures reach the caller (a re-sign-in request as ZorvReauthRequiredException, directly or as
    // the cause of a transport failure).
    virtual QCoro::Task<QList<ZorvVault>> getVaultsByApplication(appdb::ZorvApplication app,
                                                                 std::shared_ptr<CancelToken> cancelToken,
                                                                 bool includeGlobalVault) = 0;
    virtual QCoro::Task<bool> vaultLogin(QString vaultId, QString password) = 0;
    // Empty offline, on failure and on a re-sign-in request.
    virtual QCoro::Task<QStringList> getFavoriteVaults() = 0;
    virtual QCoro::Task<std::optional<DataSourceSettings>>
    getDatasourceInformations(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken,
                              std::optional<bool> isOffline) = 0;
    virtual QCoro::Task<std::optional<ZorvAccountInfoEntity>> getUserAccount(std::optional<appdb::ZorvApplication> app,
                                                                             std::optional<QString> url,
                                                                             std::optional<QString> accessToken,
                                                                             bool forceHttpCall) = 0;
    virtual QCoro::Task<std::optional<UserWebSettingsModel>>
    getUserWebSettings(std::optional<appdb::ZorvApplication> app) = 0;
    virtual QCoro::Task<bool> updateUserWebSettings(UserWebSettingsModel settings,
                                                    std::optional<appdb::ZorvApplication> app) = 0;
    virtual QCoro::Task<std::optional<ZorvPrivateWebInstanceInfo>>
    getPrivateServerInformation(std::optional<appdb::ZorvApplication> app) = 0;
    virtual ZorvServerCalls& serverCalls() = 0;
    // Drops the entries service's cached folder list of the current vault.
    virtual void clearCachedFolders() = 0;
    virtual void setReachabilityApplicationId(std::optional<QString> appId) = 0;

    // ---- shell ----
    // The data-source settings the server shell holds for the current server.
    virtual std::optional<DataSourceSettings> currentDataSourceSettings() const = 0;
    virtual void navigateToMenuIndex(MenuIndex index, bool setAppState = true) = 0;
    virtual void setCurrentAppStateVault(std::shared_ptr<ZorvVault> vault) = 0;
    virtual void clearCurrentAppStateEntry() = 0;
    // The vault-password dialog over the main window; true once the vault was unlocked through it.
    virtual QCoro::Task<bool> showVaultPasswordForm(std::optional<QString> title, std::shared_ptr<ZorvVault> vault) = 0;
};

} // namespace strovane::zorv
