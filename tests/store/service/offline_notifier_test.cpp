#include "../appdb/app_database_fixture.h"

#include "net/reachability/zorv_reachability.h"
#include "store/service/offline_notifier.h"

#include "support/fake_clock.h"

#include <QSignalSpy>

namespace strovane::test {
namespace {

// Records the offline state's calls to the layers above.
class OfflineNotices : public RecordingNotices {
public:
    void restartPolling() override { calls.append(QStringLiteral("restart")); }
    void cancelPolling() override { calls.append(QStringLiteral("cancel")); }
    bool isLockScreenShowing() override { return locked; }
    QCoro::Task<void> saveForceOffline(bool value) override {
        calls.append(QStringLiteral("save %1").arg(value));
        co_return;
    }
    QCoro::Task<void> reloadAfterReconnect() override {
        calls.append(QStringLiteral("reload"));
        co_return;
    }
    QCoro::Task<void> refreshVaultEntries(QString vaultId, bool isZorv) override {
        calls.append(QStringLiteral("refresh %1 %2").arg(vaultId).arg(isZorv));
        if (failRefresh)
            throw std::runtime_error("network gone");
        co_return;
    }
    QStringList calls;
    bool locked = false;
    bool failRefresh = false;
};

class OfflineNotifierTest : public AppDatabaseFixture {
protected:
    void SetUp() override {
        AppDatabaseFixture::SetUp();
        notices = std::make_shared<OfflineNotices>();
        StoreNotices::install(notices);
        tracker.registerServer(QStringLiteral("z1"), QStringLiteral("https://zorv.example"));
    }

