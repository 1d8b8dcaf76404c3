#pragma once

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class Clock;
class ScheduledCall;
class TransportFailure;

// Tracks which Zorv servers are down, so no request goes to them, their data sources count as
// offline, and their return is noticed by probing on a back-off schedule. Servers are tracked by a
// server key, so data sources on one server share one state. Event-loop thread only.
class ZorvReachability : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<std::chrono::seconds, 4> backoff{std::chrono::seconds(10), std::chrono::seconds(20),
                                                                 std::chrono::seconds(40), std::chrono::seconds(60)};

    // The probe: true for reachable. Defaults to probeServer.
    using Probe = std::function<QCoro::Task<bool>(QString url)>;

    explicit ZorvReachability(Clock* clock = nullptr, Probe probe = {}, QObject* parent = nullptr);
    ~ZorvReachability() override;

    static ZorvReachability& instance();

    void registerServer(const QString& applicationId, const QString& serverUrl);
    void forget(const QString& applicationId);
    bool isUnreachable(const std::optional<QString>& applicationId) const;
    bool isUnreachable() const { return isUnreachable(currentAppId_); }
    void markUnreachable(const QString& applicationId, const QString& url);
    void markReachable(const QString& applicationId);
    void recheckAll();

    const std::optional<QString>& currentAppId() const { return currentAppId_; }
    void setCurrentAppId(const std::optional<QString>& id);

    // Whether the whole device is offline; false until the offline state installs its own check.
    void setDeviceOfflineCheck(std::function<bool()> check) { deviceOfflineCheck_ = std::move(check); }
    const std::function<bool()>& deviceOfflineCheck() const { return deviceOfflineCheck_; }

    void dispose();

    static QCoro::Task<bool> probeServer(QString url);
    static bool isUnreachableFailure(const TransportFailure& failure);
    static bool isUnreachableStatus(int status);
    static std::optional<QString> serverKey(const QString& url);

Q_SIGNALS:
    // Any change of what isUnreachable answers for some application.
    void changed();
    // An application whose server came back after a probe.
    void recovered(const QString& applicationId);

private:
    bool deviceOffline() const { return deviceOfflineCheck_ && deviceOfflineCheck_(); }
    void dropKeyIfUnused(const QString& key);
    void scheduleProbe(const QString& key);
    QCoro::Task<void> runProbe(QString key);
    void markKeyReachable(const QString& key);
    Clock& clock() const;

    Clock* clock_;
    Probe probe_;
    // Registration order matters for the recovered events.
    QList<std::pair<QString, QString>> keyByApplication_;
    QHash<QString, QString> unreachable_;
    QHash<QString, std::shared_ptr<ScheduledCall>> timers_;
    QHash<QString, int> failureCounts_;
    QHash<QString, QDateTime> lastRecovery_;
    std::optional<QString> currentAppId_;
    std::function<bool()> deviceOfflineCheck_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool disposed_ = false;

    std::optional<QString> keyOf(const QString& applicationId) const;
};

} // namespace strovane
