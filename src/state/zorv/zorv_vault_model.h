#pragma once

// The vault state of the server being shown: its vaults grouped into ordinary and PAM vaults, the current vault,
// the password-protected vaults unlocked in this run (per server), and whether the user may use a user vault. It
// keeps the data source's local store in step with the server's list. One instance for the process; UI thread
// only. The vault records are shared with the screens, which see changes made to them here.

#include "core/rx/change_notifier.h"
#include "state/zorv/zorv_state_context.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>

namespace strovane::zorv {

class ZorvUserModel;
using SharedZorvVault = std::shared_ptr<ZorvVault>;

struct VaultsInformation {
    std::optional<UserEntity> userEntity;
    QList<SharedZorvVault> vaults;
};

class ZorvVaultModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    ZorvVaultModel(std::shared_ptr<ZorvStateContext> context, ZorvUserModel* userModel, QObject* parent = nullptr);

    QList<SharedZorvVault> vaults() const { return vaults_; }
    QList<SharedZorvVault> pamVaults() const { return pamVaults_; }
    QList<SharedZorvVault> allVaults() const { return allVaults_; }

    // The opened vault; else the first ordinary vault that is neither private nor the System Vault; else the first.
    SharedZorvVault currentVault() const;
    SharedZorvVault userVault() const;
    SharedZorvVault offlineUserVault() const;
    SharedZorvVault systemVault() const;
    SharedZorvVault getOne(const std::optional<QString>& vaultId) const;
    QCoro::Task<SharedZorvVault> getOneOffline(std::optional<QString> vaultId);

    QCoro::Task<void> initCurrentDataSourceVaults(appdb::ZorvApplication application, bool skipFinalNotify = false);
    QCoro::Task<VaultsInformation> getVaultsInformationByApplication(appdb::ZorvApplication application,
                                                                     std::shared_ptr<CancelToken> cancelToken = {});
    bool hasUserVaultAccess(const std::optional<DataSourceSettings>& dataSourceSettings,
                            const std::optional<UserEntity>& userEntity) const;
    bool userVaultAccessible() const { return userVaultAccessible_; }

    void setCurrentVault(SharedZorvVault vault, bool setAppState = true);
    void navigateToVault(SharedZorvVault vault);
    void setCurrentZorvAppId(std::optional<QString> appId);
    const std::optional<QString>& currentZorvAppId() const { return currentZorvAppId_; }
    void recomputeCurrentVaultLockState();
    bool isCurrentVaultLocked() const { return isCurrentVaultLocked_; }
    void setIsCurrentVaultLocked(bool locked);

    bool isVaultUnlocked(const SharedZorvVault& vault) const;
    QCoro::Task<bool> unlock(SharedZorvVault vault, QString password);
    void markVaultUnlocked(const SharedZorvVault& vault);
    // Asks for the password of a protected vault that is still locked (unless `prompt` is false: then false).
    QCoro::Task<bool> ensureVaultUnlocked(SharedZorvVault vault = {},
                                          std::function<void(const SharedZorvVault&)> onUnlock = {}, bool prompt = true,
                                          std::optional<QString> title = std::nullopt);
    void clearUnlockedVaultsFor(const std::optional<QString>& appId);

    void refreshVaultPermissions() { emit vaultPermissionsRefresh(true); }
    QCoro::Task<QSet<QString>> getFavoriteVaultsStrings();
    // Empties the lists and the current vault, without notifying; unlocked vaults stay.
    void resetVaultModel();

    static bool isPasswordProtected(const ZorvVault& vault);
    // The key of a vault among the unlocked ones: its id, else its id text.
    static std::optional<QString> unlockKey(const ZorvVault& vault);
    enum class SortOrder { online, offline };
    static void sortVaults(QList<SharedZorvVault>& vaults, SortOrder order);

signals:
    void vaultPermissionsRefresh(bool refresh);

private:
    struct FilterInput {
        const appdb::ZorvApplication* application;
        bool isOffline;
        std::optional<QList<ZorvVault>> localVaults;
        std::optional<DataSourceSettings> settings;
        std::optional<UserEntity> userEntity;
    };
    QCoro::Task<void> filterVaults(QList<SharedZorvVault>& vaults, FilterInput input);
    bool lockStateOf(const SharedZorvVault& vault) const;
    std::optional<UserEntity> currentUserEntity() const;

    std::shared_ptr<ZorvStateContext> context_;
    ZorvUserModel* userModel_;
    QList<SharedZorvVault> vaults_;
    QList<SharedZorvVault> pamVaults_;
    QList<SharedZorvVault> allVaults_;
    QHash<QString, QSet<QString>> unlockedVaultIds_;
    std::optional<QString> currentZorvAppId_;
    SharedZorvVault currentVault_;
    bool isCurrentVaultLocked_ = false;
    bool userVaultAccessible_ = false;
};

} // namespace strovane::zorv
