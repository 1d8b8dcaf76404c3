#include "core/crypto/crypto_log.h"
#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "platform/data_protection/data_protector.h"
#include "support/temp_home.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QString jwt(const QByteArray& payload) {
    return QStringLiteral("eyJhbGciOiJub25lIn0.") +
           QString::fromLatin1(payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".sig");
}

class TokenStorageTest : public ::testing::Test {
protected:
    TokenStorageTest() {
        setCryptoLogSink([this](const QString& line) { log.append(line); });
        auto keyFile = std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/key"));
        auto protector = std::make_shared<DataProtector>(nullptr, keyFile);
        auto file = std::make_shared<ProtectedJsonFileMapStorage>(home.path() + QStringLiteral("/store"), protector);
        storage = std::make_shared<StrovaneSecureStorage>(
            std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>()));
    }
    ~TokenStorageTest() override { setCryptoLogSink({}); }

    test::TempHome home;
    QStringList log;
    std::shared_ptr<StrovaneSecureStorage> storage;
};

TEST_F(TokenStorageTest, SavesReadsAndDeletesTokenSets) {
    TokenStorageHelper helper(storage);
    EXPECT_EQ(helper.getTokens("app"), std::nullopt);
    EXPECT_TRUE(log.isEmpty());

    const QJsonObject tokens{{"accessToken", "a"}, {"refreshToken", "r"}, {"companyKeyUsesEncryptionService", true}};
    helper.saveTokens("app", tokens);
    EXPECT_EQ(helper.getTokens("app"), tokens);
    helper.deleteTokens("app");
    EXPECT_EQ(helper.getTokens("app"), std::nullopt);

    helper.savePreAuthTokens("abc", QJsonObject{{"accessToken", "e"}});
    EXPECT_TRUE(storage->containsKey("zorv-preauth-abc"));
    EXPECT_EQ(helper.getPreAuthTokens("abc")->value("accessToken").toString(), QStringLiteral("e"));
    helper.deletePreAuthTokens("abc");
    EXPECT_FALSE(storage->containsKey("zorv-preauth-abc"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(TokenStorageTest, MalformedStoredValuesGiveNullAndOneLogLine) {
    TokenStorageHelper helper(storage);
    for (const char* stored : {"[1,2]", "not json"}) {
        log.clear();
        storage->write("app", QString::fromLatin1(stored));
        EXPECT_EQ(helper.getTokens("app"), std::nullopt) << stored;
        ASSERT_EQ(log.size(), 1) << stored;
        EXPECT_TRUE(log.first().startsWith("TokenStorageHelper.getTokens - Error reading tokens for app: "));
        EXPECT_FALSE(log.first().contains(QLatin1String(stored))); // stored values never reach the log
    }
}

TEST_F(TokenStorageTest, Expiry) {
    EXPECT_EQ(TokenStorageHelper::getTokenExpiration(jwt(R"({"exp":1700000000})")),
              QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(TokenStorageHelper::getTokenExpiration(jwt(R"({"sub":"x"})")), std::nullopt);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(TokenStorageHelper::getTokenExpiration(jwt(R"({"exp":1700000000.5})")), std::nullopt);
    EXPECT_EQ(log.size(), 1);

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    auto at = [](qint64 exp) {
        return jwt(QByteArray("{\"exp\":") + QByteArray::number(exp) + "}");
    };
    EXPECT_TRUE(TokenStorageHelper::isTokenExpired(at(1700000020), now));
    EXPECT_FALSE(TokenStorageHelper::isTokenExpired(at(1700000040), now));
    for (const QString& token : {jwt(R"({"sub":"x"})"), QString(), QStringLiteral("not-a-jwt")}) {
        EXPECT_TRUE(TokenStorageHelper::isTokenExpired(token, now)) << token.toStdString();
    }
}

TEST_F(TokenStorageTest, SaveFailureIsRaisedButPreAuthSaveOnlyLogs) {
    // A store whose file cannot be written: its folder is a file.
    QFile blocker(home.path() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto keyFile = std::make_shared<KeyFileKeySource>(home.path() + QStringLiteral("/key"));
    auto file = std::make_shared<ProtectedJsonFileMapStorage>(home.path() + QStringLiteral("/blocked/store"),
                                                              std::make_shared<DataProtector>(nullptr, keyFile));
    TokenStorageHelper helper(std::make_shared<StrovaneSecureStorage>(
        std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>())));
    EXPECT_ANY_THROW(helper.saveTokens("app", QJsonObject{{"accessToken", "secret-token"}}));
    EXPECT_NO_THROW(helper.savePreAuthTokens("id", QJsonObject{{"accessToken", "secret-token"}}));
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log.at(0).startsWith("TokenStorageHelper.saveTokens - Error saving tokens for app: "));
    EXPECT_TRUE(log.at(1).startsWith("TokenStorageHelper.savePreAuthTokens - Error saving tokens for id: "));
    EXPECT_FALSE(log.join("").contains("secret-token"));
}

} // namespace
} // namespace strovane
