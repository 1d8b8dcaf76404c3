// Gateways, password rating and generation, the forbidden-password check, issue reports, multi-factor
// administration, locked users, login attempts, gateway logs and the server-information memo.

#include "services/zorv/zorv_admin_fixture.h"
#include "services/zorv/zorv_crypto_service.h"
#include "services/zorv/zorv_server_information_service.h"

#include "core/crypto/crypto_utils.h"

namespace strovane::test {
namespace {

using zorv::PasswordQualityEstimator;
using zorv::ZORVService;

class ZorvGatewaysAdminTest : public ZorvAdminFixture {};

TEST_F(ZorvGatewaysAdminTest, GatewayTokenListOneAndHealth) {
    std::optional<zorv::ZorvTokenContainer> token = wait(ZORVService::getGatewayToken(QStringLiteral("e1"), {}));
    ASSERT_TRUE(token);
    EXPECT_EQ(token->token, "gw-token-e1");
    EXPECT_EQ(last("/api/connection/e1/gateway-token").query, QString());
    EXPECT_EQ(last("/api/connection/e1/gateway-token").header("accept"), "application/json, text/plain, */*");
    wait(ZORVService::getGatewayToken(QStringLiteral("e1"), QStringLiteral("rdp")));
    EXPECT_EQ(last("/api/connection/e1/gateway-token").query, "tokenType=rdp");
    EXPECT_FALSE(wait(ZORVService::getGatewayToken(std::nullopt, {})));

    answer("GET", "/api/connection/e2/gateway-token", 200, FakeZorvServer::envelope(QJsonValue::Null, 0));
    EXPECT_FALSE(wait(ZORVService::getGatewayToken(QStringLiteral("e2"), {})));
    ASSERT_EQ(notices->flushbars.size(), 1);
    EXPECT_EQ(notices->flushbars[0].second, 3000);
    EXPECT_FALSE(notices->flushbars[0].first.isEmpty());

    EXPECT_EQ(wait(ZORVService::getAllGateways()).size(), 1);
    const RecordedRequest all = last("/api/gateway-paged");
    EXPECT_EQ(all.query, "filter=&grouped=false&isDefault=false&gatewayIds=&gatewayTypes=1%2C0&pageNumber=1&"
                         "pageSize=2147483647");
    const QString id = QStringLiteral("96000000-0000-4000-8000-000000000001");
    std::optional<cm::QuorlenGateway> one = wait(ZORVService::getGatewayFromID(id));
    ASSERT_TRUE(one);
    EXPECT_EQ(last("/api/gateway-paged").queryValues("pageSize"), QStringList{"1"});
    std::optional<cm::QuorlenGatewayHealth> health = wait(ZORVService::getGatewayHealth(id));
    ASSERT_TRUE(health);
    EXPECT_EQ(health->gatewayID(), id);
    EXPECT_EQ(health->id(), id);
    EXPECT_EQ(ZORVService::_getGatewayHealth(id), "api/gateway/" + id + "/health");
}

TEST_F(ZorvGatewaysAdminTest, ServerRatingCodesMapToRatings) {
    const std::pair<qint64, PasswordQualityEstimator> table[] = {{1, PasswordQualityEstimator::popularPassword},
                                                                 {2, PasswordQualityEstimator::forbidden},
                                                                 {3, PasswordQualityEstimator::veryWeak},
                                                                 {4, PasswordQualityEstimator::weak},
                                                                 {5, PasswordQualityEstimator::good},
                                                                 {6, PasswordQualityEstimator::good},
                                                                 {7, PasswordQualityEstimator::strong},
                                                                 {8, PasswordQualityEstimator::veryStrong},
                                                                 {9, PasswordQualityEstimator::perfect},
                                                                 {0, PasswordQualityEstimator::none},
                                                                 {10, PasswordQualityEstimator::none},
                                                                 {-3, PasswordQualityEstimator::none}};
    for (const auto& [code, rating] : table) {
        EXPECT_EQ(zorv::passwordQualityFromServerCode(code), rating) << code;
    }
}

TEST_F(ZorvGatewaysAdminTest, PasswordsAreRatedGeneratedAndCheckedWithoutReachingTheLog) {
    const QString secret = QStringLiteral("Harbour-Lantern-2026!");
    EXPECT_EQ(wait(ZORVService::getPasswordStrength(secret)), PasswordQualityEstimator::veryStrong);
    EXPECT_EQ(last("/api/password-strength").body, "\"" + secret.toUtf8() + "\"");
    answer("POST", "/api/password-strength", 200, R"({"result":1,"data":"5"})");
    EXPECT_FALSE(wait(ZORVService::getPasswordStrength(secret)));

    zorv::PasswordConfiguration configuration;
    configuration.previewPasswordCount = 5;
    EXPECT_EQ(wait(ZORVService::getSpecifiedPasswords(configuration)).size(), 5);
    EXPECT_EQ(bodyOf(last("/api/specified-passwords")).value("previewPasswordCount"), 5);

    std::optional<QList<zorv::ForbiddenPasswordMatch>> matches = wait(ZORVService::validateForbidden(secret));
    ASSERT_TRUE(matches);
    ASSERT_EQ(matches->size(), 1);
    EXPECT_FALSE(matches->at(0).isExactMatch);
    EXPECT_EQ(bodyOf(last("/api/validate-password")),
              (QJsonObject{{"password", secret}, {"passwordComplexityUsage", 1}}));
    answer("POST", "/api/validate-password", 200,
           R"({"data":{"forbiddenMatches":[{"verificationMode":1.0,"matchedValue":"x"},{"verificationMode":1}]}})");
    matches = wait(ZORVService::validateForbidden(secret));
    ASSERT_EQ(matches->size(), 1);
    EXPECT_TRUE(matches->at(0).isExactMatch);
    answer("POST", "/api/validate-password", 200, R"({"data":{}})");
    matches = wait(ZORVService::validateForbidden(secret));
    ASSERT_TRUE(matches);
    EXPECT_TRUE(matches->isEmpty());
    answer("POST", "/api/validate-password", 500, R"({"message":"down"})");
    EXPECT_FALSE(wait(ZORVService::validateForbidden(secret)));
    answer("POST", "/api/password-strength", 500, "down");
    EXPECT_FALSE(wait(ZORVService::getPasswordStrength(secret)));
    EXPECT_FALSE(log.text().contains(secret));

    zorv::Issue issue;
    issue.vaultId = QStringLiteral("v1");
    EXPECT_TRUE(wait(ZORVService::reportAnIssue(issue)));
    EXPECT_EQ(bodyOf(last("/api/report-an-issue")).value("vaultId"), "v1");
}

TEST_F(ZorvGatewaysAdminTest, MultiFactorResetOnASupportedServerSendsThePlainModelThenClosesTheRequest) {
    const QList<QJsonObject> requests = wait(ZORVService::getResetMfa());
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(last("/api/security/users").query, "mfaRequest=true");
    EXPECT_TRUE(wait(ZORVService::resetMfa(requests[0])));
    const QJsonObject body = bodyOf(last("/api/security/twofactor/save"));
    EXPECT_EQ(body.value("UserSecurityEntityID"), "97000000-0000-4000-8000-000000000001");
    const QJsonObject model =
        QJsonDocument::fromJson(body.value("SafeTwoFactorInfoString").toString().toUtf8()).object();
    EXPECT_EQ(model.value("isPreConfigured"), true);
    EXPECT_EQ(server.count("/api/cancel-2fa-request/97000000-0000-4000-8000-000000000001"), 1);

    EXPECT_TRUE(wait(ZORVService::removeMfa(requests[0])));
    const QJsonObject removed =
        QJsonDocument::fromJson(
            bodyOf(last("/api/security/twofactor/save")).value("SafeTwoFactorInfoString").toString().toUtf8())
            .object();
    EXPECT_EQ(removed.value("accountName"), "Ines Vale");

    QJsonObject noProfile = requests[0];
    noProfile.remove("userProfile");
    EXPECT_TRUE(wait(ZORVService::resetMfa(noProfile)));
    EXPECT_FALSE(wait(ZORVService::removeMfa(noProfile)));

    answer("POST", "/api/cancel-2fa-request/97000000-0000-4000-8000-000000000001", 500, "{}");
    EXPECT_FALSE(wait(ZORVService::resetMfa(requests[0])));
}

TEST_F(ZorvGatewaysAdminTest, AnOlderServerGetsTheModelEncryptedWithTheSessionKey) {
    setServerVersion(QStringLiteral("2022.1.12"));
    const QList<QJsonObject> requests = wait(ZORVService::getResetMfa());
    ASSERT_TRUE(wait(ZORVService::resetMfa(requests[0])));
    const QString sent = bodyOf(last("/api/security/twofactor/save")).value("SafeTwoFactorInfoString").toString();
    EXPECT_FALSE(sent.contains("isPreConfigured"));
    const QByteArray key = QByteArray::fromBase64(server.sessionKey.toLatin1(), QByteArray::Base64UrlEncoding);
    const std::optional<QString> plain = CryptoUtils::decryptData(CryptoInput(sent), CryptoInput(key));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->contains(R"("isPreConfigured":true)"));

