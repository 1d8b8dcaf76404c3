#include "services/business/gateway_service.h"

#include "core/crypto/crypto_utils.h"
#include "net/net_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <gtest/gtest.h>

#include <memory>

namespace strovane::biz {
namespace {

using test::FakeHttpServer;
using test::FakeResponse;
using test::RecordedRequest;
using test::wait;

struct RsaKey {
    QByteArray privatePem;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key{nullptr, EVP_PKEY_free};
};

RsaKey makeRsaKey() {
    RsaKey out;
    out.key.reset(EVP_RSA_gen(2048));
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PrivateKey(bio.get(), out.key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    out.privatePem = QByteArray(data, static_cast<qsizetype>(length));
    return out;
}

bool verifyRs256(const QString& token, EVP_PKEY* key) {
    const QList<QString> parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return false;
    const QByteArray input = (parts[0] + QLatin1Char('.') + parts[1]).toLatin1();
    const QByteArray signature = QByteArray::fromBase64(parts[2].toLatin1(), QByteArray::Base64UrlEncoding);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()), signature.size(),
                            reinterpret_cast<const unsigned char*>(input.constData()), input.size()) == 1;
}

QByteArray tokenPart(const QString& token, int index) {
    return QByteArray::fromBase64(token.split(QLatin1Char('.'))[index].toLatin1(), QByteArray::Base64UrlEncoding);
}

cm::Connection connection(const char* json) {
    return cm::Connection::fromJson(QJsonDocument::fromJson(QByteArray(json)).object());
}

class GatewayServiceTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
    }
    QString encrypt(const QByteArray& plain) { return *CryptoUtils::encryptData(QString::fromUtf8(plain), orgKey); }
    QJsonObject gatewayJson(const QString& id, const QString& data) {
        return QJsonObject{{"id", id}, {"data", data}, {"metadata", QJsonObject{{"publicKeyId", "kid-" + id}}}};
    }

    FakeHttpServer cloud;
    QString orgKey = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    GatewayService service{[this]() -> QCoro::Task<std::optional<QString>> {
        co_return std::optional<QString>(orgKey);
    }};
};

TEST_F(GatewayServiceTest, TokenIsSignedWithTheGatewayKeyAndCarriesTheSession) {
    const RsaKey rsa = makeRsaKey();
    DecryptedGateway gateway;
    gateway.id = QStringLiteral("gw1");
    GatewayMetadata metadata;
    metadata.publicKeyId = QStringLiteral("kid1");
    gateway.metadata = metadata;
    GatewayPrivateKey key;
    key.encryptedPrivateKey = encrypt(rsa.privatePem);

    const cm::Connection rdp = connection(
        R"({"ConnectionType":1,"ID":"e1","RepositoryID":"v1","AlternateHostMode":3,"AlternateHostList":["h2","h3"]})");
    const auto result = wait(service.generateGatewayToken(gateway, key, rdp, QStringLiteral("host"), 3389));
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(verifyRs256(result->token, rsa.key.get()));
    EXPECT_EQ(tokenPart(result->token, 0), R"({"kid":"kid1","cty":"ASSOCIATION","alg":"RS256","typ":"JWT"})");

    const QByteArray claimsText = tokenPart(result->token, 1);
    const QJsonObject claims = QJsonDocument::fromJson(claimsText).object();
    const QStringList order{"iat",    "nbf",       "exp",     "jet_aid", "jti",
                            "jet_ap", "jet_gw_id", "dst_hst", "jet_cm",  "dst_alt"};
    qsizetype last = -1;
    for (const QString& name : order) {
        const qsizetype at = claimsText.indexOf('"' + name.toLatin1() + "\":");
        EXPECT_GT(at, last) << name.toStdString();
        last = at;
    }
    EXPECT_EQ(claims["exp"].toInteger(), claims["iat"].toInteger() + 300);
    EXPECT_EQ(claims["nbf"].toInteger(), claims["iat"].toInteger());
    EXPECT_EQ(claims["dst_hst"].toString(), "tcp://host:3389");
    EXPECT_EQ(claims["jet_ap"].toString(), "rdp");
    EXPECT_EQ(claims["jet_cm"].toString(), "fwd");
    EXPECT_EQ(claims["jet_gw_id"].toString(), "gw1");
    EXPECT_EQ(claims["dst_alt"].toArray(), (QJsonArray{"h2", "h3"}));
    EXPECT_NE(claims["jti"].toString(), claims["jet_aid"].toString());

    // The session record decrypts to the session description and the connection.
    EXPECT_EQ(result->session.id, claims["jet_aid"].toString());
    EXPECT_EQ(result->session.metadata->entryId, "e1");
    EXPECT_EQ(result->session.metadata->vaultId, "v1");
    const auto sessionJson = CryptoUtils::decryptData(result->session.sessionData, orgKey);
    ASSERT_TRUE(sessionJson.has_value());
    const QJsonObject session = QJsonDocument::fromJson(sessionJson->toUtf8()).object();
    EXPECT_EQ(session["GatewayID"].toString(), "gw1");
    EXPECT_EQ(session["Protocol"].toString(), "rdp");
    EXPECT_EQ(session["Type"].toInt(), 1);
    const auto connectionJson = CryptoUtils::decryptData(result->session.connectionData, orgKey);
    ASSERT_TRUE(connectionJson.has_value());
    EXPECT_EQ(QJsonDocument::fromJson(connectionJson->toUtf8()).object()["ID"].toString(), "e1");
}

