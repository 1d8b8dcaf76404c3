#include "core/crypto/tessik_utils.h"
#include "support/wait.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace strovane {
namespace {

// Key files made and checked by the real ssh-keygen and puttygen.
class KeyInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("ssh-keygen").isEmpty() ||
            QStandardPaths::findExecutable("puttygen").isEmpty()) {
            GTEST_SKIP() << "ssh-keygen and puttygen are installed by scripts/install-deps.sh";
        }
    }

    QString path(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }

    QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
        QProcess process;
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(program, args);
        process.closeWriteChannel();
        process.waitForFinished(60000);
        if (exitCode != nullptr) {
            *exitCode = process.exitCode();
        } else {
            EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << " " << args.join(' ').toStdString() << ": "
                                             << process.readAllStandardError().toStdString();
        }
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    void writeFile(const QString& name, const QString& text) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file.write(text.toUtf8());
    }

    QString readFile(const QString& name) {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The Base64 blob of an OpenSSH public key line.
    static QString blob(const QString& line) { return line.section(QLatin1Char(' '), 1, 1); }

    // The Base64 line of a PuTTY public key text.
    static QString puttyBlob(const QString& text) {
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.startsWith(QLatin1String("----")) && !line.contains(QLatin1Char(':')) && !line.isEmpty()) {
                return line.trimmed();
            }
        }
        return {};
    }

    QTemporaryDir dir;
};

struct KeyType {
    const char* sshKeygenType;
    const char* bits;
};
const KeyType keyTypes[] = {{"ed25519", nullptr}, {"ecdsa", "384"}, {"rsa", "2048"}};

TEST_F(KeyInteropTest, ReadsKeysMadeBySshKeygen) {
    for (const KeyType& type : keyTypes) {
        for (const QString& passphrase : {QString(), QStringLiteral("correct horse")}) {
            const QString name = QStringLiteral("%1_%2").arg(type.sshKeygenType).arg(passphrase.isEmpty());
            QStringList args{"-q", "-t", type.sshKeygenType, "-N", passphrase, "-C", "me@host", "-f", path(name)};
            if (type.bits) {
                args << "-b" << type.bits;
            }
            run("ssh-keygen", args);
            const QString pem = readFile(name);
            const QString expected = readFile(name + ".pub").trimmed();
            EXPECT_EQ(TessikUtils::publicKeyFromPrivatePem(pem, passphrase), expected) << name.toStdString();
            EXPECT_EQ(TessikUtils::privateKeyPassphraseRequirement(pem),
                      passphrase.isEmpty() ? PrivateKeyPassphraseRequirement::notNeeded
                                           : PrivateKeyPassphraseRequirement::required);
            if (!passphrase.isEmpty()) {
                EXPECT_THROW(TessikUtils::publicKeyFromPrivatePem(pem, "wrong"), TessikException);
                try {
                    TessikUtils::convertPrivateKeyToPkcs8(pem);
                    ADD_FAILURE() << "a protected key converted without its passphrase";
                } catch (const TessikException& error) {
                    EXPECT_STREQ(error.what(), "Failed to parse as SSH OpenSSH format");
                }
            } else {
                const QString pkcs8 = TessikUtils::convertPrivateKeyToPkcs8(pem);
                EXPECT_TRUE(pkcs8.startsWith("-----BEGIN PRIVATE KEY-----")) << name.toStdString();
                // The PKCS #8 form reads back as the same key (first attempt: a generic key).
                writeFile(name + ".p8", pkcs8);
                EXPECT_EQ(blob(TessikUtils::publicKeyFromPrivatePem(pkcs8)), blob(expected));
                if (QLatin1String(type.sshKeygenType) !=
                    QLatin1String("ed25519")) { // ssh-keygen reads no PKCS #8 Ed25519
                    EXPECT_EQ(blob(run("ssh-keygen", {"-y", "-f", path(name + ".p8")})), blob(expected));
                }
                EXPECT_EQ(TessikUtils::convertPrivateKeyToPkcs8(pkcs8), pkcs8);
            }
        }
    }
}

