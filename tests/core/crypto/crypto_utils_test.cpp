#include "core/crypto/base64_text.h"
#include "core/crypto/crypto_log.h"
#include "core/crypto/crypto_utils.h"
#include "platform/native_crypto/native_crypto_library.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QByteArray header(int kind, int sub) {
    return QByteArray::fromHex(QByteArray::number(13, 16).rightJustified(2, '0') + "0c") + QByteArray(1, char(kind)) +
           QByteArray(1, 0) + QByteArray(1, char(sub)) + QByteArray(3, 0);
}

class LogCapture {
public:
    LogCapture() {
        setCryptoLogSink([this](const QString& line) { lines.append(line); });
    }
    ~LogCapture() { setCryptoLogSink({}); }
    QStringList lines;
};

TEST(CryptoUtilsTest, SymmetricRoundTripsTextAndBytes) {
    ASSERT_TRUE(CryptoUtils::libraryAvailable());
    const QByteArray key = CryptoUtils::generateKey(32);
    ASSERT_EQ(key.size(), 32);
    const QString keyText = base64_text::encode(key);

    const auto cipher = CryptoUtils::encryptData(QStringLiteral("Grüße, secret"), keyText);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_TRUE(CryptoUtils::isCiphertext(*cipher));
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, keyText), QStringLiteral("Grüße, secret"));
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, key), QStringLiteral("Grüße, secret"));

    // Keys of other lengths (64-byte links, 128-byte device keys) work as well.
    for (int length : {16, 64, 128}) {
        const QByteArray other = CryptoUtils::generateKey(length);
        const auto bytes = CryptoUtils::encryptDataBytes(QByteArray("\x00\x01\xff", 3), other);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(CryptoUtils::decryptDataBytes(*bytes, other), QByteArray("\x00\x01\xff", 3));
    }
}

TEST(CryptoUtilsTest, CiphertextCarriesTheHeaderBoundToTheCipher) {
    const QByteArray key = CryptoUtils::generateKey(32);
    auto cipher = *CryptoUtils::encryptDataBytes(QByteArray("payload"), key);
    EXPECT_EQ(cipher.left(6), header(2, 1).left(6));
    // Every header byte is authenticated, the ones the program never reads included.
    for (int i : {2, 4, 6, 7}) {
        QByteArray changed = cipher;
        changed[i] = char(changed[i] ^ 1);
        EXPECT_EQ(CryptoUtils::decryptDataBytes(changed, key), std::nullopt) << i;
    }
}

TEST(CryptoUtilsTest, BadInputsGiveNull) {
    const QByteArray key = CryptoUtils::generateKey(32);
    const QByteArray cipher = *CryptoUtils::encryptDataBytes(QByteArray("payload"), key);
    const QByteArray otherKey = CryptoUtils::generateKey(32);
    struct Case {
        const char* name;
        CryptoInput data;
        CryptoInput key;
    };
    const Case cases[] = {
        {"empty text", QString(), key},
        {"empty bytes", QByteArray(), key},
        {"empty key", cipher, QString()},
        {"null data", nullptr, key},
        {"wrong key", cipher, otherKey},
        {"truncated", cipher.left(cipher.size() - 1), key},
        {"header only", cipher.left(8), key},
        {"flipped tag", QByteArray(cipher).append('x'), key},
        {"malformed base64", QStringLiteral("%%%not base64%%%"), key},
        {"foreign bytes", QByteArray(64, 'A'), key},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CryptoUtils::decryptData(c.data, c.key), std::nullopt) << c.name;
    }
}

TEST(CryptoUtilsTest, EmptyPlaintextNeverDecryptsBack) {
    const QByteArray key = CryptoUtils::generateKey(32);
    const auto cipher = CryptoUtils::encryptData(QString(""), key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, key), std::nullopt);
}

TEST(CryptoUtilsTest, MalformedUtf8IsReplaced) {
    const QByteArray key = CryptoUtils::generateKey(32);
    const auto cipher = CryptoUtils::encryptData(QByteArray("a\xff"
                                                            "b"),
                                                 key);
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, key), QStringLiteral("a\uFFFDb"));
}

TEST(CryptoUtilsTest, KeyTextFallbacks) {
    // A key text that is not Base64: its UTF-8 bytes encrypt; its 8-bit code units decrypt.
    const QString latin = QStringLiteral("not base64 key!");
    const auto cipher = CryptoUtils::encryptData(QStringLiteral("v"), latin);
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, latin), QStringLiteral("v"));
}

