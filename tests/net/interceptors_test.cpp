#include "net_fixture.h"

#include "net/auth/entra/entra_challenge.h"
#include "net/auth/token_refresh_helper.h"
#include "net/interceptors/certificate_trust_interceptor.h"
#include "net/interceptors/error_handler_interceptor.h"

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

HttpRequest getPath(const QString& path, ResponseType type = ResponseType::text) {
    HttpRequest r;
    r.path = path;
    r.responseType = type;
    return r;
}

FakeHttpServer::Handler echoAuth() {
    return [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, r.headers.value("authorization"));
    };
}

class AuthTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        services.clock = &clock;
        reinstall();
        server.route("GET", "/api/me", echoAuth());
        app = ZorvApplicationInfo{QStringLiteral("7"), server.baseUrl(), std::nullopt};
    }
    std::shared_ptr<HttpClient> serverClient() {
        return DioClientFactory::createZorvClient(app, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    }
    FakeHttpServer server;
    ZorvApplicationInfo app;
};

} // namespace

TEST_F(AuthTest, TheCachedTokenIsReusedUntilThirtySecondsBeforeItsExpiry) {
    const qint64 now = clock.now().toSecsSinceEpoch();
    tokens->sets.insert("7", QJsonObject{{"accessToken", makeJwt(now + 3600)}});
    auto client = serverClient();
    wait(client->fetch(getPath("/me")));
    wait(client->fetch(getPath("/me")));
    EXPECT_EQ(tokens->reads, 1);

    tokens->sets.insert("7", QJsonObject{{"accessToken", makeJwt(now + 20)}});
    auto fresh = serverClient();
    wait(fresh->fetch(getPath("/me")));
    wait(fresh->fetch(getPath("/me")));
    EXPECT_EQ(tokens->reads, 3);
    EXPECT_EQ(server.requests().last().header("authorization"), "Bearer " + makeJwt(now + 20));
}

TEST_F(AuthTest, OwnAuthorizationIsKeptAndCloudHeadersStillAdded) {
    tokens->sets.insert("c1", QJsonObject{{"accessToken", "cloud"}});
    auto client = DioClientFactory::createBusinessClient(
        BusinessApplicationInfo{QStringLiteral("c1"), server.baseUrl(), std::nullopt}, tokens,
        std::make_shared<TokenRefreshHelper>(tokens));
    HttpRequest request = getPath("/me");
    request.headers.set("Authorization", "Bearer mine");
    EXPECT_EQ(wait(client->fetch(request)).text(), "Bearer mine");
    EXPECT_EQ(server.requests().last().header("vandry-platform"), "10");
    EXPECT_FALSE(server.requests().last().hasHeader("vandry-hash"));

    // Server clients send no platform headers.
    tokens->sets.insert("7", QJsonObject{{"accessToken", "srv"}});
    wait(serverClient()->fetch(getPath("/me")));
    EXPECT_FALSE(server.requests().last().hasHeader("vandry-platform"));
}

TEST_F(AuthTest, AccountWithoutTokenFailsBeforeTheNetwork) {
    const QuorlenAccountInfo account{QStringLiteral("3"), QStringLiteral("x@example.com"), 0};
    auto client = DioClientFactory::createQuorlenSendClient(account, server.baseUrl(), tokens,
                                                            std::make_shared<TokenRefreshHelper>(tokens));
    const auto result = runCatching(client->fetch(getPath("/me")));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind, FailureKind::cancelled);
    EXPECT_TRUE(result.failure->innerAs<QuorlenAccountReauthRequiredException>());
    EXPECT_EQ(server.count(), 0);
}

