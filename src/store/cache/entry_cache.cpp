#include "store/cache/entry_cache.h"

#include "core/crypto/crypto_utils.h"
#include "core/time/clock.h"
#include "store/business/from_ob.h"
#include "store/cache/cloud_from.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"

#include <QSet>

namespace strovane {

namespace {

using obstore::Store;

QCoro::Task<std::shared_ptr<Store>> storeFor(const std::optional<appdb::BusinessApplication>& business,
                                             const std::optional<appdb::ZorvApplication>& zorv) {
    std::optional<QString> appId;
    if (business)
        appId = business->id.value_or(QString());
    else if (zorv)
        appId = zorv->id.value_or(QString());
    auto lookup = ObjectBoxService::getObjectBoxInstance(appId);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    co_return store;
}

bool kindIsZorv(const std::optional<appdb::BusinessApplication>& business,
                const std::optional<appdb::ZorvApplication>& zorv) {
    if (business)
        return false;
    if (zorv)
        return true;
    return StoreNotices::current().isZorv();
}

std::optional<QString> zorvAppId(const std::optional<appdb::ZorvApplication>& zorv) {
    return zorv ? zorv->id : std::nullopt;
}

// Server entry data at rest: Base64 ciphertext under the local server-data key; never the plain text.
QString encryptEntryData(const std::optional<QString>& data, const QString& key) {
    try {
        return CryptoUtils::encryptData(data.value_or(QString()), key).value_or(QString());
    } catch (const CryptoError&) {
        return QString();
    }
}

void decryptEntries(QList<biz::Entry>& entries, const std::optional<QString>& key) {
    for (biz::Entry& e : entries) {
        if (!key || !e.data) {
            e.data = std::nullopt;
            continue;
        }
        e.data = CryptoUtils::decryptData(*e.data, *key);
    }
}

QList<biz::Entry> toEntries(std::vector<OBEntry>& rows) {
    QList<biz::Entry> out;
    out.reserve(qsizetype(rows.size()));
    for (OBEntry& row : rows)
        out.append(biz::entryFromOB(row));
    return out;
}

// A vault whose cached entries expired is no longer marked as cached; offline, the user is told.
void handleExpiredRemoval(Store& store, const QString& vaultId, bool isZorv, bool offline) {
    if (isZorv) {
        auto box = store.box<OBZorvVault>();
        if (std::optional<OBZorvVault> vault = box.query(OBZorvVault_::vaultId.equals(vaultId)).build().findFirst()) {
            vault->offlineEntriesLoaded = false;
            box.put(*vault);
            StoreNotices::current().vaultEntriesLoadedChanged(vaultId, true, false);
        }
    } else {
        auto box = store.box<OBVault>();
        if (std::optional<OBVault> vault = box.query(OBVault_::vaultId.equals(vaultId)).build().findFirst()) {
            vault->offlineEntriesLoaded = false;
            box.put(*vault);
            StoreNotices::current().vaultEntriesLoadedChanged(vaultId, false, false);
        }
    }
    if (offline)
        StoreNotices::current().showWarning(QStringLiteral("lblWarning"), QStringLiteral("NotiticationExpiredOffline"));
}

void requireCacheable(const biz::Entry& entry) {
    if (!entry.audit || !entry.metadata)
        throw cache::IncompleteEntryError("An entry without audit or metadata cannot be cached");
}

void markVaultCached(Store& store, const QString& vaultId, bool isZorv) {
    if (isZorv) {
        auto box = store.box<OBZorvVault>();
        std::optional<OBZorvVault> vault = box.query(OBZorvVault_::vaultId.equals(vaultId)).build().findFirst();
        if (!vault)
            return;
        vault->offlineEntriesLoaded = true;
        box.put(*vault);
    } else {
        auto box = store.box<OBVault>();
        std::optional<OBVault> vault = box.query(OBVault_::vaultId.equals(vaultId)).build().findFirst();
        if (!vault)
            return;
        vault->offlineEntriesLoaded = true;
        box.put(*vault);
    }
    StoreNotices::current().vaultEntriesLoadedChanged(vaultId, isZorv, true);
}

} // namespace

std::optional<int> EntryCache::cachedExpirationDays(Store& store, bool isZorv) {
    if (isZorv) {
        std::optional<OBDataSourceSettings> settings = store.box<OBDataSourceSettings>().query().build().findFirst();
        if (!settings)
            return std::nullopt;
        return ObjectBoxService::expirationDays(settings->offlineModeExpiration);
    }
    std::optional<OBSystemSettings> settings = store.box<OBSystemSettings>().query().build().findFirst();
    if (!settings)
        return std::nullopt;
    OBOfflineSettings* offline = settings->offlineSettings.target();
    return ObjectBoxService::expirationDays(offline ? offline->expirationDays : 7);
}

qint64 EntryCache::removeEntries(Store& store, const std::vector<OBEntry>& entries, bool insideTransaction) {
    if (entries.empty())
        return 0;
    if (insideTransaction)
        ObjectBoxService::removeEntriesAndDependentsInTx(store, entries);
    else
        store.write([&] { ObjectBoxService::removeEntriesAndDependentsInTx(store, entries); });
    return qint64(entries.size());
}

qint64 EntryCache::removeEntriesForVault(Store& store, const QString& vaultId) {
    if (vaultId.isEmpty())
        return 0;
    const std::vector<OBEntry> rows = store.box<OBEntry>().query(OBEntry_::vaultId.equals(vaultId)).build().find();
    return removeEntries(store, rows, true);
}

qint64 EntryCache::removeEntriesByEntryIds(Store& store, QStringList entryIds, const std::optional<QString>& vaultId) {
    entryIds.removeAll(QString());
    entryIds.removeDuplicates();
    if (entryIds.isEmpty())
        return 0;
    obstore::Condition<OBEntry> condition = OBEntry_::entryId.oneOf(entryIds);
    if (vaultId && !vaultId->isEmpty())
        condition = condition & OBEntry_::vaultId.equals(*vaultId);
    const std::vector<OBEntry> rows = store.box<OBEntry>().query(condition).build().find();
    return removeEntries(store, rows);
}

void EntryCache::deleteEntryAndChildrenInTx(Store& store, const QString& vaultId, const QString& entryId) {
    auto box = store.box<OBEntry>();
    const std::vector<OBEntry> rows =
        box.query(OBEntry_::entryId.equals(entryId) & OBEntry_::vaultId.equals(vaultId)).build().find();
    if (rows.empty())
        return;
    QStringList children;
    for (const OBEntry& row : rows) {
        const std::vector<OBEntry> kids =
            box.query(OBEntry_::vaultId.equals(vaultId) &
                      OBEntry_::metadata.link(OBEntryMetaData_::parentId.equals(row.entryId)))
                .build()
                .find();
        for (const OBEntry& kid : kids) {
            if (!kid.entryId.isEmpty())
                children.append(kid.entryId);
        }
    }
    ObjectBoxService::removeEntriesAndDependentsInTx(store, rows);
    // The parent goes first, so a loop of parent links ends at an entry already removed.
    for (const QString& child : children)
        deleteEntryAndChildrenInTx(store, vaultId, child);
}

QCoro::Task<void> EntryCache::putEntries(std::optional<QString> vaultId, QList<std::optional<biz::Entry>> entries,
                                         std::optional<appdb::BusinessApplication> businessApplication,
                                         std::optional<appdb::ZorvApplication> zorvApplication) {
    const bool isZorv = kindIsZorv(businessApplication, zorvApplication);
    const bool askZorv = zorvApplication ? true : (businessApplication ? false : isZorv);
    if (StoreNotices::current().isOfflineFor(askZorv, zorvAppId(zorvApplication)))
        co_return;
    auto lookup = storeFor(businessApplication, zorvApplication);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    std::optional<QString> key;
    if (isZorv) {
        auto read = StoreNotices::current().zorvEncryptionKey();
        key = co_await std::move(read);
        if (!key)
            co_return;
    }
    const QString vault = vaultId.value_or(QString());
    const QDateTime now = ObjectBoxService::clock().now().toLocalTime();
    auto prepared = std::make_shared<QList<biz::Entry>>();
    prepared->reserve(entries.size());
    QStringList ids;
    for (std::optional<biz::Entry>& entry : entries) {
        if (!entry)
            continue;
        requireCacheable(*entry);
        entry->vaultId = vault;
        // The write time is set on each row below: converting one date per entry costs more than the write.
        entry->offlineCreationDate = std::nullopt;
        if (isZorv)
            entry->data = encryptEntryData(entry->data, *key);
        if (entry->id && !entry->id->isEmpty())
            ids.append(*entry->id);
        prepared->append(std::move(*entry));
    }
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, prepared, vault, ids, now] {
        // Rows are built afresh on each try, so a retry never reuses ids handed out by the failed one.
        std::vector<OBEntry> batch;
        batch.reserve(size_t(prepared->size()));
        for (const biz::Entry& entry : *prepared) {
            batch.push_back(cache::obEntryFrom(entry));
            batch.back().offlineCreationDate = now;
        }
        store->write([&] {
            removeEntriesForVault(*store, vault);
            // A row of the same entry cached under another vault is replaced too; its dependents go with it.
            // Looked up one by one through the unique index: a vault's ids are many and the rows few. Most ids
            // have no row left once the vault's own rows are gone, so the index answers them before any query.
            std::vector<OBEntry> replaced;
            auto box = store->box<OBEntry>();
            const quint32 entryIdIndex = OBEntry_::entryId.property().index->id;
            for (const QString& id : ids) {
                if (store->indexLookup(entryIdIndex, obstore::Store::hashText(id.toUtf8())).empty())
                    continue;
                if (std::optional<OBEntry> row = box.query(OBEntry_::entryId.equals(id)).build().findFirst())
                    replaced.push_back(std::move(*row));
            }
            ObjectBoxService::removeEntriesAndDependentsInTx(*store, replaced);
            store->box<OBEntry>().putMany(batch);
        });
    });
    co_await std::move(write);
    if (!prepared->isEmpty())
        markVaultCached(*store, vault, isZorv);
}

