#include "net/auth/entra/entra_challenge.h"
#include "net/auth/entra/entra_tokens.h"
#include "net_fixture.h"
#include "support/fake_identity_service.h"

using namespace strovane;
using namespace strovane::test;
using namespace std::chrono_literals;

namespace {

const QString kAuthority = QStringLiteral("https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/"
                                          "v2.0/authorize?client_id=app-1&response_type=code");

TEST(EntraChallengeTest, AuthorityHostsAreMicrosoftsSignInHostsAndDomains) {
    const std::vector<std::pair<std::optional<QString>, bool>> cases = {
        {QStringLiteral("login.microsoftonline.com"), true},
        {QStringLiteral("LOGIN.MicrosoftOnline.US"), true},
        {QStringLiteral("login.microsoftonline.de"), true},
        {QStringLiteral("login.chinacloudapi.cn"), true},
        {QStringLiteral("login.partner.microsoftonline.cn"), true},
        {QStringLiteral("tenant.login.microsoftonline.com"), true}, // under a sign-in domain
        {QStringLiteral("evilmicrosoftonline.com"), false},         // the domain glued to another label
        {QStringLiteral("microsoftonline.com.example.org"), false},
        {QStringLiteral("login.microsoft.com"), false},
        {QStringLiteral(""), false},
        {std::nullopt, false},
    };
    for (const auto& [host, expected] : cases) {
        EXPECT_EQ(EntraChallenge::isAuthorityHost(host), expected) << host.value_or("<none>").toStdString();
    }
    EntraChallenge::setIdentityProviderHostsForTesting({QStringLiteral("LocalHost")});
    EXPECT_TRUE(EntraChallenge::isAuthorityHost(QStringLiteral("localhost")));
    EXPECT_FALSE(EntraChallenge::isAuthorityHost(QStringLiteral("login.microsoftonline.com")));
    EntraChallenge::setIdentityProviderHostsForTesting({});
    EXPECT_TRUE(EntraChallenge::isAuthorityHost(QStringLiteral("login.microsoftonline.com")));
}

TEST(EntraChallengeTest, RecognisesChallengeAnswers) {
    struct Case {
        const char* name;
        int status;
        QString realUrl;
        QList<std::pair<QString, QString>> headers;
        bool expected;
    };
    const QString server = QStringLiteral("https://zorv.example.com/api/x");
    const std::vector<Case> cases = {
        {"401 naming the sign-in domain",
         401,
         server,
         {{"www-authenticate", "Bearer uri=https://LOGIN.MICROSOFTONLINE.COM/t"}},
         true},
        {"401 without the header", 401, server, {}, false},
        {"401 of another scheme", 401, server, {{"www-authenticate", "Basic realm=zorv"}}, false},
        {"redirect to the sign-in host", 302, server, {{"location", kAuthority}}, true},
        {"relative redirect", 302, server, {{"location", "/login"}}, false},
        {"redirect elsewhere", 307, server, {{"location", "https://sso.example.com/authorize"}}, false},
        {"answer from the sign-in host", 200, "https://login.microsoftonline.com/x", {}, true},
        {"server error", 500, server, {{"www-authenticate", "microsoftonline"}}, false},
    };
    for (const Case& c : cases) {
        HttpResponse r;
        r.statusCode = c.status;
        r.realUrl = QUrl(c.realUrl);
        for (const auto& [name, value] : c.headers) {
            r.headers.insert(name, value);
        }
        EXPECT_EQ(EntraChallenge::isChallengeResponse(r), c.expected) << c.name;
    }
}

TEST(EntraChallengeTest, ConfigurationComesOnlyFromACompleteSignInRedirect) {
    const QString server = QStringLiteral("https://zorv.example.com");
    const auto config = EntraChallenge::fromAuthorizeUri(QUrl(kAuthority), server);
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, (EntraPreAuthConfig{"login.microsoftonline.com", "contoso.onmicrosoft.com", "app-1", server}));
    EXPECT_EQ(EntraChallenge::fromAuthorizeUri(
                  QUrl("https://Login.MicrosoftOnline.com/t-1/oauth2/authorize?client_id=c"), server)
                  ->authorityHost,
              "login.microsoftonline.com");

