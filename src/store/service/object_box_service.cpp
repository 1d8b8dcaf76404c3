#include "store/service/object_box_service.h"

#include "core/async/shared_result.h"
#include "core/log/log_helper.h"
#include "core/paths/app_paths.h"
#include "core/time/clock.h"
#include "store/appdb/app_database.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_open_store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/store_notices.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace strovane {

namespace {

using obstore::Store;

struct Stores {
    // Insertion order is map order.
    std::vector<std::pair<QString, std::shared_ptr<Store>>> byApplication;
    std::shared_ptr<Store> global;
    QHash<QString, SharedResult<bool>> pendingOpens;
    std::optional<SharedResult<bool>> pendingGlobal;
    Clock* clock = nullptr;

    std::shared_ptr<Store> find(const QString& appId) const {
        for (const auto& [id, store] : byApplication) {
            if (id == appId)
                return store;
        }
        return nullptr;
    }
    void put(const QString& appId, std::shared_ptr<Store> store) {
        for (auto& [id, existing] : byApplication) {
            if (id == appId) {
                existing = std::move(store);
                return;
            }
        }
        byApplication.emplace_back(appId, std::move(store));
    }
    void erase(const QString& appId) {
        std::erase_if(byApplication, [&](const auto& pair) { return pair.first == appId; });
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

QString errorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const obstore::StoreException& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The engine's reports that the stored schema differs from the model.
bool isSchemaMismatch(const QString& message) {
    for (const char* phrase : {"last entity ID", "last index ID", "last property ID", "does not match existing UID"}) {
        if (message.contains(QLatin1String(phrase)))
            return true;
    }
    return false;
}

// Opens a store; on a schema mismatch (an object-database error naming one of the four phrases) deletes the
// directory and opens once more. `logPrefix` starts the log line of the first failure.
QCoro::Task<std::shared_ptr<Store>> openWithRebuild(QString directory, std::optional<qint64> limit, QString logPrefix,
                                                    std::function<void()> beforeRebuild) {
    std::exception_ptr failure;
    bool mismatch = false;
    try {
        auto open = openStore(directory, limit);
        std::shared_ptr<Store> store = co_await std::move(open);
        co_return store;
    } catch (const obstore::StoreException& e) {
        LogHelper::writeInLog(logPrefix + e.message());
        mismatch = isSchemaMismatch(e.message());
        failure = std::current_exception();
    }
    if (!mismatch)
        std::rethrow_exception(failure);
    QDir dir(directory);
    if (dir.exists())
        dir.removeRecursively();
    if (beforeRebuild)
        beforeRebuild();
    auto reopen = openStore(directory, limit);
    std::shared_ptr<Store> store = co_await std::move(reopen);
    co_return store;
}

template <typename T> void removeAllOf(Store& store) {
    store.box<T>().removeAll();
}

template <typename T> void collectTarget(QSet<qint64>& set, const obstore::ToOne<T>& holder) {
    if (holder.targetId() != 0)
        set.insert(holder.targetId());
}

std::vector<qint64> sorted(const QSet<qint64>& set) {
    std::vector<qint64> ids(set.cbegin(), set.cend());
    std::sort(ids.begin(), ids.end());
    return ids;
}

template <typename T> void removeIds(Store& store, const QSet<qint64>& ids) {
    if (!ids.isEmpty())
        store.box<T>().removeMany(sorted(ids));
}

QCoro::Task<void> drainAndClose(const QString& name, const std::shared_ptr<Store>& store) {
    try {
        auto drain = store->awaitQueueCompletion();
        co_await std::move(drain);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("closeAll: awaitQueueCompletion failed for ") + name +
                              QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    try {
        store->close();
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("closeAll: close failed for ") + name + QStringLiteral(": ") +
                              QString::fromUtf8(e.what()));
    }
}

} // namespace

Clock& ObjectBoxService::clock() {
    Clock* c = stores().clock;
    return c ? *c : Clock::system();
}

void ObjectBoxService::setClockForTesting(Clock* clock) {
    stores().clock = clock;
}

QString ObjectBoxService::storeDirectory(const QString& appId) {
    return AppPaths::applicationSupportDirectory() + QStringLiteral("/objectbox_") + appId;
}

QString ObjectBoxService::globalStoreDirectory() {
    return AppPaths::applicationSupportDirectory() + QStringLiteral("/objectbox_global");
}

QStringList ObjectBoxService::openApplicationIds() {
    QStringList ids;
    for (const auto& pair : stores().byApplication)
        ids.append(pair.first);
    return ids;
}

QCoro::Task<void> ObjectBoxService::openObjectBoxStore(QString appId) {
    Stores& s = stores();
    if (s.find(appId))
        co_return;
    // A second caller while the first opens waits for it: the engine refuses a directory open twice.
    if (s.pendingOpens.contains(appId)) {
        const SharedResult<bool> pending = s.pendingOpens.value(appId);
        co_await pending;
        co_return;
    }
    SharedResult<bool> pending;
    s.pendingOpens.insert(appId, pending);
    std::exception_ptr failure;
    try {
        AppPaths::ensureDirectory(AppPaths::applicationSupportDirectory());
        auto open = openWithRebuild(storeDirectory(appId), kMaxDbSizeInKb, QStringLiteral("ObjectBoxError: "),
                                    [appId] { stores().erase(appId); });
        std::shared_ptr<Store> store = co_await std::move(open);
        if (!stores().find(appId))
            stores().put(appId, store);
    } catch (...) {
        failure = std::current_exception();
    }
    stores().pendingOpens.remove(appId);
    if (failure) {
        pending.completeWithError(failure);
        std::rethrow_exception(failure);
    }
    pending.complete(true);
}

std::shared_ptr<Store> ObjectBoxService::openStoreOf(const QString& appId) {
    return stores().find(appId);
}

QCoro::Task<std::shared_ptr<Store>> ObjectBoxService::getObjectBoxInstance(std::optional<QString> appId) {
    if (!appId) {
        appdb::AppDatabase db;
        auto selectedTask = db.getSelectedApplicationContext();
        const std::optional<appdb::SelectedApplicationContext> selected = co_await std::move(selectedTask);
        if (!selected)
            co_return std::shared_ptr<Store>();
        appId = selected->id.value_or(QString());
    }
    std::shared_ptr<Store> store = stores().find(*appId);
    if (!store)
        LogHelper::writeInLog(QStringLiteral("ObjectBox store instance not found for application ") + *appId +
                              QStringLiteral("."));
    co_return store;
}

QCoro::Task<void> ObjectBoxService::openGlobalObjectBoxStore() {
    Stores& s = stores();
    if (s.global)
        co_return;
    if (s.pendingGlobal) {
        const SharedResult<bool> pending = *s.pendingGlobal;
        co_await pending;
        co_return;
    }
    SharedResult<bool> pending;
    s.pendingGlobal = pending;
    std::exception_ptr failure;
    try {
        AppPaths::ensureDirectory(AppPaths::applicationSupportDirectory());
        auto open = openWithRebuild(globalStoreDirectory(), std::nullopt,
                                    QStringLiteral("ObjectBoxError (Global Store): "), {});
        std::shared_ptr<Store> store = co_await std::move(open);
        if (!stores().global)
            stores().global = store;
    } catch (...) {
        failure = std::current_exception();
    }
    stores().pendingGlobal.reset();
    if (failure) {
        pending.completeWithError(failure);
        std::rethrow_exception(failure);
    }
    pending.complete(true);
}

QCoro::Task<std::shared_ptr<Store>> ObjectBoxService::getGlobalObjectBoxInstance() {
    if (!stores().global) {
        auto open = openGlobalObjectBoxStore();
        co_await std::move(open);
    }
    // A copy: the coroutine return moves from what it is given.
    std::shared_ptr<Store> global = stores().global;
    co_return global;
}

bool ObjectBoxService::isDbFullException(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const obstore::DbFullException&) {
        return true;
    } catch (const obstore::StorageException& e) {
        return e.code() == obstore::DbFullException::kCode || e.message().contains(QLatin1String("DbFull")) ||
               e.message().contains(QLatin1String("10101"));
    } catch (...) {
        const QString text = errorText(std::current_exception());
        return text.contains(QLatin1String("DbFull")) || text.contains(QLatin1String("10101"));
    }
}

namespace {
QCoro::Task<void> runNow(std::function<void()> write) {
    write();
    co_return;
}
} // namespace

QCoro::Task<void> ObjectBoxService::putWithDbFullRecovery(std::shared_ptr<Store> store, std::function<void()> write) {
    auto recovered = putWithDbFullRecoveryAsync(std::move(store), [write = std::move(write)] { return runNow(write); });
    co_await std::move(recovered);
}

QCoro::Task<void> ObjectBoxService::putWithDbFullRecoveryAsync(std::shared_ptr<Store> store,
                                                               std::function<QCoro::Task<void>()> write) {
    std::exception_ptr first;
    try {
        auto attempt = write();
        co_await std::move(attempt);
        co_return;
    } catch (...) {
        first = std::current_exception();
    }
    if (!isDbFullException(first)) {
        LogHelper::writeInLog(QStringLiteral("ObjectBox write error: ") + errorText(first));
        std::rethrow_exception(first);
    }
    LogHelper::writeInLog(QStringLiteral("DbFull detected, cleaning expired entries and retrying: ") +
                          errorText(first));
    try {
        cleanExpiredEntries(*store);
        auto retry = write();
        co_await std::move(retry);
    } catch (...) {
        LogHelper::writeInLog(QStringLiteral("Write failed after DbFull cleanup: ") +
                              errorText(std::current_exception()));
        StoreNotices::current().showToast(QStringLiteral("DeviceStorageIsFull"), 5000);
    }
    co_return;
}

void ObjectBoxService::cleanExpiredEntries(Store& store) {
    const QDateTime cutoff = expiryCutoff(kDbFullCleanupDays);
    std::vector<OBEntry> expired =
        store.box<OBEntry>().query(OBEntry_::offlineCreationDate.lessThan(cutoff)).build().find();
    if (expired.empty())
        return;
    store.write([&] { removeEntriesAndDependentsInTx(store, expired); });
}

void ObjectBoxService::removeEntriesAndDependentsInTx(Store& store, const std::vector<OBEntry>& entries) {
    if (entries.empty())
        return;
    QSet<qint64> entryIds, metadataIds, auditIds, permissionIds, temporaryIds;
    for (const OBEntry& entry : entries) {
        if (entry.id != 0)
            entryIds.insert(entry.id);
        collectTarget(metadataIds, entry.metadata);
        collectTarget(auditIds, entry.audit);
        collectTarget(permissionIds, entry.aggregatedUserPermissions);
        collectTarget(temporaryIds, entry.aggregatedUserTemporaryPermissions);
    }
    QSet<qint64> containerIds, assignmentIds, roleIds, expireIds;
    for (const std::optional<OBEntryMetaData>& metadata : store.box<OBEntryMetaData>().getMany(sorted(metadataIds))) {
        if (metadata)
            collectTarget(containerIds, metadata->permissions);
    }
    for (std::optional<OBEntryPermissions>& container : store.box<OBEntryPermissions>().getMany(sorted(containerIds))) {
        if (!container)
            continue;
        for (obstore::ToMany<OBEntryPermissionAssignment>* list : {&container->users, &container->groups}) {
            for (const auto& assignment : list->items()) {
                if (assignment->id != 0)
                    assignmentIds.insert(assignment->id);
                collectTarget(roleIds, assignment->permissionRole);
            }
        }
    }
    for (const std::optional<OBEntryTemporaryPermission>& t :
         store.box<OBEntryTemporaryPermission>().getMany(sorted(temporaryIds))) {
        if (!t)
            continue;
        for (const obstore::ToOne<OBExpireBool>* flag :
             {&t->addEntries, &t->deleteEntries, &t->editEntries, &t->executeEntries, &t->manageAttachments,
              &t->manageDocumentation, &t->viewEntries, &t->viewEntryHistory, &t->viewEntryLogs, &t->viewPassword,
              &t->viewPasswordHistory, &t->viewSensitive, &t->viewSensitiveHistory, &t->forceCheckin,
              &t->approveCheckout, &t->temporaryAccessApprover, &t->viewRecordings, &t->editVPNSSHGatewayConfiguration,
              &t->editSessionRecordingConfiguration})
            collectTarget(expireIds, *flag);
    }
    removeIds<OBEntry>(store, entryIds);
    removeIds<OBEntryPermissionAssignment>(store, assignmentIds);
    removeIds<OBEntryPermissionRole>(store, roleIds);
    removeIds<OBEntryPermissions>(store, containerIds);
    removeIds<OBEntryMetaData>(store, metadataIds);
    removeIds<OBEntryPermission>(store, permissionIds);
    removeIds<OBEntryTemporaryPermission>(store, temporaryIds);
    removeIds<OBExpireBool>(store, expireIds);
    removeIds<OBAudit>(store, auditIds);
}

void ObjectBoxService::clearStoreContentsTx(Store& store) {
    removeAllOf<OBVaultPermissionRole>(store);
    removeAllOf<OBVaultPermissionAssignment>(store);
    removeAllOf<OBVaultPermissions>(store);
    removeAllOf<OBVault>(store);
    removeAllOf<OBZorvVault>(store);
    removeAllOf<OBAudit>(store);
    removeAllOf<OBVaultPermission>(store);
    removeAllOf<OBPAMVaultConfigurations>(store);
    removeAllOf<OBVaultTransactionState>(store);
    removeAllOf<OBEntry>(store);
    removeAllOf<OBEntryMetaData>(store);
    removeAllOf<OBEntryPermission>(store);
    removeAllOf<OBEntryPermissionAssignment>(store);
    removeAllOf<OBEntryPermissions>(store);
    removeAllOf<OBEntryTemporaryPermission>(store);
    removeAllOf<OBEntryPermissionRole>(store);
    removeAllOf<OBExpireBool>(store);
    removeAllOf<OBAuthenticatedUser>(store);
    removeAllOf<OBSystemSettings>(store);
    removeAllOf<OBVandryNotification>(store);
    removeAllOf<OBSystemPermission>(store);
    removeAllOf<OBSystemPermissions>(store);
    removeAllOf<OBSystemPermissionAssignment>(store);
    removeAllOf<OBStrovaneSettings>(store);
    removeAllOf<OBOfflineSettings>(store);
    removeAllOf<OBPartialConnectionMetaInformationData>(store);
    removeAllOf<OBPartialConnectionModelCollection>(store);
    removeAllOf<OBPartialConnectionModel>(store);
    removeAllOf<OBZorvAdministrativePermissionAssignment>(store);
    removeAllOf<OBZorvAdministrativePermissionsMeta>(store);
}

QCoro::Task<void> ObjectBoxService::recreateStore(QString appId, std::shared_ptr<Store> store) {
    const QString directory = store->directory();
    try {
        auto drain = store->awaitQueueCompletion();
        co_await std::move(drain);
    } catch (...) {
    }
    store->close();
    QDir dir(directory);
    if (dir.exists() && !dir.removeRecursively())
        LogHelper::writeInLog(QStringLiteral("Failed to delete ObjectBox directory ") + directory +
                              QStringLiteral(": some files could not be removed"));
    // A failed reopen leaves the closed store in the map; it refuses further use with a StoreException.
    auto open = openStore(directory, kMaxDbSizeInKb);
    std::shared_ptr<Store> fresh = co_await std::move(open);
    stores().put(appId, fresh);
}

namespace {
QCoro::Task<void> wipe(QString appId, std::shared_ptr<Store> store) {
    auto clear = store->runInTransactionAsync([](Store& s) { ObjectBoxService::clearStoreContentsTx(s); });
    co_await std::move(clear);
    auto recreate = ObjectBoxService::recreateStore(appId, store);
    co_await std::move(recreate);
}
} // namespace

QCoro::Task<void> ObjectBoxService::cleanObjectBoxDatabase() {
    const auto pairs = stores().byApplication;
    for (const auto& [appId, store] : pairs) {
        auto task = wipe(appId, store);
        co_await std::move(task);
    }
    StoreNotices::current().showToast(QStringLiteral("TheOfflineCacheWasSuccessfullyCleared"), 3000);
}

QCoro::Task<void> ObjectBoxService::clearOfflineCacheForApp(QString appId) {
    std::shared_ptr<Store> store = stores().find(appId);
    if (!store)
        co_return;
    auto task = wipe(appId, store);
    co_await std::move(task);
    StoreNotices::current().showToast(QStringLiteral("TheOfflineCacheWasSuccessfullyCleared"), 3000);
}

QCoro::Task<void> ObjectBoxService::closeAll() {
    const auto pairs = stores().byApplication;
    for (const auto& [appId, store] : pairs) {
        auto task = drainAndClose(appId, store);
        co_await std::move(task);
    }
    stores().byApplication.clear();
    if (std::shared_ptr<Store> global = stores().global) {
        auto task = drainAndClose(QStringLiteral("_globalStore"), global);
        co_await std::move(task);
        stores().global.reset();
    }
}

// ---------------------------------------------------------------- expiry

QDateTime ObjectBoxService::expiryCutoff(int days) {
    const qint64 nowMs = clock().now().toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(nowMs - qint64(days) * 86400000LL);
}

bool ObjectBoxService::isExpired(const std::optional<QDateTime>& offlineCreationDate, int days) {
    const qint64 created = offlineCreationDate ? offlineCreationDate->toMSecsSinceEpoch() : 0;
    return created < expiryCutoff(days).toMSecsSinceEpoch();
}

QCoro::Task<void> ObjectBoxService::expireAllEntries() {
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0);
    const auto pairs = stores().byApplication;
    for (const auto& [appId, store] : pairs) {
        std::vector<OBEntry> entries = store->box<OBEntry>().getAll();
        for (OBEntry& entry : entries)
            entry.offlineCreationDate = epoch;
        store->box<OBEntry>().putMany(entries);
        std::vector<OBPartialConnectionModelCollection> trees =
            store->box<OBPartialConnectionModelCollection>().getAll();
        for (OBPartialConnectionModelCollection& tree : trees)
            tree.offlineCreationDate = epoch;
        store->box<OBPartialConnectionModelCollection>().putMany(trees);
    }
    StoreNotices::current().showToast(QStringLiteral("Offline cache successfully expired!"), 3000);
    co_return;
}

