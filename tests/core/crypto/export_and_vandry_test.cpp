#include "core/crypto/base64_text.h"
#include "core/crypto/crypto_utils.h"
#include "core/crypto/export_crypto_service.h"
#include "core/crypto/vandry_crypto_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane {
namespace {

const QString exportKey = QStringLiteral("{0A1B2C3D-0000-4000-8000-00000000ABCD}");

TEST(ExportCryptoServiceTest, RoundTripsAndBlockSizes) {
    for (const QString& value : {QStringLiteral("p"), QStringLiteral("1234567"), QStringLiteral("12345678"),
                                 QStringLiteral("Grüße 🔐 пароль")}) {
        const QString protectedValue = ExportCryptoService::obfuscateSafeField(value, exportKey);
        EXPECT_NE(protectedValue, value);
        EXPECT_EQ(ExportCryptoService::deobfuscateSafeField(protectedValue, exportKey), value);
    }
    EXPECT_EQ(ExportCryptoService::obfuscateSafeField("1234567", exportKey).size(), 12);
    EXPECT_EQ(ExportCryptoService::obfuscateSafeField("12345678", exportKey).size(), 24);
}

TEST(ExportCryptoServiceTest, FailuresGiveTheInputBack) {
    EXPECT_EQ(ExportCryptoService::obfuscateSafeField("", exportKey), "");
    EXPECT_EQ(ExportCryptoService::obfuscateSafeField("v", ""), "v");
    EXPECT_EQ(ExportCryptoService::deobfuscateSafeField("v", ""), "v");
    EXPECT_EQ(ExportCryptoService::deobfuscateSafeField("plain value!", exportKey), "plain value!");
    EXPECT_EQ(ExportCryptoService::deobfuscateSafeField("QUJD", exportKey), "QUJD"); // 3 bytes: no whole block
    const QString protectedValue = ExportCryptoService::obfuscateSafeField("secret", exportKey);
    EXPECT_NE(ExportCryptoService::deobfuscateSafeField(protectedValue, "{another key}"), "secret");
}

TEST(VandryCryptoServiceTest, SetupAndRecovery) {
    const QJsonObject pair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
    const QString publicKey = pair.value("publicKey").toString();
    const QString privateKey = pair.value("privateKey").toString();
    VandryCryptoService service;
    const SetupVandry a = service.setupVandry(publicKey);
    const SetupVandry b = service.setupVandry(publicKey);
    EXPECT_EQ(a.emergency.emergencyKey.size(), 44);
    EXPECT_NE(a.emergency.emergencyKey, b.emergency.emergencyKey);

    const auto underEmergency = CryptoUtils::decryptDataBytes(a.emergency.encryptedVandryKey, a.emergency.emergencyKey);
    ASSERT_TRUE(underEmergency.has_value());
    EXPECT_EQ(underEmergency->size(), 32);
    const auto sealed = CryptoUtils::decryptAssymetric(a.encryptedVandryKey, privateKey);
    EXPECT_EQ(base64_text::decodeStrict(*sealed), *underEmergency);

    const auto recovered =
        service.recoverVandryKey(a.emergency.emergencyKey, a.emergency.encryptedVandryKey, publicKey);
    ASSERT_TRUE(recovered.has_value());
    EXPECT_EQ(recovered->vandryKeyBytes, *underEmergency);
    EXPECT_EQ(
        base64_text::decodeStrict(*CryptoUtils::decryptAssymetric(recovered->newEncryptedVandryKeyBase64, privateKey)),
        *underEmergency);

    EXPECT_EQ(service.recoverVandryKey(b.emergency.emergencyKey, a.emergency.encryptedVandryKey, publicKey),
              std::nullopt);
    const QString sixteen = *CryptoUtils::encryptData(QByteArray(16, 'k'), a.emergency.emergencyKey);
    EXPECT_EQ(service.recoverVandryKey(a.emergency.emergencyKey, sixteen, publicKey), std::nullopt);
    EXPECT_EQ(service.recoverVandryKey(a.emergency.emergencyKey, a.emergency.encryptedVandryKey, "%%"), std::nullopt);
    EXPECT_THROW(service.setupVandry("%%not base64%%"), CryptoError);
}

} // namespace
} // namespace strovane