    // Without the claim nothing is sent.
    tokens->sets.insert(*app.id, QJsonObject{{"accessToken", FakeZorvServer::jwt({{"sub", "x"}})}});
    const int before = server.count("/api/security/twofactor/save");
    EXPECT_FALSE(wait(ZORVService::resetMfa(requests[0])));
    EXPECT_EQ(server.count("/api/security/twofactor/save"), before);
}

TEST_F(ZorvGatewaysAdminTest, LockedUsersAndLoginAttempts) {
    EXPECT_EQ(wait(ZORVService::getLockedUsers()).size(), 1);
    EXPECT_TRUE(wait(ZORVService::unlockUsers({QStringLiteral("teo.brandt")})));
    EXPECT_EQ(bodyOf(last("/api/security/unlockusers")), (QJsonObject{{"users", QJsonArray{"teo.brandt"}}}));
    EXPECT_TRUE(last("/api/security/unlockusers").hasExactHeader("Content-Type"));

    zorv::ZorvLoginAttemptsQuery query;
    query.pageSize = 25;
    query.sortField = QStringLiteral("creationDate");
    auto page = wait(ZORVService::getLoginAttempts(query));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->first, 2);
    EXPECT_EQ(page->second.size(), 2);
    EXPECT_EQ(last("/api/v3/reports/login-attempts").query,
              "&pageNumber=1&pageSize=25&sortOrder=-1&sortField=creationDate");