TEST_F(GatewayServiceTest, TokenForOtherTypesAndUnusableKeys) {
    const RsaKey rsa = makeRsaKey();
    DecryptedGateway gateway;
    gateway.id = QStringLiteral("gw1");
    GatewayPrivateKey key;
    key.encryptedPrivateKey = encrypt(rsa.privatePem);
    // A type outside the association types: no protocol, no alternate hosts without the mode.
    const cm::Connection vnc = connection(R"({"ConnectionType":4,"AlternateHostList":["h2"]})");
    const auto result = wait(service.generateGatewayToken(gateway, key, vnc, QStringLiteral("host"), std::nullopt));
    ASSERT_TRUE(verifyRs256(result->token, rsa.key.get()));
    const QJsonObject claims = QJsonDocument::fromJson(tokenPart(result->token, 1)).object();
    EXPECT_TRUE(claims["jet_ap"].isNull());
    EXPECT_EQ(claims["dst_hst"].toString(), "tcp://host");
    EXPECT_EQ(claims["dst_alt"].toArray(), QJsonArray());

    GatewayPrivateKey garbage;
    garbage.encryptedPrivateKey = encrypt("not a key");
    const cm::QuorlenGatewaySession session = GatewayService::createQuorlenGatewaySession(vnc, "h", 1);
    EXPECT_EQ(wait(service.buildSessionToken(gateway, garbage, session)), QString());
    garbage.encryptedPrivateKey = QStringLiteral("AAAA");
    EXPECT_EQ(wait(service.buildSessionToken(gateway, garbage, session)), QString());
}

TEST_F(GatewayServiceTest, AssociationProtocols) {
    const struct {
        const char* connection;
        std::optional<QString> protocol;
    } cases[] = {
        {R"({"ConnectionType":1})", QStringLiteral("rdp")},
        {R"({"ConnectionType":4})", QStringLiteral("vnc")},
        {R"({"ConnectionType":77})", QStringLiteral("ssh")},
        {R"({"ConnectionType":74})", QStringLiteral("telnet")},
        {R"({"ConnectionType":64})", QStringLiteral("ard")},
        {R"({"ConnectionType":90,"PowerShell":{"RemoteConsoleConnectionMode":4}})", QStringLiteral("ssh-pwsh")},
        {R"({"ConnectionType":90})", QStringLiteral("winrm-http-pwsh")},
        {R"({"ConnectionType":5})", std::nullopt},
    };
    for (const auto& c : cases) {
        const cm::Connection conn = connection(c.connection);
        EXPECT_EQ(GatewayService::getAssociationProtocol(&conn), c.protocol) << c.connection;
    }
    EXPECT_EQ(GatewayService::getAssociationProtocol(nullptr), std::nullopt);
}

TEST_F(GatewayServiceTest, ListsDecryptWhatTheyCanAndAcceptOneObject) {
    const QString good = encrypt(R"({"Host":"https://gw.example"})");
    QJsonArray list{gatewayJson("a", good), gatewayJson("b", "bm90IGNpcGhlcnRleHQ="), 5, gatewayJson("c", good)};
    cloud.script("GET", "/api/gateways",
                 {FakeResponse::json(200, QJsonDocument(list).toJson()),
                  FakeResponse::json(200, QJsonDocument(gatewayJson("d", good)).toJson()),
                  FakeResponse::json(200, "42"), FakeResponse::json(500, "[]")});
    const auto first = wait(service.getAllGateways());
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].id, "a");
    EXPECT_EQ(first[1].id, "c");
    EXPECT_EQ(first[0].decryptedData->host(), "https://gw.example");
    EXPECT_EQ(first[1].metadata->publicKeyId, "kid-c");
    const auto single = wait(service.getAllGateways());
    ASSERT_EQ(single.size(), 1);
    EXPECT_EQ(single[0].id, "d");
    EXPECT_TRUE(wait(service.getAllGateways()).isEmpty());
    EXPECT_EQ(log.count("getAllGateways: unexpected JSON shape (number)"), 1);
    EXPECT_TRUE(wait(service.getAllGateways()).isEmpty());
}

