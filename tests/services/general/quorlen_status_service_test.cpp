#include "services/general/status/quorlen_status_service.h"

#include "support/fake_clock.h"
#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

std::optional<QJsonObject> summary(const QByteArray& components) {
    return QJsonDocument::fromJson("{\"components\":" + components + "}").object();
}

TEST(QuorlenStatusSummary, WatchedComponentsDecideTheState) {
    struct Case {
        const char* label;
        std::optional<QJsonObject> summary;
        QuorlenServiceStatus status;
        QStringList names;
    };
    const QList<Case> cases = {
        {"no document", std::nullopt, QuorlenServiceStatus::operational, {}},
        {"no component list", QJsonObject{{"components", 3}}, QuorlenServiceStatus::operational, {}},
        {"all operational",
         summary(R"([{"id":"kf06pmklrpl1","name":"Web","status":"operational"},"noise",
                     {"id":"x","group_id":"y64tkgprjp6t","name":"API","status":"operational"}])"),
         QuorlenServiceStatus::operational,
         {}},
        {"maintenance and an outage",
         summary(R"([{"id":"kf06pmklrpl1","name":"Web","status":"under_maintenance"},
                     {"id":"x","group_id":"y64tkgprjp6t","name":"API","status":"major_outage"}])"),
         QuorlenServiceStatus::outage,
         {"Web", "API"}},
        {"maintenance only, a nameless component by its id",
         summary(R"([{"id":"y64tkgprjp6t","status":"under_maintenance"}])"),
         QuorlenServiceStatus::maintenance,
         {"y64tkgprjp6t"}},
        {"an unknown state is a fault",
         summary(R"([{"id":"kf06pmklrpl1","name":"Web","status":"degraded"}])"),
         QuorlenServiceStatus::outage,
         {"Web"}},
        {"components outside the cloud are ignored",
         summary(R"([{"id":"other","group_id":"elsewhere","name":"Mail","status":"major_outage"}])"),
         QuorlenServiceStatus::operational,
         {}},
    };
    for (const Case& c : cases) {
        const QuorlenStatusResult result = QuorlenStatusService::classifySummary(c.summary);
        EXPECT_EQ(result.status, c.status) << c.label;
        EXPECT_EQ(result.components, c.names) << c.label;
    }
    EXPECT_EQ(quorlenServiceStatusText(QuorlenServiceStatus::maintenance),
              QStringLiteral("QuorlenServiceStatus.maintenance"));
}

class QuorlenStatusCheck : public ::testing::Test {
protected:
    QuorlenStatusService::Options options() {
        QuorlenStatusService::Options o;
        o.statusPageUrl = server_.baseUrl();
        o.clock = &clock_;
        o.isOffline = [this] {
            return offline_;
        };
        return o;
    }
    static constexpr const char* kPath = "/api/v2/summary.json";

    FakeHttpServer server_;
    FakeClock clock_;
    bool offline_ = false;
};

TEST_F(QuorlenStatusCheck, ConcurrentCallersShareOneRequestAndAnswersAreKeptTwoMinutes) {
    server_.route("GET", kPath, [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    QuorlenStatusService service(options());
    auto first = service.checkCloudStatus();
    auto second = service.checkCloudStatus();
    ASSERT_TRUE(server_.waitForHeld(1));
    server_.held().first()->respond(
        FakeResponse::json(200, R"({"components":[{"id":"kf06pmklrpl1","name":"Web","status":"major_outage"}]})"));
    EXPECT_EQ(wait(std::move(first)).status, QuorlenServiceStatus::outage);
    const QuorlenStatusResult shared = wait(std::move(second));
    EXPECT_EQ(shared.status, QuorlenServiceStatus::outage);
    EXPECT_EQ(shared.components, QStringList{"Web"});
    EXPECT_EQ(server_.count(kPath), 1);

    server_.script("GET", kPath, {FakeResponse::json(200, R"({"components":[]})")});
    clock_.advance(std::chrono::seconds(119));
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::outage);
    clock_.advance(std::chrono::seconds(2));
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::operational);
    EXPECT_EQ(server_.count(kPath), 2);
}

TEST_F(QuorlenStatusCheck, RefusedPageIsUnreachableAndCachedToo) {
    server_.script("GET", kPath, {FakeResponse::text(503, "down")});
    QuorlenStatusService service(options());
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::unreachable);
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::unreachable);
    EXPECT_EQ(server_.count(kPath), 1);
}

TEST_F(QuorlenStatusCheck, OfflineAnswersAtOnceWithoutCaching) {
    server_.script("GET", kPath, {FakeResponse::json(200, R"({"components":[]})")});
    QuorlenStatusService service(options());
    offline_ = true;
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::unreachable);
    EXPECT_EQ(server_.count(), 0);
    offline_ = false;
    EXPECT_EQ(wait(service.checkCloudStatus()).status, QuorlenServiceStatus::operational);
    EXPECT_EQ(server_.count(kPath), 1);
}

} // namespace
} // namespace strovane::test
