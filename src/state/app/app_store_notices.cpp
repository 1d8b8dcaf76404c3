#include "state/app/app_store_notices.h"

#include "services/zorv/zorv_local_crypto.h"
#include "state/client/user_model.h"
#include "store/appdb/app_database.h"
#include "store/service/local_database_service.h"
#include "store/service/offline_notifier.h"

namespace strovane {

AppStoreNotices::AppStoreNotices(OfflineNotifier* offline, UserModel* cloudUsers)
    : offline_(offline), cloudUsers_(cloudUsers) {}

bool AppStoreNotices::isOfflineFor(bool isZorv, const std::optional<QString>& zorvAppId) {
    return offline_ && offline_->isOfflineFor(isZorv, zorvAppId);
}

QCoro::Task<std::optional<QString>> AppStoreNotices::zorvEncryptionKey() {
    const std::optional<QByteArray> key = zorv::ZorvLocalCrypto::getEncryptionKey();
    std::optional<QString> text;
    if (key && !key->isEmpty())
        text = QString::fromLatin1(key->toBase64());
    co_return text;
}

QCoro::Task<bool> AppStoreNotices::cloudUserCanAccessOffline() {
    if (!cloudUsers_)
        co_return false;
    auto read = cloudUsers_->getCurrentUser();
    const SharedAuthenticatedUser user = co_await std::move(read);
    co_return user && user->canAccessOffline.value_or(false);
}

QCoro::Task<std::optional<qint64>> AppStoreNotices::zorvUserOfflineMode() {
    appdb::AppDatabase db;
    auto selectedTask = db.getSelectedApplicationContext();
    const std::optional<appdb::SelectedApplicationContext> selected = co_await std::move(selectedTask);
    if (!selected || !selected->userID)
        co_return std::nullopt;
    std::optional<zorv::UserEntity> user;
    try {
        auto read = LocalDatabaseService::getUserEntityById(selected->userID);
        user = co_await std::move(read);
    } catch (const std::exception&) {
        // A cached user that does not read counts as none: the server's answer decides next time.
    }
    if (!user || !user->userSecurity || !user->userSecurity->customSecurityEntity)
        co_return std::nullopt;
    std::optional<qint64> mode = user->userSecurity->customSecurityEntity->strovaneOfflineMode;
    co_return mode;
}

} // namespace strovane