TEST_F(GatewayServiceTest, IdsArePercentEncodedInPaths) {
    cloud.setFallback(
        [](const RecordedRequest&) -> std::optional<FakeResponse> { return FakeResponse::json(404, ""); });
    EXPECT_FALSE(wait(service.getDecryptedGateway(QStringLiteral("../users?x=1"))).has_value());
    EXPECT_FALSE(wait(service.getGatewayPrivateKey(QStringLiteral("a/b"))).has_value());
    ASSERT_EQ(cloud.requests().size(), 2);
    // The id stays one path segment: its slash and question mark are encoded.
    EXPECT_TRUE(cloud.requests()[0].target.startsWith("/api/gateways/..%2Fusers%3Fx"))
        << cloud.requests()[0].target.toStdString();
    EXPECT_TRUE(cloud.requests()[0].query.isEmpty());
    EXPECT_EQ(cloud.requests()[1].target, "/api/gateways/a%2Fb/private-key");
    EXPECT_FALSE(wait(service.getDecryptedGateway(std::nullopt)).has_value());
    EXPECT_EQ(cloud.requests().size(), 2);
}

TEST_F(GatewayServiceTest, HealthAndClockAreAskedOfTheGatewayWithoutCloudCredentials) {
    FakeHttpServer gateway;
    gateway.script("GET", "/jet/health",
                   {FakeResponse::json(200, R"({"id":"g1"})"), FakeResponse::json(200, R"({"id":"other"})"),
                    FakeResponse::json(200, ""), FakeResponse::json(503, R"({"id":"g1"})")});
    const QString url = gateway.baseUrl();
    EXPECT_EQ(wait(service.getGatewayHealth(url, "g1")), GatewayHealthState::Up);
    EXPECT_EQ(wait(service.getGatewayHealth(url, "g1")), GatewayHealthState::ConfigurationNotInSync);
    EXPECT_EQ(wait(service.getGatewayHealth(url, "g1")), GatewayHealthState::Error);
    EXPECT_EQ(wait(service.getGatewayHealth(url, "g1")), GatewayHealthState::Error);
    EXPECT_EQ(wait(service.getGatewayHealth(
                  QStringLiteral("http://127.0.0.1:") + QString::number(FakeHttpServer::closedPort()), "g1")),
              GatewayHealthState::Error);

    gateway.script("GET", "/jet/diagnostics/clock", {FakeResponse::json(200, "{}"), FakeResponse::json(500, "{}")});
    EXPECT_TRUE(wait(service.getGatewayDiagnostics(url)));
    EXPECT_FALSE(wait(service.getGatewayDiagnostics(url)));
    EXPECT_FALSE(wait(service.getGatewayDiagnostics(std::nullopt)));
    for (const RecordedRequest& request : gateway.requests()) {
        EXPECT_FALSE(request.hasHeader("authorization")) << request.path.toStdString();
        EXPECT_FALSE(request.hasHeader("vandry-hash")) << request.path.toStdString();
    }
    EXPECT_EQ(cloud.count(), 0);
}

TEST_F(GatewayServiceTest, CanViewGatewayReadsATrimmedTrue) {
    cloud.script(
        "GET", "/api/gateways/g1/can-view-gateway",
        {FakeResponse::text(200, "  TRUE \n"), FakeResponse::text(200, "false"), FakeResponse::text(403, "true")});
    EXPECT_TRUE(wait(service.canViewGateway("g1")));
    EXPECT_FALSE(wait(service.canViewGateway("g1")));
    EXPECT_FALSE(wait(service.canViewGateway("g1")));
}

TEST_F(GatewayServiceTest, SessionsAreRegisteredAndStarted) {
    cloud.route("PUT", "/api/gateways/g1/sessions/s1", [](const RecordedRequest& r) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, r.body);
    });
    cloud.route("POST", "/api/gateways/g1/sessions", [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"({"encryptedToken":"tok","session":{"id":"s2"}})");
    });
    GatewaySession session;
    session.id = QStringLiteral("s1");
    const auto stored = wait(service.setGatewaySession(QStringLiteral("g1"), session));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->id, "s1");
    EXPECT_FALSE(wait(service.setGatewaySession(QStringLiteral("g1"), std::nullopt)).has_value());
    InitiateGatewaySessionRequest request;
    request.entryId = QStringLiteral("e1");
    const auto started = wait(service.postInitiateSession(QStringLiteral("g1"), request));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->encryptedToken, "tok");
    EXPECT_EQ(started->session->id, "s2");
    EXPECT_EQ(QJsonDocument::fromJson(cloud.requests().last().body).object()["entryId"].toString(), "e1");
}

} // namespace
} // namespace strovane::biz
