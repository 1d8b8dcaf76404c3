#include "core/crypto/crypto_log.h"
#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "net/auth/entra/entra_challenge.h"
#include "net/auth/entra/entra_platform.h"
#include "net/auth/entra/entra_pre_auth_login.h"
#include "net/auth/entra/entra_pre_auth_session.h"
#include "net/auth/token_refresh_helper.h"
#include "net_fixture.h"
#include "platform/data_protection/data_protector.h"
#include "support/fake_identity_service.h"
#include "support/temp_home.h"

#include <QTcpServer>

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

// Sends the token endpoint's requests to the fake identity service instead of Microsoft.
class ToLoopback : public Interceptor {
public:
    explicit ToLoopback(quint16 port) : port_(port) {}
    bool handlesRequest() const override { return true; }
    QCoro::Task<InterceptorOutcome> onRequest(HttpRequest& request) override {
        hosts.append(request.url.host());
        request.url.setScheme(QStringLiteral("http"));
        request.url.setHost(QStringLiteral("127.0.0.1"));
        request.url.setPort(port_);
        co_return InterceptorOutcome::next();
    }
    QStringList hosts;

private:
    quint16 port_;
};

// A loopback port range of `size` ports that were free a moment ago, so parallel test runs do not share
// the sign-in's fixed range.
EntraSignInOptions freeRange(quint16 size = 3) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 first = probe.serverPort();
        probe.close();
        if (first + size - 1 > 65535) {
            continue;
        }
        EntraSignInOptions options;
        options.firstPort = first;
        options.lastPort = static_cast<quint16>(first + size - 1);
        return options;
    }
    return {};
}

class EntraTest : public NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        setCryptoLogSink([](const QString&) {});
        EntraPlatform platform;
        platform.openUrl = [this](const QUrl& url) {
            return browser.open(url);
        };
        platform.raiseWindow = [this] {
            ++raised;
        };
        platform.tokenClient = [this] {
            HttpClientOptions options;
            options.clock = &clock;
            auto client = std::make_shared<HttpClient>(options);
            client->addInterceptor(rewrite);
            return client;
        };
        platform.clock = &clock;
        EntraPlatform::install(platform);
    }
    void TearDown() override {
        EntraPlatform::install({});
        setCryptoLogSink({});
        NetFixture::TearDown();
    }
    EntraPreAuthConfig config() const {
        return {QStringLiteral("login.microsoftonline.com"), identity.tenant(), QStringLiteral("client-1"),
                QStringLiteral("https://zorv.example.com/zorv/")};
    }
    std::optional<EntraTokens> signIn(std::optional<QString> hint = std::nullopt) {
        return wait(EntraPreAuthLogin::authorize(config(), hint, freeRange()));
    }

    FakeIdentityService identity;
    FakeBrowser browser{identity};
    std::shared_ptr<ToLoopback> rewrite = std::make_shared<ToLoopback>(identity.server.port());
    int raised = 0;
};