TEST(CryptoUtilsTest, DesktopSyncUsesStrictBase64) {
    const QByteArray key = CryptoUtils::generateKey(32);
    const QString cipher = *CryptoUtils::encryptData(QStringLiteral("entry"), key);
    EXPECT_EQ(CryptoUtils::decryptDataDesktopSync(cipher, key), QStringLiteral("entry"));
    EXPECT_EQ(CryptoUtils::decryptDataDesktopSync(std::nullopt, key), std::nullopt);
    EXPECT_THROW(CryptoUtils::decryptDataDesktopSync(cipher.left(cipher.size() - 1), key), CryptoError);
    EXPECT_EQ(CryptoUtils::decryptDataDesktopSync(cipher, CryptoUtils::generateKey(32)), std::nullopt);
}

TEST(CryptoUtilsTest, KeyPairAndAsymmetricRoundTrip) {
    const QString json = CryptoUtils::generateKeyPair();
    ASSERT_TRUE(json.startsWith(QStringLiteral("{\"publicKey\":")));
    const QJsonObject pair = QJsonDocument::fromJson(json.toUtf8()).object();
    const QString publicKey = pair.value(QStringLiteral("publicKey")).toString();
    const QString privateKey = pair.value(QStringLiteral("privateKey")).toString();
    EXPECT_FALSE(publicKey.contains(QLatin1Char('=')));
    EXPECT_TRUE(privateKey.endsWith(QLatin1Char('=')));

    const QByteArray publicBytes = *base64_text::decodeTolerant(publicKey);
    const QByteArray orgKey = CryptoUtils::generateKey(32);
    const auto sealed = CryptoUtils::encryptAssymetric(orgKey, publicBytes);
    ASSERT_TRUE(sealed.has_value());
    const auto [plain, failure] = CryptoUtils::decryptAsymmetricWithFailure(*sealed, privateKey);
    EXPECT_EQ(failure, std::nullopt);
    EXPECT_EQ(base64_text::decodeStrict(*plain), orgKey);
    EXPECT_EQ(CryptoUtils::decryptAssymetric(base64_text::encode(*sealed), privateKey), plain);
}

TEST(CryptoUtilsTest, AsymmetricFailureKinds) {
    LogCapture log;
    const QJsonObject pair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
    const QString publicKey = pair.value(QStringLiteral("publicKey")).toString();
    const QString privateKey = pair.value(QStringLiteral("privateKey")).toString();
    const QJsonObject otherPair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
    const QByteArray sealed = *CryptoUtils::encryptAssymetric("x", *base64_text::decodeTolerant(publicKey));
    const QByteArray symmetric = *CryptoUtils::encryptDataBytes(QByteArray("x"), CryptoUtils::generateKey(32));

    using F = AsymmetricDecryptFailure;
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(nullptr, privateKey).second, F::keyRejected);
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(sealed, publicKey).second, F::keyRejected);
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(symmetric, privateKey).second, F::error);
    EXPECT_TRUE(log.lines.isEmpty()); // header checks do not reach the library
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(sealed, otherPair.value("privateKey").toString()).second,
              F::keyRejected);
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_EQ(log.lines.first(), QStringLiteral("DecryptAsymmetric failed with native error -13"));
}

TEST(CryptoUtilsTest, IsCiphertextHeaderTest) {
    const QByteArray good = header(2, 1);
    EXPECT_TRUE(CryptoUtils::isCiphertext(base64_text::encode(good)));
    EXPECT_TRUE(CryptoUtils::isCiphertext(base64_text::encode(header(2, 2))));
    EXPECT_FALSE(CryptoUtils::isCiphertext(base64_text::encode(good.left(7))));
    QByteArray byte3 = good;
    byte3[3] = 1;
    EXPECT_FALSE(CryptoUtils::isCiphertext(base64_text::encode(byte3)));
    EXPECT_FALSE(CryptoUtils::isCiphertext(base64_text::encode(header(1, 1))));
    EXPECT_FALSE(CryptoUtils::isCiphertext(QStringLiteral("plain text!")));
}

TEST(CryptoUtilsTest, KeyRejectedCodes) {
    for (int code : {-12, -2, -13, -21, -22}) {
        EXPECT_TRUE(CryptoUtils::isKeyRejectedError(code)) << code;
    }
    for (int code : {-1, -3, -4, 0, 1}) {
        EXPECT_FALSE(CryptoUtils::isKeyRejectedError(code)) << code;
    }
}

