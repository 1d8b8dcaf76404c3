#pragma once

// A fake of what the server state models call: offline flags, an in-memory local store, a scripted server and the
// shell, with every call counted.

#include "state/zorv/zorv_state_context.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace strovane::test {

using namespace strovane::zorv;

// QCoro moves a returned lvalue: the fakes hand back copies so that what they hold stays for the next call.
template <class T> T copy(const T& value) {
    return value;
}

class FakeServerCalls : public ZorvServerCalls {
public:
    std::optional<ZorvLoginAccessEntity> access;
    int accessCalls = 0;
    std::optional<UserEntity> userEntity;
    std::function<void()> userFromIdThrows;
    int userFromIdCalls = 0;
    int userEntityCalls = 0;
    std::optional<PublicWebInstanceInfo> publicInfo;
    std::function<void()> serverInformationThrows;
    std::optional<PamCheckoutPolicy> policy;
    std::optional<ZorvPamConfigurationEntity> pamSettings;
    std::optional<ProviderViewModel> provider;
    QList<std::optional<QString>> providerRequests;
    QList<ZorvPamUserSummary> approvers;
    int approverCalls = 0;
    bool restoreAnswer = true;
    bool deleteAnswer = true;
    QStringList deletedCalls;
    std::optional<QByteArray> exportBytes;
    QList<int> exportSortOrders;

    QCoro::Task<std::optional<ZorvLoginAccessEntity>> getUserAccess(std::optional<QString>,
                                                                    std::optional<QString>) override {
        ++accessCalls;
        co_return copy(access);
    }
    QCoro::Task<std::optional<UserEntity>> getUserEntity(appdb::ZorvApplication, std::shared_ptr<CancelToken>,
                                                         bool) override {
        ++userEntityCalls;
        co_return copy(userEntity);
    }
    QCoro::Task<std::optional<UserEntity>> getUserFromId(std::optional<appdb::ZorvApplication>, bool) override {
        ++userFromIdCalls;
        if (userFromIdThrows)
            userFromIdThrows();
        co_return copy(userEntity);
    }
    QCoro::Task<std::optional<PublicWebInstanceInfo>> getServerInformation(QString, bool) override {
        if (serverInformationThrows)
            serverInformationThrows();
        co_return copy(publicInfo);
    }
    QCoro::Task<std::optional<PamCheckoutPolicy>> getCheckoutPolicy(std::optional<QString>) override {
        co_return copy(policy);
    }
    QCoro::Task<std::optional<ZorvPamConfigurationEntity>> getPamGlobalSettings() override {
        co_return copy(pamSettings);
    }
    QCoro::Task<std::optional<ProviderViewModel>> getCheckoutProviderSummary(std::optional<QString> id) override {
        providerRequests.append(id);
        co_return copy(provider);
    }
    QCoro::Task<QList<ZorvPamUserSummary>> getApprovers(std::optional<QString>) override {
        ++approverCalls;
        co_return copy(approvers);
    }
    QCoro::Task<bool> resurrectDeletedEntry(QString connectionId, qint64 historyId) override {
        deletedCalls.append(QStringLiteral("restore %1 %2").arg(connectionId).arg(historyId));
        co_return copy(restoreAnswer);
    }
    QCoro::Task<bool> deleteDeletedEntryPermanently(QString connectionId, qint64 historyId, QString vaultId) override {
        deletedCalls.append(QStringLiteral("delete %1 %2 %3").arg(connectionId).arg(historyId).arg(vaultId));
        co_return copy(deleteAnswer);
    }
    QCoro::Task<std::optional<QByteArray>> exportDeletedEntriesLogs(std::optional<QString>, QString, int sortOrder,
                                                                    std::optional<QString>) override {
        exportSortOrders.append(sortOrder);
        co_return copy(exportBytes);
    }
};

