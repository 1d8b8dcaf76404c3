#pragma once

#include "core/crypto/tessik_utils.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

namespace strovane {

enum class SSHKeyType { RSA, ECDSA, ED25519 };
enum class SSHKeyFormat { OpenSSH, Putty };
enum class SSHKeySize { RSA1024, RSA2048, RSA3072, RSA4096, RSA5120, RSA6144, RSA8192, ECDSA256, ECDSA384, ECDSA521 };
int sshKeySizeBits(SSHKeySize size);

struct KeyPairState {
    GeneratedKeyPair keyPair;
    QString sha256Fingerprint;
    QString sha1Fingerprint;
    QString md5Fingerprint;
    QString passphrase;
    QString comment;
};

struct SshFingerprints {
    QString md5;
    QString sha1;
    QString sha256;
    friend bool operator==(const SshFingerprints&, const SshFingerprints&) = default;
};

struct SshFingerprintResult {
    std::optional<SshFingerprints> fingerprints;
    std::optional<QString> error;
};

class SshFingerprintException : public std::runtime_error {
public:
    explicit SshFingerprintException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }
    QString toString() const { return QStringLiteral("SshFingerprintException: ") + message_; }

private:
    QString message_;
};

// A malformed public-key text.
class SshKeyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything done with SSH keys beyond the cryptography, which the key library performs.
class SshKeyService {
public:
    // Asks the user for a key's passphrase; the callback tries a passphrase and answers the derived
    // public key, or throws when it does not open the key. Absent when the user cancels.
    using PassphrasePrompt = std::function<QCoro::Task<std::optional<QString>>(
        std::function<QString(const QString& passphrase)> tryPassphrase)>;

    std::optional<KeyPairState> generateSshKey(SSHKeyType type, SSHKeyFormat format, const QString& comment,
                                               const QString& passphrase, SSHKeySize size) const;

    static SshFingerprints computeAllFingerprints(const QString& publicKey);
    static SshFingerprintResult computeAllFingerprintsResult(const QString& publicKey);
    static QString sshMd5Fingerprint(const QString& publicKey);
    static QString sshSha1Fingerprint(const QString& publicKey);
    static QString sshSha256Fingerprint(const QString& publicKey);

    static std::optional<QString> getComment(const QString& publicKey);
    static std::pair<std::optional<QString>, bool> extractCommentFromPublicKey(const QString& text);
    static QString getOpenSshFromPublicKey(const QString& text);
    static QString puttyPublicKeyToOpenSsh(const QString& puttyPublicKey, const QString& keyTypeName);

    QCoro::Task<QString> generatePublicKeyFromPrivatePem(QString privateKey, PassphrasePrompt prompt = {}) const;
    QCoro::Task<QString> generatePublicKeyFromPuttyPpkString(QString ppk, PassphrasePrompt prompt = {}) const;

    static QString extractKeyTypeFromBlob(const QString& base64);
};

} // namespace strovane