QCoro::Task<void> EntryCache::putEntry(std::optional<QString> vaultId, biz::Entry entry) {
    auto lookup = ObjectBoxService::getObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return;
    const bool isZorv = StoreNotices::current().isZorv();
    if (isZorv) {
        auto mode = StoreNotices::current().zorvUserOfflineMode();
        const std::optional<qint64> offlineMode = co_await std::move(mode);
        if (offlineMode.value_or(0) == 0)
            co_return;
    } else {
        auto allowed = StoreNotices::current().cloudUserCanAccessOffline();
        const bool canAccessOffline = co_await std::move(allowed);
        if (!canAccessOffline)
            co_return;
    }
    const QString vault = vaultId.value_or(QString());
    entry.vaultId = vault;
    entry.offlineCreationDate = biz::fromQDateTime(ObjectBoxService::clock().now().toLocalTime());
    if (isZorv) {
        auto read = StoreNotices::current().zorvEncryptionKey();
        const std::optional<QString> key = co_await std::move(read);
        if (!key)
            co_return;
        entry.data = encryptEntryData(entry.data, *key);
    }
    requireCacheable(entry);
    if (entry.id && !entry.id->isEmpty())
        removeEntriesByEntryIds(*store, {*entry.id}, vault);
    auto prepared = std::make_shared<biz::Entry>(std::move(entry));
    auto write = ObjectBoxService::putWithDbFullRecovery(store, [store, prepared] {
        OBEntry row = cache::obEntryFrom(*prepared);
        store->write([&] {
            // Any other cached copy of the entry goes with its dependents, not just its row.
            const std::vector<OBEntry> replaced =
                store->box<OBEntry>().query(OBEntry_::entryId.equals(row.entryId)).build().find();
            ObjectBoxService::removeEntriesAndDependentsInTx(*store, replaced);
            store->box<OBEntry>().put(row);
        });
    });
    co_await std::move(write);
}

