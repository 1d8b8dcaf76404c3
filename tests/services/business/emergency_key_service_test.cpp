#include "services/business/emergency_key_service.h"

#include "core/crypto/crypto_utils.h"
#include "net/net_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

EmergencyKey key(const char* version, bool temporary = false) {
    EmergencyKey k;
    k.emergencyKeyVersion = QString::fromLatin1(version);
    k.isTemporary = temporary;
    return k;
}

TEST(EmergencyKeyService, CurrentKeyIsTheHighestVersionNumberThatIsNotTemporary) {
    const struct {
        QList<EmergencyKey> keys;
        std::optional<QString> current;
    } cases[] = {
        {{key("2"), key("10")}, QStringLiteral("10")},
        {{key("9"), key("10"), key("11", true)}, QStringLiteral("10")},
        {{key("1", true), key("2", true)}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto current = EmergencyKeyService::resolveCurrentKey(c.keys);
        EXPECT_EQ(current ? current->emergencyKeyVersion : std::nullopt, c.current);
    }
}

TEST(EmergencyKeyService, ExtractsATypedOrCopiedKey) {
    const QString valid = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
    const QString copied = QString::fromLatin1(
        QJsonDocument(QJsonObject{{"key", valid}, {"version", "3"}}).toJson(QJsonDocument::Compact).toBase64());
    const QString copiedBad =
        QString::fromLatin1(QJsonDocument(QJsonObject{{"key", "short="}}).toJson(QJsonDocument::Compact).toBase64());
    const struct {
        QString text;
        std::optional<QString> key;
    } cases[] = {
        {QStringLiteral("  ") + valid + QStringLiteral("\n"), valid},
        {copied, valid},
        {copiedBad, std::nullopt},
        {valid.left(43), std::nullopt},
        {QStringLiteral("not base64 at all!"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmergencyKeyService::extractRecoveryKey(c.text), c.key) << c.text.toStdString();
}

class EmergencyKeyHttpTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
    }
    FakeHttpServer cloud;
    std::optional<QString> orgKey = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    EmergencyKeyService service{[this]() -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(orgKey);
    }};
};

TEST_F(EmergencyKeyHttpTest, GeneratedKeyOpensTheStoredOrganisationKey) {
    cloud.route("POST", "/api/emergency-key", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"("7")");
    });
    const auto generated = wait(service.generateKey(true));
    ASSERT_TRUE(generated.has_value());
    EXPECT_EQ(generated->version, "7");
    ASSERT_EQ(cloud.requests().size(), 1);
    EXPECT_EQ(cloud.requests()[0].query, "disableOlderEmergencyKits=true");
    const QJsonObject sent = QJsonDocument::fromJson(cloud.requests()[0].body).object();
    EXPECT_EQ(sent.keys(), QStringList{"encryptedEmergencyKey"});
    const QString encrypted = sent["encryptedEmergencyKey"].toString();
    EXPECT_TRUE(wait(service.testEmergencyKey(encrypted, generated->clearKey)));
    EXPECT_TRUE(EmergencyKeyService::testEmergencyKeyForReset(encrypted, generated->clearKey));
    const QString other = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    EXPECT_FALSE(wait(service.testEmergencyKey(encrypted, other)));
    EXPECT_FALSE(EmergencyKeyService::testEmergencyKeyForReset(encrypted, other));
}

TEST_F(EmergencyKeyHttpTest, NothingIsSentWithoutAnOrganisationKey) {
    orgKey.reset();
    EXPECT_FALSE(wait(service.generateKey(false)).has_value());
    orgKey = QStringLiteral("c2hvcnQ=");
    EXPECT_FALSE(wait(service.generateKey(false)).has_value());
    EXPECT_EQ(cloud.count(), 0);
}

TEST_F(EmergencyKeyHttpTest, ListsKeysAndGivesNoneForOtherReplies) {
    cloud.script(
        "GET", "/api/emergency-key",
        {FakeResponse::json(200, R"([{"emergencyKeyVersion":"1","isTemporary":true},{"emergencyKeyVersion":"2"}])"),
         FakeResponse::json(200, R"({"emergencyKeyVersion":"1"})"), FakeResponse::json(500, "[]")});
    const auto keys = wait(service.getAllEmergencyKeys());
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->size(), 2);
    EXPECT_FALSE(wait(service.getAllEmergencyKeys()).has_value());
    EXPECT_FALSE(wait(service.getAllEmergencyKeys()).has_value());
}

TEST_F(EmergencyKeyHttpTest, RecordsWhereTheKitWasSaved) {
    cloud.route("PUT", "/api/emergency-key/3/download",
                [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(500, ""); });
    wait(service.recordDownload(QStringLiteral("3"), QStringLiteral("/home/u/kit.pdf")));
    ASSERT_EQ(cloud.requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(cloud.requests()[0].body).object()["filePath"].toString(), "/home/u/kit.pdf");
}

} // namespace
} // namespace strovane::biz