TEST_F(AuthTest, APastDebugExpirySendsNoTokenAndNoCloudHeaders) {
    tokens->sets.insert("c1",
                        QJsonObject{{"accessToken", "cloud"}, {"debugAccessTokenExpiry", "2020-01-01T00:00:00Z"}});
    auto client = DioClientFactory::createBusinessClient(
        BusinessApplicationInfo{QStringLiteral("c1"), server.baseUrl(), std::nullopt}, tokens,
        std::make_shared<TokenRefreshHelper>(tokens));
    EXPECT_EQ(wait(client->fetch(getPath("/me"))).text(), "");
    EXPECT_FALSE(server.requests().last().hasHeader("vandry-platform"));
}

namespace {

class FakeSession : public PreAuthSession {
public:
    QString id() const override { return QStringLiteral("7"); }
    QCoro::Task<std::optional<QString>> accessToken() override {
        if (tokens.isEmpty()) {
            co_return std::nullopt;
        }
        co_return QString(tokens.first());
    }
    void invalidate() override {
        ++invalidations;
        if (!tokens.isEmpty()) {
            tokens.removeFirst();
        }
    }
    std::optional<QString> idToken() const override { return QStringLiteral("entra-id"); }
    QString tokenDiagnostic() const override { return QStringLiteral("audience api://zorv, requested scope x"); }
    QStringList tokens;
    int invalidations = 0;
};

class FakePreAuth : public PreAuthDirectory {
public:
    QCoro::Task<std::shared_ptr<PreAuthSession>> sessionFor(QUrl) override {
        co_return std::shared_ptr<PreAuthSession>(session);
    }
    std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
};

class PreAuthTest : public AuthTest {
protected:
    void SetUp() override {
        AuthTest::SetUp();
        services.preAuth = preAuth;
        reinstall();
        tokens->sets.insert("7", QJsonObject{{"accessToken", "server-token"}});
    }
    std::shared_ptr<FakePreAuth> preAuth = std::make_shared<FakePreAuth>();
};

FakeResponse challenge() {
    return FakeResponse::text(401, "").header("WWW-Authenticate",
                                              "Bearer authorization_uri=https://login.microsoftonline.com/x");
}

} // namespace

TEST_F(PreAuthTest, TheServerTokenMovesAsideAndTheEntraTokenIsSent) {
    preAuth->session->tokens = {"entra-1"};
    server.route("GET", "/api/me", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(200,
                                  r.headers.value("authorization") + "|" + r.headers.value("x-zorv-authorization"));
    });
    EXPECT_EQ(wait(serverClient()->fetch(getPath("/me"))).text(), "Bearer entra-1|Bearer server-token");

    HttpRequest probe = getPath(server.url("/api/me").toString());
    probe.extra.insert("zorvPreAuthDirectAccessProbe", true);
    wait(DioClientFactory::createUnauthenticatedZorvClient()->fetch(probe));
    const RecordedRequest& r = server.requests().last();
    EXPECT_EQ(r.header("x-zorv-directaccess"), "true");
    EXPECT_EQ(r.header("x-zorv-provider"), "AzureAD");
    EXPECT_EQ(r.header("x-zorv-providertoken"), "entra-1");
    EXPECT_EQ(r.header("x-zorv-tokenid"), "entra-id");
}

TEST_F(PreAuthTest, AChallengeGetsOneRetryWithAFreshToken) {
    preAuth->session->tokens = {"stale", "fresh"};
    server.route("GET", "/api/me", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        if (r.header("authorization") == "Bearer fresh") {
            return FakeResponse::text(200, r.headers.value("x-zorv-authorization"));
        }
        return challenge();
    });
    EXPECT_EQ(wait(serverClient()->fetch(getPath("/me"))).text(), "Bearer server-token");
    EXPECT_EQ(server.count(), 2);
}

TEST_F(PreAuthTest, ASecondChallengeIsLoggedOnceAndNeedsReauthentication) {
    preAuth->session->tokens = {"a", "b", "c"};
    server.route("GET", "/api/me", [](const RecordedRequest&) -> std::optional<FakeResponse> { return challenge(); });
    const auto result = runCatching(serverClient()->fetch(getPath("/me")));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind, FailureKind::badResponse);
    ASSERT_TRUE(result.failure->innerAs<ZorvReauthRequiredException>());
    EXPECT_EQ(server.count(), 2);
    EXPECT_EQ(log.count("PreAuthInterceptor - Azure App Proxy still refuses /api/me after a fresh token (audience "
                        "api://zorv, requested scope x)"),
              1);
}

