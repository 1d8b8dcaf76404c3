#include "services/business/setup_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/crypto/vandry_crypto_service.h"
#include "net/net_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

class MemoryKeyStore : public RecoveredKeyStore {
public:
    QCoro::Task<std::optional<DataSource>> selectedDataSource() override {
        co_return DataSource{QStringLiteral("c1"), QStringLiteral("ann+ops@example.com")};
    }
    QCoro::Task<void> storeOrganisationKey(std::optional<DataSource>, QString keyBase64) override {
        stored = keyBase64;
        co_return;
    }
    std::optional<QString> stored;
};

class SetupServiceTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
        const QJsonObject pair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
        publicKey = pair["publicKey"].toString();
        identity.route("GET", "/api/v1/users/pubkey", [this](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200,
                                      QJsonDocument(QJsonObject{{"userId", "u1"}, {"pubkey", publicKey}}).toJson());
        });
        cloud.route("POST", "/api/setup", [](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, R"({"id":"u1"})");
        });
        cloud.route("POST", "/api/emergency-key", [](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, R"("1")");
        });
        cloud.route("POST", "/api/setup/emergency-reset", [](const RecordedRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(200, R"({"id":"u1"})");
        });
    }
    FakeHttpServer cloud;
    FakeHttpServer identity;
    QString publicKey;
    std::shared_ptr<OpheltService> ophelt = std::make_shared<OpheltService>(
        [this] { return identity.baseUrl(); },
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("id-token"); },
        [] { return QStringLiteral("2025.3.4"); });
    std::shared_ptr<EmergencyKeyService> emergencyKeys =
        std::make_shared<EmergencyKeyService>([]() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; });
    std::shared_ptr<SetupService> setup = std::make_shared<SetupService>(ophelt, emergencyKeys);
};

TEST_F(SetupServiceTest, SetUpRunsOnlyWhenRequiredAndNeverSendsTheClearEmergencyKey) {
    AuthenticationResult result;
    result.forbidReason = 0;
    EXPECT_TRUE(wait(setup->checkAndPerformSetupIfRequired(QStringLiteral("ann@example.com"), result)));
    EXPECT_EQ(cloud.count() + identity.count(), 0);

    result.forbidReason = 3;
    EXPECT_TRUE(wait(setup->checkAndPerformSetupIfRequired(QStringLiteral("ann+ops@example.com"), result)));
    ASSERT_EQ(identity.count(), 1);
    EXPECT_TRUE(identity.requests()[0].query.startsWith("username=ann%2Bops"))
        << identity.requests()[0].query.toStdString();
    EXPECT_EQ(identity.requests()[0].header("authorization"), "Bearer id-token");
    EXPECT_EQ(identity.requests()[0].header("vandry-platform"), "20");
    ASSERT_EQ(cloud.count("/api/setup"), 1);
    const QJsonObject request = QJsonDocument::fromJson(cloud.requests()[0].body).object();
    EXPECT_FALSE(request["encryptedEmergencyKey"].toString().isEmpty());
    EXPECT_FALSE(request["encryptedVandryKey"].toString().isEmpty());
    ASSERT_EQ(cloud.count("/api/emergency-key"), 1);
    const QJsonObject temporary = QJsonDocument::fromJson(cloud.requests()[1].body).object();
    EXPECT_TRUE(temporary["isTemporary"].toBool());
    EXPECT_EQ(temporary["encryptedEmergencyKey"], request["encryptedEmergencyKey"]);
    EXPECT_FALSE(temporary.contains("clearValue"));
}

TEST_F(SetupServiceTest, SetUpFailsWithoutAPublicKey) {
    identity.route("GET", "/api/v1/users/pubkey",
                   [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(404, "{}"); });
    AuthenticationResult result;
    result.forbidReason = 3;
    EXPECT_FALSE(wait(setup->checkAndPerformSetupIfRequired(QStringLiteral("ann@example.com"), result)));
    EXPECT_EQ(cloud.count(), 0);
}

TEST_F(SetupServiceTest, RecoveryTriesStoredKeysFromTheLastAndCleansTheTypedKey) {
    VandryCryptoService crypto;
    const SetupVandry old = crypto.setupVandry(publicKey);
    const SetupVandry current = crypto.setupVandry(publicKey);
    cloud.route("GET", "/api/emergency-key", [&](const RecordedRequest&) -> std::optional<FakeResponse> {
        const QJsonArray keys{
            QJsonObject{{"emergencyKeyVersion", "1"}},
            QJsonObject{{"emergencyKeyVersion", "2"}, {"encryptedEmergencyKey", old.emergency.encryptedVandryKey}},
            QJsonObject{{"emergencyKeyVersion", "3"}, {"encryptedEmergencyKey", current.emergency.encryptedVandryKey}}};
        return FakeResponse::json(200, QJsonDocument(keys).toJson());
    });
    auto store = std::make_shared<MemoryKeyStore>();
    VandryRecoveryService recovery(emergencyKeys, ophelt, setup, store);

    QString typed = current.emergency.emergencyKey;
    typed.insert(10, QStringLiteral(" -\n"));
    EXPECT_EQ(wait(recovery.recoverWithRecoveryKey(typed)), VandryRecoveryResult::success);
    ASSERT_TRUE(store->stored.has_value());
    EXPECT_EQ(QByteArray::fromBase64(store->stored->toLatin1()).size(), 32);
    EXPECT_TRUE(identity.requests().last().query.startsWith("username=ann%2Bops"));
    EXPECT_EQ(cloud.count("/api/setup/emergency-reset"), 1);

    EXPECT_EQ(wait(recovery.recoverWithRecoveryKey(old.emergency.emergencyKey)), VandryRecoveryResult::success);
    const QString wrong = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    EXPECT_EQ(wait(recovery.recoverWithRecoveryKey(wrong)), VandryRecoveryResult::invalidRecoveryKey);

    cloud.route("GET", "/api/emergency-key",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(500, ""); });
    EXPECT_EQ(wait(recovery.recoverWithRecoveryKey(wrong)), VandryRecoveryResult::serverError);
}

} // namespace
} // namespace strovane::biz
