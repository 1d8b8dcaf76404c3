#include "store/service/local_database_service.h"

#include "store/appdb/app_database.h"
#include "store/cache/cloud_cache.h"
#include "store/cache/entry_cache.h"
#include "store/cache/zorv_cache.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"

namespace strovane {

namespace {

// Nobody waits for it: its failure was logged by the write itself and is dropped here.
QCoro::Task<void> writeVaultListInBackground(QList<biz::Vault> vaults) {
    try {
        auto put = CloudCache::putBusinessVaults(std::move(vaults));
        co_await std::move(put);
    } catch (const std::exception&) {
    }
}

} // namespace

QCoro::Task<void> LocalDatabaseService::openBusinessInstance(std::optional<QString> appId) {
    if (!appId)
        co_return;
    auto open = ObjectBoxService::openObjectBoxStore(*appId);
    co_await std::move(open);
}

QCoro::Task<void> LocalDatabaseService::openGlobalInstance() {
    auto open = ObjectBoxService::openGlobalObjectBoxStore();
    co_await std::move(open);
}

QCoro::Task<void> LocalDatabaseService::expireEntries() {
    auto expire = ObjectBoxService::expireAllEntries();
    co_await std::move(expire);
}

qint64 LocalDatabaseService::countVaultsForApp(const QString& appId, bool isZorv) {
    return ObjectBoxService::countVaultsForApp(appId, isZorv);
}

QCoro::Task<void> LocalDatabaseService::putEntries(std::optional<QString> vaultId,
                                                   QList<std::optional<biz::Entry>> entries,
                                                   std::optional<appdb::BusinessApplication> businessApplication,
                                                   std::optional<appdb::ZorvApplication> zorvApplication) {
    auto put = EntryCache::putEntries(std::move(vaultId), std::move(entries), std::move(businessApplication),
                                      std::move(zorvApplication));
    co_await std::move(put);
}

QCoro::Task<void> LocalDatabaseService::putEntry(std::optional<QString> vaultId, biz::Entry entry) {
    auto put = EntryCache::putEntry(std::move(vaultId), std::move(entry));
    co_await std::move(put);
}

QCoro::Task<void> LocalDatabaseService::deleteEntryById(biz::Entry entry) {
    auto remove = EntryCache::deleteEntryById(std::move(entry));
    co_await std::move(remove);
}

QCoro::Task<void> LocalDatabaseService::deleteEntriesAndChildren(QString vaultId, QStringList entryIds, QString appId) {
    auto remove = EntryCache::deleteEntriesAndChildren(std::move(vaultId), std::move(entryIds), std::move(appId));
    co_await std::move(remove);
}

QCoro::Task<QList<biz::Entry>>
LocalDatabaseService::getEntriesFromVaultId(std::optional<QString> vaultId,
                                            std::optional<appdb::BusinessApplication> businessApplication,
                                            std::optional<appdb::ZorvApplication> zorvApplication, bool excludeRoot) {
    auto read = EntryCache::getEntriesFromVaultId(vaultId.value_or(QString()), std::move(businessApplication),
                                                  std::move(zorvApplication));
    QList<biz::Entry> entries = co_await std::move(read);
    if (excludeRoot)
        entries.removeIf([](const biz::Entry& e) { return e.isRootEntry(); });
    co_return entries;
}

QCoro::Task<std::optional<biz::Entry>> LocalDatabaseService::getEntryFromId(std::optional<QString> entryId,
                                                                            std::optional<QString> appId) {
    auto read = EntryCache::getEntryFromId(std::move(entryId), std::move(appId));
    std::optional<biz::Entry> entry = co_await std::move(read);
    co_return entry;
}

QCoro::Task<std::optional<QList<biz::Entry>>> LocalDatabaseService::getAllEntries() {
    auto read = EntryCache::getAllEntries();
    std::optional<QList<biz::Entry>> entries = co_await std::move(read);
    co_return entries;
}

QCoro::Task<std::optional<biz::Vault>> LocalDatabaseService::getVaultById(std::optional<QString> vaultId,
                                                                          std::optional<QString> appId) {
    auto read = CloudCache::getVault(vaultId.value_or(QString()), std::move(appId));
    std::optional<biz::Vault> vault = co_await std::move(read);
    co_return vault;
}

QCoro::Task<void> LocalDatabaseService::putVault(biz::Vault vault, std::optional<QString> appId) {
    auto put = CloudCache::putVault(std::move(vault), std::move(appId));
    co_await std::move(put);
}

QCoro::Task<void> LocalDatabaseService::putVaults(QList<biz::Vault> cloudVaults, QList<zorv::ZorvVault> serverVaults,
                                                  std::optional<QString> appId) {
    if (StoreNotices::current().isZorv()) {
        auto put = ZorvCache::putZorvVaults(std::move(serverVaults), std::move(appId));
        co_await std::move(put);
        co_return;
    }
    cloudVaults.removeIf([](const biz::Vault& v) { return !v.isOfflineEligible(); });
    auto allowed = StoreNotices::current().cloudUserCanAccessOffline();
    const bool canAccessOffline = co_await std::move(allowed);
    if (!canAccessOffline)
        co_return;
    // Started, not awaited: the caller goes on while the list is written.
    writeVaultListInBackground(std::move(cloudVaults));
}

QCoro::Task<QList<biz::Vault>> LocalDatabaseService::getAllVaults(std::optional<QString> appId) {
    auto read = CloudCache::getAllVaults(std::move(appId));
    QList<biz::Vault> vaults = co_await std::move(read);
    co_return vaults;
}

QCoro::Task<std::optional<QList<biz::Vault>>> LocalDatabaseService::getBusinessVaultsForApp(QString appId) {
    auto read = CloudCache::getBusinessVaultsForApp(std::move(appId));
    std::optional<QList<biz::Vault>> vaults = co_await std::move(read);
    co_return vaults;
}

QCoro::Task<void> LocalDatabaseService::putUser(biz::AuthenticatedUser user) {
    auto put = CloudCache::putUser(std::move(user));
    co_await std::move(put);
}

QCoro::Task<std::optional<biz::AuthenticatedUser>> LocalDatabaseService::getUserById(std::optional<QString> userId) {
    auto read = CloudCache::getUserById(std::move(userId), std::nullopt);
    std::optional<biz::AuthenticatedUser> user = co_await std::move(read);
    co_return user;
}

QCoro::Task<void> LocalDatabaseService::putSystemSettings(std::optional<biz::SystemSettings> settings,
                                                          std::optional<QString> appId) {
    if (!settings)
        co_return;
    auto put = CloudCache::putSystemSettings(std::move(*settings), std::move(appId));
    co_await std::move(put);
}

QCoro::Task<std::optional<biz::SystemSettings>>
LocalDatabaseService::getSystemSettings(std::optional<appdb::BusinessApplication> app) {
    auto read = CloudCache::getSystemSettings(app ? app->id : std::nullopt);
    std::optional<biz::SystemSettings> settings = co_await std::move(read);
    co_return settings;
}

QCoro::Task<QList<CachedVaults>> LocalDatabaseService::getAllVaultsByApplication() {
    auto read = CloudCache::getAllVaultsByApplication();
    QList<CachedVaults> vaults = co_await std::move(read);
    co_return vaults;
}

QCoro::Task<std::optional<zorv::ZorvVault>> LocalDatabaseService::getZorvVaultById(std::optional<QString> vaultId,
                                                                                   std::optional<QString> appId) {
    auto read = ZorvCache::getZorvVault(vaultId.value_or(QString()), std::move(appId));
    std::optional<zorv::ZorvVault> vault = co_await std::move(read);
    co_return vault;
}

QCoro::Task<QList<zorv::ZorvVault>> LocalDatabaseService::getAllZorvVaults(std::optional<QString> appId) {
    auto read = ZorvCache::getAllZorvVaults(std::move(appId));
    QList<zorv::ZorvVault> vaults = co_await std::move(read);
    co_return vaults;
}

QCoro::Task<std::optional<zorv::UserEntity>> LocalDatabaseService::getUserEntity(std::optional<QString> userId) {
    auto read = ZorvCache::getUserEntity(std::move(userId));
    std::optional<zorv::UserEntity> user = co_await std::move(read);
    co_return user;
}

QCoro::Task<std::optional<zorv::UserEntity>> LocalDatabaseService::getUserEntityById(std::optional<QString> userId) {
    if (!userId)
        co_return std::nullopt;
    auto read = ZorvCache::getUserEntityById(std::move(userId));
    std::optional<zorv::UserEntity> user = co_await std::move(read);
    co_return user;
}

QCoro::Task<std::optional<zorv::ZorvAccountInfoEntity>>
LocalDatabaseService::getZorvUserById(std::optional<QString> userId) {
    if (!userId) {
        appdb::AppDatabase db;
        auto selectedTask = db.getSelectedApplicationContext();
        const std::optional<appdb::SelectedApplicationContext> selected = co_await std::move(selectedTask);
        if (selected)
            userId = selected->userID;
    }
    auto read = ZorvCache::getZorvUserById(std::move(userId));
    std::optional<zorv::ZorvAccountInfoEntity> info = co_await std::move(read);
    co_return info;
}

QCoro::Task<std::optional<zorv::DataSourceSettings>>
LocalDatabaseService::getDataSourceSettings(std::optional<appdb::ZorvApplication> zorvApplication) {
    auto read = ZorvCache::getDataSourceSettings(zorvApplication ? zorvApplication->id : std::nullopt);
    std::optional<zorv::DataSourceSettings> settings = co_await std::move(read);
    co_return settings;
}

QCoro::Task<bool> LocalDatabaseService::isZorvCacheReady(std::optional<appdb::ZorvApplication> app) {
    if (!app || !app->userID || !app->id)
        co_return false;
    // The given server's own store is asked, whichever data source is selected: the switcher asks before the
    // selection changes.
    std::shared_ptr<obstore::Store> store = ObjectBoxService::openStoreOf(*app->id);
    if (!store)
        co_return false;
    const QString userId = *app->userID;
    if (store->box<OBZorvAccountInfoEntity>().query(OBZorvAccountInfoEntity_::userId.equals(userId)).build().count() ==
        0)
        co_return false;
    if (store->box<OBUserEntity>().query(OBUserEntity_::userId.equals(userId)).build().count() == 0)
        co_return false;
    co_return ObjectBoxService::countVaultsForApp(*app->id, true) != 0;
}

QCoro::Task<bool> LocalDatabaseService::isVandryCacheReady(std::optional<appdb::BusinessApplication> app) {
    if (!app || !app->userId || !app->id)
        co_return false;
    std::shared_ptr<obstore::Store> store = ObjectBoxService::openStoreOf(*app->id);
    if (!store)
        co_return false;
    const std::optional<OBAuthenticatedUser> user =
        store->box<OBAuthenticatedUser>().query(OBAuthenticatedUser_::userId.equals(*app->userId)).build().findFirst();
    if (!user || !user->canAccessOffline)
        co_return false;
    if (store->box<OBSystemSettings>().count() == 0)
        co_return false;
    co_return ObjectBoxService::countVaultsForApp(*app->id, false) != 0;
}

} // namespace strovane
