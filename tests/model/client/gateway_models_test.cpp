#include "core/json/json_writer.h"
#include "model/client/gateway_models.h"
#include "model/client/web_session_config.h"
#include "support/json_keys.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(GatewayJson, ReadsDefaultsSetsAndDates) {
    EXPECT_EQ(Gateway::fromJson(parse("{}")).id, QString());
    EXPECT_EQ(Gateway::fromJson(parse(R"({"id":null})")).id, QString());
    EXPECT_THROW(Gateway::fromJson(parse(R"({"id":5})")), std::invalid_argument);

    const GatewayMetadata plain = GatewayMetadata::fromJson(parse("{}"));
    EXPECT_EQ(plain.version, 1);
    EXPECT_FALSE(plain.forceVirtual);

    const GatewayMetadata pinged = GatewayMetadata::fromJson(
        parse(R"({"lastPing":"2026-03-01T10:00:00.000+02:00","networkAccessRules":{"b":1,"a":[2]}})"));
    ASSERT_TRUE(pinged.lastPing);
    EXPECT_EQ(pinged.lastPing->toUTC(), QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
    JsonWriter w;
    pinged.write(w);
    const QByteArray written = w.take();
    EXPECT_TRUE(written.contains("\"lastPing\":\"2026-03-01T10:00:00.000+02:00\"")) << written.toStdString();
    EXPECT_TRUE(written.contains("\"networkAccessRules\":{\"a\":[2],\"b\":1}")) << written.toStdString();
    EXPECT_EQ(test::keysOf(written).size(), 14);

    const GatewayPermissions permissions = GatewayPermissions::fromJson(parse(R"({"groupIds":["g1","g2","g1"]})"));
    EXPECT_EQ(permissions.groupIds, (QSet<QString>{"g1", "g2"}));
    EXPECT_TRUE(permissions.userIds.isEmpty());
    JsonWriter pw;
    permissions.write(pw);
    EXPECT_EQ(pw.take(),
              QByteArray(R"({"areUserVaultsAllowed":null,"groupIds":["g1","g2"],"userIds":[],"vaultIds":[]})"));
    EXPECT_THROW(GatewayPermissions::fromJson(parse(R"({"vaultIds":[1]})")), std::invalid_argument);
}

TEST(GatewayJson, SessionsRoundTrip) {
    const GatewaySessionResult result = GatewaySessionResult::fromJson(parse(
        R"({"session":{"id":"s1","metadata":{"gatewayId":"g","status":0},"hasGatewayRecording":true},"encryptedToken":"t"})"));
    ASSERT_TRUE(result.session);
    EXPECT_TRUE(result.session->hasGatewayRecording);
    EXPECT_EQ(result.session->metadata->status, 0);
    EXPECT_EQ(GatewaySessionResult::fromJson(QJsonDocument::fromJson(result.toJsonText()).object()).toJsonText(),
              result.toJsonText());
    EXPECT_EQ(
        test::keysOf(result.session->toJsonText()),
        (QStringList{"audit", "sessionData", "connectionData", "id", "metadata", "hasGatewayRecording", "entryLogId"}));
    const InitiateGatewaySessionRequest request{QStringLiteral("e"), QStringLiteral("v"), std::nullopt};
    EXPECT_EQ(request.toJsonText(), QByteArray(R"({"entryId":"e","vaultId":"v","encryptedAlternateHost":null})"));

    const DecryptedSession session(QStringLiteral("s2"), std::nullopt, std::nullopt);
    const QStringList keys = test::keysOf(session.toJsonText());
    EXPECT_EQ(keys.size(), 10);
    EXPECT_EQ(keys.last(), QStringLiteral("avatar"));
    EXPECT_TRUE(session.toJsonText().contains("\"id\":\"s2\""));
}