TEST(CryptoUtilsTest, Base64Padding) {
    EXPECT_EQ(CryptoUtils::addPaddingToBase64String("ab"), "ab==");
    EXPECT_EQ(CryptoUtils::addPaddingToBase64String("abc"), "abc=");
    EXPECT_EQ(CryptoUtils::addPaddingToBase64String("abcd"), "abcd");
    EXPECT_EQ(CryptoUtils::addPaddingToBase64String("abcde"), "abcde");
    EXPECT_EQ(CryptoUtils::removeBase64Padding("ab=="), "ab");
}

TEST(CryptoUtilsTest, SensitiveValues) {
    const QByteArray passwordKey = CryptoUtils::generateKey(32);
    const QByteArray sensitiveKey = CryptoUtils::generateKey(32);
    const SensitiveValueKeys keys{base64_text::encode(passwordKey), base64_text::encode(sensitiveKey)};
    auto wrap = [](int type, const QString& data) {
        return QStringLiteral("{\"Type\":%1,\"Data\":\"%2\"}").arg(type).arg(data);
    };
    const QString byPassword = *CryptoUtils::encryptData(QStringLiteral("pw"), passwordKey);
    const QString bySensitive = *CryptoUtils::encryptData(QStringLiteral("sv"), sensitiveKey);

    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(wrap(1, byPassword), keys), QStringLiteral("pw"));
    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(wrap(0, bySensitive), keys), QStringLiteral("sv"));
    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(wrap(2, bySensitive), keys), QStringLiteral("sv"));
    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(QStringLiteral("plain"), keys), QStringLiteral("plain"));
    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(wrap(0, bySensitive), {keys.passwordKey, std::nullopt}),
              QString(""));
    const QString notBase64Key = wrap(0, bySensitive);
    EXPECT_EQ(CryptoUtils::decryptOfflineSensitive(notBase64Key, {std::nullopt, QStringLiteral("%%")}), notBase64Key);

    // Password values: a readable but wrong password key gives null; only an unreadable one
    // falls back to the sensitive key.
    EXPECT_EQ(CryptoUtils::decryptPasswordValue(wrap(1, byPassword), keys.passwordKey, keys.sensitiveKey),
              QStringLiteral("pw"));
    EXPECT_EQ(CryptoUtils::decryptPasswordValue(wrap(1, bySensitive), keys.passwordKey, keys.sensitiveKey),
              std::nullopt);
    EXPECT_EQ(CryptoUtils::decryptPasswordValue(wrap(1, bySensitive), QStringLiteral("%%"), keys.sensitiveKey),
              QStringLiteral("sv"));
    EXPECT_THROW(CryptoUtils::decryptPasswordValue(wrap(1, bySensitive), "%%", "%%"), CryptoError);
    EXPECT_THROW(CryptoUtils::decryptPasswordValue(QStringLiteral("[]"), keys.passwordKey, keys.sensitiveKey),
                 CryptoError);
    EXPECT_EQ(CryptoUtils::decryptPasswordValue(QStringLiteral("{}"), keys.passwordKey, keys.sensitiveKey),
              std::nullopt);
}

TEST(CryptoUtilsTest, TryEncryptToBase64) {
    const QString key = base64_text::encode(CryptoUtils::generateKey(32));
    const auto cipher = CryptoUtils::tryEncryptToBase64("otp secret", key);
    ASSERT_TRUE(cipher.has_value());
    EXPECT_EQ(CryptoUtils::decryptData(*cipher, key), QStringLiteral("otp secret"));
    EXPECT_EQ(CryptoUtils::tryEncryptToBase64("x", std::nullopt), std::nullopt);
    EXPECT_EQ(CryptoUtils::tryEncryptToBase64("x", QStringLiteral("no-base64!")), std::nullopt);
}