class FakeLoginAccessCache : public ZorvLoginAccessCache {
public:
    std::optional<ZorvLoginAccessEntity> cached;
    int reads = 0;
    int writes = 0;
    QCoro::Task<std::optional<ZorvLoginAccessEntity>> getLoginAccessEntity() override {
        ++reads;
        co_return copy(cached);
    }
    QCoro::Task<void> putLoginAccessEntity(ZorvLoginAccessEntity entity) override {
        ++writes;
        cached = std::move(entity);
        co_return;
    }
};

class FakeZorvState : public ZorvStateContext {
public:
    bool offline = false;
    bool useCache = false;
    bool programOffline = false;
    std::optional<appdb::ZorvApplication> selected;
    std::optional<QString> accessToken;

    // The local store: vaults by id in insertion order.
    QList<ZorvVault> storedVaults;
    QStringList removedVaults;
    int putVaultsCalls = 0;
    QList<UserEntity> storedEntities;
    QList<ZorvAccountInfoEntity> storedUsers;
    std::optional<UserWebSettingsModel> cachedWebSettings;
    int webSettingsCacheReads = 0;
    int webSettingsCacheWrites = 0;
    FakeLoginAccessCache loginCache;

    // The server.
    QList<ZorvVault> serverVaults;
    std::function<void()> vaultsThrow;
    int vaultListCalls = 0;
    QHash<QString, QString> vaultPasswords;
    QStringList favorites;
    std::optional<DataSourceSettings> serverSettings;
    std::optional<ZorvAccountInfoEntity> account;
    int accountCalls = 0;
    std::optional<UserWebSettingsModel> serverWebSettings;
    std::function<void()> webSettingsThrow;
    int webSettingsCalls = 0;
    QList<UserWebSettingsModel> sentWebSettings;
    std::optional<ZorvPrivateWebInstanceInfo> privateInfo;
    int privateInfoCalls = 0;
    FakeServerCalls calls;
    int clearedFolders = 0;
    QList<std::optional<QString>> reachabilityIds;

    // The shell.
    std::optional<DataSourceSettings> shellSettings;
    QList<MenuIndex> menus;
    QList<std::shared_ptr<ZorvVault>> appStateVaults;
    bool passwordFormAnswer = false;
    int passwordForms = 0;

    bool isZorvOffline(const std::optional<QString>&) const override { return offline; }
    bool useCacheForZorvReads(const std::optional<QString>&) const override { return offline || useCache; }
    bool isOffline() const override { return programOffline; }
    QCoro::Task<std::optional<appdb::ZorvApplication>> getZorvApplication(std::optional<QString>) override {
        co_return copy(selected);
    }
    std::optional<QString> storedAccessToken(const QString&) override { return accessToken; }

    QCoro::Task<QList<ZorvVault>> getAllZorvVaults(std::optional<QString>) override { co_return copy(storedVaults); }
    QCoro::Task<void> putVaults(QList<ZorvVault> vaults, std::optional<QString>) override {
        ++putVaultsCalls;
        for (ZorvVault v : vaults) {
            const auto same = std::find_if(storedVaults.begin(), storedVaults.end(),
                                           [&](const ZorvVault& s) { return s.id == v.id; });
            if (same != storedVaults.end()) {
                v.masterPassword = same->masterPassword;
                *same = v;
            } else {
                storedVaults.append(v);
            }
        }
        co_return;
    }
    QCoro::Task<bool> removeZorvVaultAndData(QString vaultId, std::optional<QString>) override {
        removedVaults.append(vaultId);
        storedVaults.removeIf([&](const ZorvVault& v) { return v.id == vaultId; });
        co_return true;
    }
    QCoro::Task<std::optional<ZorvVault>> getZorvVaultById(std::optional<QString> vaultId) override {
        for (const ZorvVault& v : storedVaults) {
            if (v.id == vaultId)
                co_return copy(v);
        }
        co_return std::nullopt;
    }
    QCoro::Task<void> putUserEntity(UserEntity user) override {
        storedEntities.append(std::move(user));
        co_return;
    }
    QCoro::Task<void> putZorvUser(ZorvAccountInfoEntity info) override {
        storedUsers.append(std::move(info));
        co_return;
    }
    QCoro::Task<std::optional<UserWebSettingsModel>> getCachedUserWebSettings(std::optional<QString>) override {
        ++webSettingsCacheReads;
        co_return copy(cachedWebSettings);
    }
    QCoro::Task<void> putUserWebSettings(UserWebSettingsModel settings, std::optional<QString>) override {
        ++webSettingsCacheWrites;
        cachedWebSettings = std::move(settings);
        co_return;
    }
    ZorvLoginAccessCache& loginAccessCache() override { return loginCache; }

