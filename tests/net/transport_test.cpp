#include "net_fixture.h"

#include "net/auth/token_refresh_helper.h"
#include "net/transport/business_requests.h"

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

class ZorvTransportTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        app = ZorvApplicationInfo{QStringLiteral("7"), server.baseUrl(), QStringLiteral("2025.1.0")};
        apps->servers = {app};
        tokens->sets.insert("7", QJsonObject{{"accessToken", "tok"}, {"refreshToken", "r"}});
    }
    FakeHttpServer server;
    ZorvApplicationInfo app;
};

} // namespace

TEST_F(ZorvTransportTest, IdenticalConcurrentGetsShareOneRequestWhateverTheHeaderCase) {
    server.route("GET", "/api/list",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    const QString url = server.url("/api/list").toString();
    HttpHeaders a{{"Accept", "application/json"}, {"x-Request-Name", "List"}};
    HttpHeaders b{{"X-REQUEST-NAME", "List"}, {"accept", "application/json"}};
    EXPECT_EQ(ZORVHttpRequests::deduplicationKey(app, true, url, a),
              ZORVHttpRequests::deduplicationKey(app, true, url, b));
    EXPECT_EQ(ZORVHttpRequests::deduplicationKey(app, true, "URL", a),
              "7|true|URL|accept=application/json,x-request-name=List");

    auto first = startTask(ZORVHttpRequests::get(url, a, {app, true, nullptr}));
    auto second = startTask(ZORVHttpRequests::get(url, b, {app, true, nullptr}));
    ASSERT_TRUE(server.waitForHeld(1));
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(server.count(), 1);
    server.held().at(0)->respond(FakeResponse::json(200, R"({"result":1})"));
    ASSERT_TRUE(spinUntil([&] { return *first.done && *second.done; }));
    ASSERT_TRUE(first.result->value && *first.result->value);
    EXPECT_EQ((*first.result->value)->body(), R"({"result":1})");
    EXPECT_EQ((*second.result->value)->body(), R"({"result":1})");
    EXPECT_EQ(ZORVHttpRequests::inFlightCount(), 0);

    // Once it completed, the same GET goes to the server again.
    server.route("GET", "/api/list",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(200, "{}"); });
    EXPECT_TRUE(wait(ZORVHttpRequests::get(url, a, {app, true, nullptr})));
    EXPECT_EQ(server.count(), 2);
}

TEST_F(ZorvTransportTest, ACancelTokenBypassesSharingAndCancellingGivesNoneWithoutALogLine) {
    server.route("GET", "/api/list",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    const QString url = server.url("/api/list").toString();
    auto token = std::make_shared<CancelToken>();
    auto shared = startTask(ZORVHttpRequests::get(url, {}, {app, true, nullptr}));
    auto own = startTask(ZORVHttpRequests::get(url, {}, {app, true, token}));
    ASSERT_TRUE(server.waitForHeld(2));
    token->cancel();
    ASSERT_TRUE(spinUntil([&] { return *own.done; }));
    ASSERT_TRUE(own.result->value);
    EXPECT_FALSE(*own.result->value);
    EXPECT_EQ(log.text(), QString());
    server.held().at(0)->respond(FakeResponse::json(200, "{}"));
    ASSERT_TRUE(spinUntil([&] { return *shared.done; }));
}

TEST_F(ZorvTransportTest, OnlyPostHandsOnNonSuccessAnswers) {
    server.setFallback(
        [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(404, "missing"); });
    const QString url = server.url("/api/nothing").toString();
    EXPECT_FALSE(wait(ZORVHttpRequests::get(url, {}, {app, true, nullptr})));
    EXPECT_FALSE(wait(ZORVHttpRequests::put(url, "{}", {}, app)));
    EXPECT_FALSE(wait(ZORVHttpRequests::deleteRequest(url, "", {}, app)));
    const auto posted = wait(ZORVHttpRequests::post(url, "{}", {}, {app, nullptr, false, std::nullopt}));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->statusCode, 404);
    EXPECT_EQ(posted->body(), "missing");
    EXPECT_EQ(log.count("ZORVHttpRequests.get error: "), 1);
    EXPECT_EQ(log.count("ZORVHttpRequests.put error: "), 1);
    EXPECT_EQ(log.count("ZORVHttpRequests.delete error: "), 1);
    EXPECT_EQ(log.count("ZORVHttpRequests.post non-2xx: status=404"), 1);
}