TEST_F(EntraTest, SignsInWithPkceThroughTheBrowserAndTheLoopbackListener) {
    const auto tokens = signIn(QStringLiteral("ada@contoso.com"));
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->preferredUsername, "ada@contoso.com");
    EXPECT_EQ(tokens->expiresAt, clock.now().addSecs(3600));
    EXPECT_TRUE(tokens->refreshToken);

    ASSERT_EQ(browser.opened.size(), 1);
    const QUrl opened = browser.opened.first();
    EXPECT_EQ(opened.toString(QUrl::RemoveQuery),
              "https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/authorize");
    const FakeIdentityService::Authorization a = identity.authorizations.first();
    EXPECT_EQ(a.parameterOrder, (QStringList{"response_type", "client_id", "redirect_uri", "scope", "state",
                                             "code_challenge", "code_challenge_method", "login_hint"}));
    EXPECT_TRUE(a.redirectUri.startsWith("http://localhost:"));
    EXPECT_FALSE(a.redirectUri.endsWith("/"));
    EXPECT_EQ(a.scope, "openid profile offline_access https://zorv.example.com/zorv/user_impersonation");
    EXPECT_EQ(a.state.size(), 43);
    EXPECT_EQ(a.loginHint, "ada@contoso.com");

    // The identity service answered 200 only because the verifier matched the challenge.
    ASSERT_EQ(identity.tokenForms.size(), 1);
    const FormFields& form = identity.tokenForms.first();
    QStringList names;
    for (const auto& [name, value] : form) {
        names.append(name);
    }
    EXPECT_EQ(names, (QStringList{"grant_type", "client_id", "code", "redirect_uri", "code_verifier", "scope"}));
    EXPECT_EQ(form.at(3).second, a.redirectUri);
    EXPECT_EQ(form.at(4).second.size(), 43);
    EXPECT_EQ(EntraPreAuthLogin::codeChallenge(form.at(4).second), a.codeChallenge);
    EXPECT_EQ(rewrite->hosts, QStringList{"login.microsoftonline.com"});

    // The icon request and the callback both got the page, and each raised the window.
    ASSERT_TRUE(spinUntil([&] { return browser.answered == 2; }));
    EXPECT_EQ(browser.pages, (QList<QByteArray>{EntraPreAuthLogin::successPage(), EntraPreAuthLogin::successPage()}));
    EXPECT_TRUE(browser.pages.first().contains("<title>Quorlen Password Manager</title>"));
    EXPECT_TRUE(browser.pages.first().contains("<h3>Sign-in complete</h3>"));
    EXPECT_EQ(raised, 2);

    // No secret reaches the log.
    for (const QString& secret : {tokens->accessToken, *tokens->refreshToken, a.code, form.at(4).second, a.state}) {
        EXPECT_FALSE(log.text().contains(secret));
    }

    EXPECT_TRUE(signIn());
    EXPECT_FALSE(identity.authorizations.last().loginHint);
}

TEST_F(EntraTest, CallbacksWithoutAUsableCodeGiveNone) {
    const std::vector<std::pair<FakeBrowser::Callback, QString>> cases = {
        {FakeBrowser::Callback::wrongState,
         "EntraPreAuthLogin - invalid OAuth state on the pre-authentication callback"},
        {FakeBrowser::Callback::error, "EntraPreAuthLogin - callback error: AADSTS65004: User declined"},
        {FakeBrowser::Callback::errorWithoutDescription, "EntraPreAuthLogin - callback error: access_denied"},
    };
    for (const auto& [callback, line] : cases) {
        browser.callback = callback;
        EXPECT_FALSE(signIn());
        EXPECT_EQ(log.count(line), 1) << line.toStdString();
    }
    EXPECT_TRUE(identity.tokenForms.isEmpty());
}

TEST_F(EntraTest, NoBrowserNoPortOrNoCallbackGiveNone) {
    browser.refuse = true;
    EXPECT_FALSE(signIn());
    EXPECT_EQ(log.count("EntraPreAuthLogin.authorize - could not open the Microsoft sign-in page"), 1);
    browser.refuse = false;

    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    EntraSignInOptions occupied;
    occupied.firstPort = occupied.lastPort = taken.serverPort();
    const int opened = static_cast<int>(browser.opened.size());
    EXPECT_FALSE(wait(EntraPreAuthLogin::authorize(config(), std::nullopt, occupied)));
    EXPECT_EQ(browser.opened.size(), opened);
    EXPECT_EQ(log.count(QStringLiteral("EntraPreAuthLogin.authorize - no free loopback port: No available port in "
                                       "range %1-%1: ")
                            .arg(taken.serverPort())),
              1);

    browser.callback = FakeBrowser::Callback::noVisit;
    const auto pending = startTask(EntraPreAuthLogin::authorize(config(), std::nullopt, freeRange()));
    ASSERT_TRUE(spinUntil([&] { return browser.opened.size() == opened + 1; }));
    settle();
    EXPECT_FALSE(*pending.done);
    clock.advance(180s);
    ASSERT_TRUE(spinUntil([&] { return *pending.done; }));
    EXPECT_FALSE(*pending.result->value);
    EXPECT_EQ(log.count("EntraPreAuthLogin - the Microsoft sign-in was not completed within 3 minutes"), 1);
}