TEST(CryptoUtilsTest, KeyDerivation) {
    const auto a = CryptoUtils::deriveKeyPbkdf2("password", 32);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->size(), 32);
    EXPECT_EQ(CryptoUtils::deriveKeyPbkdf2("password", 32), a); // no salt: deterministic
    EXPECT_EQ(CryptoUtils::deriveKeyPbkdf2("password", 256)->left(32), *a);
    EXPECT_NE(CryptoUtils::deriveKeyPbkdf2("Password", 32), a);

    const QByteArray params = CryptoUtils::getArgon2Params();
    EXPECT_TRUE(CryptoUtils::hasHeader(params, 3, {1}));
    const auto k1 = CryptoUtils::deriveKeyArgon2("pass", params);
    ASSERT_TRUE(k1.has_value());
    EXPECT_EQ(k1->size(), 32);
    EXPECT_EQ(CryptoUtils::deriveKeyArgon2("pass", params), k1);
    EXPECT_NE(CryptoUtils::deriveKeyArgon2("pass", CryptoUtils::getArgon2Params()), k1); // fresh salt
    EXPECT_EQ(CryptoUtils::deriveKeyArgon2("pass", params.left(20)), std::nullopt);
    // A peer's parameter set asking for 16 GiB is refused, not run.
    QByteArray greedy = params;
    greedy[19] = char(0x01);
    EXPECT_EQ(CryptoUtils::deriveKeyArgon2("pass", greedy), std::nullopt);
}

// A fake library: each function answers with a chosen code.
int64_t fakeCode = 0;
int64_t fakeDecrypt(const uint8_t*, uint64_t, const uint8_t*, uint64_t, const uint8_t*, uint64_t, uint8_t*, uint64_t) {
    return fakeCode;
}
int64_t fakeGenerateKey(uint8_t*, uint64_t) {
    return fakeCode;
}
int8_t fakePairSize() {
    return 40;
}
int64_t fakePair(uint8_t*, uint64_t, uint8_t*, uint64_t) {
    return fakeCode;
}

class FakeLibraryTest : public ::testing::Test {
protected:
    FakeLibraryTest() {
        api.decrypt = fakeDecrypt;
        api.decryptAsymmetric = fakeDecrypt;
        api.generateKey = fakeGenerateKey;
        api.generateKeyPairSize = fakePairSize;
        api.generateKeyPair = fakePair;
        NativeCryptoLibrary::setApiForTesting(&api);
    }
    ~FakeLibraryTest() override { NativeCryptoLibrary::setApiForTesting(nullptr); }
    NativeCryptoApi api;
};

TEST_F(FakeLibraryTest, NativeCodesMapToResults) {
    LogCapture log;
    const QByteArray privateKey = header(1, 1) + QByteArray(32, 'k');
    const QByteArray sealed = header(2, 2) + QByteArray(60, 'c');
    fakeCode = -13;
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(sealed, privateKey).second,
              AsymmetricDecryptFailure::keyRejected);
    fakeCode = -1;
    EXPECT_EQ(CryptoUtils::decryptAsymmetricWithFailure(sealed, privateKey).second, AsymmetricDecryptFailure::error);
    EXPECT_EQ(log.lines.size(), 2);

    fakeCode = 0; // a Decrypt result of 0 is no plaintext
    EXPECT_EQ(CryptoUtils::decryptData(QByteArray("cipher"), QByteArray("key")), std::nullopt);
    fakeCode = -5;
    EXPECT_THROW(CryptoUtils::generateKey(32), CryptoError);
    EXPECT_EQ(CryptoUtils::generateKeyPair(), QStringLiteral("{}"));
}

TEST(CryptoLibraryMissingTest, MissingLibraryBehaviour) {
    NativeCryptoLibrary::setLibraryNameForTesting(QStringLiteral("NoSuchCryptoLibrary-x64"));
    EXPECT_FALSE(CryptoUtils::libraryAvailable());
    EXPECT_EQ(CryptoUtils::decryptData(QStringLiteral("AAAA"), QStringLiteral("AAAA")), std::nullopt);
    EXPECT_EQ(CryptoUtils::deriveKeyPbkdf2("pw", 32), std::nullopt);
    EXPECT_THROW(CryptoUtils::encryptData(QStringLiteral("x"), QStringLiteral("AAAA")), CryptoError);
    EXPECT_THROW(CryptoUtils::generateKey(32), CryptoError);
    EXPECT_THROW(CryptoUtils::generateKeyPair(), CryptoError);
    EXPECT_THROW(CryptoUtils::encryptAssymetric("x", "y"), CryptoError);
    EXPECT_THROW(CryptoUtils::decryptAsymmetricWithFailure(QByteArray("x"), QByteArray("y")), CryptoError);
    EXPECT_THROW(CryptoUtils::decryptDataDesktopSync(QStringLiteral("AAAA"), QByteArray("k")), CryptoError);
    EXPECT_THROW(CryptoUtils::getArgon2Params(), CryptoError);
    NativeCryptoLibrary::setLibraryNameForTesting(QString());
    EXPECT_TRUE(CryptoUtils::libraryAvailable()); // the next call tries again
}

} // namespace
} // namespace strovane