    query.failType = 3;
    query.dateFilter = 3;
    query.filter = QStringLiteral("teo & co #1");
    wait(ZORVService::getLoginAttempts(query));
    const RecordedRequest r = last("/api/v3/reports/login-attempts");
    EXPECT_TRUE(r.query.startsWith("failType=2&dateFilter=3&pageNumber=1"));
    // The free text arrives whole: neither "&" nor "#" cuts or adds query keys.
    EXPECT_EQ(r.queryValues("filter"), QStringList{"teo & co #1"});
    EXPECT_TRUE(r.queryValues("co #1").isEmpty());

    answer("GET", "/api/v3/reports/login-attempts", 200, "[1,2]");
    page = wait(ZORVService::getLoginAttempts(query));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->first, 0);
    EXPECT_TRUE(page->second.isEmpty());
    answer("GET", "/api/v3/reports/login-attempts", 403, "{}");
    EXPECT_FALSE(wait(ZORVService::getLoginAttempts(query)));
}

TEST_F(ZorvGatewaysAdminTest, GatewayLogsAndTheServerInformationMemo) {
    wait(zorv::ZorvLogService::postGatewayLog(QStringLiteral("e1"), QStringLiteral("g1"), QStringLiteral("s1")));
    const RecordedRequest added = last("/api/logentry/add");
    EXPECT_EQ(added.query, "recordingGatewayID=g1&recordingGatewaySessionID=s1");
    EXPECT_EQ(bodyOf(added).value("quorlenGatewaySessionId"), "s1");
    EXPECT_EQ(bodyOf(added).value("id"), "s1");
    EXPECT_EQ(bodyOf(added).value("messageType"), 4);
    wait(zorv::ZorvLogService::postFlagAsClosed(QStringLiteral("s1")));
    EXPECT_EQ(last("/api/logentry/flag-as-closed").body, QByteArray(R"("s1")"));
    const int before = server.count();
    EXPECT_THROW(wait(zorv::ZorvLogService::postFlagAsClosed(std::nullopt)), std::invalid_argument);
    EXPECT_EQ(server.count(), before);

    zorv::ZorvServerInformationService::clearForTesting();
    zorv::ZorvServerInformationService info;
    server.setFault("GET", "/api/public-instance-information", FakeZorvServer::Fault{});
    EXPECT_FALSE(wait(info.getServerInformation(server.baseUrl())));
    server.clearFaults();
    EXPECT_TRUE(wait(info.getServerInformation(server.baseUrl(), true)));
    EXPECT_TRUE(wait(info.getServerInformation(QStringLiteral("https://other.example"))));
    EXPECT_EQ(server.count("/api/public-instance-information"), 2);
    zorv::ZorvServerInformationService::clearForTesting();
}

} // namespace
} // namespace strovane::test
