#include "store/cache/cloud_cache.h"

#include "store/appdb/app_database.h"
#include "store/business/from_ob.h"
#include "store/cache/cache_store.h"
#include "store/cache/cloud_from.h"
#include "store/cache/zorv_from.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/zorv/from_ob.h"

namespace strovane {

namespace {

using cache::removeTarget;
using cache::storeOf;
using obstore::Store;

void removeVaultPermissionsTree(Store& store, qint64 containerId) {
    if (containerId == 0)
        return;
    std::optional<OBVaultPermissions> container = store.box<OBVaultPermissions>().get(containerId);
    if (!container)
        return;
    for (obstore::ToMany<OBVaultPermissionAssignment>* list : {&container->users, &container->groups}) {
        for (const auto& assignment : list->items()) {
            removeTarget<OBVaultPermissionRole>(store, assignment->role);
            store.box<OBVaultPermissionAssignment>().remove(assignment->id);
        }
    }
    store.box<OBVaultPermissions>().remove(containerId);
}

void removeSystemPermissionsTree(Store& store, qint64 containerId) {
    if (containerId == 0)
        return;
    std::optional<OBSystemPermissions> container = store.box<OBSystemPermissions>().get(containerId);
    if (!container)
        return;
    for (obstore::ToMany<OBSystemPermissionAssignment>* list : {&container->users, &container->groups}) {
        for (const auto& assignment : list->items()) {
            removeTarget<OBSystemPermission>(store, assignment->permission);
            store.box<OBSystemPermissionAssignment>().remove(assignment->id);
        }
    }
    store.box<OBSystemPermissions>().remove(containerId);
}

// The list put stores only the parts the service sent: no aggregated permissions when there are none, and
// neither the visibility, the content type nor the offline and visit markers of the vault.
OBVault listedVaultRow(const biz::Vault& vault) {
    OBVault row = cache::obVaultFrom(vault);
    if (!vault.aggregatedUserPermissions)
        row.aggregatedUserPermissions.setTargetId(0);
    row.visibility = 0;
    row.vaultContentType = 0;
    row.isAllowedOffline = std::nullopt;
    row.recentlyViewedDate = std::nullopt;
    return row;
}

} // namespace

void CloudCache::removeVaultsInTx(Store& store, const std::vector<OBVault>& vaults) {
    for (const OBVault& vault : vaults) {
        removeVaultPermissionsTree(store, vault.vaultPermissions.targetId());
        removeTarget<OBVaultPermission>(store, vault.aggregatedUserPermissions);
        removeTarget<OBAudit>(store, vault.audit);
        removeTarget<OBPAMVaultConfigurations>(store, vault.pamConfigurations);
        removeTarget<OBVaultTransactionState>(store, vault.vaultTransactionStates);
        store.box<OBVault>().remove(vault.id);
    }
}

void CloudCache::removeZorvVaultsInTx(Store& store, const std::vector<OBZorvVault>& vaults) {
    for (const OBZorvVault& vault : vaults) {
        removeTarget<OBRepositorySettings>(store, vault.repositorySettings);
        store.box<OBZorvVault>().remove(vault.id);
    }
}

void CloudCache::removeUsersInTx(Store& store, std::vector<OBAuthenticatedUser>& users) {
    for (OBAuthenticatedUser& user : users) {
        for (const auto& group : user.groups.items()) {
            removeTarget<OBAudit>(store, group->audit);
            store.box<OBGroup>().remove(group->id);
        }
        removeTarget<OBAudit>(store, user.audit);
        removeTarget<OBSystemPermission>(store, user.systemPermission);
        removeTarget<OBUserSettings>(store, user.settings);
        store.box<OBAuthenticatedUser>().remove(user.id);
    }
}

void CloudCache::removeSystemSettingsInTx(Store& store, std::vector<OBSystemSettings>& all) {
    for (OBSystemSettings& s : all) {
        removeTarget<OBAudit>(store, s.audit);
        removeTarget<OBDefaultStatus>(store, s.defaultStatus);
        removeTarget<OBVandryNotification>(store, s.vandryNotification);
        removeTarget<OBOfflineSettings>(store, s.offlineSettings);
        if (OBPamConfigurations* pam = s.pamConfigurations.target())
            removeTarget<OBPamHeartbeat>(store, pam->heartbeat);
        removeTarget<OBPamConfigurations>(store, s.pamConfigurations);
        removeSystemPermissionsTree(store, s.systemPermissions.targetId());
        removeVaultPermissionsTree(store, s.systemVaultPermissions.targetId());
        removeTarget<OBStrovaneSettings>(store, s.strovaneSettings);
        removeTarget<OBMaxMindSettings>(store, s.maxMindSettings);
        store.box<OBSystemSettings>().remove(s.id);
    }
}

QCoro::Task<std::optional<biz::Vault>> CloudCache::getVault(QString vaultId, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBVault> row = store->box<OBVault>().query(OBVault_::vaultId.equals(vaultId)).build().findFirst();
    if (!row)
        co_return std::nullopt;
    co_return biz::vaultFromOB(*row);
}

QCoro::Task<void> CloudCache::putVault(biz::Vault vault, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto model = std::make_shared<biz::Vault>(std::move(vault));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model] {
        OBVault row = cache::obVaultFrom(*model);
        store->write([&] {
            removeVaultsInTx(*store, store->box<OBVault>().query(OBVault_::vaultId.equals(row.vaultId)).build().find());
            store->box<OBVault>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<void> CloudCache::putZorvVault(zorv::ZorvVault vault, std::optional<QString> appId,
                                           bool updateMasterPassword) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto model = std::make_shared<zorv::ZorvVault>(std::move(vault));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model, updateMasterPassword] {
        OBZorvVault row = cache::obZorvVaultFrom(*model);
        store->write([&] {
            std::vector<OBZorvVault> old =
                store->box<OBZorvVault>().query(OBZorvVault_::vaultId.equals(row.vaultId)).build().find();
            // Only the vault sign-in changes the stored master password.
            if (!updateMasterPassword)
                row.masterPassword = old.empty() ? std::nullopt : old.front().masterPassword;
            removeZorvVaultsInTx(*store, old);
            store->box<OBZorvVault>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<void> CloudCache::putBusinessVaults(QList<biz::Vault> vaults) {
    if (vaults.isEmpty())
        co_return;
    auto lookup = storeOf(std::nullopt);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    // Plain models go to the store's worker thread; the rows are built there, so no entity crosses threads, and a
    // retry after a full store builds fresh rows.
    auto models = std::make_shared<const QList<biz::Vault>>(std::move(vaults));
    auto write = ObjectBoxService::putWithDbFullRecoveryAsync(store, [store, models] {
        return store->runInTransactionAsync([models](Store& s) {
            std::vector<OBVault> rows;
            rows.reserve(size_t(models->size()));
            for (const biz::Vault& vault : *models)
                rows.push_back(listedVaultRow(vault));
            removeVaultsInTx(s, s.box<OBVault>().getAll());
            for (OBVault& row : rows)
                s.box<OBVault>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<QList<biz::Vault>> CloudCache::getAllVaults(std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    QList<biz::Vault> out;
    if (!store)
        co_return out;
    for (OBVault& row : store->box<OBVault>().getAll())
        out.append(biz::vaultFromOB(row));
    co_return out;
}

QCoro::Task<std::optional<QList<biz::Vault>>> CloudCache::getBusinessVaultsForApp(QString appId) {
    auto lookup = storeOf(appId);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    QList<biz::Vault> out;
    for (OBVault& row : store->box<OBVault>().getAll())
        out.append(biz::vaultFromOB(row));
    co_return out;
}

QCoro::Task<QList<CachedVaults>> CloudCache::getAllVaultsByApplication() {
    QList<CachedVaults> out;
    for (const QString& appId : ObjectBoxService::openApplicationIds()) {
        std::shared_ptr<Store> store = ObjectBoxService::openStoreOf(appId);
        if (!store)
            continue;
        CachedVaults vaults;
        vaults.appId = appId;
        for (OBVault& row : store->box<OBVault>().getAll())
            vaults.cloudVaults.append(biz::vaultFromOB(row));
        for (OBZorvVault& row : store->box<OBZorvVault>().getAll())
            vaults.serverVaults.append(*zorv::zorvVaultFromOB(row));
        out.append(std::move(vaults));
    }
    co_return out;
}

QCoro::Task<void> CloudCache::putUser(biz::AuthenticatedUser user) {
    auto lookup = storeOf(std::nullopt);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto model = std::make_shared<biz::AuthenticatedUser>(std::move(user));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model] {
        OBAuthenticatedUser row = cache::obAuthenticatedUserFrom(*model);
        store->write([&] {
            std::vector<OBAuthenticatedUser> old =
                store->box<OBAuthenticatedUser>().query(OBAuthenticatedUser_::userId.equals(row.userId)).build().find();
            removeUsersInTx(*store, old);
            store->box<OBAuthenticatedUser>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<std::optional<biz::AuthenticatedUser>> CloudCache::getUserById(std::optional<QString> userId,
                                                                           std::optional<QString> applicationId) {
    auto lookup = storeOf(std::move(applicationId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    if (!userId) {
        appdb::AppDatabase db;
        auto selectedTask = db.getSelectedApplicationContext();
        const std::optional<appdb::SelectedApplicationContext> selected = co_await std::move(selectedTask);
        userId = selected ? selected->userID.value_or(QString()) : QString();
    }
    std::optional<OBAuthenticatedUser> row =
        store->box<OBAuthenticatedUser>().query(OBAuthenticatedUser_::userId.equals(*userId)).build().findFirst();
    if (!row)
        co_return std::nullopt;
    co_return biz::authenticatedUserFromOB(*row);
}

QCoro::Task<void> CloudCache::putSystemSettings(biz::SystemSettings settings, std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    auto model = std::make_shared<biz::SystemSettings>(std::move(settings));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, model] {
        OBSystemSettings row = cache::obSystemSettingsFrom(*model);
        store->write([&] {
            std::vector<OBSystemSettings> old =
                store->box<OBSystemSettings>()
                    .query(OBSystemSettings_::systemSettingsId.equals(row.systemSettingsId))
                    .build()
                    .find();
            removeSystemSettingsInTx(*store, old);
            store->box<OBSystemSettings>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<std::optional<biz::SystemSettings>> CloudCache::getSystemSettings(std::optional<QString> appId) {
    auto lookup = storeOf(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBSystemSettings> row = store->box<OBSystemSettings>().query().build().findFirst();
    if (!row)
        co_return std::nullopt;
    co_return biz::systemSettingsFromOB(*row);
}

} // namespace strovane
