#include "services/zorv/zorv_local_cache.h"

#include "core/time/clock.h"
#include "model/zorv/generated/partial_connection_model_collection.h"
#include "store/cache/cloud_cache.h"
#include "store/cache/entry_cache.h"
#include "store/cache/zorv_cache.h"
#include "store/service/object_box_service.h"

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvLocalCache>& installed() {
    static std::shared_ptr<ZorvLocalCache> cache = std::make_shared<ZorvLocalCache>();
    return cache;
}
} // namespace

ZorvLocalCache& ZorvLocalCache::current() {
    return *installed();
}

void ZorvLocalCache::install(std::shared_ptr<ZorvLocalCache> cache) {
    installed() = cache ? std::move(cache) : std::make_shared<ZorvLocalCache>();
}

QCoro::Task<std::optional<DataSourceSettings>> ZorvOfflineCache::getDataSourceSettings(QString appId) {
    auto read = ZorvCache::getDataSourceSettings(std::optional<QString>(std::move(appId)));
    std::optional<DataSourceSettings> settings = co_await std::move(read);
    co_return settings;
}

QCoro::Task<void> ZorvOfflineCache::putDataSourceSettings(QString appId, DataSourceSettings settings) {
    auto put = ZorvCache::putDataSourceSettings(std::move(settings), std::optional<QString>(std::move(appId)));
    co_await std::move(put);
}

QCoro::Task<std::optional<ZorvAccountInfoEntity>> ZorvOfflineCache::getZorvUserById(std::optional<QString> userId,
                                                                                    std::optional<QString> appId) {
    auto read = ZorvCache::getZorvUserById(std::move(userId), std::move(appId));
    std::optional<ZorvAccountInfoEntity> info = co_await std::move(read);
    co_return info;
}

QCoro::Task<std::optional<ZorvVault>> ZorvOfflineCache::getVaultById(QString vaultId, std::optional<QString> appId) {
    auto read = ZorvCache::getZorvVault(std::move(vaultId), std::move(appId));
    std::optional<ZorvVault> vault = co_await std::move(read);
    co_return vault;
}

QCoro::Task<void> ZorvOfflineCache::putVault(ZorvVault vault, std::optional<QString> appId, bool updateMasterPassword) {
    auto put = CloudCache::putZorvVault(std::move(vault), std::move(appId), updateMasterPassword);
    co_await std::move(put);
}

QCoro::Task<std::shared_ptr<PartialConnectionModel>>
ZorvOfflineCache::getPartialConnectionTree(QString vaultId, std::optional<QString> appId) {
    auto read = ZorvCache::getPartialConnectionTree(std::optional<QString>(std::move(vaultId)), std::move(appId));
    std::shared_ptr<PartialConnectionModel> tree = co_await std::move(read);
    co_return tree;
}

QCoro::Task<void> ZorvOfflineCache::putPartialConnection(QString /*vaultId*/,
                                                         std::shared_ptr<PartialConnectionModel> tree,
                                                         std::optional<QString> appId) {
    if (!tree)
        co_return;
    // The storable form reads the same JSON object as the node, keeps the node's summary and is dated now.
    PartialConnectionModelCollection collection =
        PartialConnectionModelCollection::fromJson(QByteArrayView(tree->toJsonText()));
    collection.summaryModel = tree->summaryModel;
    const qint64 nowMs = ObjectBoxService::clock().now().toMSecsSinceEpoch();
    collection.offlineCreationDate = cm::DateTime(nowMs * 1000, true);
    auto put = ZorvCache::putPartialConnection(std::move(collection), std::move(appId));
    co_await std::move(put);
}

QCoro::Task<bool> ZorvOfflineCache::deletePartialConnectionTree(QString vaultId, std::optional<QString> appId) {
    auto remove = ZorvCache::deletePartialConnectionTreeByVaultId(std::move(vaultId), std::move(appId));
    const bool removed = co_await std::move(remove);
    co_return removed;
}

QCoro::Task<void> ZorvOfflineCache::deleteEntriesAndChildren(QString vaultId, QStringList entryIds,
                                                             std::optional<QString> appId) {
    auto remove = EntryCache::deleteEntriesAndChildren(std::move(vaultId), std::move(entryIds), std::move(appId));
    co_await std::move(remove);
}

} // namespace strovane::zorv
