#include "services/general/ssh/ssh_key_service.h"
#include "support/wait.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace strovane;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(SshKeyServiceTest, GeneratedKeysMatchSshKeygen) {
    SshKeyService service;
    const auto pair =
        service.generateSshKey(SSHKeyType::ED25519, SSHKeyFormat::OpenSSH, "me@host", "", SSHKeySize::RSA2048);
    ASSERT_TRUE(pair);
    const QString line = pair->keyPair.publicKeyString;
    EXPECT_TRUE(line.startsWith("ssh-ed25519 "));
    EXPECT_EQ(SshKeyService::getComment(line), "me@host");

    QTemporaryDir dir;
    QFile pub(dir.filePath("k.pub"));
    ASSERT_TRUE(pub.open(QIODevice::WriteOnly));
    pub.write(line.toUtf8() + "\n");
    pub.close();
    // ssh-keygen writes "256 MD5:aa:bb:... comment (ED25519)".
    const QString md5 = run("ssh-keygen", {"-l", "-E", "md5", "-f", pub.fileName()}).section(' ', 1, 1).mid(4);
    ASSERT_FALSE(md5.isEmpty());
    EXPECT_EQ(pair->md5Fingerprint, md5.toUpper());
    EXPECT_EQ(pair->sha256Fingerprint.count(u':'), 31);

    // RFC 4716 back to one line.
    const QString ssh2 = run("ssh-keygen", {"-e", "-f", pub.fileName()});
    ASSERT_TRUE(ssh2.startsWith("---- BEGIN SSH2 PUBLIC KEY ----"));
    EXPECT_EQ(SshKeyService::getOpenSshFromPublicKey(ssh2), line.section(' ', 0, 1));
    const auto [comment, isSsh2] = SshKeyService::extractCommentFromPublicKey(ssh2);
    EXPECT_TRUE(isSsh2);
    EXPECT_TRUE(comment.has_value());

    // The public key of the private key, with no passphrase to ask.
    EXPECT_EQ(test::wait(service.generatePublicKeyFromPrivatePem(pair->keyPair.privateKeyString)).section(' ', 0, 1),
              line.section(' ', 0, 1));

    // ECDSA with an RSA size fails without throwing.
    EXPECT_FALSE(service.generateSshKey(SSHKeyType::ECDSA, SSHKeyFormat::OpenSSH, "c", "", SSHKeySize::RSA2048));
}

TEST(SshKeyServiceTest, BadPublicKeys) {
    struct Case {
        QString key;
        QString error;
    };
    const Case cases[] = {
        {"   ", "Empty public key"},
        {"ssh-dss AAAA", "Unsupported key type: ssh-dss"},
        {"ssh-rsa", "Invalid OpenSSH key format: Invalid OpenSSH public key format"},
        {"ssh-rsa ***", "Invalid OpenSSH key format: Invalid base64 in OpenSSH public key"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SshKeyService::computeAllFingerprintsResult(c.key).error, c.error) << c.key.toStdString();
    EXPECT_EQ(SshKeyService::getOpenSshFromPublicKey("---- BEGIN SSH2 PUBLIC KEY ----\n!!!\n"), QString());
    EXPECT_EQ(SshKeyService::getOpenSshFromPublicKey("ssh-rsa AAAA c"), "ssh-rsa AAAA c");
    EXPECT_EQ(SshKeyService::extractKeyTypeFromBlob("AAAA"), QString());
    EXPECT_EQ(
        SshKeyService::puttyPublicKeyToOpenSsh("---- BEGIN SSH2 PUBLIC KEY ----\nComment: \"x\"\nAAAAB\n", "ssh-rsa"),
        "ssh-rsa AAAAB");
    EXPECT_EQ(SshKeyService::getComment("ssh-rsa AAAA"), std::nullopt);
    EXPECT_EQ(SshKeyService::getComment("ssh-rsa AAAA a b"), "a b");
}
