#include "services/business/auth_service_v3.h"

#include "core/crypto/crypto_utils.h"
#include "core/crypto/vandry_crypto_service.h"
#include "net/net_fixture.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

QString idTokenWith(const QJsonObject& claims) {
    const auto part = [](const QByteArray& json) {
        return QString::fromLatin1(json.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none"})") + "." + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".sig";
}

class FakeEnvironment : public AuthEnvironment {
public:
    QCoro::Task<std::optional<BusinessApplication>> selectedApplication() override { co_return rows.value(0); }
    QCoro::Task<std::optional<BusinessApplication>> applicationById(QString id) override {
        for (const BusinessApplication& row : rows) {
            if (row.id == id)
                co_return row;
        }
        co_return std::nullopt;
    }
    QCoro::Task<QList<BusinessApplication>> allApplications() override { co_return QList<BusinessApplication>(rows); }
    QCoro::Task<void> updateApplication(BusinessApplication row) override {
        ++saves;
        for (BusinessApplication& stored : rows) {
            if (stored.id == row.id)
                stored = row;
        }
        co_return;
    }
    QCoro::Task<std::optional<QJsonObject>> tokenSet(QString) override { co_return std::optional<QJsonObject>(tokens); }
    QCoro::Task<void> saveTokenSet(QString, QJsonObject set) override {
        tokens = set;
        co_return;
    }
    QCoro::Task<std::optional<QString>> securePreference(QString key) override {
        co_return preferences.contains(key) ? std::optional(preferences.value(key)) : std::nullopt;
    }
    QCoro::Task<void> setSecurePreference(QString key, QString value) override {
        preferences.insert(key, value);
        co_return;
    }
    bool companyKeyModeKnown(const QJsonObject&, const BusinessApplication&) override { return modeKnown; }
    bool usesEncryptionService(const QJsonObject&, const BusinessApplication&) override { return encryptionService; }
    void requirePromptLogin(const QString& url) override { promptLogin.append(url); }
    std::optional<QString> vandryHash(const QString& key) override { return QStringLiteral("hash:") + key.left(6); }
    bool useDev() override { return false; }
    QString programVersion() override { return QStringLiteral("2025.3.4"); }
    bool isSafeCloudMigrationTarget(const QString& preferred, const QString&, bool) override {
        return preferred.startsWith(QLatin1String("https://moved."));
    }

    QList<BusinessApplication> rows;
    std::optional<QJsonObject> tokens;
    QHash<QString, QString> preferences;
    bool modeKnown = true;
    bool encryptionService = false;
    QStringList promptLogin;
    int saves = 0;
};

class AuthServiceTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        AuthServiceV3::resetForTesting();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
        BusinessApplication row;
        row.id = QStringLiteral("c1");
        row.url = cloud.baseUrl();
        env->rows = {row};

        const QJsonObject pair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
        privateKey = pair["privateKey"].toString();
        VandryCryptoService crypto;
        const SetupVandry setup = crypto.setupVandry(pair["publicKey"].toString());
        sealedKey = setup.encryptedVandryKey;
        organisationKey =
            QString::fromLatin1(crypto
                                    .recoverVandryKey(setup.emergency.emergencyKey, setup.emergency.encryptedVandryKey,
                                                      pair["publicKey"].toString())
                                    ->vandryKeyBytes.toBase64());
        env->tokens = QJsonObject{{"companyKey", privateKey}, {"idToken", idTokenWith({{"sub", "u"}})}};

        cloud.route("GET", "/api/server-configurations", [this](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, configurations);
        });
        cloud.route("GET", "/api/version", [](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, R"("2025.2")");
        });
        answerPreLogin(200,
                       QJsonDocument(QJsonObject{{"encryptedVandryKey", sealedKey},
                                                 {"authenticatedUser", QJsonObject{{"id", "u"}, {"vaultId", "uv"}}}})
                           .toJson());
    }
    void answerPreLogin(int status, QByteArray body) {
        cloud.route("POST", "/api/authentication/pre-login",
                    [status, body](const RecordedRequest&) -> std::optional<FakeResponse> {
                        return FakeResponse::json(status, body);
                    });
    }
    AuthenticationResult preLogin() { return wait(service.preLogin()); }

    FakeHttpServer cloud;
    std::shared_ptr<FakeEnvironment> env = std::make_shared<FakeEnvironment>();
    AuthServiceV3 service{env};
    QByteArray configurations = R"({"integration":{"minimalStrovaneVersion":"2025.3.4"},"isSolo":true})";
    QString privateKey;
    QString sealedKey;
    QString organisationKey;
};

