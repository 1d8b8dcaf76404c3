#pragma once

#include "platform/native_keys/tessik_handles.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <variant>

namespace strovane {

enum class EcCurve { nistP256, nistP384, nistP521 };

// 256, 384 or 521; anything else throws std::invalid_argument.
EcCurve ecCurveFromKeySize(int keySize);
// "EcCurve." followed by the member's name.
QString ecCurveToString(EcCurve curve);
inline int32_t ecCurveCode(EcCurve curve) {
    return static_cast<int32_t>(curve);
}

enum class PrivateKeyPassphraseRequirement { invalid, notNeeded, required };

// What a generator hands back: the key pair state's private and public key, their texts and the
// comment (the fingerprints and the passphrase are for the caller to fill).
struct GeneratedKeyPair {
    std::variant<std::shared_ptr<SshPrivateKeyHandle>, std::shared_ptr<PuttyPpkHandle>> privateKey;
    std::variant<std::shared_ptr<SshPublicKeyHandle>, std::shared_ptr<PuttyPublicKeyHandle>> publicKey;
    QString privateKeyString;
    QString publicKeyString;
    QString comment;
};

// SSH and PuTTY key operations over the key library. Failures raise TessikException with the
// texts callers match on (among them "PPK is encrypted").
class TessikUtils {
public:
    static GeneratedKeyPair generateSshRsaKeyPair(size_t bits, const QString& comment, const QString& passphrase);
    static GeneratedKeyPair generateSshEcKeyPair(const QString& comment, EcCurve curve, const QString& passphrase);
    static GeneratedKeyPair generateSshEd25519KeyPair(const QString& comment, const QString& passphrase);
    static GeneratedKeyPair generatePuttyRsaKeyPair(size_t bits, const QString& comment, const QString& passphrase);
    static GeneratedKeyPair generatePuttyEcKeyPair(const QString& comment, EcCurve curve, const QString& passphrase);
    static GeneratedKeyPair generatePuttyEd25519KeyPair(const QString& comment, const QString& passphrase);

    // The one-line OpenSSH public key, with the key's comment appended when it has one.
    static QString publicKeyFromPrivatePem(const QString& pem, const QString& passphrase = QString());
    static QString puttyPublicKeyFromPpkString(const QString& ppk, const QString& passphrase = QString());
    // The same two, run on a worker thread. Opening a protected key first derives a key from the
    // passphrase with the file's own cost settings, which may take seconds: the user interface
    // calls these so that it keeps answering meanwhile.
    static QCoro::Task<QString> publicKeyFromPrivatePemAsync(QString pem, QString passphrase = QString());
    static QCoro::Task<QString> puttyPublicKeyFromPpkStringAsync(QString ppk, QString passphrase = QString());
    // Never throws for bad input.
    static PrivateKeyPassphraseRequirement privateKeyPassphraseRequirement(const QString& pem);
    static QString convertPrivateKeyToPkcs8(const QString& privateKey);

private:
    static GeneratedKeyPair finishSsh(TessikResultRecord* record, const char* nullText, const char* failedText);
    static GeneratedKeyPair finishPutty(TessikResultRecord* record, const char* name, const QString& passphrase);
    static std::shared_ptr<PrivateKeyHandle> privateKeyFromString(const QString& pem);
    static std::shared_ptr<PuttyPpkHandle> encryptPuttyPpk(std::shared_ptr<PuttyPpkHandle> handle,
                                                           const QString& passphrase);
};

} // namespace strovane
