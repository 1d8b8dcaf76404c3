#pragma once

#include "store/objectstore_gen/ob_entities.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace strovane {

class Clock;

namespace obstore {
class Store;
}

// The offline cache's stores: one per data source (keyed by the data source's id, in the order they were opened)
// and one global store. Opens them (rebuilding a store whose stored schema no longer matches), recovers writes that
// find the store full, wipes and expires cached data, keeps the cross-source recent entries and closes everything
// at shutdown. UI thread only; stores stay open for the life of the process.
class ObjectBoxService {
public:
    static constexpr qint64 kMaxDbSizeInKb = 1572864;
    static constexpr int kDbFullCleanupDays = 30;
    static constexpr int kGlobalRecentKept = 20;
    static constexpr int kGlobalRecentListed = 10;

    ObjectBoxService() = delete;

    static QString storeDirectory(const QString& appId);
    static QString globalStoreDirectory();

    // Opens the store of a data source once. A schema mismatch deletes the directory and opens it afresh; any
    // other failure reaches the caller and leaves the directory as it was.
    static QCoro::Task<void> openObjectBoxStore(QString appId);
    // The open store of `appId`, or of the selected data source without one; null when not open. Never opens.
    static QCoro::Task<std::shared_ptr<obstore::Store>>
    getObjectBoxInstance(std::optional<QString> appId = std::nullopt);
    // The open store of `appId`, or null (no log line).
    static std::shared_ptr<obstore::Store> openStoreOf(const QString& appId);
    static QCoro::Task<void> openGlobalObjectBoxStore();
    static QCoro::Task<std::shared_ptr<obstore::Store>> getGlobalObjectBoxInstance();

    // Runs a write; a full store is cleaned of entries older than 30 days and the write tried once more. A second
    // failure shows "DeviceStorageIsFull" and is dropped; other errors are logged and reach the caller.
    static QCoro::Task<void> putWithDbFullRecovery(std::shared_ptr<obstore::Store> store, std::function<void()> write);
    // The same for a write that runs elsewhere, such as the store's own worker thread.
    static QCoro::Task<void> putWithDbFullRecoveryAsync(std::shared_ptr<obstore::Store> store,
                                                        std::function<QCoro::Task<void>()> write);
    static bool isDbFullException(const std::exception_ptr& error);
    // Removes the cached entries (with their dependents) written more than 30 days ago.
    static void cleanExpiredEntries(obstore::Store& store);

    static QCoro::Task<void> cleanObjectBoxDatabase();
    static QCoro::Task<void> clearOfflineCacheForApp(QString appId);
    static QCoro::Task<void> recreateStore(QString appId, std::shared_ptr<obstore::Store> store);
    // Inside the caller's write transaction: empties the 30 cache boxes.
    static void clearStoreContentsTx(obstore::Store& store);
    static QCoro::Task<void> closeAll();

    // Removes entry rows with every row only they own, inside the caller's write transaction.
    static void removeEntriesAndDependentsInTx(obstore::Store& store, const std::vector<OBEntry>& entries);

    // ---- expiry ----
    // Allowed age in days from a data source's setting: 0 means 365.
    static int expirationDays(qint64 configured) { return configured == 0 ? 365 : int(configured); }
    // The moment before which cached data of that age is expired (whole milliseconds, rounded down).
    static QDateTime expiryCutoff(int days);
    static bool isExpired(const std::optional<QDateTime>& offlineCreationDate, int days);
    // Marks every cached entry and server tree of the data-source stores as expired.
    static QCoro::Task<void> expireAllEntries();
    static QCoro::Task<qint64> getOfflineVaultsCount();
    // Cached vaults of one data source; 0 when its store is not open.
    static qint64 countVaultsForApp(const QString& appId, bool isZorv);

    // ---- global recent entries ----
    static QCoro::Task<void> putGlobalRecentEntry(QString entryId, QString entryName, QString appId, QString appName,
                                                  QString appType, QString vaultId, QString vaultName);
    static QCoro::Task<QList<OBGlobalRecentEntry>> getGlobalRecentEntries();
    static QCoro::Task<void> removeGlobalRecentEntriesForApplication(QString appId);
    static QCoro::Task<void> clearGlobalRecentEntries();

    // Ids of the open data-source stores, in map order.
    static QStringList openApplicationIds();
    static Clock& clock();
    static void setClockForTesting(Clock* clock);
};

} // namespace strovane