    FakeClock clock;
    ZorvReachability tracker{&clock, [](QString) -> QCoro::Task<bool> {
                                 co_return false;
                             }};
    bool noConnection = false;
    std::shared_ptr<OfflineNotices> notices;
    OfflineNotifier notifier{&tracker, [this]() -> QCoro::Task<bool> {
                                 co_return noConnection;
                             }};
    QSignalSpy changes{&notifier, &rx::ChangeNotifier::changed};
};

TEST_F(OfflineNotifierTest, QueriesCombineTheFlags) {
    struct Case {
        const char* name;
        bool offline, disconnected, cacheFirst, unreachable;
        bool cloudOffline, zorvOffline, zorvUnreachable, cloudCache, zorvCache;
    };
    const Case cases[] = {
        {"online", false, false, false, false, false, false, false, false, false},
        {"cache first", false, false, true, false, false, false, false, true, true},
        {"disconnected", false, true, false, false, false, false, false, true, true},
        {"server unreachable", false, false, false, true, false, true, true, false, true},
        {"device offline", true, false, false, true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wait(notifier.setIsOffline(c.offline));
        notifier.setIsDisconnected(c.disconnected);
        notifier.cacheFirst = c.cacheFirst;
        if (c.unreachable)
            tracker.markUnreachable(QStringLiteral("z1"), QStringLiteral("https://zorv.example"));
        else
            tracker.markReachable(QStringLiteral("z1"));
        const std::optional<QString> z1 = QStringLiteral("z1");
        EXPECT_EQ(notifier.isOfflineFor(false), c.cloudOffline);
        EXPECT_EQ(notifier.isOfflineFor(true, z1), c.zorvOffline);
        EXPECT_EQ(notifier.isZorvUnreachable(z1), c.zorvUnreachable);
        EXPECT_EQ(notifier.useCacheForReadsFor(false), c.cloudCache);
        EXPECT_EQ(notifier.useCacheForReadsFor(true, z1), c.zorvCache);
        // An application the tracker does not know counts as reachable.
        EXPECT_EQ(notifier.isZorvOffline(QStringLiteral("unknown")), c.offline);
    }
}

TEST_F(OfflineNotifierTest, TransitionsNotifyAndDrivePolling) {
    wait(notifier.setIsOffline(true));
    EXPECT_EQ(notices->calls, QStringList{"cancel"});
    EXPECT_EQ(changes.count(), 1);
    wait(notifier.setIsOffline(false));
    EXPECT_EQ(notices->calls, (QStringList{"cancel", "restart"}));
    notices->locked = true;
    wait(notifier.setIsOffline(false)); // the lock screen keeps polling stopped
    EXPECT_EQ(notices->calls.size(), 2);
    notices->locked = false;

    // Forced offline wins over connectivity: no notification, no restart; going offline still cancels.
    notices->calls.clear();
    wait(notifier.setForceOffline(true));
    EXPECT_EQ(notices->calls, QStringList{"save 1"});
    const int before = int(changes.count());
    wait(notifier.setIsOffline(false));
    EXPECT_TRUE(notifier.isOffline());
    EXPECT_EQ(changes.count(), before);
    wait(notifier.setIsOffline(true));
    EXPECT_EQ(notices->calls, (QStringList{"save 1", "cancel"}));
    wait(notifier.setForceOffline(false));
    EXPECT_FALSE(notifier.isOffline());

    // The same disconnected value tells nobody; the last connectivity never notifies.
    const int now = int(changes.count());
    notifier.setIsDisconnected(false);
    notifier.setLastConnectivity(true);
    EXPECT_EQ(changes.count(), now);
    EXPECT_EQ(notifier.lastConnectivity(), true);
    notifier.setIsDisconnected(true);
    EXPECT_EQ(changes.count(), now + 1);

    // A reachability change reaches the notifier's listeners.
    tracker.markUnreachable(QStringLiteral("z1"), QStringLiteral("https://zorv.example"));
    EXPECT_GT(changes.count(), now + 1);
}

TEST_F(OfflineNotifierTest, ReloadWaitsForConnectivity) {
    wait(notifier.setIsOffline(true));
    notices->calls.clear();
    noConnection = true;
    wait(notifier.reloadOffline());
    EXPECT_TRUE(notifier.isOffline());
    EXPECT_TRUE(notices->calls.isEmpty());
    noConnection = false;
    wait(notifier.reloadOffline());
    EXPECT_FALSE(notifier.isOffline());
    EXPECT_EQ(notices->calls, (QStringList{"restart", "reload"}));
}

TEST_F(OfflineNotifierTest, SynchronizeSkipsOfflineAndLogsFailures) {
    wait(notifier.setIsOffline(true));
    wait(SyncVaultService::synchronize(QStringLiteral("v1"), notifier));
    EXPECT_FALSE(notices->calls.contains(QStringLiteral("refresh v1 0")));
    wait(notifier.setIsOffline(false));
    notices->failRefresh = true;
    notices->zorv = true;
    const QString before = logText();
    wait(SyncVaultService::synchronize(QStringLiteral("v1"), notifier));
    EXPECT_TRUE(notices->calls.contains(QStringLiteral("refresh v1 1")));
    EXPECT_EQ(logText().mid(before.size()).count(QStringLiteral("Error in synchronize zorv: network gone")), 1);
}

TEST_F(OfflineNotifierTest, DisposeRestoresTheTrackersCheckOnlyWhenItsOwnIsInstalled) {
    {
        OfflineNotifier second(&tracker, []() -> QCoro::Task<bool> { co_return false; });
        wait(second.setForceOffline(true));
        EXPECT_TRUE(tracker.deviceOfflineCheck()()); // the newest notifier answers
        second.dispose();
    }
    // The first notifier's own check is back, answering its own state.
    EXPECT_FALSE(tracker.deviceOfflineCheck()());
    wait(notifier.setIsOffline(true));
    EXPECT_TRUE(tracker.deviceOfflineCheck()());

    bool replaced = false;
    tracker.setDeviceOfflineCheck([&replaced] { return replaced; });
    notifier.dispose(); // another check took over: it stays
    EXPECT_FALSE(tracker.deviceOfflineCheck()());
    replaced = true;
    EXPECT_TRUE(tracker.deviceOfflineCheck()());
}

TEST_F(OfflineNotifierTest, ShellBridgeAnswersFromTheNotifier) {
    OfflineShellBridge bridge(nullptr, &notifier);
    bridge.setDisconnected(true);
    EXPECT_TRUE(notifier.isDisconnected());
    wait(notifier.setIsOffline(true));
    EXPECT_TRUE(bridge.isOffline());
    EXPECT_FALSE(bridge.currentDesktopApplicationId());
}

} // namespace
} // namespace strovane::test