TEST_F(EntraTest, TokenEndpointFailuresGiveNoneWithTheirDetail) {
    const EntraTokens current{"at", "refresh-x", std::nullopt, std::nullopt, "ada@x"};
    // Without a refresh token nothing is sent.
    EXPECT_FALSE(wait(EntraPreAuthLogin::refresh(config(), EntraTokens{"at", std::nullopt, {}, {}, {}})));
    EXPECT_EQ(identity.server.count(), 0);

    const std::vector<std::pair<FakeResponse, QString>> cases = {
        {FakeResponse::json(400, R"({"error":"invalid_grant","error_description":"AADSTS700082: expired"})"),
         "answered 400: invalid_grant AADSTS700082: expired"},
        {FakeResponse::json(401, R"({"error":"invalid_client"})"), "answered 401: invalid_client"},
        {FakeResponse::text(502, "Bad gateway"), "answered 502: Bad gateway"},
        {FakeResponse::text(200, "<html>sign in</html>", "text/html"), "answered 200: <html>sign in</html>"},
        {FakeResponse::json(200, "[1]"), "answered 200: [1]"},
        {FakeResponse::text(500, ""), "answered 500: no body"},
    };
    for (const auto& [reply, line] : cases) {
        identity.scriptedReplies = {reply};
        EXPECT_FALSE(wait(EntraPreAuthLogin::refresh(config(), current)));
        EXPECT_EQ(log.count("EntraPreAuthLogin - token endpoint " + line), 1) << line.toStdString();
    }
    // A reply that echoes the form keeps the refresh token out of the log.
    identity.scriptedReplies = {
        FakeResponse::text(400, "bad request: grant_type=refresh_token&refresh_token=refresh-x")};
    EXPECT_FALSE(wait(EntraPreAuthLogin::refresh(config(), current)));
    EXPECT_EQ(log.count("answered 400: bad request: grant_type=refresh_token&refresh_token=***"), 1);
    EXPECT_FALSE(log.text().contains("refresh-x"));

    // 200 without an access token: none, silently.
    identity.scriptedReplies = {FakeResponse::json(200, R"({"token_type":"Bearer"})")};
    const QString before = log.text();
    EXPECT_FALSE(wait(EntraPreAuthLogin::refresh(config(), current)));
    EXPECT_EQ(log.text(), before);

    rewrite = std::make_shared<ToLoopback>(FakeHttpServer::closedPort());
    EXPECT_FALSE(wait(EntraPreAuthLogin::refresh(config(), current)));
    EXPECT_EQ(log.count("EntraPreAuthLogin - token exchange failed: TransportFailure [connectionError] POST "
                        "http://127.0.0.1:"),
              1);
}

TEST_F(EntraTest, RefreshSendsTheFormInOrderAndKeepsWhatTheReplyLacks) {
    const auto first = signIn();
    ASSERT_TRUE(first);
    identity.rotateOnRefresh = false;
    const auto refreshed = wait(EntraPreAuthLogin::refresh(config(), *first));
    ASSERT_TRUE(refreshed);
    EXPECT_NE(refreshed->accessToken, first->accessToken);
    EXPECT_EQ(refreshed->refreshToken, first->refreshToken);
    EXPECT_EQ(refreshed->idToken, first->idToken);
    EXPECT_EQ(refreshed->preferredUsername, "ada@contoso.com");
    const FormFields form = identity.tokenForms.last();
    ASSERT_EQ(form.size(), 4);
    EXPECT_EQ(form.at(0), (std::pair<QString, QString>{"grant_type", "refresh_token"}));
    EXPECT_EQ(form.at(1), (std::pair<QString, QString>{"client_id", "client-1"}));
    EXPECT_EQ(form.at(2), (std::pair<QString, QString>{"refresh_token", *first->refreshToken}));
    EXPECT_EQ(form.at(3).first, "scope");
}