QCoro::Task<qint64> ObjectBoxService::getOfflineVaultsCount() {
    auto lookup = getObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return 0;
    if (StoreNotices::current().isZorv())
        co_return store->box<OBZorvVault>().query(OBZorvVault_::offlineEntriesLoaded.isTrue()).build().count();
    co_return store->box<OBVault>().query(OBVault_::offlineEntriesLoaded.isTrue()).build().count();
}

qint64 ObjectBoxService::countVaultsForApp(const QString& appId, bool isZorv) {
    std::shared_ptr<Store> store = stores().find(appId);
    if (!store)
        return 0;
    return isZorv ? store->box<OBZorvVault>().count() : store->box<OBVault>().count();
}

// ---------------------------------------------------------------- global recent entries

QCoro::Task<void> ObjectBoxService::putGlobalRecentEntry(QString entryId, QString entryName, QString appId,
                                                         QString appName, QString appType, QString vaultId,
                                                         QString vaultName) {
    auto lookup = getGlobalObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    std::optional<OBGlobalRecentEntry> found =
        store->box<OBGlobalRecentEntry>().query(OBGlobalRecentEntry_::entryId.equals(entryId)).build().findFirst();
    OBGlobalRecentEntry recent = found.value_or(OBGlobalRecentEntry{});
    recent.entryId = entryId;
    recent.entryName = entryName;
    recent.appType = appType;
    recent.appId = appId;
    recent.appName = appName;
    recent.vaultId = vaultId;
    recent.vaultName = vaultName;
    recent.viewedDate = clock().now().toLocalTime();
    auto write =
        putWithDbFullRecovery(store, [store, recent]() mutable { store->box<OBGlobalRecentEntry>().put(recent); });
    co_await std::move(write);
    const std::vector<qint64> newestFirst =
        store->box<OBGlobalRecentEntry>()
            .query()
            .order(OBGlobalRecentEntry_::viewedDate, obstore::QueryOrder::Descending)
            .build()
            .findIds();
    if (qsizetype(newestFirst.size()) > kGlobalRecentKept) {
        const std::vector<qint64> oldest(newestFirst.begin() + kGlobalRecentKept, newestFirst.end());
        store->box<OBGlobalRecentEntry>().removeMany(oldest);
    }
}

QCoro::Task<QList<OBGlobalRecentEntry>> ObjectBoxService::getGlobalRecentEntries() {
    auto lookup = getGlobalObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    QList<OBGlobalRecentEntry> list;
    if (!store)
        co_return list;
    for (OBGlobalRecentEntry& recent : store->box<OBGlobalRecentEntry>()
                                           .query()
                                           .order(OBGlobalRecentEntry_::viewedDate, obstore::QueryOrder::Descending)
                                           .build()
                                           .limit(kGlobalRecentListed)
                                           .find())
        list.append(std::move(recent));
    co_return list;
}

QCoro::Task<void> ObjectBoxService::removeGlobalRecentEntriesForApplication(QString appId) {
    auto lookup = getGlobalObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    store->box<OBGlobalRecentEntry>().query(OBGlobalRecentEntry_::appId.equals(appId)).build().remove();
}

QCoro::Task<void> ObjectBoxService::clearGlobalRecentEntries() {
    auto lookup = getGlobalObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    store->box<OBGlobalRecentEntry>().removeAll();
}

} // namespace strovane