TEST(AuthServiceV3Version, AProgramAtTheMinimalVersionIsAccepted) {
    const struct {
        const char* minimal;
        const char* program;
        std::optional<bool> accepted;
    } cases[] = {{"2025.3.4", "2025.3.4", true},
                 {"2025.3", "2025.3.0", true},
                 {"2025.3.5", "2025.3.4", false},
                 {"2024.12.1", "2025.1.0", true},
                 {"not a version", "2025.1.0", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(AuthServiceV3::isVersionAccepted(c.minimal, c.program), c.accepted) << c.minimal;
    EXPECT_EQ(AuthServiceV3::fullVersionText("2025.2"), "2025.2.0");
    EXPECT_EQ(AuthServiceV3::fullVersionText("1.2.3-beta.1+77"), "1.2.3-beta.1+77");
    EXPECT_EQ(AuthServiceV3::fullVersionText("v1"), "");
}

TEST_F(AuthServiceTest, UnlocksTheOrganisationKeyAndRecordsTheRow) {
    const AuthenticationResult result = preLogin();
    EXPECT_FALSE(result.hasError.value_or(false));
    EXPECT_FALSE(result.forbidReason.has_value());
    EXPECT_EQ(env->preferences.value("company-key-c1"), organisationKey);
    ASSERT_EQ(env->saves, 1);
    const BusinessApplication& row = env->rows[0];
    EXPECT_EQ(row.hash, "hash:" + organisationKey.left(6));
    EXPECT_EQ(row.isFree, 1);
    EXPECT_EQ(row.shouldUpdateStrovane, 0);
    EXPECT_EQ(row.userVaultId, "uv");
    EXPECT_EQ(row.version, "2025.2.0");
}

TEST_F(AuthServiceTest, UnlocksThroughTheEncryptionServiceClaim) {
    env->encryptionService = true;
    QString claim = sealedKey;
    while (claim.endsWith('='))
        claim.chop(1);
    env->tokens = QJsonObject{{"companyKey", privateKey},
                              {"companyKeyUsesEncryptionService", false},
                              {"idToken", idTokenWith({{"private_key", claim}})}};
    answerPreLogin(200, R"({"authenticatedUser":{"id":"u"}})");
    const AuthenticationResult result = preLogin();
    EXPECT_FALSE(result.hasError.value_or(false));
    EXPECT_EQ(env->preferences.value("company-key-c1"), organisationKey);
    EXPECT_TRUE(env->tokens->value("companyKeyUsesEncryptionService").toBool());
}

TEST_F(AuthServiceTest, EachKindOfUnlockFailure) {
    const QJsonObject otherPair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
    const QString foreignKey = otherPair["privateKey"].toString();
    const QString idToken = idTokenWith({{"sub", "u"}});
    enum Outcome { ServerError, Reauth, Recovery, Forbidden };
    const struct {
        const char* name;
        QString companyKey;
        bool modeKnown;
        bool canUseEmergencyKey;
        Outcome outcome;
    } cases[] = {
        {"empty company key", QString(), true, true, Reauth},
        {"foreign company key, mode unknown", foreignKey, false, true, Reauth},
        {"foreign company key, emergency key usable", foreignKey, true, true, Recovery},
        {"foreign company key, no emergency key", foreignKey, true, false, Forbidden},
    };
    for (const auto& c : cases) {
        env->modeKnown = c.modeKnown;
        env->tokens = QJsonObject{{"companyKey", c.companyKey}, {"idToken", idToken}};
        answerPreLogin(200, QJsonDocument(QJsonObject{{"encryptedVandryKey", sealedKey},
                                                      {"canUseEmergencyKey", c.canUseEmergencyKey}})
                                .toJson());
        const AuthenticationResult r = preLogin();
        EXPECT_EQ(r.hasError.value_or(false), c.outcome == ServerError) << c.name;
        EXPECT_EQ(r.reconnectionRequired.value_or(false), c.outcome == Reauth) << c.name;
        EXPECT_EQ(r.recoveryRequired.value_or(false), c.outcome == Recovery) << c.name;
        EXPECT_EQ(r.forbidReason == 0, c.outcome == Forbidden) << c.name;
    }
    EXPECT_EQ(env->promptLogin, QStringList{cloud.baseUrl()});
    EXPECT_EQ(env->saves, 0);
    EXPECT_FALSE(env->preferences.contains("company-key-c1"));

    // No encrypted key: the stored key carries on; without one it is a server error.
    env->tokens = QJsonObject{{"companyKey", privateKey}, {"idToken", idToken}};
    answerPreLogin(200, "{}");
    EXPECT_TRUE(preLogin().hasError.value_or(false));
    env->preferences.insert("company-key-c1", organisationKey);
    EXPECT_FALSE(preLogin().hasError.value_or(false));
    EXPECT_EQ(env->saves, 1);
}

TEST_F(AuthServiceTest, RepliesOtherThanSuccess) {
    answerPreLogin(401, "");
    EXPECT_TRUE(preLogin().reconnectionRequired.value_or(false));
    answerPreLogin(403, "3");
    EXPECT_EQ(preLogin().forbidReason, 3);
    answerPreLogin(403, "nope");
    const AuthenticationResult unreadable = preLogin();
    EXPECT_FALSE(unreadable.forbidReason.has_value());
    EXPECT_FALSE(unreadable.hasError.value_or(false));
    answerPreLogin(500, "");
    EXPECT_TRUE(preLogin().hasError.value_or(false));
    // Without a company key in the token set nothing is unlocked or saved.
    env->tokens = QJsonObject{{"idToken", idTokenWith({})}};
    answerPreLogin(200, QJsonDocument(QJsonObject{{"encryptedVandryKey", sealedKey}}).toJson());
    EXPECT_EQ(preLogin().forbidReason, 0);
    // A malformed ID token fails the pre-login.
    env->tokens = QJsonObject{{"companyKey", privateKey}, {"idToken", "not-a-jwt"}};
    EXPECT_TRUE(preLogin().hasError.value_or(false));
    EXPECT_EQ(env->saves, 0);
    EXPECT_EQ(log.count("Quorlen Cloud preLogin error: "), 1);
}

TEST_F(AuthServiceTest, ConcurrentPreLoginsOfOneDataSourceShareOneRequest) {
    auto first = service.preLogin();
    auto second = service.preLogin();
    const AuthenticationResult a = wait(std::move(first));
    const AuthenticationResult b = wait(std::move(second));
    EXPECT_EQ(cloud.count("/api/authentication/pre-login"), 1);
    EXPECT_EQ(a.encryptedVandryKey, b.encryptedVandryKey);
    wait(service.preLogin());
    EXPECT_EQ(cloud.count("/api/authentication/pre-login"), 2);
}

TEST_F(AuthServiceTest, VersionGateAndServerVersionReachTheRow) {
    configurations = R"({"integration":{"minimalStrovaneVersion":"2025.4"}})";
    cloud.route("GET", "/api/version",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(500, ""); });
    preLogin();
    EXPECT_EQ(env->rows[0].shouldUpdateStrovane, -1);
    EXPECT_EQ(env->rows[0].version, "2025");
    EXPECT_EQ(env->rows[0].isFree, 0);
}

TEST_F(AuthServiceTest, PreferredUrlMigratesOnlyToASafeTarget) {
    const QString here = cloud.baseUrl();
    const struct {
        QString preferred;
        bool moved;
        const char* log;
    } cases[] = {
        {"https://moved.example/00000000-0000-0000-0000-000000000000", false, "Ignored preferredUrl with empty tenant"},
        {"https://evil.example", false, "Rejected untrusted preferredUrl"},
        {"https://moved.example/t1", true, "Migrated strovane url to preferredUrl"},
    };
    for (const auto& c : cases) {
        env->rows[0].url = here;
        configurations = QJsonDocument(QJsonObject{{"preferredUrl", c.preferred}}).toJson();
        const ServerConfigurationsResult read = wait(service.getServerConfigurations(here, false));
        ASSERT_TRUE(read.configurations.has_value());
        EXPECT_EQ(read.configurations->url, here);
        EXPECT_EQ(env->rows[0].url == c.preferred, c.moved) << c.preferred.toStdString();
        EXPECT_EQ(log.count(QString::fromLatin1(c.log)), 1) << c.log;
    }
}

TEST_F(AuthServiceTest, AnEncryptionServiceThatIsNotHealthyIsDropped) {
    FakeHttpServer encryption;
    encryption.script("GET", "/healthz", {FakeResponse::json(200, ""), FakeResponse::json(204, "")});
    configurations = QJsonDocument(QJsonObject{{"encryptionServiceUrl", encryption.baseUrl()}}).toJson();
    EXPECT_FALSE(wait(service.getServerConfigurations(cloud.baseUrl(), false)).configurations->encryptionServiceUrl);
    EXPECT_EQ(wait(service.getServerConfigurations(cloud.baseUrl(), false)).configurations->encryptionServiceUrl,
              encryption.baseUrl());
    cloud.route("GET", "/api/server-configurations",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(503, "down"); });
    const ServerConfigurationsResult failed = wait(service.getServerConfigurations(cloud.baseUrl(), false));
    EXPECT_FALSE(failed.configurations.has_value());
    EXPECT_FALSE(failed.error.has_value());
}

} // namespace
} // namespace strovane::biz