// Sessions and the store over the program's real secure storage in a temporary home.
class EntraSessionTest : public EntraTest {
protected:
    void SetUp() override {
        EntraTest::SetUp();
        auto keyFile = std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/key"));
        auto protector = std::make_shared<DataProtector>(nullptr, keyFile);
        auto file = std::make_shared<ProtectedJsonFileMapStorage>(home.path() + QStringLiteral("/store"), protector);
        storage = std::make_shared<StrovaneSecureStorage>(
            std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>()));
        helper = std::make_shared<TokenStorageHelper>(storage);
    }
    std::shared_ptr<EntraPreAuthSession> session(std::optional<QString> id = QStringLiteral("42")) {
        return std::make_shared<EntraPreAuthSession>(id, config(), helper, &clock);
    }
    // Tokens the identity service knows, due for a refresh.
    EntraTokens signedIn() {
        std::optional<EntraTokens> tokens = signIn();
        EXPECT_TRUE(tokens);
        return *tokens;
    }

    TempHome home;
    std::shared_ptr<StrovaneSecureStorage> storage;
    std::shared_ptr<TokenStorageHelper> helper;
};

TEST_F(EntraSessionTest, ConcurrentCallersShareOneRefresh) {
    auto s = session();
    wait(s->adopt(signedIn()));
    const int before = static_cast<int>(identity.tokenForms.size());
    EXPECT_EQ(wait(s->accessToken()), s->tokens()->accessToken); // answered from memory

    s->invalidate();
    identity.holdTokenRequests = true;
    QList<Started<std::optional<QString>>> callers;
    for (int i = 0; i < 3; ++i) {
        callers.append(startTask(s->accessToken()));
    }
    ASSERT_TRUE(identity.server.waitForHeld(1));
    settle();
    EXPECT_EQ(identity.tokenForms.size(), before + 1);
    const std::shared_ptr<HeldRequest> held = identity.server.held().first();
    held->respond(identity.answer(held->request()));
    ASSERT_TRUE(spinUntil([&] { return *callers[0].done && *callers[1].done && *callers[2].done; }));
    const std::optional<QString> fresh = *callers[0].result->value;
    ASSERT_TRUE(fresh);
    for (const auto& caller : callers) {
        EXPECT_EQ(*caller.result->value, fresh);
    }
    EXPECT_FALSE(s->isInvalidated());
    EXPECT_EQ(identity.tokenForms.size(), before + 1);
    // The refreshed set went to the secure storage.
    EXPECT_EQ(EntraTokens::fromStorage(helper->getPreAuthTokens("42"))->accessToken, *fresh);
}

TEST_F(EntraSessionTest, AFailedRefreshBlocksNewAttemptsForFiveSeconds) {
    auto s = session();
    wait(s->adopt(EntraTokens{"old", "unknown-refresh", std::nullopt, clock.now().addSecs(30), std::nullopt}));
    // Due: within 60 seconds of expiry. The identity service refuses the refresh token.
    EXPECT_FALSE(wait(s->accessToken()));
    EXPECT_EQ(identity.tokenForms.size(), 1);
    EXPECT_EQ(log.count("EntraPreAuthSession - silent refresh failed for zorv.example.com; interactive sign-in "
                        "required"),
              1);
    clock.advance(4s);
    EXPECT_FALSE(wait(s->accessToken()));
    EXPECT_EQ(identity.tokenForms.size(), 1);
    clock.advance(1s);
    EXPECT_FALSE(wait(s->accessToken()));
    EXPECT_EQ(identity.tokenForms.size(), 2);

    // An interactive sign-in right after a failure clears the block at once.
    EXPECT_FALSE(wait(s->accessToken()));
    const EntraTokens fresh = signedIn();
    wait(s->adopt(fresh));
    s->invalidate();
    EXPECT_TRUE(wait(s->accessToken()));
    EXPECT_NE(*wait(s->accessToken()), fresh.accessToken);

    // Without tokens nothing is asked and nothing blocked.
    auto empty = session(QStringLiteral("43"));
    const int forms = static_cast<int>(identity.tokenForms.size());
    EXPECT_FALSE(wait(empty->accessToken()));
    EXPECT_EQ(identity.tokenForms.size(), forms);
}

