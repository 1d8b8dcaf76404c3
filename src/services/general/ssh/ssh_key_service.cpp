#include "services/general/ssh/ssh_key_service.h"

#include "core/log/log_helper.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringList>

namespace strovane {

namespace {

const QString kSsh2Begin = QStringLiteral("---- BEGIN SSH2 PUBLIC KEY ----");

const QStringList& supportedTypes() {
    static const QStringList types{"ssh-rsa", "ssh-ed25519", "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                                   "ecdsa-sha2-nistp521"};
    return types;
}

QByteArray decodeBlob(const QString& publicKey) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList fields = publicKey.trimmed().split(space, Qt::SkipEmptyParts);
    if (fields.size() < 2)
        throw SshKeyFormatError("Invalid OpenSSH public key format");
    const auto decoded = QByteArray::fromBase64Encoding(fields[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw SshKeyFormatError("Invalid base64 in OpenSSH public key");
    return decoded.decoded;
}

QString hexFingerprint(const QString& publicKey, QCryptographicHash::Algorithm algorithm) {
    const QByteArray digest = QCryptographicHash::hash(decodeBlob(publicKey), algorithm);
    QStringList parts;
    for (const char byte : digest)
        parts.append(QStringLiteral("%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(u':');
}

void validateKeyType(const QString& publicKey) {
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList fields = publicKey.trimmed().split(space, Qt::SkipEmptyParts);
    const QString type = fields.isEmpty() ? QString() : fields.first();
    if (!supportedTypes().contains(type))
        throw SshFingerprintException(QStringLiteral("Unsupported key type: ") + type);
}

bool isSsh2(const QStringList& lines) {
    for (const QString& line : lines) {
        if (line.trimmed() == kSsh2Begin)
            return true;
    }
    return false;
}

bool isBodyLine(const QString& line) {
    return !line.trimmed().isEmpty() && !line.startsWith(QLatin1String("----")) &&
           !line.startsWith(QLatin1String("Comment:"));
}

} // namespace

int sshKeySizeBits(SSHKeySize size) {
    static constexpr int bits[] = {1024, 2048, 3072, 4096, 5120, 6144, 8192, 256, 384, 521};
    return bits[static_cast<int>(size)];
}

QString SshKeyService::sshMd5Fingerprint(const QString& k) {
    return hexFingerprint(k, QCryptographicHash::Md5);
}
QString SshKeyService::sshSha1Fingerprint(const QString& k) {
    return hexFingerprint(k, QCryptographicHash::Sha1);
}
QString SshKeyService::sshSha256Fingerprint(const QString& k) {
    return hexFingerprint(k, QCryptographicHash::Sha256);
}

SshFingerprints SshKeyService::computeAllFingerprints(const QString& publicKey) {
    return {sshMd5Fingerprint(publicKey), sshSha1Fingerprint(publicKey), sshSha256Fingerprint(publicKey)};
}

SshFingerprintResult SshKeyService::computeAllFingerprintsResult(const QString& publicKey) {
    SshFingerprintResult result;
    if (publicKey.trimmed().isEmpty()) {
        result.error = QStringLiteral("Empty public key");
        return result;
    }
    try {
        validateKeyType(publicKey);
        result.fingerprints = computeAllFingerprints(publicKey);
    } catch (const SshKeyFormatError& e) {
        result.error = QStringLiteral("Invalid OpenSSH key format: ") + QString::fromUtf8(e.what());
    } catch (const SshFingerprintException& e) {
        result.error = e.message();
    } catch (...) {
        result.error = QStringLiteral("Unexpected error computing fingerprints");
    }
    return result;
}

std::optional<QString> SshKeyService::getComment(const QString& publicKey) {
    if (publicKey.isEmpty())
        return std::nullopt;
    const QStringList parts = publicKey.split(u' ');
    if (parts.size() < 3)
        return std::nullopt;
    return parts.mid(2).join(u' ');
}

std::pair<std::optional<QString>, bool> SshKeyService::extractCommentFromPublicKey(const QString& text) {
    const QStringList lines = text.split(u'\n');
    if (!isSsh2(lines))
        return {std::nullopt, false};
    QString comment;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("Comment: "))) {
            comment = line.mid(9).trimmed();
            break;
        }
    }
    if (comment.size() >= 2 && comment.startsWith(u'"') && comment.endsWith(u'"'))
        comment = comment.mid(1, comment.size() - 2);
    return {comment, true};
}

QString SshKeyService::extractKeyTypeFromBlob(const QString& base64) {
    QString clean;
    for (const QChar c : base64) {
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
            c == u'/' || c == u'=')
            clean.append(c);
    }
    const auto decoded = QByteArray::fromBase64Encoding(clean.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 4)
        return {};
    const QByteArray& bytes = decoded.decoded;
    const quint32 n = (quint32(quint8(bytes[0])) << 24) | (quint32(quint8(bytes[1])) << 16) |
                      (quint32(quint8(bytes[2])) << 8) | quint32(quint8(bytes[3]));
    if (n == 0 || quint64(bytes.size()) < quint64(n) + 4)
        return {};
    return QString::fromUtf8(bytes.mid(4, n));
}

QString SshKeyService::getOpenSshFromPublicKey(const QString& text) {
    const QStringList lines = text.split(u'\n');
    if (!isSsh2(lines))
        return text;
    QString body;
    for (const QString& line : lines) {
        if (isBodyLine(line))
            body += line.trimmed();
    }
    if (body.isEmpty())
        return {};
    const QString type = extractKeyTypeFromBlob(body);
    if (type.isEmpty())
        return {};
    return type + u' ' + body;
}

QString SshKeyService::puttyPublicKeyToOpenSsh(const QString& puttyPublicKey, const QString& keyTypeName) {
    for (const QString& line : puttyPublicKey.split(u'\n')) {
        if (isBodyLine(line))
            return keyTypeName + u' ' + line.trimmed();
    }
    return {};
}

std::optional<KeyPairState> SshKeyService::generateSshKey(SSHKeyType type, SSHKeyFormat format, const QString& comment,
                                                          const QString& passphrase, SSHKeySize size) const {
    const int bits = sshKeySizeBits(size);
    GeneratedKeyPair pair;
    QString typeName;
    try {
        const bool putty = format == SSHKeyFormat::Putty;
        switch (type) {
        case SSHKeyType::RSA:
            pair = putty ? TessikUtils::generatePuttyRsaKeyPair(bits, comment, passphrase)
                         : TessikUtils::generateSshRsaKeyPair(bits, comment, passphrase);
            typeName = QStringLiteral("ssh-rsa");
            break;
        case SSHKeyType::ECDSA: {
            const EcCurve curve = ecCurveFromKeySize(bits);
            pair = putty ? TessikUtils::generatePuttyEcKeyPair(comment, curve, passphrase)
                         : TessikUtils::generateSshEcKeyPair(comment, curve, passphrase);
            typeName = QStringLiteral("ecdsa-sha2-nistp%1").arg(bits);
            break;
        }
        case SSHKeyType::ED25519:
            pair = putty ? TessikUtils::generatePuttyEd25519KeyPair(comment, passphrase)
                         : TessikUtils::generateSshEd25519KeyPair(comment, passphrase);
            typeName = QStringLiteral("ssh-ed25519");
            break;
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error trying to generate key: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    const QString openSsh = format == SSHKeyFormat::OpenSSH ? pair.publicKeyString
                                                            : puttyPublicKeyToOpenSsh(pair.publicKeyString, typeName);
    const SshFingerprints prints = computeAllFingerprints(openSsh);
    KeyPairState state;
    state.keyPair = std::move(pair);
    state.sha256Fingerprint = prints.sha256;
    state.sha1Fingerprint = prints.sha1;
    state.md5Fingerprint = prints.md5;
    state.passphrase = passphrase;
    state.comment = comment;
    return state;
}

QCoro::Task<QString> SshKeyService::generatePublicKeyFromPrivatePem(QString privateKey, PassphrasePrompt prompt) const {
    try {
        if (TessikUtils::privateKeyPassphraseRequirement(privateKey) != PrivateKeyPassphraseRequirement::required)
            co_return TessikUtils::publicKeyFromPrivatePem(privateKey);
        if (!prompt)
            co_return QString();
        QCoro::Task<std::optional<QString>> asked = prompt([privateKey](const QString& passphrase) {
            return TessikUtils::publicKeyFromPrivatePem(privateKey, passphrase);
        });
        const std::optional<QString> derived = co_await std::move(asked);
        co_return derived.value_or(QString());
    } catch (const SshFingerprintException&) {
        throw;
    } catch (const std::exception& e) {
        throw SshFingerprintException(QStringLiteral("Error deriving public key: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<QString> SshKeyService::generatePublicKeyFromPuttyPpkString(QString ppk, PassphrasePrompt prompt) const {
    try {
        co_return TessikUtils::puttyPublicKeyFromPpkString(ppk);
    } catch (const std::exception& e) {
        // An encrypted PPK needs its passphrase; anything else is a broken file.
        if (!QString::fromUtf8(e.what()).contains(QLatin1String("PPK is encrypted")))
            throw SshFingerprintException(QStringLiteral("Error deriving public key: ") + QString::fromUtf8(e.what()));
    }
    if (!prompt)
        co_return QString();
    QCoro::Task<std::optional<QString>> asked =
        prompt([ppk](const QString& passphrase) { return TessikUtils::puttyPublicKeyFromPpkString(ppk, passphrase); });
    const std::optional<QString> derived = co_await std::move(asked);
    co_return derived.value_or(QString());
}

} // namespace strovane
