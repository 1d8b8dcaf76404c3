#include "services/business/cloud_service.h"
#include "services/business/user_history_service.h"

#include "net/auth/token_refresh_helper.h"
#include "net/net_fixture.h"
#include "net/transport/dio_client_factory.h"

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

class CloudServiceTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        environment[QStringLiteral("cloud_base_url")] = api.baseUrl();
        tokens->sets.insert(account.tokenStorageKey(),
                            QJsonObject{{"accessToken", test::makeJwt(4102444800)}, {"refreshToken", "r"}});
        service = std::make_unique<CloudService>(
            [this](const QuorlenAccountInfo& a) {
                ++clientsMade;
                auto client = DioClientFactory::createQuorlenSendClient(a, api.baseUrl(), tokens,
                                                                        std::make_shared<TokenRefreshHelper>(tokens));
                return std::make_shared<CloudApiService>(a, client);
            },
            [this](const QString& name, const QString& sub) { events << name + "/" + sub; });
    }
    void answer(const QString& path, int status, const QByteArray& body) {
        api.route("*", path, [status, body](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(status, body);
        });
    }

    QuorlenAccountInfo account{QStringLiteral("9"), QStringLiteral("bo@example.com"), 0};
    FakeHttpServer api;
    std::unique_ptr<CloudService> service;
    int clientsMade = 0;
    QStringList events;
};

TEST_F(CloudServiceTest, RegionsAreReadFromTheDataList) {
    answer("/regions", 200, R"({"data":[{"id":1.7,"name":"Europe","vandryServerUrl":"https://vandryv3eu.x.net"}]})");
    const auto regions = wait(service->getRegions(account));
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions[0]->id, 1);
    EXPECT_EQ(regions[0]->regionCode(), "eu");
    EXPECT_TRUE(api.requests().first().header("authorization").startsWith("Bearer "));

    answer("/regions", 204, "");
    EXPECT_TRUE(wait(service->getRegions(account)).isEmpty());
    answer("/regions", 404, "{}");
    EXPECT_THROW(wait(service->getRegions(account)), TransportFailure);
    answer("/regions", 200, R"({"data":{"id":1}})");
    EXPECT_THROW(wait(service->getRegions(account)), CloudServiceError);
    EXPECT_EQ(clientsMade, 1); // one client per account, kept
}

TEST_F(CloudServiceTest, OrganisationsOfTheAccount) {
    answer("/user-services", 200, R"({"data":[{"id":"a","version":3},{"id":"b"}]})");
    const auto accesses = wait(service->getBusinessVandrys(account));
    ASSERT_EQ(accesses.size(), 2);
    EXPECT_EQ(accesses[0].version, 2020);
    EXPECT_EQ(accesses[1].version, 2);

    answer("/user-services", 204, "");
    try {
        wait(service->getBusinessVandrys(account));
        FAIL();
    } catch (const CloudServiceError& e) {
        EXPECT_EQ(e.message(), "Failed to fetch vandrys (status 204)");
    }
    EXPECT_EQ(log.count("CloudService.getBusinessVandrys - user-services failed with status 204"), 1);
    answer("/user-services", 500, "{}");
    EXPECT_THROW(wait(service->getBusinessVandrys(account)), TransportFailure);
    api.route("*", "/user-services", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "<html>not json</html>", "text/html");
    });
    EXPECT_THROW(wait(service->getBusinessVandrys(account)), CloudServiceError);
    answer("/user-services", 200, R"({"data":[1]})");
    EXPECT_THROW(wait(service->getBusinessVandrys(account)), CloudServiceError);
}

TEST_F(CloudServiceTest, CreatingAnOrganisation) {
    answer("/api/butler/create", 200, R"({"vandryId":"v","url":"https://new.example"})");
    const auto created = wait(service->createCloud(api.url("/api/butler/create").toString(), account, "Acme"));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->vandryId, "v");
    EXPECT_FALSE(created->isRestore);
    EXPECT_EQ(api.requests().last().body, R"({"name":"Acme"})");
    EXPECT_EQ(events, (QStringList{"CreateDataSource/CreatedDataSourceType.Vandry"}));

    answer("/api/butler/create", 200, "[1,2]");
    const auto odd = wait(service->createCloud(api.url("/api/butler/create").toString(), account, "Acme"));
    ASSERT_TRUE(odd);
    EXPECT_FALSE(odd->vandryId);
    answer("/api/butler/create", 200, "null");
    EXPECT_FALSE(wait(service->createCloud(api.url("/api/butler/create").toString(), account, "Acme")));
    answer("/api/butler/create", 202, "{}");
    EXPECT_FALSE(wait(service->createCloud(api.url("/api/butler/create").toString(), account, "Acme")));
}

class UserHistoryTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
    }
    void answer(int status, const QByteArray& body) {
        cloud.route("GET", "/api/users-history", [status, body](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(status, body);
        });
    }
    FakeHttpServer cloud;
    UserHistoryV3 service;
};

TEST_F(UserHistoryTest, ListsKnownMembersAndGivesNothingOnFailure) {
    answer(200, R"([{"id":"u1","name":"Ann","tags":{"a":1}},{"id":"u2"}])");
    const auto users = wait(service.getUserHistory());
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users[0].name, "Ann");
    EXPECT_EQ(users[0].tags->text, R"({"a":1})");
    answer(200, "[]");
    EXPECT_TRUE(wait(service.getUserHistory()).isEmpty());
    answer(500, "{}");
    EXPECT_TRUE(wait(service.getUserHistory()).isEmpty());
}

} // namespace
} // namespace strovane::biz
