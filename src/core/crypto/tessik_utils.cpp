#include "core/crypto/tessik_utils.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <functional>
#include <stdexcept>
#include <variant>

namespace strovane {

namespace {

const TessikApi& api() {
    return TessikLibrary::api();
}

QString withComment(const QString& publicKey, const QString& comment) {
    return comment.isEmpty() ? publicKey : publicKey + QLatin1Char(' ') + comment;
}

// Parses PEM text into a library object; the caller destroys it.
void* parsePem(const SliceAlloc& text) {
    return takeResult(tessikFunction(api().pemParse, "Pem_parse")(text.ptr(), text.len()), api().destroyResultPem,
                      "Pem_parse returned null", "Pem_parse failed", "Parsed Pem pointer is null");
}

// Reads an SSH private key from a parsed PEM object, which is released once the call returned.
std::shared_ptr<SshPrivateKeyHandle> sshKeyFromPem(void* pem, const SliceAlloc& passphrase, const char* failedText) {
    TessikResultRecord* record =
        tessikFunction(api().sshPrivateKeyFromPem, "SshPrivateKey_from_pem")(pem, passphrase.ptr(), passphrase.len());
    api().pemDestroy(pem);
    void* key = takeResult(record, api().destroyResultSshPrivateKey, "SshPrivateKey_from_pem returned null", failedText,
                           "SshPrivateKey pointer is null");
    return std::make_shared<SshPrivateKeyHandle>(key);
}

} // namespace

EcCurve ecCurveFromKeySize(int keySize) {
    switch (keySize) {
    case 256:
        return EcCurve::nistP256;
    case 384:
        return EcCurve::nistP384;
    case 521:
        return EcCurve::nistP521;
    default:
        throw std::invalid_argument("Unsupported ECDSA key size (expected 256/384/521, got " + std::to_string(keySize) +
                                    ")");
    }
}

QString ecCurveToString(EcCurve curve) {
    switch (curve) {
    case EcCurve::nistP256:
        return QStringLiteral("EcCurve.nistP256");
    case EcCurve::nistP384:
        return QStringLiteral("EcCurve.nistP384");
    case EcCurve::nistP521:
        return QStringLiteral("EcCurve.nistP521");
    }
    return {};
}

GeneratedKeyPair TessikUtils::finishSsh(TessikResultRecord* record, const char* nullText, const char* failedText) {
    // The created key is wrapped without a null test.
    auto key = std::make_shared<SshPrivateKeyHandle>(
        takeResult(record, api().destroyResultSshPrivateKey, nullText, failedText));
    auto publicKey = key->toPublic();
    auto pem = key->toPem();
    const QString pemText = pem->toPemString();
    pem->dispose();
    const QString comment = key->getComment().trimmed();
    GeneratedKeyPair pair;
    pair.privateKey = key;
    pair.publicKey = publicKey;
    pair.privateKeyString = pemText;
    pair.publicKeyString = withComment(publicKey->toOpenSshString().trimmed(), comment);
    pair.comment = comment;
    return pair;
}

GeneratedKeyPair TessikUtils::generateSshRsaKeyPair(size_t bits, const QString& comment, const QString& passphrase) {
    const SliceAlloc pass = SliceAlloc::fromString(passphrase);
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishSsh(tessikFunction(api().generateRsa, "SshPrivateKey_generate_rsa")(bits, pass.ptr(), pass.len(),
                                                                                     note.ptr(), note.len()),
                     "Null result pointer from generate_rsa", "generate_rsa failed");
}

GeneratedKeyPair TessikUtils::generateSshEcKeyPair(const QString& comment, EcCurve curve, const QString& passphrase) {
    const SliceAlloc pass = SliceAlloc::fromString(passphrase);
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishSsh(tessikFunction(api().generateEc, "SshPrivateKey_generate_ec")(ecCurveCode(curve), pass.ptr(),
                                                                                   pass.len(), note.ptr(), note.len()),
                     "Null result pointer from generate_ec", "generate_ec failed");
}

GeneratedKeyPair TessikUtils::generateSshEd25519KeyPair(const QString& comment, const QString& passphrase) {
    const SliceAlloc pass = SliceAlloc::fromString(passphrase);
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishSsh(tessikFunction(api().generateEd25519, "SshPrivateKey_generate_ed25519")(pass.ptr(), pass.len(),
                                                                                             note.ptr(), note.len()),
                     "Null result pointer from generate_ed25519", "generate_ed25519 failed");
}

std::shared_ptr<PuttyPpkHandle> TessikUtils::encryptPuttyPpk(std::shared_ptr<PuttyPpkHandle> handle,
                                                             const QString& passphrase) {
    const SliceAlloc pass = SliceAlloc::fromString(passphrase);
    void* config = tessikFunction(api().puttyEncryptionConfigDefault, "PuttyPpkEncryptionConfig_default")();
    if (config == nullptr) {
        throw TessikException("PuttyPpkEncryptionConfig_default returned null");
    }
    try {
        void* self = handle->pointer();
        void* encrypted =
            takeResult(tessikFunction(api().puttyEncrypt, "PuttyPpk_encrypt")(self, pass.ptr(), pass.len(), config),
                       api().destroyResultPuttyPpk, "Null result pointer from PuttyPpk_encrypt",
                       "PuttyPpk_encrypt failed", "Null PuttyPpk returned from encrypt");
        api().puttyEncryptionConfigDestroy(config);
        handle->dispose();
        return std::make_shared<PuttyPpkHandle>(encrypted);
    } catch (...) {
        api().puttyEncryptionConfigDestroy(config);
        throw;
    }
}

GeneratedKeyPair TessikUtils::finishPutty(TessikResultRecord* record, const char* name, const QString& passphrase) {
    const std::string base = name;
    auto key = std::make_shared<PuttyPpkHandle>(takeResult(record, api().destroyResultPuttyPpk,
                                                           ("Null result pointer from " + base).c_str(),
                                                           (base + " failed").c_str(), "Null PuttyPpk returned"));
    if (!passphrase.isEmpty()) {
        key = encryptPuttyPpk(key, passphrase);
    }
    GeneratedKeyPair pair;
    pair.privateKeyString = key->toPpkString();
    auto publicKey = key->extractPuttyPublicKey();
    pair.publicKeyString = publicKey->toRepr().trimmed();
    pair.comment = key->getComment().trimmed();
    pair.privateKey = key;
    pair.publicKey = publicKey;
    return pair;
}

GeneratedKeyPair TessikUtils::generatePuttyRsaKeyPair(size_t bits, const QString& comment, const QString& passphrase) {
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishPutty(tessikFunction(api().puttyGenerateRsa, "PuttyPpk_generate_rsa")(bits, note.ptr(), note.len()),
                       "PuttyPpk_generate_rsa", passphrase);
}

GeneratedKeyPair TessikUtils::generatePuttyEcKeyPair(const QString& comment, EcCurve curve, const QString& passphrase) {
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishPutty(
        tessikFunction(api().puttyGenerateEc, "PuttyPpk_generate_ec")(ecCurveCode(curve), note.ptr(), note.len()),
        "PuttyPpk_generate_ec", passphrase);
}

GeneratedKeyPair TessikUtils::generatePuttyEd25519KeyPair(const QString& comment, const QString& passphrase) {
    const SliceAlloc note = SliceAlloc::fromString(comment);
    return finishPutty(tessikFunction(api().puttyGenerateEd25519, "PuttyPpk_generate_ed25519")(note.ptr(), note.len()),
                       "PuttyPpk_generate_ed25519", passphrase);
}

QString TessikUtils::publicKeyFromPrivatePem(const QString& pem, const QString& passphrase) {
    const SliceAlloc text = SliceAlloc::fromString(pem);
    const SliceAlloc pass = SliceAlloc::fromString(passphrase);
    void* parsed = parsePem(text);
    auto key = sshKeyFromPem(parsed, pass, "SshPrivateKey_from_pem failed");
    std::shared_ptr<SshPublicKeyHandle> publicKey;
    try {
        publicKey = key->toPublic();
        const QString line = withComment(publicKey->toOpenSshString().trimmed(), key->getComment().trimmed());
        publicKey->dispose();
        key->dispose();
        return line;
    } catch (...) {
        if (publicKey) {
            publicKey->dispose();
        }
        key->dispose();
        throw;
    }
}

PrivateKeyPassphraseRequirement TessikUtils::privateKeyPassphraseRequirement(const QString& pem) {
    try {
        const SliceAlloc text = SliceAlloc::fromString(pem);
        const SliceAlloc pass = SliceAlloc::fromString(QString());
        TessikResultRecord* parsed = tessikFunction(api().pemParse, "Pem_parse")(text.ptr(), text.len());
        if (parsed == nullptr) {
            return PrivateKeyPassphraseRequirement::invalid;
        }
        void* pemObject = parsed->value;
        const bool parsedOk = parsed->ok != 0;
        api().destroyResultPem(parsed);
        if (!parsedOk || pemObject == nullptr) {
            return PrivateKeyPassphraseRequirement::invalid;
        }
        TessikResultRecord* read = api().sshPrivateKeyFromPem(pemObject, pass.ptr(), pass.len());
        api().pemDestroy(pemObject);
        if (read == nullptr) {
            return PrivateKeyPassphraseRequirement::invalid;
        }
        void* key = read->value;
        const bool readOk = read->ok != 0;
        api().destroyResultSshPrivateKey(read);
        if (!readOk) {
            return PrivateKeyPassphraseRequirement::required;
        }
        if (key != nullptr) {
            api().destroyPrivateKey(key);
        }
        return PrivateKeyPassphraseRequirement::notNeeded;
    } catch (...) {
        return PrivateKeyPassphraseRequirement::invalid;
    }
}

QString TessikUtils::puttyPublicKeyFromPpkString(const QString& ppk, const QString& passphrase) {
    std::shared_ptr<PuttyPpkHandle> handle;
    {
        const SliceAlloc text = SliceAlloc::fromString(ppk);
        handle = std::make_shared<PuttyPpkHandle>(takeResult(
            tessikFunction(api().puttyParse, "PuttyPpk_parse")(text.ptr(), text.len()), api().destroyResultPuttyPpk,
            "PuttyPpk_parse returned null", "PuttyPpk_parse failed", "Parsed PuttyPpk pointer is null"));
    }
    if (tessikFunction(api().puttyIsEncrypted, "PuttyPpk_is_encrypted")(handle->pointer()) != 0) {
        if (passphrase.isEmpty()) {
            handle->dispose();
            throw TessikException("PPK is encrypted");
        }
        const SliceAlloc pass = SliceAlloc::fromString(passphrase);
        void* decrypted = nullptr;
        try {
            decrypted = takeResult(
                tessikFunction(api().puttyDecrypt, "PuttyPpk_decrypt")(handle->pointer(), pass.ptr(), pass.len()),
                api().destroyResultPuttyPpk, "PuttyPpk_decrypt returned null", "PuttyPpk_decrypt failed",
                "Null PuttyPpk returned from decrypt");
        } catch (...) {
            handle->dispose();
            throw;
        }
        handle->dispose();
        handle = std::make_shared<PuttyPpkHandle>(decrypted);
    }
    const QString text = handle->extractPuttyPublicKey()->toRepr().trimmed();
    handle->dispose();
    return text;
}

std::shared_ptr<PrivateKeyHandle> TessikUtils::privateKeyFromString(const QString& pem) {
    const SliceAlloc text = SliceAlloc::fromString(pem);
    return std::make_shared<PrivateKeyHandle>(
        takeResult(tessikFunction(api().privateKeyFromPemStr, "PrivateKey_from_pem_str")(text.ptr(), text.len()),
                   api().destroyResultPrivateKey, "PrivateKey_from_pem_str returned null",
                   "PrivateKey_from_pem_str failed", "PrivateKey pointer is null"));
}

QString TessikUtils::convertPrivateKeyToPkcs8(const QString& privateKey) {
    try {
        auto key = privateKeyFromString(privateKey);
        std::shared_ptr<PemHandle> pem;
        try {
            pem = key->toPem();
            const QString text = pem->toPemString();
            pem->dispose();
            key->dispose();
            return text;
        } catch (...) {
            if (pem) {
                pem->dispose();
            }
            key->dispose();
            throw;
        }
    } catch (...) {
        // Not a generic private key: try it as an OpenSSH key without a passphrase.
    }
    const SliceAlloc text = SliceAlloc::fromString(privateKey);
    const SliceAlloc pass = SliceAlloc::fromString(QString());
    void* parsed = parsePem(text);
    auto sshKey = sshKeyFromPem(parsed, pass, "Failed to parse as SSH OpenSSH format");
    std::shared_ptr<PrivateKeyHandle> inner;
    std::shared_ptr<PemHandle> pem;
    try {
        inner = sshKey->toKey();
        pem = inner->toPem();
        const QString result = pem->toPemString();
        pem->dispose();
        inner->dispose();
        sshKey->dispose();
        return result;
    } catch (...) {
        if (pem) {
            pem->dispose();
        }
        if (inner) {
            inner->dispose();
        }
        sshKey->dispose();
        throw;
    }
}

namespace {

// Runs `operation` on a worker thread; its failure is thrown again here, whatever its type.
QCoro::Task<QString> offThread(std::function<QString()> operation) {
    using Outcome = std::variant<QString, std::exception_ptr>;
    QFuture<Outcome> future = QtConcurrent::run([operation = std::move(operation)]() -> Outcome {
        try {
            return operation();
        } catch (...) {
            return std::current_exception();
        }
    });
    Outcome outcome = co_await future;
    if (auto* error = std::get_if<std::exception_ptr>(&outcome))
        std::rethrow_exception(*error);
    co_return std::get<QString>(std::move(outcome));
}

} // namespace

QCoro::Task<QString> TessikUtils::publicKeyFromPrivatePemAsync(QString pem, QString passphrase) {
    return offThread([pem = std::move(pem), passphrase = std::move(passphrase)] {
        return publicKeyFromPrivatePem(pem, passphrase);
    });
}

QCoro::Task<QString> TessikUtils::puttyPublicKeyFromPpkStringAsync(QString ppk, QString passphrase) {
    return offThread([ppk = std::move(ppk), passphrase = std::move(passphrase)] {
        return puttyPublicKeyFromPpkString(ppk, passphrase);
    });
}

} // namespace strovane