    const std::vector<std::pair<const char*, QString>> refused = {
        {"no authorize in the path", "https://login.microsoftonline.com/t/oauth2/v2.0/logout?client_id=c"},
        {"no client id", "https://login.microsoftonline.com/t/oauth2/v2.0/authorize?x=1"},
        {"empty client id", "https://login.microsoftonline.com/t/oauth2/v2.0/authorize?client_id="},
        {"foreign host", "https://login.example.com/t/oauth2/v2.0/authorize?client_id=c"},
        // The tenant lands in endpoint paths: only letters, digits, "." and "-".
        {"encoded slash in the tenant", "https://login.microsoftonline.com/a%2Fb/oauth2/authorize?client_id=c"},
        {"encoded query in the tenant", "https://login.microsoftonline.com/a%3Fx=1/oauth2/authorize?client_id=c"},
        {"dot segment as tenant", "https://login.microsoftonline.com/../oauth2/authorize?client_id=c"},
        {"blank in the tenant", "https://login.microsoftonline.com/a%20b/oauth2/authorize?client_id=c"},
        {"empty tenant", "https://login.microsoftonline.com//oauth2/authorize?client_id=c"},
    };
    for (const auto& [name, uri] : refused) {
        EXPECT_FALSE(EntraChallenge::fromAuthorizeUri(QUrl(uri), server)) << name;
    }
}

TEST(EntraPreAuthConfigTest, EndpointsAndImpersonationScope) {
    EntraPreAuthConfig config{"login.microsoftonline.us", "t-1", "c", "https://zorv.example.com/zorv/"};
    EXPECT_EQ(config.authorizeEndpoint().toString(), "https://login.microsoftonline.us/t-1/oauth2/v2.0/authorize");
    EXPECT_EQ(config.tokenEndpoint().toString(), "https://login.microsoftonline.us/t-1/oauth2/v2.0/token");
    EXPECT_EQ(config.joinedScopes(), "openid profile offline_access https://zorv.example.com/zorv/user_impersonation");

    const std::vector<std::pair<QString, QString>> scopes = {
        {"https://zorv.example.com/zorv/", "https://zorv.example.com/zorv/user_impersonation"},
        {"https://zorv.example.com", "https://zorv.example.com/user_impersonation"},
        {"https://Zorv.Example.com:8443/a/b?x=1#f", "https://zorv.example.com/a/b/user_impersonation"},
        {"zorv", "zorv"},
        {"", ""},
    };
    for (const auto& [server, scope] : scopes) {
        config.serverUrl = server;
        EXPECT_EQ(config.impersonationScope(), scope) << server.toStdString();
    }
}

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

TEST(EntraTokensTest, TokenRepliesAndTheirLifetime) {
    const std::vector<std::pair<QJsonValue, std::optional<qint64>>> lifetimes = {
        {QJsonValue(3599), 3599},
        {QJsonValue("3599"), 3599},
        {QJsonValue(3599.5), std::nullopt},
        {QJsonValue("3599.0"), std::nullopt},
        {QJsonValue("an hour"), std::nullopt},
        {QJsonValue(true), std::nullopt},
        {QJsonValue(QJsonValue::Undefined), std::nullopt},
    };
    for (const auto& [expiresIn, seconds] : lifetimes) {
        QJsonObject reply{{"access_token", "at"}};
        if (!expiresIn.isUndefined()) {
            reply.insert("expires_in", expiresIn);
        }
        const auto tokens = EntraTokens::fromTokenResponse(reply, std::nullopt, kNow);
        ASSERT_TRUE(tokens);
        EXPECT_EQ(tokens->expiresAt, seconds ? std::optional(kNow.addSecs(*seconds)) : std::nullopt)
            << QJsonDocument(QJsonArray{expiresIn}).toJson().toStdString();
        EXPECT_EQ(tokens->needsRefresh(kNow.addYears(50)), seconds.has_value());
    }
    // The JSON reader keeps no difference between 3599 and 3599.0; a real fraction still gives none.
    const QJsonObject parsed = QJsonDocument::fromJson(R"({"access_token":"at","expires_in":3599.0})").object();
    EXPECT_EQ(EntraTokens::fromTokenResponse(parsed, std::nullopt, kNow)->expiresAt, kNow.addSecs(3599));
    const QJsonObject fraction = QJsonDocument::fromJson(R"({"access_token":"at","expires_in":3599.25})").object();
    EXPECT_FALSE(EntraTokens::fromTokenResponse(fraction, std::nullopt, kNow)->expiresAt);
    const QJsonObject integral = QJsonDocument::fromJson(R"({"access_token":"at","expires_in":3599})").object();
    EXPECT_EQ(EntraTokens::fromTokenResponse(integral, std::nullopt, kNow)->expiresAt, kNow.addSecs(3599));

    EXPECT_FALSE(EntraTokens::fromTokenResponse(QJsonObject{{"access_token", ""}}, std::nullopt, kNow));
    EXPECT_FALSE(EntraTokens::fromTokenResponse(QJsonObject{{"access_token", 5}}, std::nullopt, kNow));
    EXPECT_FALSE(EntraTokens::fromTokenResponse(QJsonObject{{"refresh_token", "r"}}, std::nullopt, kNow));
}