TEST_F(PreAuthTest, NoObtainableEntraTokenFailsBeforeSending) {
    const auto result = runCatching(serverClient()->fetch(getPath("/me")));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind, FailureKind::unknown);
    EXPECT_EQ(result.failure->innerAs<ZorvReauthRequiredException>()->id, "7");
    EXPECT_EQ(server.count(), 0);
}

namespace {
class TrustTest : public NetFixture {
protected:
    static FakeHttpServer::Options tls() {
        FakeHttpServer::Options o;
        o.tls = SelfSignedCertificate::generate();
        return o;
    }
    FakeHttpServer server{tls()};
};
} // namespace

TEST_F(TrustTest, TheUserTrustsOnceAndTheRequestIsRetried) {
    server.route("GET", "/x",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(200, "in"); });
    auto client = DioClientFactory::createUnauthenticatedZorvClient();
    HttpRequest request = getPath(server.url("/x").toString());
    const auto first = runCatching(client->fetch(request));
    ASSERT_TRUE(first.value) << first.failure->toString().toStdString();
    EXPECT_EQ(first.value->text(), "in");
    EXPECT_EQ(prompt->asked, QStringList{"127.0.0.1"});
    EXPECT_EQ(trust->trusted.value("127.0.0.1"), QList<QSslCertificate>{server.tls()->certificate});

    // Trusted now: every server kind accepts it without asking.
    prompt->asked.clear();
    EXPECT_TRUE(runCatching(DioClientFactory::createZorvRedirectProbeClient()->fetch(request)).value);
    EXPECT_TRUE(prompt->asked.isEmpty());

    // A different certificate for the same host is refused and put aside.
    FakeHttpServer other(tls());
    auto cloud = std::make_shared<HttpClient>();
    prompt->answer = false;
    const auto refused = runCatching(client->fetch(getPath(other.url("/x").toString())));
    ASSERT_TRUE(refused.failure);
    EXPECT_TRUE(CertificateTrustInterceptor::isCertificateFailure(*refused.failure));
    EXPECT_FALSE(CertificateTrustInterceptor::promptOpen());
}

TEST_F(TrustTest, TwoRequestsFailTogetherAndOnlyTheFirstAsks) {
    server.route("GET", "/x",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::text(200, "in"); });
    auto client = DioClientFactory::createUnauthenticatedZorvClient();
    auto a = startTask(client->fetch(getPath(server.url("/x").toString())));
    auto b = startTask(client->fetch(getPath(server.url("/x").toString() + "?2")));
    ASSERT_TRUE(spinUntil([&] { return *a.done && *b.done; }));
    EXPECT_EQ(prompt->asked.size(), 1);
    EXPECT_EQ(int(a.result->value.has_value()) + int(b.result->value.has_value()), 1);
    EXPECT_EQ(int(a.result->failure.has_value()) + int(b.result->failure.has_value()), 1);
}

TEST_F(TrustTest, CloudClientsUseOrdinaryValidationOnly) {
    tokens->sets.insert("c1", QJsonObject{{"accessToken", "t"}});
    auto client = DioClientFactory::createBusinessClient(
        BusinessApplicationInfo{QStringLiteral("c1"), server.baseUrl(), std::nullopt}, tokens,
        std::make_shared<TokenRefreshHelper>(tokens));
    const auto result = runCatching(client->fetch(getPath("/x")));
    ASSERT_TRUE(result.failure);
    EXPECT_TRUE(result.failure->innerAs<TlsHandshakeError>());
    EXPECT_TRUE(prompt->asked.isEmpty());
    EXPECT_TRUE(trust->pending.isEmpty());
}

