#include "state/business/cloud_providers.h"

#include "net/auth/token_refresh_helper.h"
#include "net/net_fixture.h"
#include "net/providers/http_providers.h"

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

class CloudProvidersTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        environment[QStringLiteral("cloud_base_url")] = api.baseUrl();
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2")})
            tokens->sets.insert(QStringLiteral("quorlen_account.") + id,
                                QJsonObject{{"accessToken", test::makeJwt(4102444800)}, {"refreshToken", "r"}});
        api.route("*", "/regions", [](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, R"({"data":[{"id":1,"name":"Europe"}]})");
        });
    }

    // A service whose clients talk to the fake server.
    std::shared_ptr<CloudService> fakeService() {
        return std::make_shared<CloudService>([this](const QuorlenAccountInfo& a) {
            auto client = DioClientFactory::createQuorlenSendClient(a, api.baseUrl(), tokens,
                                                                    std::make_shared<TokenRefreshHelper>(tokens));
            return std::make_shared<CloudApiService>(a, client);
        });
    }

    FakeHttpServer api;
};

TEST_F(CloudProvidersTest, RegionsFollowTheChosenAccount) {
    rx::ProviderContainer container({cloudServiceProvider.overrideWith([this](rx::Ref&) { return fakeService(); })});
    EXPECT_TRUE(wait(rx::future(container, vandryCreationRegionsProvider)).isEmpty());
    EXPECT_TRUE(api.requests().isEmpty()) << "no account, no call";

    auto subscription = container.listen(vandryCreationRegionsProvider, [](const auto*, const auto&) {});
    container.notifier(onboardingAuthenticatedAccountProvider)
        .setState(QuorlenAccountInfo{QStringLiteral("1"), QStringLiteral("a@example.com"), 0});
    auto regions = wait(rx::future(container, vandryCreationRegionsProvider));
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(regions[0]->name, "Europe");
    EXPECT_EQ(api.requests().size(), 1);

    container.notifier(onboardingAuthenticatedAccountProvider)
        .setState(QuorlenAccountInfo{QStringLiteral("2"), QStringLiteral("b@example.com"), 0});
    regions = wait(rx::future(container, vandryCreationRegionsProvider));
    ASSERT_EQ(regions.size(), 1);
    EXPECT_EQ(api.requests().size(), 2) << "a new account fetches again";

    container.notifier(onboardingAuthenticatedAccountProvider).setState(std::nullopt);
    EXPECT_TRUE(wait(rx::future(container, vandryCreationRegionsProvider)).isEmpty());
}

TEST_F(CloudProvidersTest, OneServicePerTokenStorage) {
    rx::ProviderContainer container(
        {tokenStorageHelperProvider.overrideWith([this](rx::Ref&) { return std::shared_ptr<TokenStore>(tokens); })});
    auto subscription = container.listen(cloudServiceProvider, [](const auto*, const auto&) {});
    const std::shared_ptr<CloudService> service = container.read(cloudServiceProvider);
    ASSERT_TRUE(service);
    EXPECT_EQ(container.read(cloudServiceProvider), service);
    const QuorlenAccountInfo account{QStringLiteral("1"), QStringLiteral("a@example.com"), 0};
    // The account's client is made once and kept for the life of the service.
    EXPECT_EQ(service->cloudApiService(account), service->cloudApiService(account));
}

} // namespace
} // namespace strovane::biz