TEST(EntraTokensTest, UserNameComesFromTheIdTokenElseFromThePreviousSet) {
    const EntraTokens previous{"old", "r-old", makeUnsignedJwt({{"preferred_username", "old@x"}}), std::nullopt,
                               "old@x"};
    const std::vector<std::pair<QJsonObject, std::optional<QString>>> cases = {
        {{{"preferred_username", "ada@x"}, {"upn", "upn@x"}}, "ada@x"},
        {{{"upn", "upn@x"}, {"email", "mail@x"}}, "upn@x"},
        {{{"preferred_username", QJsonValue::Null}, {"email", "mail@x"}}, "mail@x"},
        {{{"preferred_username", 7}, {"email", "mail@x"}}, std::nullopt}, // not text: no name from this token
        {{{"sub", "x"}}, std::nullopt},
    };
    for (const auto& [claims, expected] : cases) {
        const QJsonObject reply{{"access_token", "at"}, {"id_token", makeUnsignedJwt(claims)}};
        EXPECT_EQ(EntraTokens::fromTokenResponse(reply, std::nullopt, kNow)->preferredUsername, expected)
            << QJsonDocument(claims).toJson().toStdString();
    }
    const QJsonObject undecodable{{"access_token", "at"}, {"id_token", "not.a-jwt"}};
    EXPECT_FALSE(EntraTokens::fromTokenResponse(undecodable, std::nullopt, kNow)->preferredUsername);

    // A refresh reply without refresh or ID token keeps the previous ones and the previous name.
    const auto refreshed = EntraTokens::fromTokenResponse(QJsonObject{{"access_token", "new"}}, previous, kNow);
    EXPECT_EQ(refreshed->accessToken, "new");
    EXPECT_EQ(refreshed->refreshToken, previous.refreshToken);
    EXPECT_EQ(refreshed->idToken, previous.idToken);
    EXPECT_EQ(refreshed->preferredUsername, "old@x");
}

TEST(EntraTokensTest, StorageFormRoundTripsAndRejectsWrongTypes) {
    const EntraTokens tokens{"at", "rt", "it",
                             QDateTime(QDate(2026, 1, 15), QTime(13, 0, 0, 250), Qt::OffsetFromUTC, 3600), "ada@x"};
    const QJsonObject stored = tokens.toStorage();
    EXPECT_EQ(stored.value("expiresAt").toString(), "2026-01-15T12:00:00.250Z");
    EXPECT_EQ(stored.keys(), (QStringList{"accessToken", "expiresAt", "idToken", "preferredUsername", "refreshToken"}));
    const auto back = EntraTokens::fromStorage(stored);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->expiresAt, tokens.expiresAt);
    EXPECT_EQ(back->expiresAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(back->refreshToken, "rt");

    const EntraTokens bare{"at", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(EntraTokens::fromStorage(bare.toStorage()), bare);
    EXPECT_TRUE(bare.toStorage().value("refreshToken").isNull());

    EXPECT_FALSE(EntraTokens::fromStorage(std::nullopt));
    EXPECT_FALSE(EntraTokens::fromStorage(QJsonObject{{"refreshToken", "r"}}));
    EXPECT_FALSE(EntraTokens::fromStorage(QJsonObject{{"accessToken", "at"}, {"expiresAt", 5}})->expiresAt);
    EXPECT_FALSE(EntraTokens::fromStorage(QJsonObject{{"accessToken", "at"}, {"expiresAt", "soon"}})->expiresAt);
    for (const char* key : {"refreshToken", "idToken", "preferredUsername"}) {
        EXPECT_THROW(EntraTokens::fromStorage(QJsonObject{{"accessToken", "at"}, {key, 5}}), EntraTokenFormatError)
            << key;
    }
}

TEST(EntraTokensTest, RefreshIsDueFromSixtySecondsBeforeExpiry) {
    const EntraTokens tokens{"at", std::nullopt, std::nullopt, kNow, std::nullopt};
    EXPECT_FALSE(tokens.needsRefresh(kNow.addSecs(-61)));
    EXPECT_FALSE(tokens.needsRefresh(kNow.addSecs(-60)));
    EXPECT_TRUE(tokens.needsRefresh(kNow.addSecs(-59)));
    EXPECT_TRUE(tokens.needsRefresh(kNow.addSecs(10)));
}

// The proxy in front of a server: answers its public information with a chain of redirects.
class ProbeTest : public NetFixture {
protected:
    void TearDown() override {
        EntraChallenge::setIdentityProviderHostsForTesting({});
        NetFixture::TearDown();
    }
    // Redirects /api/public-instance-information to /hop/1 .. /hop/<hops - 1>, the last one to `last`.
    void redirectChain(int hops, const QString& last, bool relative = false) {
        server.setFallback([=, this](const RecordedRequest& r) -> std::optional<FakeResponse> {
            const int index = static_cast<int>(server.count()); // this request's position, from 1
            if (index >= hops) {
                return FakeResponse::redirect(302, last.toUtf8());
            }
            Q_UNUSED(r);
            const QString next = QStringLiteral("hop/%1").arg(index);
            return FakeResponse::redirect(302, (relative ? next : server.url("/" + next).toString()).toUtf8());
        });
    }
    FakeHttpServer server;
};

TEST_F(ProbeTest, APlainAnswerMeansNoPreAuthentication) {
    server.route("GET", "/api/public-instance-information",
                 [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(200, "{}"); });
    EXPECT_FALSE(wait(EntraChallenge::probe(server.baseUrl())));
    EXPECT_EQ(server.count(), 1);
    EXPECT_EQ(log.text(), "");
}

TEST_F(ProbeTest, FollowsAtMostFiveRequestsToTheSignInRedirect) {
    redirectChain(5, kAuthority, true);
    const auto config = wait(EntraChallenge::probe(server.baseUrl() + "/"));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->tenantId, "contoso.onmicrosoft.com");
    EXPECT_EQ(config->clientId, "app-1");
    EXPECT_EQ(config->serverUrl, server.baseUrl() + "/");
    EXPECT_EQ(server.count(), 5);
    EXPECT_EQ(server.requests().first().path, "/api/public-instance-information");
    EXPECT_EQ(log.count("EntraChallenge.probe - " + server.baseUrl() +
                        "/ is behind Azure App Proxy pre-authentication (tenant contoso.onmicrosoft.com)"),
              1);

    server.clear();
    redirectChain(6, kAuthority);
    EXPECT_FALSE(wait(EntraChallenge::probe(server.baseUrl())));
    EXPECT_EQ(server.count(), 5);
}