TEST(WebSessionConfig, DesktopSizesFromScreenSizes) {
    const std::optional<DesktopSize> size = getDesktopSize(cm::ScreenSize::R1024x768);
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, (DesktopSize{1024, 768}));
    EXPECT_EQ(size->toJsonText(), QByteArray(R"({"height":768,"width":1024})"));
    for (cm::ScreenSize other : {cm::ScreenSize::Default, cm::ScreenSize::FullScreen, cm::ScreenSize::Custom,
                                 cm::ScreenSize::CurrentScreenSize, cm::ScreenSize::CurrentWorkAreaSize})
        EXPECT_FALSE(getDesktopSize(other)) << static_cast<int>(other);
    EXPECT_FALSE(getDesktopSize(std::nullopt));
    EXPECT_EQ(getDesktopSize(cm::ScreenSize::R3840x2400), (DesktopSize{3840, 2400}));
}

TEST(WebSessionConfig, GatewayWebSocketUrls) {
    struct Case {
        const char* gateway;
        const char* path;
        std::optional<QString> session;
        const char* url;
    };
    const Case cases[] = {
        {"https://gw.example.test:7171/base/", "/jet/rdp", std::nullopt, "wss://gw.example.test:7171/jet/rdp"},
        {"https://gw.example.test/base/", "/jet/fwd/tcp", QStringLiteral("abc"),
         "wss://gw.example.test/jet/fwd/tcp/abc"},
        {"http://gw.example.test", "/jet/rdp", std::nullopt, "ws://gw.example.test/jet/rdp"},
    };
    for (const Case& c : cases) {
        WebClientSessionConfig config;
        config.gatewayUrl = QString::fromUtf8(c.gateway);
        EXPECT_EQ(config.getGatewayWebSocketUrl(QString::fromUtf8(c.path), c.session), QString::fromUtf8(c.url))
            << c.gateway;
    }
}

TEST(WebSessionConfig, UpdatesAndWriter) {
    WebClientSessionConfig config = WebClientSessionConfig::create(QStringLiteral("v1"), nullptr);
    config.updateConnectionDetails(QStringLiteral("host"), 3389);
    config.updateSensitiveData(QStringLiteral("u"), QStringLiteral("d"), QStringLiteral("p"), QStringLiteral("key1"),
                               QStringLiteral("phrase"));
    config.updateSensitiveData(QStringLiteral("u2"), std::nullopt, QStringLiteral("p2"), std::nullopt, std::nullopt);
    EXPECT_EQ(config.privateKey, QStringLiteral("key1"));
    EXPECT_EQ(config.passphrase, QStringLiteral("phrase"));
    EXPECT_FALSE(config.domain);
    config.updateSensitiveData(QStringLiteral("u2"), std::nullopt, QStringLiteral("p2"), QString(), std::nullopt);
    EXPECT_EQ(config.privateKey, QString());

    DecryptedGateway gateway;
    gateway.id = QStringLiteral("g1");
    gateway.decryptedData =
        cm::QuorlenGateway::fromJson(QByteArrayView(R"({"Host":"https://gw.test","KdcServerUrl":"https://kdc.test"})"));
    config.recordingTokenContainer = QStringLiteral("old");
    config.updateGatewayDetails(&gateway, QStringLiteral("s1"), QStringLiteral("tok"));
    EXPECT_EQ(config.gatewayId, QStringLiteral("g1"));
    EXPECT_EQ(config.gatewayUrl, QStringLiteral("https://gw.test"));
    EXPECT_EQ(config.kdcProxyUrl, QStringLiteral("https://kdc.test"));
    EXPECT_FALSE(config.recordingTokenContainer);
    config.updateGatewayDetails(nullptr, QStringLiteral("s2"), QStringLiteral("tok2"));
    EXPECT_FALSE(config.gatewayId);
    EXPECT_FALSE(config.gatewayUrl);

    const QStringList keys = test::keysOf(config.toJsonText());
    EXPECT_EQ(keys.size(), 22);
    EXPECT_EQ(keys.first(), QStringLiteral("vaultId"));
    EXPECT_EQ(keys.last(), QStringLiteral("customHeight"));
    EXPECT_FALSE(keys.contains(QStringLiteral("entry")));
}

} // namespace
} // namespace strovane
