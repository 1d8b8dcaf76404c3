// Device sign-in, data-source rows, instance information, data-source settings and version support.

#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_service.h"

namespace strovane::test {
namespace {

using zorv::ZorvDeviceGrantStatus;
using zorv::ZORVService;
using Fault = FakeZorvServer::Fault;
using GrantState = FakeZorvServer::GrantState;

class ZorvServiceTest : public ZorvServiceFixture {
protected:
    QList<appdb::ZorvApplication> rows() {
        appdb::AppDatabase db;
        return wait(db.getAllZorvApplications());
    }
    QString idToken(const QJsonObject& claims) { return FakeZorvServer::jwt(claims); }
};

TEST_F(ZorvServiceTest, DeviceGrantFollowsTheServerFromPendingToEachOutcome) {
    const auto device = wait(ZORVService::connectDevice(server.baseUrl()));
    ASSERT_TRUE(device);
    const QString code = device->value("device_code").toString();
    EXPECT_EQ(code, server.lastDeviceCode());
    const RecordedRequest sent = server.requestsTo("/api/connect/device").value(0);
    EXPECT_EQ(sent.header("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(sent.header("accept"), "*/*");
    EXPECT_FALSE(sent.hasHeader("authorization"));

    EXPECT_EQ(wait(ZORVService::verifyGrant(server.baseUrl(), code)).status(), ZorvDeviceGrantStatus::pending);
    server.setGrantState(code, GrantState::approved);
    const zorv::ZorvDeviceGrant granted = wait(ZORVService::verifyGrant(server.baseUrl(), code));
    ASSERT_EQ(granted.status(), ZorvDeviceGrantStatus::granted);
    const QJsonObject claims = ZORVService::decodeClaims(granted.tokenResponse()->value("access_token").toString());
    EXPECT_EQ(claims.value("Quorlen.UserId").toString(), server.userId());
    EXPECT_EQ(claims.value("Quorlen.SessionKey").toString(), server.sessionKey);
    const RecordedRequest poll = server.requestsTo("/api/connect/token").last();
    EXPECT_EQ(poll.formValues("grant_type"), QStringList{"urn:ietf:params:oauth:grant-type:device_code"});
    EXPECT_EQ(poll.formValues("device_code"), QStringList{code});

    for (GrantState state : {GrantState::rejected, GrantState::expired}) {
        const auto next = wait(ZORVService::connectDevice(server.baseUrl()));
        ASSERT_TRUE(next);
        server.setGrantState(server.lastDeviceCode(), state);
        EXPECT_EQ(wait(ZORVService::verifyGrant(server.baseUrl(), server.lastDeviceCode())).status(),
                  ZorvDeviceGrantStatus::rejected);
    }
    EXPECT_EQ(log.count("ZORV device grant rejected. URL: "), 2);
}

TEST_F(ZorvServiceTest, TokenRepliesThatAreNotAnswersKeepPolling) {
    for (Fault fault : {Fault{Fault::Kind::html, 400, {}}, Fault{Fault::Kind::status, 503, {}},
                        Fault{Fault::Kind::truncate, 200, {}}}) {
        server.setFault("POST", "/api/connect/token", fault);
        EXPECT_EQ(wait(ZORVService::verifyGrant(server.baseUrl(), "device-x")).status(),
                  ZorvDeviceGrantStatus::pending);
    }
    EXPECT_EQ(wait(ZORVService::verifyGrant("http://127.0.0.1:" + QString::number(FakeHttpServer::closedPort()), "d"))
                  .status(),
              ZorvDeviceGrantStatus::pending);
}

TEST_F(ZorvServiceTest, DeviceAuthorizationWithoutAUsableVerificationAddressGivesNothing) {
    struct Case {
        const char* name;
        QByteArray body;
        int status;
        const char* logLine;
    } cases[] = {
        {"empty address", R"({"device_code":"d","verification_uri_complete":""})", 200,
         "returned no verification_uri_complete"},
        {"not text", R"({"device_code":"d","verification_uri_complete":7})", 200,
         "returned no verification_uri_complete"},
        {"not a web address", R"({"device_code":"d","verification_uri_complete":"file:///etc/passwd"})", 200,
         "returned no verification_uri_complete"},
        {"script address", R"x({"device_code":"d","verification_uri_complete":"javascript:alert(1)"})x", 200,
         "returned no verification_uri_complete"},
        {"html", "<html>down</html>", 200, "returned no verification_uri_complete"},
        {"server error", R"({"error":"x"})", 500, "Error connect device with ZORV. URL: "},
    };
    for (const Case& c : cases) {
        server.http().route("POST", "/api/connect/device",
                            [&](const RecordedRequest&) { return FakeResponse::json(c.status, c.body); });
        const int before = log.count(c.logLine);
        EXPECT_FALSE(wait(ZORVService::connectDevice(server.baseUrl()))) << c.name;
        EXPECT_EQ(log.count(c.logLine), before + 1) << c.name;
    }
}

TEST_F(ZorvServiceTest, ConnectionSuccessfulStoresTheTokenSetUnderTheSourceId) {
    EXPECT_FALSE(wait(ZORVService::connectionSuccessful(std::nullopt, "a", "i", "r")));
    EXPECT_TRUE(wait(ZORVService::connectionSuccessful(QString("src-1"), "a", "i", "r")));
    EXPECT_EQ(tokens->sets.value("src-1"),
              (QJsonObject{{"accessToken", "a"}, {"refreshToken", "r"}, {"idToken", "i"}}));
}

TEST_F(ZorvServiceTest, CreateApplicationBuildsTheSignedInRowAndSelectsIt) {
    const QString token = idToken({{"iss", "https://issuer.example"}, {"sub", "mara"}, {"Quorlen.UserId", "u-1"}});
    const QJsonObject source{{"accessUri", "https://zorv.harbour.example"}, {"name", "Harbour"}};
    ASSERT_TRUE(wait(ZORVService::createApplication(QJsonObject{{"version", "2024.3.5.0"}}, token,
                                                    "zorv.harbour.example", 1, "", source)));
    const auto all = rows();
    ASSERT_EQ(all.size(), 1);
    const appdb::ZorvApplication& row = all[0];
    EXPECT_EQ(row.serverUrl, "https://zorv.harbour.example");
    EXPECT_EQ(row.serverName, "Harbour");
    EXPECT_EQ(row.name, "Harbour");
    EXPECT_EQ(row.display, "mara");
    EXPECT_EQ(row.serverVersion, "2024.3.5.0");
    EXPECT_EQ(row.userID, "u-1");
    EXPECT_EQ(row.tokenId, token);
    EXPECT_EQ(row.isAdmin, 1);
    EXPECT_EQ(row.isCurrent, 1);
    EXPECT_EQ(row.status, 0);
    EXPECT_EQ(row.uid.value_or("").size(), 16);
    EXPECT_FALSE(QUuid::fromString(row.id.value_or("")).isNull());
    appdb::AppDatabase db;
    const auto selected = wait(db.getSelectedApplicationContext());
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->id, row.id);
    EXPECT_EQ(selected->type, 3);
    const auto recent = wait(db.getZorvRecent());
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0].serverName, "Harbour");
}

TEST_F(ZorvServiceTest, AnAddressWithoutTheHostTakesTheIssuerAndNoSubjectLeavesTheDisplayEmpty) {
    const QString token = idToken({{"iss", "https://issuer.example"}, {"Quorlen.UserId", "u-1"}});
    ASSERT_TRUE(
        wait(ZORVService::createApplication(std::nullopt, token, "zorv.harbour.example", 0, "",
                                            QJsonObject{{"accessUri", "https://other.example"}, {"name", "H"}})));
    const auto all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].serverUrl, "https://issuer.example");
    EXPECT_EQ(all[0].display, "");
    EXPECT_EQ(all[0].serverVersion, "");
}

TEST_F(ZorvServiceTest, SigningInAgainWithoutTheRowKeepsTheRegisteredRowsId) {
    const QString token = idToken({{"sub", "mara"}, {"Quorlen.UserId", "u-1"}});
    const QJsonObject source{{"accessUri", "https://zorv.harbour.example"}, {"name", "Harbour"}};
    ASSERT_TRUE(wait(ZORVService::createApplication(std::nullopt, token, "zorv.harbour.example", 0, "", source)));
    const QString firstId = rows().value(0).id.value_or("");
    const QString firstUid = rows().value(0).uid.value_or("");
    ASSERT_TRUE(wait(ZORVService::createApplication(std::nullopt, token, "zorv.harbour.example", 1, "", source)));
    const auto all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].id, firstId);
    EXPECT_EQ(all[0].uid, firstUid);
    EXPECT_EQ(all[0].isAdmin, 1);
    appdb::AppDatabase db;
    EXPECT_EQ(wait(db.getSelectedApplicationContext())->id, firstId);
}

TEST_F(ZorvServiceTest, PreservedNameFollowsTheServerUnlessTheUserChangedIt) {
    appdb::ZorvApplication unchanged;
    unchanged.name = " Harbour ";
    unchanged.serverName = "Harbour";
    appdb::ZorvApplication renamed;
    renamed.name = " My harbour ";
    renamed.serverName = "Harbour";
    appdb::ZorvApplication blank;
    blank.name = "  ";
    EXPECT_EQ(ZORVService::preservedStrovaneName(std::nullopt, "New"), "New");
    EXPECT_EQ(ZORVService::preservedStrovaneName(unchanged, "New"), "New");
    EXPECT_EQ(ZORVService::preservedStrovaneName(renamed, "New"), "My harbour");
    EXPECT_EQ(ZORVService::preservedStrovaneName(blank, "New"), "New");
}

TEST_F(ZorvServiceTest, PendingApplicationWithABlankNameIsNamedQuorlenServer) {
    ASSERT_TRUE(wait(ZORVService::createPendingApplication("https://zorv.example", QString("   "))));
    const auto all = rows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].name, "Quorlen Server");
    EXPECT_EQ(all[0].serverName, "Quorlen Server");
    EXPECT_EQ(all[0].display, "Quorlen Server");
    EXPECT_EQ(all[0].status, 1);
    EXPECT_EQ(all[0].isCurrent, 1);
}

TEST_F(ZorvServiceTest, DisplayNameAndCleanUrl) {
    appdb::ZorvApplication app;
    app.name = "  ";
    app.serverName = " Harbour ";
    EXPECT_EQ(ZORVService::strovaneDisplayName(app), "Harbour");
    EXPECT_EQ(ZORVService::strovaneDisplayName(std::nullopt), "ZORV");
    EXPECT_EQ(ZORVService::getCleanUrl("https://z.example", "api/x"),
              ZORVService::getCleanUrl("https://z.example/", "api/x"));
    EXPECT_EQ(ZORVService::getCleanUrl("https://z.example/", "api/x")->toString(), "https://z.example/api/x");
}

TEST_F(ZorvServiceTest, VersionSupport) {
    struct Case {
        const char* version;
        bool supported;
    } cases[] = {{"2021.2.20.0", false}, {"2022.1.12.0", false}, {"2022.1.13.0", true}, {"2022.2.0.0", true},
                 {"2023.1.0.0", true},   {"2025.1.1.0", true},   {"", false},           {"x.5.20.0", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZORVService::isVersionSupported(c.version), c.supported) << c.version;
    }
}

TEST_F(ZorvServiceTest, PublicInformationIsReadUnauthenticatedAndNotWhileOffline) {
    const auto info = wait(ZORVService::getServerInformation(server.baseUrl()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("version").toString(), "2024.3.5.0");
    EXPECT_FALSE(server.requestsTo("/api/public-instance-information").value(0).hasHeader("authorization"));
    env->offline = true;
    EXPECT_FALSE(wait(ZORVService::getServerInformation(server.baseUrl())));
    EXPECT_EQ(server.count("/api/public-instance-information"), 1);
}

TEST_F(ZorvServiceTest, InstanceReadsGiveNothingOnEveryKindOfFailure) {
    const appdb::ZorvApplication app = signIn();
    const QList<std::pair<const char*, Fault>> faults = {
        {"504", Fault{Fault::Kind::status, 504, {}}},
        {"result 0", Fault{Fault::Kind::resultZero, 200, "Denied"}},
        {"data null", Fault{Fault::Kind::dataNull, 200, {}}},
        {"html", Fault{Fault::Kind::html, 200, {}}},
        {"not json", Fault{Fault::Kind::notJson, 200, {}}},
    };
    for (const auto& [name, fault] : faults) {
        server.setFault("GET", "/api/private-instance-information", fault);
        server.setFault("GET", "/api/public-instance-information", fault);
        EXPECT_FALSE(wait(ZORVService::getPrivateServerInformation(app))) << name;
        EXPECT_FALSE(wait(ZORVService::getServerInformation(server.baseUrl()))) << name;
    }
}

TEST_F(ZorvServiceTest, PrivateInformationWithoutAnyDataSourceGivesNothing) {
    EXPECT_FALSE(wait(ZORVService::getPrivateServerInformation()));
    EXPECT_EQ(server.count(), 0);
}

TEST_F(ZorvServiceTest, DataSourceSettingsAreCachedAndServedWhenTheServerFails) {
    const appdb::ZorvApplication app = signIn();
    const auto fresh = wait(ZORVService::getDatasourceInformations(app));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->systemMessage, "Maintenance on Sunday 02:00");
    EXPECT_TRUE(cache->settings.contains(*app.id));
    EXPECT_EQ(server.requestsTo("/api/data-source-settings").value(0).queryValues("completeInfo"),
              QStringList{"false"});

    server.setFault("GET", "/api/data-source-settings", Fault{Fault::Kind::status, 500, {}});
    EXPECT_TRUE(wait(ZORVService::getDatasourceInformations(app)));
    server.setFault("GET", "/api/data-source-settings", Fault{Fault::Kind::resultZero, 200, {}});
    EXPECT_TRUE(wait(ZORVService::getDatasourceInformations(app)));
    env->zorvOffline = true;
    const int before = server.count();
    EXPECT_TRUE(wait(ZORVService::getDatasourceInformations(app)));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvServiceTest, DataSourceSettingsWithoutACopyGiveNothingOnFailure) {
    const appdb::ZorvApplication app = signIn();
    server.setFault("GET", "/api/data-source-settings", Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(ZORVService::getDatasourceInformations(app)));
    EXPECT_FALSE(wait(ZORVService::getDatasourceInformation(server.baseUrl(), app, false)));
}

TEST_F(ZorvServiceTest, DataSourceSettingsForScreensAskForCompleteInformation) {
    const appdb::ZorvApplication app = signIn();
    EXPECT_TRUE(wait(ZORVService::getDatasourceInformation(server.baseUrl(), app, true)));
    EXPECT_EQ(server.requestsTo("/api/data-source-settings").value(0).queryValues("completeInfo"), QStringList{"true"});
}

TEST_F(ZorvServiceTest, DataSourceInfoUsesTheFreshTokenAndLogsFailures) {
    const FakeZorvServer::Tokens t = server.issueTokens();
    const auto info = wait(ZORVService::getDatasourceInfo(server.baseUrl(), t.accessToken));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->value("name").toString(), "Harbour Demo");
    const RecordedRequest sent = server.requestsTo("/api/connection/datasourceinfo").value(0);
    EXPECT_TRUE(sent.hasExactHeader("Authorization"));
    EXPECT_EQ(sent.header("accept"), "application/json, text/plain, */*");
    EXPECT_FALSE(wait(ZORVService::getDatasourceInfo(server.baseUrl(), "not-a-token")));
    EXPECT_EQ(log.count("getDatasourceInfo failed with status 401"), 1);
    EXPECT_FALSE(log.text().contains("not-a-token"));
}

} // namespace
} // namespace strovane::test