namespace {
class ErrorHandlerTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        org = BusinessApplicationInfo{QStringLiteral("c1"), server.baseUrl(), std::nullopt};
        apps->clouds = {org};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t"}});
        client = DioClientFactory::createBusinessClient(org, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    }
    Result<HttpResponse> call(const QString& path, FakeResponse answer, QByteArray method = "GET",
                              ResponseType type = ResponseType::text) {
        server.route("*", "/api" + path,
                     [answer](const RecordedRequest&) -> std::optional<FakeResponse> { return answer; });
        HttpRequest r = getPath(path, type);
        r.method = method;
        if (method != "GET") {
            r.body = "{}";
        }
        auto out = runCatching(client->fetch(r));
        settle(20);
        return out;
    }
    FakeHttpServer server;
    BusinessApplicationInfo org;
    std::shared_ptr<HttpClient> client;
};
} // namespace

TEST_F(ErrorHandlerTest, KeyHashConflictStartsTheStaleKeyHandling) {
    call("/entries", FakeResponse::text(409, "Conflict"));
    EXPECT_TRUE(shell->loads.isEmpty());
    call("/entries", FakeResponse::text(409, "Stale Key Hash"));
    EXPECT_EQ(shell->loads.size(), 1);
    EXPECT_EQ(shell->securePreferences.value("company-key-c1", "unset"), "");
    EXPECT_EQ(VandryStaleKeyGuard::attempts("c1"), 1);
}

TEST_F(ErrorHandlerTest, ForbidReasonsOnPreLoginAndInteger36) {
    apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
    call("/pre-login", FakeResponse::text(403, "28"));
    EXPECT_TRUE(VandryPromptLoginGuard::isPending("c1"));
    EXPECT_TRUE(shell->loads.isEmpty());

    // Text "36" is no integer body: no stale-key handling.
    call("/vaults", FakeResponse::text(403, "36"));
    EXPECT_EQ(VandryStaleKeyGuard::attempts("c1"), 0);
    call("/vaults", FakeResponse::json(403, "36"), "GET", ResponseType::json);
    EXPECT_EQ(VandryStaleKeyGuard::attempts("c1"), 1);
    EXPECT_EQ(log.count("Invalid hash, please reconnect. From: "), 1);
}

TEST_F(ErrorHandlerTest, SuccessfulWritesResetTheStaleKeyCountAndReadsDoNot) {
    VandryStaleKeyGuard::markValid("c1");
    wait(VandryStaleKeyGuard::onInvalidVandryHash("c1"));
    call("/vaults", FakeResponse::json(200, "[]"));
    EXPECT_EQ(VandryStaleKeyGuard::attempts("c1"), 1);
    call("/vaults", FakeResponse::json(200, "{}"), "PUT");
    EXPECT_EQ(VandryStaleKeyGuard::attempts("c1"), 0);
}

TEST_F(ErrorHandlerTest, ServerErrorsAreLoggedWithTheirUrl) {
    call("/boom", FakeResponse::text(500, "trace"));
    EXPECT_EQ(log.count("Error 500: trace - URL: " + server.url("/api/boom").toString()), 1);
}

namespace {
class ReachabilityInterceptorTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        app = ZorvApplicationInfo{QStringLiteral("7"), server.baseUrl(), std::nullopt};
        tokens->sets.insert("7", QJsonObject{{"accessToken", "t"}});
        client = DioClientFactory::createZorvClient(app, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    }
    FakeHttpServer server;
    ZorvApplicationInfo app;
    std::shared_ptr<HttpClient> client;
};
} // namespace

