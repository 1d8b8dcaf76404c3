#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <utility>

namespace strovane {

// Raised where an operation cannot do its work at all (no library, malformed strict Base64,
// a key the library refuses to make). Decrypting operations give nothing instead.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AsymmetricDecryptFailure { keyRejected, error };

// An argument that may be a text, a byte buffer or nothing; each operation says how a text is
// turned into bytes.
class CryptoInput {
public:
    CryptoInput() = default;
    CryptoInput(std::nullptr_t) {}
    CryptoInput(const QString& text) : kind_(Kind::text), text_(text) {}
    CryptoInput(const QByteArray& bytes) : kind_(Kind::bytes), bytes_(bytes) {}
    template <class T> CryptoInput(const std::optional<T>& value) {
        if (value) {
            *this = CryptoInput(*value);
        }
    }

    bool isNull() const { return kind_ == Kind::null; }
    bool isText() const { return kind_ == Kind::text; }
    bool isBytes() const { return kind_ == Kind::bytes; }
    const QString& text() const { return text_; }
    const QByteArray& bytes() const { return bytes_; }

private:
    enum class Kind { null, text, bytes };
    Kind kind_ = Kind::null;
    QString text_;
    QByteArray bytes_;
};

// The keys of a cloud entry's metadata that protect its sensitive values (Base64 texts).
struct SensitiveValueKeys {
    std::optional<QString> passwordKey;
    std::optional<QString> sensitiveKey;
};

// The program's one entry point to encryption, key generation and key derivation. Every operation
// is a call into the cryptography library (loaded on first use); nothing here holds state.
class CryptoUtils {
public:
    using AsymmetricResult = std::pair<std::optional<QString>, std::optional<AsymmetricDecryptFailure>>;

    // True when the library can be opened.
    static bool libraryAvailable();

    // `length` random bytes. Throws CryptoError without the library or when it fails.
    static QByteArray generateKey(int length);

    // Encrypts `data` (text: its UTF-8 bytes) under `key` (text: tolerant Base64, else its UTF-8
    // bytes). Standard Base64 of the ciphertext, or nullopt on a library error. Throws without
    // the library.
    static std::optional<QString> encryptData(const CryptoInput& data, const CryptoInput& key);
    // The same, giving the ciphertext bytes.
    static std::optional<QByteArray> encryptDataBytes(const CryptoInput& data, const CryptoInput& key);

    // Decrypts `data` (text: tolerant Base64, else each UTF-16 unit cut to 8 bits) with `key`
    // (the same reading). UTF-8 text with bad sequences replaced. Any failure, a missing library
    // or an empty plaintext gives nullopt. Never throws, never logs.
    static std::optional<QString> decryptData(const CryptoInput& data, const CryptoInput& key);
    static std::optional<QByteArray> decryptDataBytes(const CryptoInput& data, const CryptoInput& key);

    // For worker threads: strict Base64 `data`, key bytes. Throws CryptoError for malformed Base64
    // or without the library; nullopt when decryption fails.
    static std::optional<QString> decryptDataDesktopSync(const std::optional<QString>& data,
                                                         const std::optional<QByteArray>& key);

    // JSON text {"publicKey": URL-safe Base64 without padding, "privateKey": URL-safe Base64};
    // "{}" when the library fails. Throws without the library.
    static QString generateKeyPair();

    // Ciphertext bytes, or nullopt on a library error. Throws without the library.
    static std::optional<QByteArray> encryptAssymetric(const QByteArray& data, const QByteArray& publicKey);

    // (Base64 plaintext, nullopt) or (nullopt, failure kind). Throws without the library.
    static AsymmetricResult decryptAsymmetricWithFailure(const CryptoInput& data, const CryptoInput& privateKey);
    static std::optional<QString> decryptAssymetric(const CryptoInput& data, const CryptoInput& privateKey);

    static bool isKeyRejectedError(int64_t code);
    static bool isCiphertext(const QString& text);

    // Sensitive values: {"Type", "Data"} wrappers.
    // Throws CryptoError when `value` is no JSON object, or when neither key is strict Base64.
    static std::optional<QString> decryptPasswordValue(const std::optional<QString>& value,
                                                       const std::optional<QString>& passwordKey,
                                                       const std::optional<QString>& sensitiveKey);
    // "" when the chosen key is missing; `value` unchanged on any error. Never throws.
    static std::optional<QString> decryptOfflineSensitive(const QString& value, const SensitiveValueKeys& keys);
    static std::optional<QString> tryEncryptToBase64(const QByteArray& data, const std::optional<QString>& key);
    static QString decodeDecryptedBytes(const QByteArray& bytes);

    // Key derivation. The Argon2 parameter buffer is opaque and goes back unchanged.
    static QByteArray getArgon2Params();
    static std::optional<QByteArray> deriveKeyArgon2(const QByteArray& passphrase, const QByteArray& parameters);
    static std::optional<QByteArray> deriveKeyPbkdf2(const QByteArray& password, int length);

    static QString addPaddingToBase64String(const QString& text);
    static QString removeBase64Padding(const QString& text);

    // True when `bytes` has the 8-byte object header of `kind` with one of the sub-kinds.
    static bool hasHeader(const QByteArray& bytes, int kind, std::initializer_list<int> subKinds);
};

} // namespace strovane
