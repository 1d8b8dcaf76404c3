#include "core/crypto/export_crypto_service.h"

#include "core/crypto/base64_text.h"
#include "platform/native_crypto/native_buffer.h"

#include <QCryptographicHash>
#include <QStringDecoder>

#include <openssl/evp.h>

#include <memory>

namespace strovane {

namespace {

QByteArray tripleDesKey(const QString& key) {
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
    return digest.size() == 16 ? digest + digest.left(8) : digest;
}

std::optional<QByteArray> run(const QByteArray& input, const QString& keyText, bool encrypt) {
    QByteArray key = tripleDesKey(keyText);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_ecb(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.constData()), nullptr, encrypt ? 1 : 0) != 1) {
        wipeBytes(key);
        return std::nullopt;
    }
    wipeBytes(key);
    QByteArray out(input.size() + 8, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                         reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1) {
        wipeBytes(out);
        return std::nullopt;
    }
    out.truncate(written + last);
    return out;
}

} // namespace

QString ExportCryptoService::obfuscateSafeField(const QString& value, const QString& key) {
    if (value.isEmpty() || key.isEmpty()) {
        return value;
    }
    const auto cipher = run(value.toUtf8(), key, true);
    return cipher ? base64_text::encode(*cipher) : value;
}

QString ExportCryptoService::deobfuscateSafeField(const QString& value, const QString& key) {
    if (value.isEmpty() || key.isEmpty()) {
        return value;
    }
    const auto cipher = base64_text::decodeStrict(value);
    if (!cipher || cipher->isEmpty() || cipher->size() % 8 != 0) {
        return value;
    }
    auto plain = run(*cipher, key, false);
    if (!plain) {
        return value;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(*plain);
    wipeBytes(*plain);
    return decoder.hasError() ? value : text;
}

} // namespace strovane
