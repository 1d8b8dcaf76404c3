#include "services/zorv/zorv_local_crypto.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "services/zorv/zorv_request.h"

#include <sodium.h>

namespace strovane::zorv {

namespace {
std::function<std::optional<QString>()>& keySource() {
    static std::function<std::optional<QString>()> source;
    return source;
}

// Equal-length digests compared in constant time, so neither the content nor the length of the password leaks
// through the time the comparison takes.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    unsigned char da[crypto_generichash_BYTES];
    unsigned char db[crypto_generichash_BYTES];
    crypto_generichash(da, sizeof da, reinterpret_cast<const unsigned char*>(a.constData()), a.size(), nullptr, 0);
    crypto_generichash(db, sizeof db, reinterpret_cast<const unsigned char*>(b.constData()), b.size(), nullptr, 0);
    return sodium_memcmp(da, db, sizeof da) == 0;
}
} // namespace

void ZorvLocalCrypto::setKeySourceForTesting(std::function<std::optional<QString>()> source) {
    keySource() = std::move(source);
}

std::optional<QByteArray> ZorvLocalCrypto::getEncryptionKey() {
    const std::optional<QString> text =
        keySource() ? keySource()() : StrovaneSecureStorage().read(QStringLiteral("zorvKey"));
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return QByteArray::fromBase64(text->toLatin1());
}

QString ZorvLocalCrypto::encryptEntryData(const QString& text) {
    const std::optional<QByteArray> key = getEncryptionKey();
    if (!key) {
        return {};
    }
    try {
        // UTF-8, so a password beyond Latin-1 survives the round trip.
        const std::optional<QString> cipher = CryptoUtils::encryptData(CryptoInput(text.toUtf8()), CryptoInput(*key));
        return cipher.value_or(QString());
    } catch (const std::exception&) {
        return {};
    }
}

bool ZorvLocalCrypto::verifyCachedMasterPassword(const QString& password,
                                                 const std::optional<QString>& cachedCipherText) {
    if (!cachedCipherText || cachedCipherText->isEmpty()) {
        return false;
    }
    const std::optional<QByteArray> key = getEncryptionKey();
    if (!key) {
        return false;
    }
    try {
        const std::optional<QByteArray> plain =
            CryptoUtils::decryptDataBytes(CryptoInput(*cachedCipherText), CryptoInput(*key));
        if (!plain) {
            return false;
        }
        return sameBytes(*plain, password.toUtf8());
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("verifyCachedMasterPassword - offline verification failed: ") +
                         QString::fromUtf8(e.what()));
        return false;
    }
}

std::optional<QString> ZorvLocalCrypto::decryptEntryData(const biz::Entry& entry,
                                                         const std::optional<QByteArray>& key) {
    if (!key) {
        return std::nullopt;
    }
    try {
        const std::optional<QString> plain =
            CryptoUtils::decryptData(CryptoInput(entry.data.value_or(QString())), CryptoInput(*key));
        if (!plain) {
            throw std::runtime_error("decryption failed");
        }
        if (StringHelper::isBase64Encoded(*plain)) {
            // The inner layer holds the text's UTF-8 bytes, as the cache writes it.
            return QString::fromUtf8(QByteArray::fromBase64(plain->toLatin1()));
        }
        return plain;
    } catch (const std::exception&) {
        const QString name = entry.metadata ? entry.metadata->name.value_or(QString()) : QString();
        ZorvRequest::log(QStringLiteral("Failed to decrypt entry data for ") + name);
        return std::nullopt;
    }
}

} // namespace strovane::zorv