TEST_F(EntraSessionTest, TokensPersistUnderTheDataSourceOnly) {
    auto s = session(std::nullopt);
    const EntraTokens tokens = signedIn();
    wait(s->adopt(tokens));
    EXPECT_FALSE(storage->containsKey("zorv-preauth-"));
    EXPECT_EQ(s->id(), "");
    wait(s->attachApplication(QStringLiteral("77")));
    EXPECT_TRUE(storage->containsKey("zorv-preauth-77"));

    auto reloaded = session(QStringLiteral("77"));
    wait(reloaded->loadPersistedTokens());
    EXPECT_EQ(reloaded->tokens(), tokens);
    EXPECT_EQ(reloaded->idToken(), tokens.idToken);

    wait(reloaded->forgetTokens());
    EXPECT_FALSE(reloaded->tokens());
    EXPECT_FALSE(storage->containsKey("zorv-preauth-77"));
}

TEST_F(EntraSessionTest, ADamagedStoredSetCountsAsNoTokens) {
    helper->savePreAuthTokens("42", QJsonObject{{"accessToken", "at"}, {"refreshToken", 5}});
    auto s = session();
    wait(s->loadPersistedTokens());
    EXPECT_FALSE(s->tokens());
    EXPECT_EQ(log.count("EntraPreAuthSession - the stored tokens of 42 do not read and are ignored: stored "
                        "refreshToken is not text"),
              1);
}