QCoro::Task<bool> EntryCache::deleteEntryById(biz::Entry entry) {
    auto lookup = ObjectBoxService::getObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store || !entry.id || entry.id->isEmpty())
        co_return false;
    co_return removeEntriesByEntryIds(*store, {*entry.id}, entry.vaultId) > 0;
}

QCoro::Task<void> EntryCache::deleteEntriesAndChildren(QString vaultId, QStringList entryIds,
                                                       std::optional<QString> appId) {
    auto lookup = ObjectBoxService::getObjectBoxInstance(std::move(appId));
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store || entryIds.isEmpty())
        co_return;
    store->write([&] {
        for (const QString& id : entryIds) {
            if (!id.isEmpty())
                deleteEntryAndChildrenInTx(*store, vaultId, id);
        }
    });
}

QCoro::Task<QList<biz::Entry>> EntryCache::getEntriesFromVaultId(QString vaultId,
                                                                 std::optional<appdb::BusinessApplication> business,
                                                                 std::optional<appdb::ZorvApplication> zorv) {
    auto lookup = storeFor(business, zorv);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return QList<biz::Entry>();
    const bool isZorv = kindIsZorv(business, zorv);
    const bool offline = StoreNotices::current().isOfflineFor(isZorv, zorvAppId(zorv));
    const int days = cachedExpirationDays(*store, isZorv).value_or(7);
    const QDateTime cutoff = ObjectBoxService::expiryCutoff(days);
    auto box = store->box<OBEntry>();
    std::vector<OBEntry> rows;
    try {
        const std::vector<OBEntry> expired =
            box.query(OBEntry_::offlineCreationDate.lessThan(cutoff) & OBEntry_::vaultId.equals(vaultId))
                .build()
                .find();
        if (!expired.empty()) {
            removeEntries(*store, expired);
            handleExpiredRemoval(*store, vaultId, isZorv, offline);
        }
        rows = box.query(OBEntry_::vaultId.equals(vaultId)).build().find();
    } catch (const std::exception&) {
        // The same rule applied in memory.
        std::vector<OBEntry> all = box.query(OBEntry_::vaultId.equals(vaultId)).build().find();
        std::vector<OBEntry> expired;
        rows.clear();
        for (OBEntry& row : all) {
            if (ObjectBoxService::isExpired(row.offlineCreationDate, days))
                expired.push_back(std::move(row));
            else
                rows.push_back(std::move(row));
        }
        if (!expired.empty()) {
            removeEntries(*store, expired);
            handleExpiredRemoval(*store, vaultId, isZorv, offline);
        }
    }
    QList<biz::Entry> entries = toEntries(rows);
    if (isZorv) {
        auto read = StoreNotices::current().zorvEncryptionKey();
        const std::optional<QString> key = co_await std::move(read);
        decryptEntries(entries, key);
    }
    co_return entries;
}

