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

StoreNotices& StoreNotices::current() {
    return *installed();
}

void StoreNotices::install(std::shared_ptr<StoreNotices> notices) {
    installed() = notices ? std::move(notices) : std::make_shared<StoreNotices>();
}

} // namespace strovane
