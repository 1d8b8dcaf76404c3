#pragma once

#include "core/rx/change_notifier.h"
#include "net/net_services.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class ZorvReachability;

// Whether the program may talk to a data source or must answer from the offline cache: the device's
// connectivity, the user's forced-offline choice, the active data source's lost sign-in, the loading's cache-first
// phase and, for servers, the reachability tracker. UI thread only; listeners are told synchronously.
class OfflineNotifier : public rx::ChangeNotifier {
    Q_OBJECT

public:
    // Answers true when the device reports no connection.
    using NoConnectionCheck = std::function<QCoro::Task<bool>()>;

    // `reachability` empty: the tracker's single instance; `noConnection` empty: the system's network information.
    explicit OfflineNotifier(ZorvReachability* reachability = nullptr, NoConnectionCheck noConnection = {},
                             QObject* parent = nullptr);
    ~OfflineNotifier() override;

    bool isOffline() const { return isOffline_; }
    bool forceOffline() const { return forceOffline_; }
    bool isDisconnected() const { return isDisconnected_; }
    const std::optional<bool>& lastConnectivity() const { return lastConnectivity_; }
    // Written by the loading: true while a data source is shown from its cache before the background refresh.
    bool cacheFirst = false;

    bool isOfflineFor(bool isZorv, const std::optional<QString>& zorvAppId = std::nullopt) const;
    bool isZorvOffline(const std::optional<QString>& appId = std::nullopt) const;
    bool isZorvUnreachable(const std::optional<QString>& appId = std::nullopt) const;
    bool useCacheForZorvReads(const std::optional<QString>& appId = std::nullopt) const;
    bool useCacheForReadsFor(bool isZorv, const std::optional<QString>& zorvAppId = std::nullopt) const;

    QCoro::Task<void> setIsOffline(bool value);
    // Throws when the choice cannot be saved; the flags are set before.
    QCoro::Task<void> setForceOffline(bool value);
    void setIsDisconnected(bool value);
    void setLastConnectivity(bool value);
    // The network may be back: when connectivity agrees, leave offline and reload the current data source.
    QCoro::Task<void> reloadOffline();
    void dispose();

private:
    struct OwnCheck {
        const OfflineNotifier* owner;
        bool operator()() const { return owner->isOffline(); }
    };
    bool unreachable(const std::optional<QString>& appId) const;

    ZorvReachability* reachability_;
    NoConnectionCheck noConnection_;
    std::function<bool()> previousIsDeviceOffline_;
    QMetaObject::Connection trackerConnection_;
    bool disposed_ = false;
    bool isOffline_ = false;
    bool forceOffline_ = false;
    bool isDisconnected_ = false;
    std::optional<bool> lastConnectivity_;
};

// The synchronize-now action of the current vault: refreshes its entries from the network unless offline.
class SyncVaultService {
public:
    SyncVaultService() = delete;
    // Logs and swallows a failed refresh.
    static QCoro::Task<void> synchronize(QString vaultId, OfflineNotifier& notifier);
};

// The shell bridge the transports see, with the offline answers taken from the notifier; the rest goes to the
// shell's own bridge.
class OfflineShellBridge : public ShellBridge {
public:
    OfflineShellBridge(std::shared_ptr<ShellBridge> shell, OfflineNotifier* notifier);

    std::optional<QString> currentDesktopApplicationId() override;
    void setDisconnected(bool disconnected) override;
    bool isOffline() override;
    std::optional<BusinessApplicationInfo> currentMobileCloudApplication() override;
    QCoro::Task<void> loadCloudView(std::optional<int> forbidReason) override;
    QCoro::Task<void> setSecurePreference(QString key, QString value) override;
    QCoro::Task<CloudStatusReport> checkCloudStatus() override;

private:
    std::shared_ptr<ShellBridge> shell_;
    OfflineNotifier* notifier_;
};

} // namespace strovane
