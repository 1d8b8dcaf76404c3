#include "core/crypto/crypto_utils.h"
#include "services/business/cloud_fixture.h"

#include <QJsonDocument>

namespace strovane::test {
namespace {

class FakeCloudServiceTest : public CloudFixture {
protected:
    QJsonValue getJson(const QString& path) {
        BusinessRequests requests;
        const ResponseRecord record = wait(requests.get(path, BusinessRequests::createHttpRequestHeader()));
        EXPECT_EQ(record.statusCode, 200) << path.toStdString();
        const QJsonDocument doc = QJsonDocument::fromJson(record.bodyBytes);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }
};

const QString kOps = QStringLiteral("v0000000-0000-4000-8000-00000000000a");
const QString kDbAdmin = QStringLiteral("e0000000-0000-4000-8000-000000000003");

TEST_F(FakeCloudServiceTest, FixturesAreServedEncryptedWithTheirSecretsUnderTheEntryKeys) {
    const QJsonObject entry = getJson("/vaults/" + kOps + "/entries/" + kDbAdmin).toObject();
    const std::optional<QString> plain = cloud->decrypt(entry.value("data").toString());
    ASSERT_TRUE(plain);
    const QJsonObject connection = QJsonDocument::fromJson(plain->toUtf8()).object();
    const QString wrapper = connection.value("Credentials").toObject().value("Password").toString();
    const QJsonObject keys = getJson("/vaults/" + kOps + "/Entries/" + kDbAdmin + "/password-key").toObject();
    const QJsonObject secret = QJsonDocument::fromJson(wrapper.toUtf8()).object();
    EXPECT_EQ(secret.value("Type").toInt(), 1);
    EXPECT_EQ(
        CryptoUtils::decryptData(CryptoInput(secret.value("Data").toString()),
                                 CryptoInput(QByteArray::fromBase64(keys.value("passwordKey").toString().toLatin1()))),
        QString::fromUtf8("Fjärd-7!kväll"));
}

TEST_F(FakeCloudServiceTest, PreLoginSealsTheOrganisationKeyForTheUser) {
    BusinessRequests requests;
    const ResponseRecord record =
        wait(requests.post("/authentication/pre-login", BusinessRequests::createHttpRequestHeader(), QByteArray()));
    ASSERT_EQ(record.statusCode, 200);
    const QJsonObject result = QJsonDocument::fromJson(record.bodyBytes).object();
    EXPECT_EQ(result.value("authenticatedUser").toObject().value("id").toString(), cloud->currentUserId);
    const auto [key, failure] =
        CryptoUtils::decryptAsymmetricWithFailure(CryptoInput(result.value("encryptedVandryKey").toString()),
                                                  CryptoInput(cloud->userKeys.value(cloud->currentUserId).privateKey));
    ASSERT_TRUE(key) << int(failure.value_or(AsymmetricDecryptFailure::error));
    EXPECT_EQ(*key, cloud->organisationKeyText());

    cloud->encryptionServiceMode = true;
    const ResponseRecord serviceMode =
        wait(requests.post("/authentication/pre-login", BusinessRequests::createHttpRequestHeader(), QByteArray()));
    EXPECT_FALSE(QJsonDocument::fromJson(serviceMode.bodyBytes).object().contains("encryptedVandryKey"));
}

TEST_F(FakeCloudServiceTest, FaultsRunOutAndLaterRoutesWin) {
    const QString path = "/api/vaults/" + kOps + "/entries";
    cloud->setFault("GET", path, FakeCloudService::Fault::withStatus(503, "busy", 1));
    BusinessRequests requests;
    const ResponseRecord refused = wait(requests.get("/vaults/" + kOps + "/entries", {}));
    EXPECT_EQ(refused.statusCode, 503);
    EXPECT_EQ(refused.bodyBytes, "busy");
    EXPECT_EQ(getJson("/vaults/" + kOps + "/entries").toArray().size(), 6);

    cloud->routes().add("GET", "/api/vaults/{vault}/entries", [](const CloudCall& c) -> std::optional<FakeResponse> {
        return FakeCloudService::jsonResponse(QJsonArray{c.param("vault")});
    });
    EXPECT_EQ(getJson("/vaults/a%20b/entries").toArray(), QJsonArray{"a b"});
}

TEST_F(FakeCloudServiceTest, SearchAnswersInTheShapeAsked) {
    BusinessRequests requests;
    const QByteArray body = R"({"name":"admin"})";
    const ResponseRecord list = wait(requests.post("/searches/entries", {}, body));
    const QJsonArray items = QJsonDocument::fromJson(list.bodyBytes).array();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).toObject().value("results").toArray().size(), 1);

    cloud->searchShape = FakeCloudService::SearchShape::map;
    const ResponseRecord map = wait(requests.post("/searches/entries", {}, body));
    EXPECT_EQ(QJsonDocument::fromJson(map.bodyBytes).object().keys(),
              (QStringList{kOps, "v0000000-0000-4000-8000-00000000000c"}));
}

} // namespace
} // namespace strovane::test
