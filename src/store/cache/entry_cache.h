#pragma once

#include "model/business/generated/all_records.h"
#include "store/appdb/application_rows.h"
#include "store/objectstore_gen/ob_entities.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace strovane {

namespace obstore {
class Store;
}

// Cached entries of a data source's store: whole-vault and single-entry writes, removals with every row an entry
// owns, and reads that apply the offline expiry. Server entry data is held encrypted with the local server-data key
// and decrypted on every read. UI thread only.
class EntryCache {
public:
    EntryCache() = delete;

    // Replaces the cached entries of a vault (null items are skipped). Nothing happens while the data source is
    // offline, without a store, or for a server without its key. The store of the cloud application, else of the
    // server application, else of the selected data source; the kind likewise, else the active kind.
    static QCoro::Task<void> putEntries(std::optional<QString> vaultId, QList<std::optional<biz::Entry>> entries,
                                        std::optional<appdb::BusinessApplication> businessApplication = std::nullopt,
                                        std::optional<appdb::ZorvApplication> zorvApplication = std::nullopt);
    // Caches one entry in the selected data source's store when its user may keep entries offline.
    static QCoro::Task<void> putEntry(std::optional<QString> vaultId, biz::Entry entry);
    // True when at least one row of the entry (its id in its vault) was removed.
    static QCoro::Task<bool> deleteEntryById(biz::Entry entry);
    // Removes each entry with all its descendants in the vault, in one write transaction.
    static QCoro::Task<void> deleteEntriesAndChildren(QString vaultId, QStringList entryIds,
                                                      std::optional<QString> appId);

    // ---- inside the store ----
    // Removes the rows with their dependents (in a new write transaction unless `insideTransaction`); the number of
    // rows given.
    static qint64 removeEntries(obstore::Store& store, const std::vector<OBEntry>& entries,
                                bool insideTransaction = false);
    // Inside the caller's write transaction: every cached entry of the vault; nothing for an empty id.
    static qint64 removeEntriesForVault(obstore::Store& store, const QString& vaultId);
    // The rows of these entry ids (only of that vault when one is given), in a new write transaction.
    static qint64 removeEntriesByEntryIds(obstore::Store& store, QStringList entryIds,
                                          const std::optional<QString>& vaultId);
    // Inside the caller's write transaction: the entry and, depth first, its descendants in the vault.
    static void deleteEntryAndChildrenInTx(obstore::Store& store, const QString& vaultId, const QString& entryId);

    // ---- reads ----
    // The vault's cached entries after removing the expired ones (7 days without cached settings).
    static QCoro::Task<QList<biz::Entry>> getEntriesFromVaultId(QString vaultId,
                                                                std::optional<appdb::BusinessApplication> business,
                                                                std::optional<appdb::ZorvApplication> zorv);
    // A server entry whose data does not decrypt comes with empty data.
    static QCoro::Task<std::optional<biz::Entry>> getEntryFromId(std::optional<QString> entryId,
                                                                 std::optional<QString> appId);
    // Every cached entry of the selected data source, expired ones removed when settings are cached; none without
    // a store.
    static QCoro::Task<std::optional<QList<biz::Entry>>> getAllEntries();

    // Allowed offline age in days from the settings cached in the store: none without settings.
    static std::optional<int> cachedExpirationDays(obstore::Store& store, bool isZorv);
};

} // namespace strovane
