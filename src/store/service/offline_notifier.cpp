#include "store/service/offline_notifier.h"

#include "core/log/log_helper.h"
#include "net/reachability/zorv_reachability.h"
#include "store/store_notices.h"

#include <QNetworkInformation>

namespace strovane {

namespace {
QCoro::Task<bool> systemReportsNoConnection() {
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    // Without a backend nothing says the network is gone.
    co_return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}
} // namespace

OfflineNotifier::OfflineNotifier(ZorvReachability* reachability, NoConnectionCheck noConnection, QObject* parent)
    : rx::ChangeNotifier(parent), reachability_(reachability ? reachability : &ZorvReachability::instance()),
      noConnection_(noConnection ? std::move(noConnection) : NoConnectionCheck(systemReportsNoConnection)) {
    previousIsDeviceOffline_ = reachability_->deviceOfflineCheck();
    // The tracker postpones its recovery probes while the device is offline.
    reachability_->setDeviceOfflineCheck(OwnCheck{this});
    trackerConnection_ = connect(reachability_, &ZorvReachability::changed, this, &OfflineNotifier::notifyListeners);
}

OfflineNotifier::~OfflineNotifier() {
    dispose();
}

void OfflineNotifier::dispose() {
    if (disposed_)
        return;
    disposed_ = true;
    disconnect(trackerConnection_);
    const auto* installed = reachability_->deviceOfflineCheck().target<OwnCheck>();
    if (installed && installed->owner == this)
        reachability_->setDeviceOfflineCheck(previousIsDeviceOffline_);
}

bool OfflineNotifier::unreachable(const std::optional<QString>& appId) const {
    return appId ? reachability_->isUnreachable(appId) : reachability_->isUnreachable();
}

bool OfflineNotifier::isOfflineFor(bool isZorv, const std::optional<QString>& zorvAppId) const {
    return isZorv ? isZorvOffline(zorvAppId) : isOffline_;
}

bool OfflineNotifier::isZorvOffline(const std::optional<QString>& appId) const {
    return isOffline_ || unreachable(appId);
}

bool OfflineNotifier::isZorvUnreachable(const std::optional<QString>& appId) const {
    return !isOffline_ && unreachable(appId);
}

bool OfflineNotifier::useCacheForZorvReads(const std::optional<QString>& appId) const {
    return isOffline_ || isDisconnected_ || cacheFirst || unreachable(appId);
}

bool OfflineNotifier::useCacheForReadsFor(bool isZorv, const std::optional<QString>& zorvAppId) const {
    if (isZorv)
        return useCacheForZorvReads(zorvAppId);
    return isOffline_ || isDisconnected_ || cacheFirst;
}

QCoro::Task<void> OfflineNotifier::setIsOffline(bool value) {
    StoreNotices& notices = StoreNotices::current();
    if (forceOffline_) {
        isOffline_ = true;
    } else {
        isOffline_ = value;
        if (!value) {
            reachability_->recheckAll();
            if (!notices.isLockScreenShowing())
                notices.restartPolling();
        }
        notifyListeners();
    }
    if (value)
        notices.cancelPolling();
    co_return;
}

QCoro::Task<void> OfflineNotifier::setForceOffline(bool value) {
    forceOffline_ = value;
    isOffline_ = value;
    auto save = StoreNotices::current().saveForceOffline(value);
    co_await std::move(save);
    notifyListeners();
}

void OfflineNotifier::setIsDisconnected(bool value) {
    if (value == isDisconnected_)
        return;
    isDisconnected_ = value;
    notifyListeners();
}

void OfflineNotifier::setLastConnectivity(bool value) {
    if (lastConnectivity_ != value)
        lastConnectivity_ = value;
}

QCoro::Task<void> OfflineNotifier::reloadOffline() {
    auto check = noConnection_();
    const bool noConnection = co_await std::move(check);
    if (noConnection)
        co_return;
    // Not awaited: polling restarts while the data source reloads.
    { QCoro::Task<void> leaving = setIsOffline(false); }
    auto reload = StoreNotices::current().reloadAfterReconnect();
    co_await std::move(reload);
}

QCoro::Task<void> SyncVaultService::synchronize(QString vaultId, OfflineNotifier& notifier) {
    const bool isZorv = StoreNotices::current().isZorv();
    if (notifier.isOfflineFor(isZorv))
        co_return;
    try {
        auto refresh = StoreNotices::current().refreshVaultEntries(vaultId, isZorv);
        co_await std::move(refresh);
    } catch (const std::exception& e) {
        LogHelper::writeInLog((isZorv ? QStringLiteral("Error in synchronize zorv: ")
                                      : QStringLiteral("Error in synchronize business: ")) +
                              QString::fromUtf8(e.what()));
    }
}

OfflineShellBridge::OfflineShellBridge(std::shared_ptr<ShellBridge> shell, OfflineNotifier* notifier)
    : shell_(shell ? std::move(shell) : std::make_shared<ShellBridge>()), notifier_(notifier) {}

std::optional<QString> OfflineShellBridge::currentDesktopApplicationId() {
    return shell_->currentDesktopApplicationId();
}

void OfflineShellBridge::setDisconnected(bool disconnected) {
    notifier_->setIsDisconnected(disconnected);
}

bool OfflineShellBridge::isOffline() {
    return notifier_->isOffline();
}

std::optional<BusinessApplicationInfo> OfflineShellBridge::currentMobileCloudApplication() {
    return shell_->currentMobileCloudApplication();
}

QCoro::Task<void> OfflineShellBridge::loadCloudView(std::optional<int> forbidReason) {
    auto task = shell_->loadCloudView(forbidReason);
    co_await std::move(task);
}

QCoro::Task<void> OfflineShellBridge::setSecurePreference(QString key, QString value) {
    auto task = shell_->setSecurePreference(std::move(key), std::move(value));
    co_await std::move(task);
}

QCoro::Task<CloudStatusReport> OfflineShellBridge::checkCloudStatus() {
    auto task = shell_->checkCloudStatus();
    const CloudStatusReport report = co_await std::move(task);
    co_return report;
}

} // namespace strovane