TEST_F(KeyInteropTest, ReadsLegacyPemKeys) {
    for (const QString& passphrase : {QString(), QStringLiteral("legacy pass")}) {
        const QString name = QStringLiteral("legacy%1").arg(passphrase.isEmpty());
        run("ssh-keygen", {"-q", "-t", "ecdsa", "-m", "PEM", "-N", passphrase, "-f", path(name)});
        const QString pem = readFile(name);
        ASSERT_TRUE(pem.startsWith("-----BEGIN EC PRIVATE KEY-----"));
        const QString expected = readFile(name + ".pub");
        EXPECT_EQ(blob(TessikUtils::publicKeyFromPrivatePem(pem, passphrase)), blob(expected));
        EXPECT_EQ(TessikUtils::privateKeyPassphraseRequirement(pem), passphrase.isEmpty()
                                                                         ? PrivateKeyPassphraseRequirement::notNeeded
                                                                         : PrivateKeyPassphraseRequirement::required);
        if (passphrase.isEmpty()) {
            EXPECT_TRUE(TessikUtils::convertPrivateKeyToPkcs8(pem).startsWith("-----BEGIN PRIVATE KEY-----"));
        } else {
            EXPECT_THROW(TessikUtils::publicKeyFromPrivatePem(pem, "wrong"), TessikException);
        }
    }
}

TEST_F(KeyInteropTest, SshKeygenReadsOurKeys) {
    const QString passphrase = QStringLiteral("pässphrase");
    const GeneratedKeyPair pairs[] = {
        TessikUtils::generateSshEd25519KeyPair("ours ed", passphrase),
        TessikUtils::generateSshEcKeyPair("  ", EcCurve::nistP256, QString()),
        TessikUtils::generateSshEcKeyPair("ours 521", EcCurve::nistP521, passphrase),
        TessikUtils::generateSshRsaKeyPair(2048, "ours rsa", QString()),
    };
    int index = 0;
    for (const GeneratedKeyPair& pair : pairs) {
        const QString name = QStringLiteral("ours%1").arg(index++);
        writeFile(name, pair.privateKeyString);
        const bool protectedKey = pair.comment != QString() && pair.comment != "ours rsa";
        const QString derived =
            run("ssh-keygen", {"-y", "-P", protectedKey ? passphrase : QString(), "-f", path(name)});
        EXPECT_EQ(derived, pair.publicKeyString) << name.toStdString();
        EXPECT_FALSE(pair.publicKeyString.endsWith(QLatin1Char(' ')));
        EXPECT_EQ(TessikUtils::privateKeyPassphraseRequirement(pair.privateKeyString),
                  protectedKey ? PrivateKeyPassphraseRequirement::required
                               : PrivateKeyPassphraseRequirement::notNeeded);
    }
    EXPECT_EQ(pairs[1].comment, QString()); // a blank comment counts as none
    EXPECT_EQ(pairs[1].publicKeyString.count(QLatin1Char(' ')), 1);
}

TEST_F(KeyInteropTest, ReadsKeysMadeByPuttygen) {
    writeFile("pass", "secret words");
    for (const KeyType& type : keyTypes) {
        const QString name = QStringLiteral("%1.ppk").arg(type.sshKeygenType);
        QStringList args{"-q", "-t",       type.sshKeygenType, "-C",        "putty key",
                         "-o", path(name), "--new-passphrase", path("pass")};
        if (type.bits) {
            args << "-b" << type.bits;
        }
        run("puttygen", args);
        const QString expected =
            run("puttygen", {path(name), "-O", "public-openssh", "--old-passphrase", path("pass")});
        const QString ppk = readFile(name);
        EXPECT_EQ(puttyBlob(TessikUtils::puttyPublicKeyFromPpkString(ppk, "secret words")), blob(expected));
        try {
            TessikUtils::puttyPublicKeyFromPpkString(ppk);
            ADD_FAILURE() << "an encrypted key file was read without a passphrase";
        } catch (const TessikException& error) {
            EXPECT_STREQ(error.what(), "PPK is encrypted");
        }
        EXPECT_THROW(TessikUtils::puttyPublicKeyFromPpkString(ppk, "wrong"), TessikException);
    }
    // Version 2 files still in use are read too.
    run("puttygen", {"-q", "-t", "ed25519", "-C", "old", "-o", path("v2.ppk"), "--ppk-param", "version=2",
                     "--new-passphrase", path("pass")});
    writeFile("empty", "");
    for (const char* version : {"version=2", "version=3"}) {
        const QString name = QStringLiteral("plain-%1.ppk").arg(QLatin1String(version));
        run("puttygen", {"-q", "-t", "ecdsa", "-b", "256", "-C", "plain", "-o", path(name), "--ppk-param", version,
                         "--new-passphrase", path("empty")});
        EXPECT_EQ(puttyBlob(TessikUtils::puttyPublicKeyFromPpkString(readFile(name))),
                  blob(run("puttygen", {path(name), "-O", "public-openssh"})))
            << version;
    }
    const QString v2 = readFile("v2.ppk");
    ASSERT_TRUE(v2.startsWith("PuTTY-User-Key-File-2"));
    EXPECT_EQ(puttyBlob(TessikUtils::puttyPublicKeyFromPpkString(v2, "secret words")),
              blob(run("puttygen", {path("v2.ppk"), "-O", "public-openssh", "--old-passphrase", path("pass")})));
}

