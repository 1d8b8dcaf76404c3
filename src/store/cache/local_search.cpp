#include "store/cache/local_search.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/diacritics.h"
#include "store/business/from_ob.h"
#include "store/cache/entry_cache.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"
#include "store/zorv/from_ob.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace strovane {

using obstore::Store;

QString LocalSearch::fold(const QString& text) {
    return removeDiacritics(text.toLower());
}

std::vector<OBEntry> LocalSearch::matchingRows(Store& store, const QString& foldedKeyword, std::optional<int> days) {
    return store.read([&] {
        // One pass over the names; only the entries of matching names are read.
        std::unordered_set<qint64> matchingMetadata;
        const int nameSlot = OBEntryMetaData_::name.property().slot();
        store.forEachRecord(store.box<OBEntryMetaData>().entity(), [&](qint64 id, QByteArrayView record) {
            const std::optional<QByteArrayView> name = obstore::FlatTable(record).rawString(nameSlot);
            const QString text = name ? QString::fromUtf8(*name) : QString();
            if (fold(text).contains(foldedKeyword))
                matchingMetadata.insert(id);
            return true;
        });
        std::vector<OBEntry> rows;
        if (matchingMetadata.empty())
            return rows;
        // The entries of the matching names through the index of their metadata link, in store order.
        const quint32 metadataIndex = OBEntry_::metadata.property().index->id;
        std::vector<qint64> entryIds;
        for (qint64 metadataId : matchingMetadata) {
            for (qint64 id : store.indexLookup(metadataIndex, quint64(metadataId)))
                entryIds.push_back(id);
        }
        std::sort(entryIds.begin(), entryIds.end());
        auto box = store.box<OBEntry>();
        // Without settings nothing is older than the cut-off.
        const qint64 cutoff =
            days ? ObjectBoxService::expiryCutoff(*days).toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const int dateSlot = OBEntry_::offlineCreationDate.property().slot();
        for (qint64 id : entryIds) {
            const std::optional<QByteArrayView> record = store.getRecord(box.entity(), id);
            if (!record)
                continue;
            // An absent date reads as the epoch: such an entry is expired.
            if (obstore::FlatTable(*record).int64(dateSlot) < cutoff)
                continue;
            rows.push_back(box.readRecord(*record));
        }
        return rows;
    });
}

QCoro::Task<QList<LocalSearchHit>> LocalSearch::findCloudEntries(appdb::BusinessApplication app, QString keyword) {
    QList<LocalSearchHit> hits;
    std::shared_ptr<Store> store = ObjectBoxService::openStoreOf(app.id.value_or(QString()));
    if (!store)
        co_return hits;
    const std::optional<int> days = EntryCache::cachedExpirationDays(*store, false);
    std::vector<OBEntry> rows = matchingRows(*store, fold(keyword.trimmed()), days);
    for (OBEntry& row : rows) {
        std::optional<OBVault> vault =
            store->box<OBVault>().query(OBVault_::vaultId.equals(row.vaultId)).build().findFirst();
        if (!vault)
            continue;
        LocalSearchHit hit;
        hit.entry = biz::entryFromOB(row);
        hit.vaultId = vault->vaultId;
        hit.vaultName = vault->name;
        hit.cloudVault = biz::vaultFromOB(*vault);
        hits.append(std::move(hit));
    }
    co_return hits;
}

QCoro::Task<QList<LocalSearchHit>> LocalSearch::findZorvEntries(appdb::ZorvApplication app, QString keyword) {
    QList<LocalSearchHit> hits;
    std::shared_ptr<Store> store = ObjectBoxService::openStoreOf(app.id.value_or(QString()));
    if (!store)
        co_return hits;
    auto read = StoreNotices::current().zorvEncryptionKey();
    const std::optional<QString> key = co_await std::move(read);
    const std::optional<int> days = EntryCache::cachedExpirationDays(*store, true);
    std::vector<OBEntry> rows = matchingRows(*store, fold(keyword), days);
    for (OBEntry& row : rows) {
        std::optional<OBZorvVault> vault =
            store->box<OBZorvVault>().query(OBZorvVault_::vaultId.equals(row.vaultId)).build().findFirst();
        if (!vault || vault->idString == QLatin1String(kSystemVaultId))
            continue;
        LocalSearchHit hit;
        hit.entry = biz::entryFromOB(row);
        hit.entry.data = key && hit.entry.data ? CryptoUtils::decryptData(*hit.entry.data, *key) : std::nullopt;
        hit.vaultId = vault->vaultId;
        hit.vaultName = vault->name.isEmpty() ? StoreNotices::current().privateVaultName() : vault->name;
        hit.zorvVault = *zorv::zorvVaultFromOB(*vault);
        hit.zorvVault->name = hit.vaultName;
        hits.append(std::move(hit));
    }
    co_return hits;
}

} // namespace strovane
