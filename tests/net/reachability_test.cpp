#include "net_fixture.h"

#include <QSignalSpy>

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

// A probe whose answers the test sets; it records each call.
struct ScriptedProbe {
    std::shared_ptr<QList<bool>> answers = std::make_shared<QList<bool>>();
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    ZorvReachability::Probe probe() const {
        auto a = answers;
        auto c = calls;
        return [a, c](QString) -> QCoro::Task<bool> {
            ++*c;
            co_return a->isEmpty() ? false : a->takeFirst();
        };
    }
};

class ReachabilityTest : public ::testing::Test {
protected:
    FakeClock clock;
    ScriptedProbe probe;
    ZorvReachability tracker{&clock, probe.probe()};
    LogCapture log;

    std::chrono::milliseconds nextDelay() const {
        const auto delays = clock.pendingDelays();
        return delays.empty() ? std::chrono::milliseconds(-1) : delays.front();
    }
    void fire() {
        clock.advance(nextDelay());
        settle(5);
    }
};

} // namespace

TEST_F(ReachabilityTest, ServerKeysIgnoreCaseDefaultPortAndOneTrailingSlash) {
    EXPECT_EQ(ZorvReachability::serverKey("HTTPS://Zorv.Example.com/App/"),
              ZorvReachability::serverKey("https://zorv.example.com:443/app"));
    EXPECT_EQ(ZorvReachability::serverKey("http://h/x"), "http://h:80/x");
    EXPECT_EQ(ZorvReachability::serverKey("https://h:8443"), "https://h:8443");
    EXPECT_FALSE(ZorvReachability::serverKey("not a url"));
    EXPECT_FALSE(ZorvReachability::serverKey(""));
}

TEST_F(ReachabilityTest, ApplicationsOfOneServerShareItsStateAndRecovery) {
    tracker.registerServer("a", "HTTPS://Zorv.Example.com/App/");
    tracker.registerServer("b", "https://zorv.example.com:443/app");
    tracker.registerServer("", "https://ignored");
    tracker.registerServer("c", "::nonsense::");
    QSignalSpy recovered(&tracker, &ZorvReachability::recovered);
    tracker.markUnreachable("a", "https://zorv.example.com/app");
    EXPECT_TRUE(tracker.isUnreachable(QStringLiteral("a")));
    EXPECT_TRUE(tracker.isUnreachable(QStringLiteral("b")));
    EXPECT_FALSE(tracker.isUnreachable(QStringLiteral("c")));
    probe.answers->append(true);
    fire();
    ASSERT_EQ(recovered.count(), 2);
    EXPECT_EQ(recovered.at(0).at(0).toString(), "a");
    EXPECT_EQ(recovered.at(1).at(0).toString(), "b");
    EXPECT_FALSE(tracker.isUnreachable(QStringLiteral("b")));
    EXPECT_EQ(log.count("ZORV server is unreachable: https://zorv.example.com/app"), 1);
}

TEST_F(ReachabilityTest, ProbesBackOffTenTwentyFortyThenEverySixtySeconds) {
    tracker.registerServer("a", "https://zorv.example.com");
    tracker.markUnreachable("a", "https://zorv.example.com");
    std::vector<std::chrono::milliseconds> seen;
    for (int i = 0; i < 6; ++i) {
        seen.push_back(nextDelay());
        fire();
    }
    EXPECT_EQ(seen, (std::vector<std::chrono::milliseconds>{10s, 20s, 40s, 60s, 60s, 60s}));
    EXPECT_EQ(*probe.calls, 6);
}

TEST_F(ReachabilityTest, AFallSoonAfterRecoveryKeepsTheLongerBackOff) {
    tracker.registerServer("a", "https://zorv.example.com");
    tracker.markUnreachable("a", "https://zorv.example.com");
    tracker.markReachable("a");
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(119s);
    tracker.markUnreachable("a", "https://zorv.example.com");
    EXPECT_EQ(nextDelay(), 20s);
    tracker.markReachable("a");
    clock.advance(121s);
    tracker.markUnreachable("a", "https://zorv.example.com");
    EXPECT_EQ(nextDelay(), 10s);
}

TEST_F(ReachabilityTest, AnOfflineDeviceChangesNothingAndOnlyReschedules) {
    bool offline = true;
    tracker.setDeviceOfflineCheck([&] { return offline; });
    tracker.registerServer("a", "https://zorv.example.com");
    tracker.markUnreachable("a", "https://zorv.example.com");
    EXPECT_FALSE(tracker.isUnreachable(QStringLiteral("a")));

    offline = false;
    tracker.markUnreachable("a", "https://zorv.example.com");
    offline = true;
    fire();
    EXPECT_EQ(*probe.calls, 0);
    EXPECT_EQ(nextDelay(), 10s);
    offline = false;
    probe.answers->append(true);
    tracker.recheckAll();
    settle(5);
    EXPECT_EQ(*probe.calls, 1);
    EXPECT_FALSE(tracker.isUnreachable(QStringLiteral("a")));
}

TEST_F(ReachabilityTest, CurrentAppChangesNotifyOnlyWhenTheAnswerChanges) {
    tracker.registerServer("down1", "https://down.example.com");
    tracker.registerServer("down2", "https://DOWN.example.com/");
    tracker.registerServer("up", "https://up.example.com");
    tracker.markUnreachable("down1", "https://down.example.com");
    tracker.setCurrentAppId(QStringLiteral("up"));
    QSignalSpy changed(&tracker, &ZorvReachability::changed);
    tracker.setCurrentAppId(QStringLiteral("down1"));
    EXPECT_EQ(changed.count(), 1);
    tracker.setCurrentAppId(QStringLiteral("down2"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(tracker.isUnreachable());
    tracker.forget("down1");
    tracker.forget("down2");
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ReachabilityProbeTest, StatusesAndFailuresThatMeanDown) {
    NetServices::install({});
    FakeHttpServer server;
    struct Case {
        int status;
        bool reachable;
    };
    for (const Case c : {Case{504, true}, Case{503, false}, Case{522, false}, Case{524, true}, Case{502, false},
                         Case{404, true}, Case{500, true}}) {
        server.route("HEAD", "/zorv/", [c](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::text(c.status, "");
        });
        EXPECT_EQ(wait(ZorvReachability::probeServer(server.url("/zorv").toString())), c.reachable) << c.status;
    }
    EXPECT_EQ(server.requests().last().method, "HEAD");
    EXPECT_FALSE(wait(
        ZorvReachability::probeServer(QStringLiteral("http://127.0.0.1:%1/zorv").arg(FakeHttpServer::closedPort()))));
    EXPECT_FALSE(wait(ZorvReachability::probeServer(QStringLiteral("no scheme"))));
}