QCoro::Task<std::optional<biz::Entry>> EntryCache::getEntryFromId(std::optional<QString> entryId,
                                                                  std::optional<QString> appId) {
    auto lookup = ObjectBoxService::getObjectBoxInstance(appId);
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    std::optional<OBEntry> row =
        store->box<OBEntry>().query(OBEntry_::entryId.equals(entryId.value_or(QString()))).build().findFirst();
    if (!row)
        co_return std::nullopt;
    biz::Entry entry = biz::entryFromOB(*row);
    // The active kind decides, not the given application's.
    if (StoreNotices::current().isZorv()) {
        auto read = StoreNotices::current().zorvEncryptionKey();
        const std::optional<QString> key = co_await std::move(read);
        std::optional<QString> plain;
        if (key && entry.data)
            plain = CryptoUtils::decryptData(*entry.data, *key);
        entry.data = plain.value_or(QString());
    }
    co_return entry;
}

QCoro::Task<std::optional<QList<biz::Entry>>> EntryCache::getAllEntries() {
    auto lookup = ObjectBoxService::getObjectBoxInstance();
    std::shared_ptr<Store> store = co_await std::move(lookup);
    if (!store)
        co_return std::nullopt;
    const bool isZorv = StoreNotices::current().isZorv();
    const bool offline = StoreNotices::current().isOfflineFor(isZorv, std::nullopt);
    auto box = store->box<OBEntry>();
    std::vector<OBEntry> rows = box.getAll();
    const std::optional<int> days = cachedExpirationDays(*store, isZorv);
    if (days) {
        const QDateTime cutoff = ObjectBoxService::expiryCutoff(*days);
        try {
            const std::vector<OBEntry> expired =
                box.query(OBEntry_::offlineCreationDate.lessThan(cutoff)).build().find();
            if (!expired.empty()) {
                removeEntries(*store, expired);
                if (offline)
                    StoreNotices::current().showWarning(QStringLiteral("lblWarning"),
                                                        QStringLiteral("NotiticationExpiredOffline"));
                rows = box.getAll();
            }
        } catch (const std::exception&) {
            std::vector<OBEntry> kept;
            std::vector<OBEntry> expired;
            for (OBEntry& row : rows)
                (ObjectBoxService::isExpired(row.offlineCreationDate, *days) ? expired : kept).push_back(row);
            if (!expired.empty()) {
                removeEntries(*store, expired);
                if (offline)
                    StoreNotices::current().showWarning(QStringLiteral("lblWarning"),
                                                        QStringLiteral("NotiticationExpiredOffline"));
            }
            rows = std::move(kept);
        }
    }
    QList<biz::Entry> entries = toEntries(rows);
    if (isZorv) {
        auto read = StoreNotices::current().zorvEncryptionKey();
        const std::optional<QString> key = co_await std::move(read);
        decryptEntries(entries, key);
    }
    co_return entries;
}

} // namespace strovane