TEST_F(ReachabilityInterceptorTest, AnswersMarkReachableAndOutagesRefuseLaterRequests) {
    server.script("GET", "/api/x", {FakeResponse::text(503, "down"), FakeResponse::text(500, "bug")});
    const auto down = runCatching(client->fetch(getPath("/x")));
    ASSERT_TRUE(down.failure);
    EXPECT_TRUE(reachability->isUnreachable(QStringLiteral("7")));

    const auto refused = runCatching(client->fetch(getPath("/x")));
    ASSERT_TRUE(refused.failure);
    EXPECT_EQ(refused.failure->kind, FailureKind::connectionError);
    EXPECT_EQ(refused.failure->innerAs<ZorvServerUnreachableException>()->toString(),
              "ZorvServerUnreachableException(7)");
    EXPECT_EQ(server.count(), 1);

    reachability->markReachable("7");
    const auto error = runCatching(client->fetch(getPath("/x")));
    ASSERT_TRUE(error.failure);
    EXPECT_EQ(error.failure->status(), 500);
    EXPECT_FALSE(reachability->isUnreachable(QStringLiteral("7")));
}

TEST_F(ReachabilityInterceptorTest, AClosedPortMarksTheServerUnreachable) {
    const ZorvApplicationInfo gone{
        QStringLiteral("8"), QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()), std::nullopt};
    auto goneClient = DioClientFactory::createZorvClient(gone, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    const auto result = runCatching(goneClient->fetch(getPath("/x")));
    ASSERT_TRUE(result.failure);
    EXPECT_EQ(result.failure->kind, FailureKind::connectionError);
    EXPECT_TRUE(reachability->isUnreachable(QStringLiteral("8")));
}

TEST(EntraChallengeTest, RecognisesIdentityProviderAnswers) {
    HttpResponse r;
    r.realUrl = QUrl("https://zorv.example.com/api/x");
    r.statusCode = 401;
    r.headers.insert("www-authenticate", "Bearer authorization_uri=https://LOGIN.MicrosoftOnline.com/t");
    EXPECT_TRUE(EntraChallenge::isChallengeResponse(r));
    r.headers.clear();
    EXPECT_FALSE(EntraChallenge::isChallengeResponse(r));
    r.statusCode = 302;
    r.headers.insert("location", "https://login.microsoftonline.com/tenant/oauth2/authorize");
    EXPECT_TRUE(EntraChallenge::isChallengeResponse(r));
    r.headers.insert("location", "/login-success");
    EXPECT_FALSE(EntraChallenge::isChallengeResponse(r));
    r.statusCode = 200;
    r.realUrl = QUrl("https://login.microsoftonline.com/x");
    EXPECT_TRUE(EntraChallenge::isChallengeResponse(r));
}

TEST(QuorlenAccountErrorInterceptorTest, A401FailureOfAnAccountBecomesTheAccountReauthError) {
    LogCapture log;
    auto request = std::make_shared<const HttpRequest>();
    HttpResponse answer;
    answer.statusCode = 401;
    for (const QString& key : {QStringLiteral("quorlen_account.4"), QStringLiteral("c1")}) {
        QuorlenAccountErrorInterceptor interceptor(key);
        TransportFailure failure(request, FailureKind::badResponse, {}, answer);
        const InterceptorOutcome outcome = wait(interceptor.onError(failure));
        const bool account = key.startsWith("quorlen_account.");
        EXPECT_EQ(outcome.action == InterceptorOutcome::Action::reject, account) << key.toStdString();
        if (account) {
            EXPECT_TRUE(outcome.failure->innerAs<QuorlenAccountReauthRequiredException>());
            EXPECT_EQ(outcome.failure->status(), 401);
        }
    }
    EXPECT_EQ(log.count("QuorlenAccountErrorInterceptor - 401 error after refresh failed for application "
                        "quorlen_account.4. Re-authentication required."),
              1);
}

TEST_F(PreAuthTest, AProbeThatMeetsASignInChallengeCountsAsReachable) {
    preAuth->session->tokens = {"only"};
    server.route("HEAD", "/", [](const RecordedRequest&) -> std::optional<FakeResponse> { return challenge(); });
    EXPECT_TRUE(wait(ZorvReachability::probeServer(server.baseUrl())));
    EXPECT_EQ(server.requests().last().header("authorization"), "Bearer only");
}
