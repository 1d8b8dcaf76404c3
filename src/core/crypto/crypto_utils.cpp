#include "core/crypto/crypto_utils.h"

#include "core/crypto/base64_text.h"
#include "core/crypto/crypto_log.h"
#include "core/helpers/string_helper.h"
#include "platform/native_crypto/native_buffer.h"
#include "platform/native_crypto/native_crypto_library.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace strovane {

namespace {

constexpr uint32_t pbkdf2Iterations = 10000;
constexpr int argon2KeyLength = 32;

const NativeCryptoApi& requireLibrary() {
    const NativeCryptoApi* api = NativeCryptoLibrary::get();
    if (api == nullptr) {
        throw CryptoError("The cryptography library could not be loaded");
    }
    return *api;
}

template <class Fn> Fn requireFunction(Fn fn, const char* name) {
    if (fn == nullptr) {
        throw CryptoError(std::string("The cryptography library has no function ") + name);
    }
    return fn;
}

// encryptData's reading of a key or data text.
QByteArray bytesForEncrypt(const CryptoInput& input, bool tolerantBase64) {
    if (input.isBytes()) {
        return input.bytes();
    }
    if (tolerantBase64) {
        if (auto decoded = base64_text::decodeTolerant(input.text())) {
            return *decoded;
        }
    }
    return input.text().toUtf8();
}

// decryptData's reading of a text: tolerant Base64, else each UTF-16 unit cut to its low 8 bits.
QByteArray bytesForDecrypt(const CryptoInput& input) {
    if (input.isBytes()) {
        return input.bytes();
    }
    if (auto decoded = base64_text::decodeTolerant(input.text())) {
        return *decoded;
    }
    QByteArray out;
    out.reserve(input.text().size());
    for (QChar c : input.text()) {
        out.append(char(c.unicode() & 0xFF));
    }
    return out;
}

std::optional<QByteArray> encryptRaw(const CryptoInput& data, const CryptoInput& key) {
    if (data.isNull() || key.isNull()) {
        throw CryptoError("encryptData needs data and a key");
    }
    const NativeCryptoApi& api = requireLibrary();
    const QByteArray plain = data.isText() ? data.text().toUtf8() : data.bytes();
    QByteArray keyBytes = bytesForEncrypt(key, true);
    // The size query takes a 32-bit length.
    const int64_t size = plain.size() > qsizetype(UINT32_MAX)
                             ? 0
                             : requireFunction(api.encryptSize, "EncryptSize")(uint32_t(plain.size()), 0);
    if (size <= 0) {
        wipeBytes(keyBytes);
        return std::nullopt;
    }
    // The library only reads its inputs, so they are passed in place; the output is written
    // straight into the result, which saves two copies of large attachments.
    QByteArray out(qsizetype(size), '\0');
    NativeBuffer k{keyBytes};
    wipeBytes(keyBytes);
    const int64_t written = requireFunction(api.encrypt, "Encrypt")(
        reinterpret_cast<const uint8_t*>(plain.constData()), uint64_t(plain.size()), k.data(), k.size(), nullptr, 0,
        reinterpret_cast<uint8_t*>(out.data()), uint64_t(out.size()), 0);
    if (written <= 0 || written > size) {
        return std::nullopt;
    }
    out.truncate(qsizetype(written));
    return out;
}

// Decrypts into a buffer of ciphertext length plus one; nullopt for a result below 1.
std::optional<QByteArray> decryptInto(const NativeCryptoApi& api, const QByteArray& cipher, const QByteArray& key) {
    NativeBuffer k{key};
    QByteArray out(cipher.size() + 1, '\0');
    const int64_t written = requireFunction(api.decrypt, "Decrypt")(
        reinterpret_cast<const uint8_t*>(cipher.constData()), uint64_t(cipher.size()), k.data(), k.size(), nullptr, 0,
        reinterpret_cast<uint8_t*>(out.data()), uint64_t(out.size()));
    if (written <= 0 || written > out.size()) {
        wipeBytes(out);
        return std::nullopt;
    }
    out.truncate(qsizetype(written));
    return out;
}

std::optional<QByteArray> decryptRaw(const CryptoInput& data, const CryptoInput& key) {
    if (data.isNull() || key.isNull()) {
        return std::nullopt;
    }
    if ((data.isText() && data.text().isEmpty()) || (key.isText() && key.text().isEmpty()) ||
        (data.isBytes() && data.bytes().isEmpty())) {
        return std::nullopt;
    }
    try {
        const NativeCryptoApi* api = NativeCryptoLibrary::get();
        if (api == nullptr || api->decrypt == nullptr) {
            return std::nullopt;
        }
        const QByteArray cipher = bytesForDecrypt(data);
        QByteArray keyBytes = bytesForDecrypt(key);
        auto plain = decryptInto(*api, cipher, keyBytes);
        wipeBytes(keyBytes);
        return plain;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QJsonObject> parseObject(const QString& text) {
    const QJsonValue value = StringHelper::jsonDecodeSafe(text);
    if (!value.isObject()) {
        return std::nullopt;
    }
    return value.toObject();
}

} // namespace

bool CryptoUtils::libraryAvailable() {
    return NativeCryptoLibrary::get() != nullptr;
}

QByteArray CryptoUtils::generateKey(int length) {
    if (length <= 0) {
        throw CryptoError("generateKey needs a positive length");
    }
    const NativeCryptoApi& api = requireLibrary();
    NativeBuffer out{size_t(length)};
    const int64_t rc = requireFunction(api.generateKey, "GenerateKey")(out.data(), out.size());
    // Never hand out the zero-filled buffer.
    if (rc != 0) {
        throw CryptoError("GenerateKey failed with native error " + std::to_string(rc));
    }
    return out.left(out.size());
}

std::optional<QString> CryptoUtils::encryptData(const CryptoInput& data, const CryptoInput& key) {
    const auto bytes = encryptRaw(data, key);
    if (!bytes) {
        return std::nullopt;
    }
    return base64_text::encode(*bytes);
}

std::optional<QByteArray> CryptoUtils::encryptDataBytes(const CryptoInput& data, const CryptoInput& key) {
    return encryptRaw(data, key);
}

std::optional<QString> CryptoUtils::decryptData(const CryptoInput& data, const CryptoInput& key) {
    auto bytes = decryptRaw(data, key);
    if (!bytes) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(*bytes);
    wipeBytes(*bytes);
    return text;
}

std::optional<QByteArray> CryptoUtils::decryptDataBytes(const CryptoInput& data, const CryptoInput& key) {
    return decryptRaw(data, key);
}

std::optional<QString> CryptoUtils::decryptDataDesktopSync(const std::optional<QString>& data,
                                                           const std::optional<QByteArray>& key) {
    if (!data || !key) {
        return std::nullopt;
    }
    const auto cipher = base64_text::decodeStrict(*data);
    if (!cipher) {
        throw CryptoError("Invalid Base64 ciphertext");
    }
    auto plain = decryptInto(requireLibrary(), *cipher, *key);
    if (!plain) {
        return std::nullopt;
    }
    QString text = QString::fromUtf8(*plain);
    wipeBytes(*plain);
    return text;
}

QString CryptoUtils::generateKeyPair() {
    const NativeCryptoApi& api = requireLibrary();
    const int size = requireFunction(api.generateKeyPairSize, "GenerateKeyPairSize")();
    if (size <= 0) {
        return QStringLiteral("{}");
    }
    NativeBuffer privateKey{size_t(size)};
    NativeBuffer publicKey{size_t(size)};
    const int64_t rc = requireFunction(api.generateKeyPair, "GenerateKeyPair")(privateKey.data(), privateKey.size(),
                                                                               publicKey.data(), publicKey.size());
    if (rc != 0) {
        return QStringLiteral("{}");
    }
    QByteArray privateBytes = privateKey.left(privateKey.size());
    const QString privateText = base64_text::encodeUrl(privateBytes, false);
    wipeBytes(privateBytes);
    const QString publicText = base64_text::encodeUrl(publicKey.left(publicKey.size()), true);
    // Written by hand: the member order is fixed and Base64url needs no escaping.
    return QStringLiteral("{\"publicKey\":\"%1\",\"privateKey\":\"%2\"}").arg(publicText, privateText);
}

std::optional<QByteArray> CryptoUtils::encryptAssymetric(const QByteArray& data, const QByteArray& publicKey) {
    const NativeCryptoApi& api = requireLibrary();
    const int64_t size = requireFunction(api.encryptAsymmetricSize, "EncryptAsymmetricSize")(uint64_t(data.size()), 0);
    if (size <= 0) {
        return std::nullopt;
    }
    NativeBuffer out{size_t(size)};
    NativeBuffer in{data};
    NativeBuffer pk{publicKey};
    const int64_t written = requireFunction(api.encryptAsymmetric, "EncryptAsymmetric")(
        in.data(), in.size(), pk.data(), pk.size(), nullptr, 0, out.data(), out.size(), 0);
    if (written < 1) {
        return std::nullopt;
    }
    return out.left(size_t(written));
}

CryptoUtils::AsymmetricResult CryptoUtils::decryptAsymmetricWithFailure(const CryptoInput& data,
                                                                        const CryptoInput& privateKey) {
    if (data.isNull() || privateKey.isNull()) {
        return {std::nullopt, AsymmetricDecryptFailure::keyRejected};
    }
    const NativeCryptoApi& api = requireLibrary();
    const QByteArray cipher = bytesForDecrypt(data);
    QByteArray keyBytes = bytesForDecrypt(privateKey);
    if (!hasHeader(keyBytes, 1, {1})) {
        wipeBytes(keyBytes);
        return {std::nullopt, AsymmetricDecryptFailure::keyRejected};
    }
    if (!hasHeader(cipher, 2, {2})) {
        wipeBytes(keyBytes);
        return {std::nullopt, AsymmetricDecryptFailure::error};
    }
    NativeBuffer in{cipher};
    NativeBuffer k{keyBytes};
    wipeBytes(keyBytes);
    NativeBuffer out{size_t(cipher.size()) + 1};
    const int64_t written = requireFunction(api.decryptAsymmetric, "DecryptAsymmetric")(
        in.data(), in.size(), k.data(), k.size(), nullptr, 0, out.data(), out.size());
    if (written <= 0) {
        cryptoLog(QStringLiteral("DecryptAsymmetric failed with native error %1").arg(written));
        return {std::nullopt,
                isKeyRejectedError(written) ? AsymmetricDecryptFailure::keyRejected : AsymmetricDecryptFailure::error};
    }
    QByteArray plain = out.left(size_t(written));
    QString text = base64_text::encode(plain);
    wipeBytes(plain);
    return {text, std::nullopt};
}

std::optional<QString> CryptoUtils::decryptAssymetric(const CryptoInput& data, const CryptoInput& privateKey) {
    return decryptAsymmetricWithFailure(data, privateKey).first;
}

bool CryptoUtils::isKeyRejectedError(int64_t code) {
    return code == -12 || code == -2 || code == -13 || code == -21 || code == -22;
}

bool CryptoUtils::hasHeader(const QByteArray& bytes, int kind, std::initializer_list<int> subKinds) {
    if (bytes.size() < 8) {
        return false;
    }
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (b[0] != 13 || b[1] != 12 || b[2] != kind || b[3] != 0 || b[5] != 0) {
        return false;
    }
    for (int sub : subKinds) {
        if (b[4] == sub) {
            return true;
        }
    }
    return false;
}

bool CryptoUtils::isCiphertext(const QString& text) {
    const auto bytes = base64_text::decodeTolerant(text);
    return bytes && hasHeader(*bytes, 2, {1, 2});
}

std::optional<QString> CryptoUtils::decryptPasswordValue(const std::optional<QString>& value,
                                                         const std::optional<QString>& passwordKey,
                                                         const std::optional<QString>& sensitiveKey) {
    if (!value || !passwordKey || !sensitiveKey) {
        return std::nullopt;
    }
    const auto object = parseObject(*value);
    if (!object) {
        throw CryptoError("The password value is not a JSON object");
    }
    const QJsonValue data = object->value(QStringLiteral("Data"));
    if (data.isUndefined() || data.isNull()) {
        return std::nullopt;
    }
    auto attempt = [&](const QString& keyText) -> std::optional<QString> {
        const auto key = base64_text::decodeStrict(keyText);
        if (!key) {
            throw CryptoError("The key is not valid Base64");
        }
        if (!data.isString()) {
            return std::nullopt;
        }
        return decryptData(data.toString(), *key);
    };
    try {
        return attempt(*passwordKey);
    } catch (const CryptoError&) {
        // Only a key that cannot be read at all falls back to the sensitive key.
        return attempt(*sensitiveKey);
    }
}

std::optional<QString> CryptoUtils::decryptOfflineSensitive(const QString& value, const SensitiveValueKeys& keys) {
    const auto object = parseObject(value);
    if (!object) {
        return value;
    }
    const QJsonValue type = object->value(QStringLiteral("Type"));
    const bool usePasswordKey = type.isDouble() && type.toDouble() == 1.0;
    const std::optional<QString>& keyText = usePasswordKey ? keys.passwordKey : keys.sensitiveKey;
    if (!keyText || keyText->isEmpty()) {
        return QString();
    }
    const auto key = base64_text::decodeStrict(*keyText);
    if (!key) {
        return value;
    }
    const QJsonValue data = object->value(QStringLiteral("Data"));
    if (!data.isString()) {
        return std::nullopt;
    }
    return decryptData(data.toString(), *key);
}

std::optional<QString> CryptoUtils::tryEncryptToBase64(const QByteArray& data, const std::optional<QString>& key) {
    if (!key || key->isEmpty()) {
        return std::nullopt;
    }
    const auto keyBytes = base64_text::decodeStrict(*key);
    if (!keyBytes) {
        return std::nullopt;
    }
    try {
        const auto cipher = encryptDataBytes(data, *keyBytes);
        if (!cipher) {
            return std::nullopt;
        }
        return base64_text::encode(*cipher);
    } catch (...) {
        return std::nullopt;
    }
}

QString CryptoUtils::decodeDecryptedBytes(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

QByteArray CryptoUtils::getArgon2Params() {
    const NativeCryptoApi& api = requireLibrary();
    const int64_t size = requireFunction(api.getDefaultArgon2ParametersSize, "GetDefaultArgon2ParametersSize")();
    if (size <= 0) {
        throw CryptoError("GetDefaultArgon2ParametersSize failed");
    }
    NativeBuffer out{size_t(size)};
    requireFunction(api.getDefaultArgon2Parameters, "GetDefaultArgon2Parameters")(out.data(), uint32_t(out.size()));
    return out.left(out.size());
}

std::optional<QByteArray> CryptoUtils::deriveKeyArgon2(const QByteArray& passphrase, const QByteArray& parameters) {
    const NativeCryptoApi& api = requireLibrary();
    NativeBuffer pass{passphrase};
    NativeBuffer params{parameters};
    NativeBuffer out{size_t(argon2KeyLength)};
    const int64_t rc = requireFunction(api.deriveKeyArgon2, "DeriveKeyArgon2")(pass.data(), pass.size(), params.data(),
                                                                               params.size(), out.data(), out.size());
    if (rc < 0) {
        return std::nullopt;
    }
    return out.left(out.size());
}

std::optional<QByteArray> CryptoUtils::deriveKeyPbkdf2(const QByteArray& password, int length) {
    const NativeCryptoApi* api = NativeCryptoLibrary::get();
    if (api == nullptr || api->deriveKeyPbkdf2 == nullptr || length <= 0) {
        return std::nullopt;
    }
    try {
        NativeBuffer pass{password};
        NativeBuffer out{size_t(length)};
        const int64_t rc =
            api->deriveKeyPbkdf2(pass.data(), pass.size(), nullptr, 0, pbkdf2Iterations, out.data(), out.size());
        if (rc < 0) {
            return std::nullopt;
        }
        return out.left(out.size());
    } catch (...) {
        return std::nullopt;
    }
}

QString CryptoUtils::addPaddingToBase64String(const QString& text) {
    return base64_text::addPadding(text);
}

QString CryptoUtils::removeBase64Padding(const QString& text) {
    return base64_text::removePadding(text);
}

} // namespace strovane
