#include "net/auth/token_refresh_helper.h"
#include "net_fixture.h"

#include <QSslConfiguration>
#include <QUrlQuery>

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

class TokenRefreshTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        environment[QStringLiteral("zorv_token_url")] = QStringLiteral("connect/token");
        environment[QStringLiteral("zorv_scopes")] = QStringLiteral("openid offline_access");
        app = ZorvApplicationInfo{QStringLiteral("7"), server.baseUrl(), QStringLiteral("2025.1.0")};
        apps->servers = {app};
        tokens->sets.insert(
            QStringLiteral("7"),
            QJsonObject{{"accessToken", "old"}, {"refreshToken", "r1"}, {"idToken", "id1"}, {"companyKey", "kept"}});
        server.route("GET", "/api/items", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
            if (r.header("authorization") == "Bearer new") {
                return FakeResponse::json(200, "{\"ok\":true}");
            }
            return FakeResponse::text(401, "expired");
        });
    }

    QList<Started<std::optional<ResponseRecord>>> startGets(int n) {
        QList<Started<std::optional<ResponseRecord>>> started;
        for (int i = 0; i < n; ++i) {
            started.append(startTask(ZORVHttpRequests::get(
                server.url("/api/items").toString() + "?i=" + QString::number(i), {}, {app, true, nullptr})));
        }
        return started;
    }

    static bool allDone(const QList<Started<std::optional<ResponseRecord>>>& started) {
        return std::all_of(started.begin(), started.end(), [](const auto& s) { return *s.done; });
    }

    FakeHttpServer server;
    ZorvApplicationInfo app;
};

} // namespace

