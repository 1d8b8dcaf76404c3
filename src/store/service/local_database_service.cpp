#include "store/service/local_database_service.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/object_box_service.h"

namespace strovane {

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