TEST_F(EntraSessionTest, TokenDiagnosticNamesTheAudience) {
    auto s = session();
    const QString scope = ", requested scope https://zorv.example.com/zorv/user_impersonation";
    EXPECT_EQ(s->tokenDiagnostic(), "audience unknown" + scope);
    const std::vector<std::pair<QString, QString>> cases = {
        {makeUnsignedJwt({{"aud", "api://zorv"}}), "api://zorv"},
        {makeUnsignedJwt({{"sub", "x"}}), "absent"},
        {makeUnsignedJwt({{"aud", 12}}), "12"},
        {QStringLiteral("opaque-value"), "opaque token"},
    };
    for (const auto& [token, audience] : cases) {
        wait(s->adopt(EntraTokens{token, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
        EXPECT_EQ(s->tokenDiagnostic(), "audience " + audience + scope);
    }
}

// The application database as the store reads it; a read may hang until released.
class SlowApplications : public FakeApplications {
public:
    QCoro::Task<QList<ZorvApplicationInfo>> getAllZorvApplications() override {
        ++allServerReads;
        if (hang) {
            const SharedResult<bool> gate = release;
            co_await gate;
        }
        co_return QList<ZorvApplicationInfo>(servers);
    }
    bool hang = false;
    SharedResult<bool> release;
};

ZorvApplicationInfo preAuthRow(const QString& id, const QString& url, std::optional<QString> authority,
                               std::optional<QString> tenant = QStringLiteral("t-1"),
                               std::optional<QString> client = QStringLiteral("c-1")) {
    ZorvApplicationInfo row{id, url, std::nullopt};
    row.preAuthAuthorityHost = std::move(authority);
    row.preAuthTenantId = std::move(tenant);
    row.preAuthClientId = std::move(client);
    return row;
}

class EntraStoreTest : public EntraSessionTest {
protected:
    std::shared_ptr<EntraPreAuthStore> makeStore() {
        EntraPreAuthStore::Dependencies d;
        d.applications = [this] {
            return directory;
        };
        d.tokenStorage = [this] {
            return helper;
        };
        d.clock = &clock;
        return std::make_shared<EntraPreAuthStore>(d);
    }
    std::shared_ptr<SlowApplications> directory = std::make_shared<SlowApplications>();
};

TEST_F(EntraStoreTest, OneDatabaseReadAnswersEveryLookup) {
    directory->servers = {
        ZorvApplicationInfo{"1", "https://plain.example.com", std::nullopt},
        preAuthRow("2", "https://Zorv.Example.com/zorv", "login.microsoftonline.us"),
        preAuthRow("3", "https://zorv.example.com/other", std::nullopt), // same host: the first row wins
        preAuthRow("4", "https://global.example.com", std::nullopt),
        preAuthRow("5", "https://notenant.example.com", std::nullopt, std::nullopt),
        preAuthRow("6", "https://noclient.example.com", std::nullopt, QStringLiteral("t"), std::nullopt),
        preAuthRow("7", "https://damaged.example.com", std::nullopt),
    };
    helper->savePreAuthTokens("2", EntraTokens{"stored", std::nullopt, {}, {}, {}}.toStorage());
    helper->savePreAuthTokens("7", QJsonObject{{"accessToken", "x"}, {"idToken", 1}});
    auto store = makeStore();

    EXPECT_FALSE(wait(store->sessionFor(QUrl("relative/path"))));
    EXPECT_EQ(directory->allServerReads, 0);

    directory->hang = true;
    QList<Started<std::shared_ptr<PreAuthSession>>> lookups;
    for (const char* url :
         {"https://zorv.example.com/api/a", "https://ZORV.example.com/api/b", "https://plain.example.com/api/c"}) {
        lookups.append(startTask(store->sessionFor(QUrl(url))));
    }
    settle();
    EXPECT_EQ(directory->allServerReads, 1);
    directory->release.complete(true);
    ASSERT_TRUE(spinUntil([&] { return *lookups[0].done && *lookups[1].done && *lookups[2].done; }));
    EXPECT_EQ(directory->allServerReads, 1);
    ASSERT_TRUE(*lookups[0].result->value);
    EXPECT_EQ(*lookups[0].result->value, *lookups[1].result->value);
    EXPECT_FALSE(*lookups[2].result->value);
    EXPECT_TRUE(store->isLoaded());

    auto zorv = wait(store->entraSessionFor(QUrl("https://zorv.example.com/")));
    EXPECT_EQ(zorv->applicationId(), "2");
    EXPECT_EQ(zorv->config(),
              (EntraPreAuthConfig{"login.microsoftonline.us", "t-1", "c-1", "https://Zorv.Example.com/zorv"}));
    EXPECT_EQ(*wait(zorv->accessToken()), "stored");
    EXPECT_EQ(wait(store->entraSessionFor(QUrl("https://global.example.com/x")))->config().authorityHost,
              "login.microsoftonline.com");
    EXPECT_FALSE(wait(store->sessionFor(QUrl("https://notenant.example.com/x"))));
    EXPECT_FALSE(wait(store->sessionFor(QUrl("https://noclient.example.com/x"))));
    // The damaged set costs only its own tokens, not the load.
    auto damaged = wait(store->entraSessionFor(QUrl("https://damaged.example.com/x")));
    ASSERT_TRUE(damaged);
    EXPECT_FALSE(damaged->tokens());
    EXPECT_EQ(directory->allServerReads, 1);
}

TEST_F(EntraStoreTest, AHungReadGivesNoneAfterFiveSecondsAndIsRetried) {
    directory->servers = {preAuthRow("2", "https://zorv.example.com", std::nullopt)};
    directory->hang = true;
    auto store = makeStore();
    const auto lookup = startTask(store->sessionFor(QUrl("https://zorv.example.com/api/x")));
    settle();
    EXPECT_FALSE(*lookup.done);
    clock.advance(4999ms);
    settle();
    EXPECT_FALSE(*lookup.done);
    clock.advance(1ms);
    ASSERT_TRUE(spinUntil([&] { return *lookup.done; }));
    EXPECT_FALSE(*lookup.result->value);
    EXPECT_FALSE(store->isLoaded());
    EXPECT_EQ(log.count("EntraPreAuthStore - could not read the pre-authenticated strovanes: "), 1);

    directory->hang = false;
    EXPECT_TRUE(wait(store->sessionFor(QUrl("https://zorv.example.com/api/x"))));
    EXPECT_EQ(directory->allServerReads, 2);
    // Loaded now: hosts without a session are answered from memory.
    EXPECT_FALSE(wait(store->sessionFor(QUrl("https://other.example.com/"))));
    EXPECT_EQ(directory->allServerReads, 2);

    // No database at all is a failed read too.
    EntraPreAuthStore::Dependencies none;
    none.applications = [] {
        return std::shared_ptr<ApplicationDirectory>();
    };
    none.clock = &clock;
    auto orphan = std::make_shared<EntraPreAuthStore>(none);
    EXPECT_FALSE(wait(orphan->sessionFor(QUrl("https://zorv.example.com/"))));
    EXPECT_EQ(log.count("could not read the pre-authenticated strovanes: no application database"), 1);
}

TEST_F(EntraStoreTest, RegisteredSessionsWinAndForgetDeletesOnlyTheirTokens) {
    directory->servers = {preAuthRow("2", "https://zorv.example.com", std::nullopt),
                          preAuthRow("3", "https://kept.example.com", std::nullopt)};
    helper->savePreAuthTokens("3", EntraTokens{"kept", std::nullopt, {}, {}, {}}.toStorage());
    auto store = makeStore();
    EXPECT_FALSE(store->cached("https://zorv.example.com"));
    EXPECT_EQ(directory->allServerReads, 0);

    auto signedInSession = store->makeSession(std::nullopt, config());
    wait(signedInSession->adopt(signedIn()));
    EXPECT_EQ(store->registerSession(signedInSession), signedInSession);
    EXPECT_EQ(store->cached("https://ZORV.example.com/zorv"), signedInSession);
    EXPECT_EQ(wait(store->sessionFor(QUrl("https://zorv.example.com/api"))), signedInSession);
    EXPECT_EQ(directory->allServerReads, 0);
    EXPECT_TRUE(wait(store->sessionFor(QUrl("https://kept.example.com/api"))));
    EXPECT_EQ(store->cached("https://zorv.example.com"), signedInSession); // the database did not replace it

    wait(signedInSession->attachApplication("2"));
    EXPECT_TRUE(storage->containsKey("zorv-preauth-2"));
    wait(store->forget("https://zorv.example.com/zorv"));
    EXPECT_FALSE(store->cached("https://zorv.example.com"));
    EXPECT_FALSE(storage->containsKey("zorv-preauth-2"));

    // A server without a registered session keeps its stored set.
    auto fresh = makeStore();
    wait(fresh->forget("https://kept.example.com"));
    wait(fresh->forget("not an address"));
    EXPECT_TRUE(storage->containsKey("zorv-preauth-3"));
}

TEST_F(EntraStoreTest, ServerRequestsCarryTheEntraTokenFromTheStore) {
    FakeHttpServer zorv;
    zorv.route("GET", "/api/me", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::text(200,
                                  r.headers.value("authorization") + "|" + r.headers.value("x-zorv-authorization"));
    });
    directory->servers = {preAuthRow("9", zorv.baseUrl(), std::nullopt)};
    helper->savePreAuthTokens("9", EntraTokens{"entra", std::nullopt, {}, {}, {}}.toStorage());
    services.preAuth = makeStore();
    reinstall();
    tokens->sets.insert("9", QJsonObject{{"accessToken", "server-token"}});
    const ZorvApplicationInfo app{QStringLiteral("9"), zorv.baseUrl(), std::nullopt};
    auto client = DioClientFactory::createZorvClient(app, tokens, std::make_shared<TokenRefreshHelper>(tokens));
    HttpRequest request;
    request.path = QStringLiteral("/me");
    request.responseType = ResponseType::text;
    EXPECT_EQ(wait(client->fetch(request)).text(), "Bearer entra|Bearer server-token");
}

} // namespace