TEST_F(ZorvTransportTest, ContentTypeBearerAndByteBodies) {
    server.route("*", "/api/echo", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, "{\"ct\":\"" + r.headers.value("content-type") + "\",\"auth\":\"" +
                                           r.headers.value("authorization") + "\"}");
    });
    const QByteArray png("\x89PNG\r\n\x1a\n\x00\x01\xff", 11);
    server.route("GET", "/api/image", [&](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, png, "image/png");
    });
    const QString echo = server.url("/api/echo").toString();
    const auto json = wait(ZORVHttpRequests::post(echo, "{}", {}, {app, nullptr, false, std::nullopt}));
    EXPECT_EQ(json->body(), R"({"ct":"application/json","auth":"Bearer tok"})");
    const auto form = wait(ZORVHttpRequests::post(echo, "a=b", {{"Content-Type", "application/x-www-form-urlencoded"}},
                                                  {app, nullptr, false, std::nullopt}));
    EXPECT_EQ(form->body(), R"({"ct":"application/x-www-form-urlencoded","auth":"Bearer tok"})");

    const auto image = wait(
        ZORVHttpRequests::get(server.url("/api/image").toString(), {{"Accept", "image/png"}}, {app, true, nullptr}));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->bodyBytes, png);
}

TEST_F(ZorvTransportTest, WithoutAServerApplicationTheCallIsUnauthenticated) {
    apps->servers.clear();
    server.route("GET", "/api/public", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(r.hasHeader("authorization") ? 500 : 200, "public");
    });
    const auto result = wait(ZORVHttpRequests::get(server.url("/api/public").toString()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->statusCode, 200);
}

TEST_F(ZorvTransportTest, InvalidatingTheClientStartsAFreshTokenCache) {
    server.route("GET", "/api/me", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, r.headers.value("authorization"));
    });
    const QString url = server.url("/api/me").toString();
    EXPECT_EQ(wait(ZORVHttpRequests::get(url, {}, {app, true, nullptr}))->body(), "Bearer tok");
    tokens->sets["7"]["accessToken"] = "second";
    EXPECT_EQ(wait(ZORVHttpRequests::get(url + "?again", {}, {app, true, nullptr}))->body(), "Bearer tok");
    ZORVHttpRequests::invalidateDioClient("7");
    EXPECT_EQ(wait(ZORVHttpRequests::get(url, {}, {app, true, nullptr}))->body(), "Bearer second");
}

// The overall time-outs: 75 s for GET, 60 s for POST, 120 s from autofill, or the caller's own.
TEST_F(ZorvTransportTest, OverallTimeoutsGiveASynthetic504) {
    services.clock = &clock;
    reinstall();
    server.setFallback([](const RecordedRequest&) -> std::optional<FakeResponse> { return std::nullopt; });
    struct Case {
        const char* name;
        std::function<QCoro::Task<std::optional<ResponseRecord>>()> call;
        std::chrono::seconds limit;
    };
    const QString url = server.url("/api/slow").toString();
    const std::vector<Case> cases = {
        {"get",
         [&] {
             return ZORVHttpRequests::get(url, {}, {app, true, nullptr});
         },
         75s},
        {"post",
         [&] {
             return ZORVHttpRequests::post(url, "{}", {}, {app, nullptr, false, std::nullopt});
         },
         60s},
        {"autofill",
         [&] {
             return ZORVHttpRequests::post(url, "{}", {}, {app, nullptr, true, std::nullopt});
         },
         120s},
        {"own",
         [&] {
             return ZORVHttpRequests::post(url, "{}", {}, {app, nullptr, true, 10});
         },
         10s},
    };
    for (const Case& c : cases) {
        server.clear();
        auto started = startTask(c.call());
        ASSERT_TRUE(server.waitForHeld(1)) << c.name;
        // The request is out once the 30 s connect timer is gone.
        ASSERT_TRUE(spinUntil([&] { return !clock.hasPending(30s); })) << c.name;
        // Data keeps trickling, so no receive time-out ends the call first.
        FakeResponse stall = FakeResponse::text(200, QByteArray(1000, 'x'));
        stall.mode = FakeResponse::Mode::headersThenStall;
        int reads = clock.nowReads();
        server.held().at(0)->respond(stall);
        ASSERT_TRUE(spinUntil([&] { return clock.nowReads() > reads; })) << c.name;
        const auto step = c.limit / 5;
        for (int i = 0; i < 4; ++i) {
            clock.advance(step);
            reads = clock.nowReads();
            server.held().at(0)->sendChunk("x");
            ASSERT_TRUE(spinUntil([&] { return clock.nowReads() > reads; })) << c.name;
        }
        clock.advance(step - 1s);
        EXPECT_FALSE(*started.done) << c.name;
        clock.advance(1s);
        ASSERT_TRUE(spinUntil([&] { return *started.done; })) << c.name;
        ASSERT_TRUE(started.result->value && *started.result->value) << c.name;
        EXPECT_EQ((*started.result->value)->statusCode, 504) << c.name;
        EXPECT_TRUE((*started.result->value)->bodyBytes.isEmpty()) << c.name;
        // The request on the wire was left running: end it, so its timers are gone for the next case.
        FakeResponse close;
        close.mode = FakeResponse::Mode::close;
        server.held().at(0)->respond(close);
        ASSERT_TRUE(spinUntil([&] { return clock.pendingCount() == 0; })) << c.name;
    }
}