TEST_F(KeyInteropTest, PuttygenReadsOurKeyFiles) {
    writeFile("pass", "our passphrase");
    const GeneratedKeyPair pairs[] = {
        TessikUtils::generatePuttyEd25519KeyPair("ed comment", "our passphrase"),
        TessikUtils::generatePuttyEcKeyPair("ec comment", EcCurve::nistP384, QString()),
        TessikUtils::generatePuttyRsaKeyPair(2048, "rsa comment", "our passphrase"),
    };
    int index = 0;
    for (const GeneratedKeyPair& pair : pairs) {
        const QString name = QStringLiteral("ours%1.ppk").arg(index++);
        writeFile(name, pair.privateKeyString);
        const bool encrypted = pair.privateKeyString.contains("Encryption: aes256-cbc");
        EXPECT_EQ(encrypted, index != 2);
        QStringList passArgs;
        if (encrypted) {
            passArgs << "--old-passphrase" << path("pass");
        }
        const QString openssh = run("puttygen", QStringList{path(name), "-O", "public-openssh"} + passArgs);
        EXPECT_EQ(blob(openssh), puttyBlob(pair.publicKeyString)) << name.toStdString();
        EXPECT_TRUE(openssh.endsWith(pair.comment));
        // The private part converts to a key that ssh-keygen accepts.
        run("puttygen", QStringList{path(name), "-O", "private-openssh", "-o", path(name + ".pem")} + passArgs);
        EXPECT_EQ(blob(run("ssh-keygen", {"-y", "-P", encrypted ? "our passphrase" : "", "-f", path(name + ".pem")})),
                  blob(openssh));
        EXPECT_EQ(puttyBlob(TessikUtils::puttyPublicKeyFromPpkString(pair.privateKeyString, "our passphrase")),
                  blob(openssh));
        EXPECT_FALSE(pair.publicKeyString.contains(pair.comment));
    }
}

TEST(TessikUtilsTest, EcCurveFromKeySize) {
    EXPECT_EQ(ecCurveFromKeySize(256), EcCurve::nistP256);
    EXPECT_EQ(ecCurveFromKeySize(384), EcCurve::nistP384);
    EXPECT_EQ(ecCurveFromKeySize(521), EcCurve::nistP521);
    EXPECT_EQ(ecCurveToString(EcCurve::nistP384), QStringLiteral("EcCurve.nistP384"));
    for (int size : {255, 257, 383, 385, 520, 522}) {
        try {
            ecCurveFromKeySize(size);
            ADD_FAILURE() << size;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Unsupported ECDSA key size (expected 256/384/521, got " + std::to_string(size) + ")");
        }
    }
}

