#include "platform/data_protection/data_protector.h"

#include "platform/native_crypto/native_buffer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// glib names a struct member "signals", which Qt's keyword macro would rewrite.
#undef signals
#include <libsecret/secret.h>
#include <sodium.h>

namespace strovane {

namespace {

constexpr char magic[] = "SSV1";
constexpr qsizetype prefixSize = 5;
constexpr qsizetype nonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr qsizetype tagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr qsizetype keySize = 32;

// Windows' code for "not enough storage", which DPAPI callers see for a null output; kept for parity.
constexpr int errorOutOfMemory = 14;

void ensureSodium() {
    if (sodium_init() < 0) {
        throw DataProtectionError(DataProtectionError::Kind::unavailable, errorOutOfMemory,
                                  QStringLiteral("libsodium could not be initialised"));
    }
}

const SecretSchema* storageKeySchema() {
    static const SecretSchema schema = {
        "com.quorlen.strovane.StorageKey",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr};
    return &schema;
}

bool sessionBusPresent() {
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

} // namespace

std::optional<QByteArray> KeyFileKeySource::loadKey() {
    QFile file(path_);
    if (!file.exists()) {
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw DataProtectionError(DataProtectionError::Kind::unavailable, int(file.error()),
                                  QStringLiteral("The storage key file cannot be read"));
    }
    QByteArray key = file.readAll();
    if (key.size() != keySize) {
        wipeBytes(key);
        return std::nullopt;
    }
    return key;
}

void KeyFileKeySource::storeKey(const QByteArray& key) {
    const QString dir = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(dir) ||
        !QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        throw DataProtectionError(DataProtectionError::Kind::unavailable, 0,
                                  QStringLiteral("The storage key folder cannot be created"));
    }
    QSaveFile file(path_);
    // Restrict before any key byte is written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(key) != key.size() || !file.commit()) {
        throw DataProtectionError(DataProtectionError::Kind::unavailable, int(file.error()),
                                  QStringLiteral("The storage key file cannot be written"));
    }
}

bool SecretServiceKeySource::available() {
    if (!sessionBusPresent()) {
        return false;
    }
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    if (service == nullptr) {
        return false;
    }
    g_object_unref(service);
    return true;
}

std::optional<QByteArray> SecretServiceKeySource::loadKey() {
    if (!sessionBusPresent()) {
        throw DataProtectionError(DataProtectionError::Kind::unavailable, 0,
                                  QStringLiteral("No session bus for the Secret Service"));
    }
    GError* error = nullptr;
    const QByteArray account = account_.toUtf8();
    gchar* secret =
        secret_password_lookup_sync(storageKeySchema(), nullptr, &error, "account", account.constData(), nullptr);
    if (error != nullptr) {
        const QString message = QString::fromUtf8(error->message);
        g_error_free(error);
        throw DataProtectionError(DataProtectionError::Kind::unavailable, 0,
                                  QStringLiteral("Secret Service lookup failed: ") + message);
    }
    if (secret == nullptr) {
        return std::nullopt;
    }
    const auto key = QByteArray::fromBase64Encoding(QByteArray(secret), QByteArray::AbortOnBase64DecodingErrors);
    secret_password_free(secret);
    if (!key || key.decoded.size() != keySize) {
        return std::nullopt;
    }
    return key.decoded;
}

void SecretServiceKeySource::storeKey(const QByteArray& key) {
    QByteArray encoded = key.toBase64();
    const QByteArray account = account_.toUtf8();
    GError* error = nullptr;
    const gboolean ok = secret_password_store_sync(storageKeySchema(), SECRET_COLLECTION_DEFAULT,
                                                   "Quorlen Password Manager storage key", encoded.constData(), nullptr,
                                                   &error, "account", account.constData(), nullptr);
    wipeBytes(encoded);
    if (error != nullptr || !ok) {
        const QString message = error ? QString::fromUtf8(error->message) : QString();
        if (error != nullptr) {
            g_error_free(error);
        }
        throw DataProtectionError(DataProtectionError::Kind::unavailable, 0,
                                  QStringLiteral("Secret Service store failed: ") + message);
    }
}