TEST_F(ZorvTransportTest, ReauthFailuresReachTheCaller) {
    server.route("GET", "/api/me",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(401, "no"); });
    tokens->sets["7"].remove("refreshToken");
    const auto result = runCatching(ZORVHttpRequests::get(server.url("/api/me").toString(), {}, {app, true, nullptr}));
    ASSERT_TRUE(result.failure);
    EXPECT_TRUE(result.failure->innerAs<ZorvReauthRequiredException>());
}

namespace {
class CloudTransportTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        org = BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("hash-1")};
        other = BusinessApplicationInfo{QStringLiteral("c2"), other_server.baseUrl(), std::nullopt};
        apps->clouds = {org, other};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
        tokens->sets.insert("c2", QJsonObject{{"accessToken", "t2"}});
    }
    FakeHttpServer cloud;
    FakeHttpServer other_server;
    BusinessApplicationInfo org;
    BusinessApplicationInfo other;
    BusinessRequests requests;
};
} // namespace

TEST_F(CloudTransportTest, CloudCallsCarryPlatformHeadersHashAndToken) {
    cloud.route("GET", "/api/vaults",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(200, "[]"); });
    const ResponseRecord record = wait(requests.get("/vaults", BusinessRequests::createHttpRequestHeader()));
    EXPECT_EQ(record.statusCode, 200);
    ASSERT_EQ(cloud.count(), 1);
    const RecordedRequest& r = cloud.requests().at(0);
    EXPECT_EQ(r.header("authorization"), "Bearer t1");
    EXPECT_EQ(r.header("vandry-platform"), "10");
    EXPECT_EQ(r.header("vandry-platform-version"), "2025.3.4 build 7");
    EXPECT_EQ(r.header("user-agent"), "Strovane desktop/2025.3.4 build 7");
    EXPECT_EQ(r.header("vandry-hash"), "hash-1");
    EXPECT_EQ(r.header("accept"), "application/json, text/plain, */*");
}

TEST_F(CloudTransportTest, OfflineNoOrganisationAndFailuresBecomeRecords) {
    shell->offline = true;
    EXPECT_EQ(wait(requests.get("/vaults", {})).statusCode, 418);
    EXPECT_EQ(wait(requests.post("/vaults", {}, "{}")).statusCode, 418);
    EXPECT_EQ(cloud.count(), 0);
    shell->offline = false;

    apps->selected.reset();
    EXPECT_EQ(wait(requests.get("/vaults", {})).statusCode, 500);
    EXPECT_EQ(log.text(), QString());
    apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};

    cloud.setFallback(
        [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(404, "gone"); });
    const ResponseRecord missing = wait(requests.post("/x", {}, "{}"));
    EXPECT_EQ(missing.statusCode, 404);
    EXPECT_EQ(missing.body(), "gone");
    EXPECT_EQ(log.count("BusinessRequests.post error: "), 1);
}

