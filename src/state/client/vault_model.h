#pragma once

#include "core/rx/change_notifier.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/system_settings.h"
#include "model/business/generated/vault.h"
#include "net/net_services.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

using SharedVault = std::shared_ptr<biz::Vault>;

// The cloud vault service's calls ("/vaults").
class CloudVaultService {
public:
    virtual ~CloudVaultService() = default;
    virtual QCoro::Task<QList<SharedVault>> getAll(BusinessApplicationInfo application) = 0;
    virtual QCoro::Task<SharedVault> getOne(QString id) = 0;
    virtual QCoro::Task<QList<SharedVault>> getPublicVaults() = 0;
};

// What the vault model reads from the rest of the program: the offline state, the local store, the current cloud user
// and settings, the vault permission check, the remembered vault of the data source, and the user and settings of
// any cloud data source.
class VaultModelContext {
public:
    virtual ~VaultModelContext() = default;
    // Cloud reads come from the cache (offline, disconnected or told to).
    virtual bool useCacheForReads() const = 0;
    virtual bool isOffline() const = 0;
    virtual std::optional<QList<SharedVault>> cachedVaultsForApp(const QString& applicationId) = 0;
    virtual QList<SharedVault> allCachedVaults() = 0;
    virtual SharedVault cachedVault(const QString& id) = 0;
    virtual void putVaults(const QList<SharedVault>& vaults) = 0;
    virtual std::shared_ptr<biz::AuthenticatedUser> currentUser() const = 0;
    virtual std::optional<biz::SystemSettings> currentSettings() const = 0;
    virtual bool canViewVault(const biz::AuthenticatedUser* user, const biz::Vault& vault) const = 0;
    virtual void setAppStateVault(SharedVault vault) = 0;
    virtual QCoro::Task<std::shared_ptr<biz::AuthenticatedUser>> getUser(BusinessApplicationInfo application,
                                                                         bool isOffline) = 0;
    virtual QCoro::Task<std::optional<biz::SystemSettings>>
    getSettings(BusinessApplicationInfo application, std::shared_ptr<biz::AuthenticatedUser> user, bool isOffline) = 0;
};

struct VaultsInformation {
    std::shared_ptr<biz::AuthenticatedUser> user;
    QList<SharedVault> vaults;
};

// The vaults of the active cloud data source: filtered, relabelled and sorted, with the current vault. UI thread
// only.
class VaultModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    VaultModel(std::shared_ptr<CloudVaultService> vaultService, std::shared_ptr<VaultModelContext> context,
               QObject* parent = nullptr);

    const QList<SharedVault>& vaults() const { return vaults_; }
    // The selected vault; when none is set, the first usable shared vault becomes it (without notification).
    SharedVault currentVault();
    QCoro::Task<void> setCurrentVault(SharedVault vault, bool setAppState = true);
    QCoro::Task<void> updateCurrentVaultFromHttp(QString vaultId);
    void resetVaultModel();
    SharedVault getOneAsync(const QString& id) const;
    QCoro::Task<SharedVault> getOne(QString id, bool forceGet = false);
    QCoro::Task<SharedVault> getOneOffline(QString id);
    SharedVault userVault() const;
    SharedVault systemVault() const;
    QList<SharedVault> getSharedVaults() const;
    QList<SharedVault> getSelectorVaultsWithViewPermissions() const;
    QCoro::Task<QList<SharedVault>> getPublicVault();

    // Stores the answer and notifies.
    bool isUserVaultAvailable(const std::optional<biz::SystemSettings>& settings, const biz::AuthenticatedUser* user);
    bool userVaultAvailable() const { return userVaultAvailable_; }

    QCoro::Task<void> initCurrentDataSourceVaults(BusinessApplicationInfo application);
    QCoro::Task<VaultsInformation> getVaultsInformationByApplication(BusinessApplicationInfo application);

    enum class VaultSort { offline, sortPriority, name };
    static void sortVaults(QList<SharedVault>& vaults, VaultSort sort);

    // Own vault, system vault, then usable shared vaults; relabelled or removed by the user's rights.
    QList<SharedVault> filterVaults(const QList<SharedVault>& vaults, bool offline,
                                    const std::optional<biz::SystemSettings>& settings,
                                    const std::shared_ptr<biz::AuthenticatedUser>& user);

private:
    std::shared_ptr<CloudVaultService> vaultService_;
    std::shared_ptr<VaultModelContext> context_;
    QList<SharedVault> vaults_;
    SharedVault currentVault_;
    bool userVaultAvailable_ = false;
};

} // namespace strovane