TEST_F(TokenRefreshTest, ManyConcurrent401sShareOneRefreshAndAllRetryWithTheNewToken) {
    server.route("POST", "/connect/token",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    auto started = startGets(5);
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(spinUntil([&] { return server.count("/api/items") == 5; }));
    settle();
    server.held().at(0)->respond(FakeResponse::json(200, R"({"access_token":"new"})"));
    ASSERT_TRUE(spinUntil([&] { return allDone(started); }));

    EXPECT_EQ(server.count("/connect/token"), 1);
    EXPECT_EQ(server.count("/api/items"), 10);
    for (const auto& s : started) {
        ASSERT_TRUE(s.result->value && *s.result->value);
        EXPECT_EQ((*s.result->value)->statusCode, 200);
    }
    const QJsonObject saved = tokens->sets.value("7");
    EXPECT_EQ(saved.value("accessToken").toString(), "new");
    EXPECT_EQ(saved.value("refreshToken").toString(), "r1");
    EXPECT_EQ(saved.value("idToken").toString(), "id1");
    EXPECT_EQ(saved.value("companyKey").toString(), "kept");

    const RecordedRequest& refresh = server.held().at(0)->request();
    EXPECT_EQ(refresh.body, "grant_type=refresh_token&refresh_token=r1&client_id=strovane&clientVersion=2025.1.0"
                            "&clientApp=Strovane&platform=Default&scope=openid%20offline_access");
    EXPECT_EQ(refresh.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_FALSE(refresh.hasHeader("authorization"));
}

TEST_F(TokenRefreshTest, FailedRefreshFailsEveryQueuedRequestWithReauthAndMarksTheServerDisconnected) {
    server.route("POST", "/connect/token",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    shell->desktopAppId = QStringLiteral("7");
    auto started = startGets(5);
    ASSERT_TRUE(server.waitForHeld(1));
    ASSERT_TRUE(spinUntil([&] { return server.count("/api/items") == 5; }));
    settle();
    server.held().at(0)->respond(FakeResponse::json(400, R"({"error":"invalid_grant"})"));
    ASSERT_TRUE(spinUntil([&] { return allDone(started); }));

    for (const auto& s : started) {
        ASSERT_TRUE(s.result->failure);
        const auto* reauth = s.result->failure->innerAs<ZorvReauthRequiredException>();
        ASSERT_TRUE(reauth);
        EXPECT_EQ(reauth->id, "7");
        EXPECT_EQ(s.result->failure->status(), 401);
    }
    EXPECT_EQ(server.count("/connect/token"), 1);
    EXPECT_EQ(shell->disconnected, QList<bool>{true});
    EXPECT_EQ(log.count("TokenRefreshInterceptor - Refresh failed for ZORV application 7, throwing re-auth exception"),
              5);
    EXPECT_EQ(log.count("TokenRefreshHelper._performZorvRefresh - Refresh failed with status 400 for app 7: "), 1);
}

TEST_F(TokenRefreshTest, AfterAFailedRefresh401sFailAtOnceForFiveSeconds) {
    services.clock = &clock;
    reinstall();
    server.script("POST", "/connect/token", {FakeResponse::json(400, "{}")});
    const auto first =
        runCatching(ZORVHttpRequests::get(server.url("/api/items").toString(), {}, {app, true, nullptr}));
    ASSERT_TRUE(first.failure);
    EXPECT_EQ(server.count("/connect/token"), 1);

    clock.advance(4s);
    const auto blocked =
        runCatching(ZORVHttpRequests::get(server.url("/api/items").toString() + "?b", {}, {app, true, nullptr}));
    ASSERT_TRUE(blocked.failure);
    EXPECT_TRUE(blocked.failure->innerAs<ZorvReauthRequiredException>());
    EXPECT_EQ(server.count("/connect/token"), 1);

    clock.advance(1s);
    const auto again =
        runCatching(ZORVHttpRequests::get(server.url("/api/items").toString() + "?c", {}, {app, true, nullptr}));
    ASSERT_TRUE(again.failure);
    EXPECT_EQ(server.count("/connect/token"), 2);
}

TEST_F(TokenRefreshTest, ARetryThatMeets401AgainIsNotRefreshedTwice) {
    server.route("GET", "/api/items", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(401, "still no");
    });
    server.script("POST", "/connect/token",
                  {FakeResponse::json(200, R"({"access_token":"new","refresh_token":"r2"})")});
    const auto result =
        runCatching(ZORVHttpRequests::get(server.url("/api/items").toString(), {}, {app, true, nullptr}));
    ASSERT_TRUE(result.value);
    EXPECT_FALSE(*result.value);
    EXPECT_EQ(server.count("/connect/token"), 1);
    EXPECT_EQ(server.count("/api/items"), 2);
    EXPECT_EQ(server.requests().last().header("authorization"), "Bearer new");
    EXPECT_EQ(log.count("[Auth] 401 persists after a successful token refresh (app=7, zorv=true) on "), 1);
    EXPECT_EQ(tokens->sets.value("7").value("refreshToken").toString(), "r2");
}

TEST_F(TokenRefreshTest, ResponseWithoutAccessTokenCountsAsFailure) {
    server.script("POST", "/connect/token", {FakeResponse::json(200, R"({"refresh_token":"r2"})")});
    TokenRefreshHelper helper(tokens);
    EXPECT_FALSE(wait(helper.refreshZorvToken(app)));
    EXPECT_EQ(log.count("TokenRefreshHelper._performZorvRefresh - Response missing access_token for app 7"), 1);
    EXPECT_EQ(tokens->sets.value("7").value("refreshToken").toString(), "r1");
}

TEST_F(TokenRefreshTest, RefreshByKeyFindsTheKindAndReportsUnknownKeys) {
    server.script("POST", "/connect/token", {FakeResponse::json(200, R"({"access_token":"new"})")});
    TokenRefreshHelper helper(tokens);
    EXPECT_TRUE(wait(helper.refreshTokenForApplication(QStringLiteral("7"))));
    EXPECT_FALSE(wait(helper.refreshTokenForApplication(QStringLiteral("quorlen_account.42"))));
    EXPECT_EQ(log.count("TokenRefreshHelper.refreshTokenForApplication - Quorlen Account not found: 42"), 1);
    // A key that matches no row never refreshes some other data source.
    EXPECT_FALSE(wait(helper.refreshTokenForApplication(QStringLiteral("99"))));
    EXPECT_EQ(log.count("TokenRefreshHelper.refreshTokenForApplication - No application found for id: 99"), 1);
    EXPECT_EQ(server.count("/connect/token"), 1);
}

// The identity service (cloud organisations and maker accounts) speaks https only.
class IdentityRefreshTest : public NetFixture {
protected:
    static FakeHttpServer::Options tlsOptions() {
        FakeHttpServer::Options options;
        options.tls = SelfSignedCertificate::generate();
        return options;
    }
    void SetUp() override {
        NetFixture::SetUp();
        savedSsl = QSslConfiguration::defaultConfiguration();
        QSslConfiguration withTestCa = savedSsl;
        withTestCa.addCaCertificate(identity.tls()->certificate);
        QSslConfiguration::setDefaultConfiguration(withTestCa);
        environment[QStringLiteral("oidc_url")] = QStringLiteral("127.0.0.1:%1").arg(identity.port());
        environment[QStringLiteral("oidc_client_id")] = QStringLiteral("desktop-client");
    }
    void TearDown() override {
        QSslConfiguration::setDefaultConfiguration(savedSsl);
        NetFixture::TearDown();
    }
    FakeHttpServer identity{tlsOptions()};
    QSslConfiguration savedSsl;
};

TEST_F(IdentityRefreshTest, TwoDirectCloudRefreshesShareOneRequest) {
    identity.route("POST", "/auth/token",
                   [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    tokens->sets.insert("c1", QJsonObject{{"accessToken", "old"}, {"refreshToken", "cr"}});
    TokenRefreshHelper helper(tokens);
    const BusinessApplicationInfo org{QStringLiteral("c1"), QStringLiteral("https://acme.example"), std::nullopt};
    auto a = startTask(helper.refreshBusinessToken(org));
    auto b = startTask(helper.refreshBusinessToken(org));
    ASSERT_TRUE(identity.waitForHeld(1));
    identity.held().at(0)->respond(FakeResponse::json(200, R"({"access_token":"fresh","id_token":"i2"})"));
    ASSERT_TRUE(spinUntil([&] { return *a.done && *b.done; }));
    EXPECT_TRUE(a.result->value.value_or(false));
    EXPECT_TRUE(b.result->value.value_or(false));
    EXPECT_EQ(identity.count("/auth/token"), 1);
    EXPECT_EQ(identity.held().at(0)->request().body,
              "grant_type=refresh_token&refresh_token=cr&client_id=desktop-client");
    EXPECT_EQ(tokens->sets.value("c1").value("accessToken").toString(), "fresh");
    EXPECT_EQ(tokens->sets.value("c1").value("refreshToken").toString(), "cr");
}

TEST_F(IdentityRefreshTest, AccountRefreshSetsExpiryDropsDebugKeysAndStampsTheRow) {
    identity.script("POST", "/auth/token", {FakeResponse::json(200, R"({"access_token":"fresh"})")});
    const QuorlenAccountInfo account{QStringLiteral("5"), QStringLiteral("ann@example.com"), 0};
    apps->accounts = {account};
    tokens->sets.insert("quorlen_account.5", QJsonObject{{"accessToken", "old"},
                                                         {"refreshToken", "ar"},
                                                         {"debugAccessTokenExpiry", "2000-01-01T00:00:00Z"},
                                                         {"debugRefreshTokenExpiry", "2999-01-01T00:00:00Z"}});
    TokenRefreshHelper helper(tokens);
    EXPECT_TRUE(wait(helper.refreshTokenForApplication(QStringLiteral("quorlen_account.5"))));
    const QJsonObject saved = tokens->sets.value("quorlen_account.5");
    EXPECT_EQ(saved.value("accessToken").toString(), "fresh");
    EXPECT_FALSE(saved.contains("debugAccessTokenExpiry"));
    EXPECT_FALSE(saved.contains("debugRefreshTokenExpiry"));
    EXPECT_TRUE(QDateTime::fromString(saved.value("expiresAt").toString(), Qt::ISODateWithMs).isValid());
    EXPECT_TRUE(apps->lastAuthenticated.contains("5"));
    EXPECT_EQ(log.count("TokenRefreshHelper._performQuorlenAccountRefresh - Token refreshed successfully for "
                        "ann@example.com"),
              1);
}

TEST_F(IdentityRefreshTest, AccountWithPastDebugRefreshExpiryFailsWithAccountReauth) {
    const QuorlenAccountInfo account{QStringLiteral("5"), QStringLiteral("ann@example.com"), 0};
    apps->accounts = {account};
    tokens->sets.insert("quorlen_account.5", QJsonObject{{"accessToken", makeJwt(1)},
                                                         {"refreshToken", "ar"},
                                                         {"debugRefreshTokenExpiry", "2000-01-01T00:00:00Z"}});
    FakeHttpServer api;
    api.route("GET", "/me",
              [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(401, "expired"); });
    auto client = DioClientFactory::createQuorlenSendClient(account, api.baseUrl(), tokens,
                                                            std::make_shared<TokenRefreshHelper>(tokens));
    HttpRequest request;
    request.path = QStringLiteral("/me");
    const auto result = runCatching(client->fetch(request));
    ASSERT_TRUE(result.failure);
    const auto* reauth = result.failure->innerAs<QuorlenAccountReauthRequiredException>();
    ASSERT_TRUE(reauth);
    EXPECT_EQ(reauth->email, "ann@example.com");
    EXPECT_EQ(identity.count(), 0);
    EXPECT_EQ(log.count("Refresh token expired (debug mode) for ann@example.com"), 1);
}