TEST_F(CloudTransportTest, OctetContentTypeReceivesBytesAndProvidedBaseUrlPicksTheOrganisation) {
    const QByteArray blob("\x00\x01\x02\xfe", 4);
    other_server.route("GET", "/api/file", [&](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, r.headers.value("authorization") == "Bearer t2" ? blob : QByteArray("wrong"),
                                  "application/octet-stream");
    });
    const ResponseRecord record = wait(requests.get("/file", {{"Content-Type", "application/octet-stream"}},
                                                    BusinessTarget{std::nullopt, other_server.baseUrl()}));
    EXPECT_EQ(record.bodyBytes, blob);
    EXPECT_TRUE(BusinessRequests::hasCachedClient("c2"));
}

TEST_F(CloudTransportTest, OctetStreamHeaderSetReachesTheServerWithItsEmptyValue) {
    cloud.route("GET", "/api/file", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "x", "application/octet-stream");
    });
    wait(requests.get("/file", BusinessRequests::createHttpRequestHeader(true)));
    ASSERT_EQ(cloud.count(), 1);
    const RecordedRequest& r = cloud.requests().at(0);
    EXPECT_TRUE(r.hasHeader("tokenid"));
    EXPECT_EQ(r.header("tokenid"), QString());
    EXPECT_EQ(r.header("accept"), "application/octet-stream");
    EXPECT_EQ(r.header("content"), "application/json");
}

TEST_F(CloudTransportTest, HandleHttpResponseLogsByStatus) {
    ResponseRecord ok = ResponseRecord::synthetic(200);
    ok.bodyBytes = "secret vault data";
    BusinessRequests::handleHttpResponse(ok, "u");
    EXPECT_EQ(log.text(), QString());

    ResponseRecord created = ResponseRecord::synthetic(201);
    created.bodyBytes = "secret vault data";
    BusinessRequests::handleHttpResponse(created, "u");
    EXPECT_EQ(log.count("Error handleHttpResponse(). Code: 201"), 1);
    EXPECT_EQ(log.count("secret vault data"), 0);

    ResponseRecord precondition = ResponseRecord::synthetic(412);
    precondition.bodyBytes = "bad";
    BusinessRequests::handleHttpResponse(precondition, "u");
    EXPECT_EQ(log.count("Error handleHttpResponse(). Code: 412 - message: bad"), 1);

    ResponseRecord hash = ResponseRecord::synthetic(403);
    hash.bodyBytes = "36";
    BusinessRequests::handleHttpResponse(hash, "https://org/api/x");
    EXPECT_EQ(log.count("Invalid hash, please reconnect. Body: 36, From this url: https://org/api/x"), 1);
}

TEST_F(CloudTransportTest, CloudApiServiceThrowsTheAccountReauthErrorItself) {
    const QuorlenAccountInfo account{QStringLiteral("9"), QStringLiteral("bo@example.com"), 0};
    FakeHttpServer api;
    auto client = DioClientFactory::createQuorlenSendClient(account, api.baseUrl(), tokens,
                                                            std::make_shared<TokenRefreshHelper>(tokens));
    CloudApiService service(account, client);
    bool thrown = false;
    try {
        wait(service.get("/organizations"));
    } catch (const QuorlenAccountReauthRequiredException& e) {
        thrown = true;
        EXPECT_EQ(e.toString(), "QuorlenAccountReauthRequiredException: Account  requires re-authentication");
    }
    EXPECT_TRUE(thrown);
    EXPECT_EQ(api.count(), 0);
}

TEST_F(ZorvTransportTest, FailuresNeverLogTokensOrBodies) {
    tokens->sets["7"]["accessToken"] = "sekrit-token-123";
    server.setFallback([](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(404, "body-with-password-hunter2");
    });
    const QString url = server.url("/api/nothing").toString();
    EXPECT_FALSE(wait(ZORVHttpRequests::get(url, {}, {app, true, nullptr})));
    EXPECT_TRUE(
        wait(ZORVHttpRequests::post(url, "{\"password\":\"hunter2\"}", {}, {app, nullptr, false, std::nullopt})));
    EXPECT_GT(log.text().size(), 0);
    EXPECT_EQ(log.count("sekrit-token-123"), 0);
    EXPECT_EQ(log.count("hunter2"), 0);
}

TEST_F(CloudTransportTest, A401ThatNoRefreshCuresReachesTheServiceAsA401Record) {
    cloud.route("GET", "/api/users",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(401, ""); });
    const ResponseRecord record = wait(requests.get("/users", BusinessRequests::createHttpRequestHeader()));
    EXPECT_EQ(record.statusCode, 401);
    EXPECT_EQ(cloud.count(), 1);
}
