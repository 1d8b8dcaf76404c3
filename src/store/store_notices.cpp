#include "store/store_notices.h"

namespace strovane {

namespace {
std::shared_ptr<StoreNotices>& installed() {
    static std::shared_ptr<StoreNotices> notices = std::make_shared<StoreNotices>();
    return notices;
}
} // namespace

QCoro::Task<void> StoreNotices::saveForceOffline(bool) {
    co_return;
}
QCoro::Task<void> StoreNotices::reloadAfterReconnect() {
    co_return;
}
QCoro::Task<void> StoreNotices::refreshVaultEntries(QString, bool) {
    co_return;
}

QCoro::Task<std::optional<QString>> StoreNotices::zorvEncryptionKey() {
    co_return std::nullopt;
}
QCoro::Task<bool> StoreNotices::cloudUserCanAccessOffline() {
    co_return false;
}
QCoro::Task<std::optional<qint64>> StoreNotices::zorvUserOfflineMode() {
    co_return std::nullopt;
}

StoreNotices& StoreNotices::current() {
    return *installed();
}

void StoreNotices::install(std::shared_ptr<StoreNotices> notices) {
    installed() = notices ? std::move(notices) : std::make_shared<StoreNotices>();
}

} // namespace strovane