TEST_F(ProbeTest, IncompleteSignInRedirectsAreFollowedFurther) {
    // The loopback server stands in for the sign-in host here, so that following it stays local.
    EntraChallenge::setIdentityProviderHostsForTesting({QStringLiteral("localhost")});
    const QString signIn = QStringLiteral("http://localhost:%1").arg(server.port());
    server.route("GET", "/api/public-instance-information", [=](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::redirect(302, (signIn + "/t/oauth2/v2.0/logout?client_id=c").toUtf8());
    });
    server.route("GET", "/t/oauth2/v2.0/logout", [=](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::redirect(302, (signIn + "/t/oauth2/v2.0/authorize?client_id=").toUtf8());
    });
    server.route("GET", "/t/oauth2/v2.0/authorize", [=](const RecordedRequest& r) -> std::optional<FakeResponse> {
        if (r.query == "client_id=") {
            return FakeResponse::redirect(302, "/t/oauth2/v2.0/authorize?client_id=c");
        }
        return FakeResponse::redirect(302, "/t/oauth2/v2.0/authorize?client_id=c2");
    });
    const auto config = wait(EntraChallenge::probe(server.baseUrl()));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->authorityHost, "localhost");
    EXPECT_EQ(config->clientId, "c");
    EXPECT_EQ(server.count(), 3);
}

TEST_F(ProbeTest, HostileOrBrokenAnswersGiveNoneAndALogLine) {
    // Several values in one Location header. (Qt's HTTP stack keeps only the last of several Location
    // headers, so that form never reaches the probe.)
    server.script("GET", "/api/public-instance-information",
                  {FakeResponse::redirect(302, (kAuthority + ", https://evil.example.com/").toUtf8())});
    EXPECT_FALSE(wait(EntraChallenge::probe(server.baseUrl())));
    EXPECT_EQ(log.count("EntraChallenge.probe - " + server.baseUrl() +
                        " probe failed: More than one value for header location"),
              1);

    // A foreign location is followed (within the five requests) and gives none when it answers plainly.
    FakeHttpServer foreign;
    server.script("GET", "/api/public-instance-information",
                  {FakeResponse::redirect(302, foreign.url("/x").toString().toUtf8())});
    EXPECT_FALSE(wait(EntraChallenge::probe(server.baseUrl())));
    EXPECT_EQ(foreign.count(), 1);

    const std::vector<FakeResponse> noneSilently = {FakeResponse::redirect(302, ""),
                                                    FakeResponse::text(401, "who are you")};
    for (const FakeResponse& answer : noneSilently) {
        server.script("GET", "/api/public-instance-information", {answer});
        EXPECT_FALSE(wait(EntraChallenge::probe(server.baseUrl())));
    }

    const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
    EXPECT_FALSE(wait(EntraChallenge::probe(closed)));
    EXPECT_EQ(log.count("EntraChallenge.probe - " + closed + " probe failed: TransportFailure [connectionError]"), 1);

    const int before = server.count();
    EXPECT_FALSE(wait(EntraChallenge::probe("http://[::1")));
    EXPECT_EQ(server.count(), before);
    EXPECT_EQ(log.count("probe failed"), 2);
}

} // namespace