    QCoro::Task<QList<ZorvVault>> getVaultsByApplication(appdb::ZorvApplication, std::shared_ptr<CancelToken>,
                                                         bool) override {
        ++vaultListCalls;
        if (vaultsThrow)
            vaultsThrow();
        co_return copy(serverVaults);
    }
    QCoro::Task<bool> vaultLogin(QString vaultId, QString password) override {
        co_return vaultPasswords.value(vaultId) == password && !password.isEmpty();
    }
    QCoro::Task<QStringList> getFavoriteVaults() override { co_return copy(favorites); }
    QCoro::Task<std::optional<DataSourceSettings>>
    getDatasourceInformations(appdb::ZorvApplication, std::shared_ptr<CancelToken>, std::optional<bool>) override {
        co_return copy(serverSettings);
    }
    QCoro::Task<std::optional<ZorvAccountInfoEntity>> getUserAccount(std::optional<appdb::ZorvApplication>,
                                                                     std::optional<QString>, std::optional<QString>,
                                                                     bool) override {
        ++accountCalls;
        co_return copy(account);
    }
    QCoro::Task<std::optional<UserWebSettingsModel>>
    getUserWebSettings(std::optional<appdb::ZorvApplication>) override {
        ++webSettingsCalls;
        if (webSettingsThrow)
            webSettingsThrow();
        co_return copy(serverWebSettings);
    }
    QCoro::Task<bool> updateUserWebSettings(UserWebSettingsModel settings,
                                            std::optional<appdb::ZorvApplication>) override {
        sentWebSettings.append(std::move(settings));
        co_return true;
    }
    QCoro::Task<std::optional<ZorvPrivateWebInstanceInfo>>
    getPrivateServerInformation(std::optional<appdb::ZorvApplication>) override {
        ++privateInfoCalls;
        co_return copy(privateInfo);
    }
    ZorvServerCalls& serverCalls() override { return calls; }
    void clearCachedFolders() override { ++clearedFolders; }
    void setReachabilityApplicationId(std::optional<QString> appId) override { reachabilityIds.append(appId); }

    std::optional<DataSourceSettings> currentDataSourceSettings() const override { return shellSettings; }
    void navigateToMenuIndex(MenuIndex index, bool) override { menus.append(index); }
    void setCurrentAppStateVault(std::shared_ptr<ZorvVault> vault) override { appStateVaults.append(vault); }
    void clearCurrentAppStateEntry() override {}
    QCoro::Task<bool> showVaultPasswordForm(std::optional<QString>, std::shared_ptr<ZorvVault>) override {
        ++passwordForms;
        co_return copy(passwordFormAnswer);
    }
};

// Counts the notifications of a change notifier.
struct NotifyCounter {
    int count = 0;
    template <class N> explicit NotifyCounter(N& notifier) {
        QObject::connect(&notifier, &N::changed, [this] { ++count; });
    }
};

inline appdb::ZorvApplication zorvApp(QString version = QStringLiteral("2025.3.0.1"), QString userId = "u1") {
    appdb::ZorvApplication app;
    app.id = QStringLiteral("app1");
    app.serverUrl = QStringLiteral("https://zorv.example");
    app.serverVersion = std::move(version);
    app.userID = std::move(userId);
    return app;
}

} // namespace strovane::test