DataProtector::DataProtector(std::shared_ptr<StorageKeySource> keyring, std::shared_ptr<StorageKeySource> keyFile)
    : keyring_(std::move(keyring)), keyFile_(std::move(keyFile)) {}

std::unique_ptr<DataProtector> DataProtector::createDefault(const QString& keyFilePath) {
    return std::make_unique<DataProtector>(std::make_shared<SecretServiceKeySource>(QStringLiteral("secure-storage")),
                                           std::make_shared<KeyFileKeySource>(keyFilePath));
}

StorageKeySource& DataProtector::chooseSource() {
    if (lastTag_) {
        if (keyring_ && *lastTag_ == keyring_->tag()) {
            return *keyring_;
        }
        return *keyFile_;
    }
    if (keyring_ && keyring_->available()) {
        return *keyring_;
    }
    return *keyFile_;
}

QByteArray DataProtector::keyFor(StorageKeySource& source, bool createWhenMissing) {
    if (auto key = source.loadKey()) {
        return *key;
    }
    if (!createWhenMissing) {
        throw DataProtectionError(DataProtectionError::Kind::corrupt, 0,
                                  QStringLiteral("Failure on CryptUnprotectData()"));
    }
    NativeBuffer fresh{size_t(keySize)};
    randombytes_buf(fresh.data(), fresh.size());
    QByteArray key = fresh.left(fresh.size());
    source.storeKey(key);
    return key;
}

QByteArray DataProtector::protect(const QByteArray& plaintext) {
    ensureSodium();
    StorageKeySource& source = chooseSource();
    QByteArray key = keyFor(source, true);
    QByteArray blob(prefixSize + nonceSize + plaintext.size() + tagSize, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    std::memcpy(out, magic, 4);
    out[4] = static_cast<unsigned char>(source.tag());
    randombytes_buf(out + prefixSize, nonceSize);
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out + prefixSize + nonceSize, &written,
                                               reinterpret_cast<const unsigned char*>(plaintext.constData()),
                                               plaintext.size(), out, prefixSize, nullptr, out + prefixSize,
                                               reinterpret_cast<const unsigned char*>(key.constData()));
    wipeBytes(key);
    lastTag_ = source.tag();
    return blob;
}

QByteArray DataProtector::unprotect(const QByteArray& blob) {
    ensureSodium();
    if (blob.size() < prefixSize + nonceSize + tagSize || std::memcmp(blob.constData(), magic, 4) != 0) {
        throw DataProtectionError(DataProtectionError::Kind::corrupt, 13,
                                  QStringLiteral("Failure on CryptUnprotectData()"));
    }
    const char tag = blob.at(4);
    StorageKeySource* source = nullptr;
    if (keyring_ && tag == keyring_->tag()) {
        source = keyring_.get();
    } else if (tag == keyFile_->tag()) {
        source = keyFile_.get();
    } else {
        throw DataProtectionError(DataProtectionError::Kind::corrupt, 13,
                                  QStringLiteral("Failure on CryptUnprotectData()"));
    }
    // An unanswering source throws `unavailable` here, before anything can be judged corrupt.
    QByteArray key = keyFor(*source, false);
    lastTag_ = tag;
    const auto* in = reinterpret_cast<const unsigned char*>(blob.constData());
    const qsizetype cipherSize = blob.size() - prefixSize - nonceSize;
    NativeBuffer plain{size_t(cipherSize - tagSize)};
    unsigned long long written = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(
        plain.data(), &written, nullptr, in + prefixSize + nonceSize, cipherSize, in, prefixSize, in + prefixSize,
        reinterpret_cast<const unsigned char*>(key.constData()));
    wipeBytes(key);
    if (rc != 0) {
        throw DataProtectionError(DataProtectionError::Kind::corrupt, 13,
                                  QStringLiteral("Failure on CryptUnprotectData()"));
    }
    return plain.left(size_t(written));
}

} // namespace strovane