TEST(TessikUtilsTest, DamagedInputFailsCleanly) {
    const GeneratedKeyPair ssh = TessikUtils::generateSshEd25519KeyPair("c", QString());
    const GeneratedKeyPair putty = TessikUtils::generatePuttyEd25519KeyPair("c", QString());
    EXPECT_EQ(TessikUtils::privateKeyPassphraseRequirement("not a key"), PrivateKeyPassphraseRequirement::invalid);
    EXPECT_EQ(
        TessikUtils::privateKeyPassphraseRequirement("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n"),
        PrivateKeyPassphraseRequirement::required);

    QString truncated = ssh.privateKeyString;
    truncated.remove(80, 40);
    EXPECT_THROW(TessikUtils::publicKeyFromPrivatePem(truncated), TessikException);
    EXPECT_THROW(TessikUtils::convertPrivateKeyToPkcs8("garbage"), TessikException);

    QString tampered = putty.privateKeyString;
    const qsizetype at = tampered.indexOf("Private-Lines: 1\n") + 17;
    tampered[at] = tampered[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_THROW(TessikUtils::puttyPublicKeyFromPpkString(tampered), TessikException);
    EXPECT_THROW(TessikUtils::puttyPublicKeyFromPpkString("PuTTY-User-Key-File-3: ssh-rsa\n"), TessikException);
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

// The real library with counters around the PuTTY encryption calls.
int configDefaults = 0;
int encrypts = 0;
const TessikApi* realApi = nullptr;
void* countingConfigDefault() {
    ++configDefaults;
    return realApi->puttyEncryptionConfigDefault();
}
TessikResultRecord* countingEncrypt(const void* ppk, const char* pass, size_t len, const void* config) {
    ++encrypts;
    return realApi->puttyEncrypt(ppk, pass, len, config);
}

TEST(TessikUtilsTest, PuttyGeneratorsEncryptOnlyWithAPassphrase) {
    realApi = &TessikLibrary::api();
    TessikApi counting = *realApi;
    counting.puttyEncryptionConfigDefault = countingConfigDefault;
    counting.puttyEncrypt = countingEncrypt;
    TessikLibrary::setApiForTesting(&counting);
    const GeneratedKeyPair plain = TessikUtils::generatePuttyEd25519KeyPair("c", QString());
    EXPECT_EQ(configDefaults + encrypts, 0);
    const GeneratedKeyPair locked = TessikUtils::generatePuttyEd25519KeyPair("c", "pw");
    EXPECT_EQ(configDefaults, 1);
    EXPECT_EQ(encrypts, 1);
    EXPECT_TRUE(locked.privateKeyString.contains("Encryption: aes256-cbc"));
    EXPECT_FALSE(plain.privateKeyString.contains("Encryption: aes256-cbc"));
    TessikLibrary::setApiForTesting(nullptr);
}

TEST(TessikUtilsTest, DisposedHandleRaisesFreed) {
    GeneratedKeyPair pair = TessikUtils::generateSshEd25519KeyPair("c", QString());
    auto key = std::get<std::shared_ptr<SshPrivateKeyHandle>>(pair.privateKey);
    key->dispose();
    try {
        key->getComment();
        FAIL();
    } catch (const TessikStateError& error) {
        EXPECT_STREQ(error.what(), "freed");
    }
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

QString rewrap(const QString& label, const QByteArray& data) {
    QString text = "-----BEGIN " + label + "-----\n";
    const QString body = QString::fromLatin1(data.toBase64());
    for (qsizetype i = 0; i < body.size(); i += 70) {
        text += body.mid(i, 70) + "\n";
    }
    return text + "-----END " + label + "-----\n";
}

QByteArray pemBody(const QString& pem) {
    QStringList lines = pem.split('\n', Qt::SkipEmptyParts);
    lines.removeFirst();
    lines.removeLast();
    return QByteArray::fromBase64(lines.join("").toLatin1());
}

// Every truncation and every flipped byte of a key file is refused cleanly or read as a key.
TEST(TessikUtilsTest, DamagedKeyFilesNeverCrash) {
    for (const GeneratedKeyPair& pair : {TessikUtils::generateSshEd25519KeyPair("c", QString()),
                                         TessikUtils::generateSshEcKeyPair("c", EcCurve::nistP256, QString())}) {
        const QByteArray data = pemBody(pair.privateKeyString);
        ASSERT_FALSE(data.isEmpty());
        for (qsizetype i = 0; i < data.size(); ++i) {
            QByteArray flipped = data;
            flipped[i] = char(flipped[i] ^ 0x5A);
            for (const QByteArray& damaged : {data.left(i), flipped}) {
                try {
                    const QString line = TessikUtils::publicKeyFromPrivatePem(rewrap("OPENSSH PRIVATE KEY", damaged));
                    EXPECT_FALSE(line.isEmpty());
                } catch (const TessikException&) {
                }
            }
        }
    }
    const QString ppk = TessikUtils::generatePuttyEcKeyPair("c", EcCurve::nistP256, QString()).privateKeyString;
    for (qsizetype i = 0; i < ppk.size(); ++i) {
        try {
            TessikUtils::puttyPublicKeyFromPpkString(ppk.left(i));
        } catch (const TessikException&) {
        }
    }
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

QByteArray sshString(const QByteArray& bytes) {
    QByteArray out(4, '\0');
    const quint32 n = quint32(bytes.size());
    out[0] = char(n >> 24);
    out[1] = char(n >> 16);
    out[2] = char(n >> 8);
    out[3] = char(n);
    return out + bytes;
}

// The parts of an unencrypted version 3 PuTTY key file, written back with a valid MAC.
struct PlainPpk {
    QString algorithm;
    QString comment;
    QByteArray publicBlob;
    QByteArray privateBlob;

    static PlainPpk read(const QString& text) {
        PlainPpk f;
        const QStringList lines = text.split('\n');
        auto block = [&](qsizetype at) {
            const int count = lines[at].section(": ", 1).toInt();
            return QByteArray::fromBase64(lines.mid(at + 1, count).join("").toLatin1());
        };
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith("PuTTY-User-Key-File-3: "))
                f.algorithm = lines[i].section(": ", 1);
            else if (lines[i].startsWith("Comment: "))
                f.comment = lines[i].section(": ", 1);
            else if (lines[i].startsWith("Public-Lines: "))
                f.publicBlob = block(i);
            else if (lines[i].startsWith("Private-Lines: "))
                f.privateBlob = block(i);
        }
        return f;
    }

    QString text() const {
        auto wrapped = [](const QByteArray& data) {
            const QString b64 = QString::fromLatin1(data.toBase64());
            QStringList lines;
            for (qsizetype i = 0; i < b64.size(); i += 64)
                lines << b64.mid(i, 64);
            return QString::number(lines.size()) + "\n" + lines.join('\n') + "\n";
        };
        const QByteArray macInput = sshString(algorithm.toUtf8()) + sshString("none") + sshString(comment.toUtf8()) +
                                    sshString(publicBlob) + sshString(privateBlob);
        const QByteArray mac = QMessageAuthenticationCode::hash(macInput, QByteArray(), QCryptographicHash::Sha256);
        return "PuTTY-User-Key-File-3: " + algorithm + "\nEncryption: none\nComment: " + comment +
               "\nPublic-Lines: " + wrapped(publicBlob) + "Private-Lines: " + wrapped(privateBlob) +
               "Private-MAC: " + QString::fromLatin1(mac.toHex()) + "\n";
    }
};

void expectRefused(const std::function<void()>& read, const char* text, const char* name) {
    try {
        read();
        ADD_FAILURE() << name << ": read a key whose public part is not its own";
    } catch (const TessikException& error) {
        EXPECT_STREQ(error.what(), text) << name;
    }
}

TEST(TessikUtilsTest, KeysWhosePublicPartIsNotTheirOwnAreRefused) {
    // A PEM ECDSA key carrying another key's public point.
    const QByteArray mine = pemBody(TessikUtils::convertPrivateKeyToPkcs8(
        TessikUtils::generateSshEcKeyPair("c", EcCurve::nistP256, QString()).privateKeyString));
    const QByteArray other = pemBody(TessikUtils::convertPrivateKeyToPkcs8(
        TessikUtils::generateSshEcKeyPair("c", EcCurve::nistP256, QString()).privateKeyString));
    const QByteArray pointTag("\x03\x42\x00\x04", 4);
    ASSERT_GT(mine.indexOf(pointTag), 0);
    ASSERT_GT(other.indexOf(pointTag), 0);
    QByteArray swapped = mine;
    swapped.replace(mine.indexOf(pointTag), 68, other.mid(other.indexOf(pointTag), 68));
    ASSERT_NE(swapped, mine);
    const QString pem = rewrap("PRIVATE KEY", swapped);
    EXPECT_FALSE(TessikUtils::publicKeyFromPrivatePem(rewrap("PRIVATE KEY", mine)).isEmpty());
    expectRefused([&] { TessikUtils::publicKeyFromPrivatePem(pem); }, "SshPrivateKey_from_pem failed", "EC PEM");
    EXPECT_THROW(TessikUtils::convertPrivateKeyToPkcs8(pem), TessikException);

    // PuTTY files: trailing bytes in the public blob, a curve other than the declared one, and
    // another RSA key's public part.
    const PlainPpk ec =
        PlainPpk::read(TessikUtils::generatePuttyEcKeyPair("c", EcCurve::nistP256, QString()).privateKeyString);
    EXPECT_FALSE(TessikUtils::puttyPublicKeyFromPpkString(ec.text()).isEmpty());
    PlainPpk trailing = ec;
    trailing.publicBlob += QByteArray(4, '\0');

    PlainPpk otherCurve =
        PlainPpk::read(TessikUtils::generatePuttyEcKeyPair("c", EcCurve::nistP384, QString()).privateKeyString);
    otherCurve.algorithm = "ecdsa-sha2-nistp256";
    otherCurve.publicBlob.replace("ecdsa-sha2-nistp384", "ecdsa-sha2-nistp256");

    PlainPpk rsa = PlainPpk::read(TessikUtils::generatePuttyRsaKeyPair(1024, "c", QString()).privateKeyString);
    rsa.publicBlob =
        PlainPpk::read(TessikUtils::generatePuttyRsaKeyPair(1024, "c", QString()).privateKeyString).publicBlob;

    const std::pair<const char*, PlainPpk> cases[] = {
        {"trailing bytes", trailing}, {"other curve", otherCurve}, {"other RSA public part", rsa}};
    for (const auto& [name, file] : cases) {
        const QString text = file.text();
        expectRefused([&] { TessikUtils::puttyPublicKeyFromPpkString(text); }, "PuttyPpk_parse failed", name);
    }
}

// Key derivation paid before the passphrase is checked: files as ssh-keygen and puttygen write
// them, even with strong settings, read; a file asking for more is refused without deriving.
TEST_F(KeyInteropTest, KeyDerivationCostOfAFileIsCapped) {
    run("ssh-keygen", {"-q", "-t", "ed25519", "-a", "100", "-N", "pw", "-f", path("strong")});
    EXPECT_FALSE(TessikUtils::publicKeyFromPrivatePem(readFile("strong"), "pw").isEmpty());
    run("ssh-keygen", {"-q", "-t", "ed25519", "-a", "257", "-N", "pw", "-f", path("hostile")});
    expectRefused([&] { TessikUtils::publicKeyFromPrivatePem(readFile("hostile"), "pw"); },
                  "SshPrivateKey_from_pem failed", "bcrypt rounds");

    writeFile("pass", "pw");
    run("puttygen", {"-q", "-t", "ed25519", "-o", path("strong.ppk"), "--ppk-param", "memory=8192,passes=32",
                     "--new-passphrase", path("pass")});
    EXPECT_FALSE(TessikUtils::puttyPublicKeyFromPpkString(readFile("strong.ppk"), "pw").isEmpty());
    run("puttygen", {"-q", "-t", "ed25519", "-o", path("hostile.ppk"), "--ppk-param", "memory=262152,passes=1",
                     "--new-passphrase", path("pass")});
    expectRefused([&] { TessikUtils::puttyPublicKeyFromPpkString(readFile("hostile.ppk"), "pw"); },
                  "PuttyPpk_decrypt failed", "Argon2 memory");
    // Passes beyond the budget at the default memory, rewritten rather than made (that would
    // cost the derivation).
    QString longer = readFile("strong.ppk");
    ASSERT_TRUE(longer.contains("Argon2-Passes: 32"));
    longer.replace("Argon2-Passes: 32", "Argon2-Passes: 129");
    expectRefused([&] { TessikUtils::puttyPublicKeyFromPpkString(longer, "pw"); }, "PuttyPpk_decrypt failed",
                  "Argon2 passes");
}

} // namespace
} // namespace strovane

namespace strovane {
namespace {

TEST(TessikUtilsTest, ProtectedKeysOpenOnAWorkerThread) {
    const GeneratedKeyPair ssh = TessikUtils::generateSshEd25519KeyPair("c", "pw");
    const GeneratedKeyPair putty = TessikUtils::generatePuttyEd25519KeyPair("c", "pw");
    EXPECT_EQ(test::wait(TessikUtils::publicKeyFromPrivatePemAsync(ssh.privateKeyString, "pw")), ssh.publicKeyString);
    EXPECT_EQ(test::wait(TessikUtils::puttyPublicKeyFromPpkStringAsync(putty.privateKeyString, "pw")),
              putty.publicKeyString);
    // Failures arrive as the synchronous operations raise them.
    try {
        test::wait(TessikUtils::puttyPublicKeyFromPpkStringAsync(putty.privateKeyString));
        ADD_FAILURE() << "an encrypted key file was read without a passphrase";
    } catch (const TessikException& error) {
        EXPECT_STREQ(error.what(), "PPK is encrypted");
    }
    EXPECT_THROW(test::wait(TessikUtils::publicKeyFromPrivatePemAsync(ssh.privateKeyString, "wrong")), TessikException);
}

} // namespace
} // namespace strovane
