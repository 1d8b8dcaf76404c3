#include "services/general/entries/ssh_gateway_secrets_helper.h"

#include "model/connection/generated/ssh_gateway.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

// The wrapper of a protected value; "undecryptable" inside stands for a value under another key.
QString wrap(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"Data", text}, {"Type", 1}}).toJson(QJsonDocument::Compact));
}

struct Calls {
    int encrypted = 0;
};

SshGatewaySecretsHelper::Encrypt encryptWith(Calls& calls) {
    return [&calls](QString text) -> QCoro::Task<QString> {
        ++calls.encrypted;
        co_return wrap(text);
    };
}

QCoro::Task<std::optional<QString>> decrypt(QString text) {
    const QString inner = QJsonDocument::fromJson(text.toUtf8()).object().value("Data").toString();
    if (inner == QLatin1String("undecryptable"))
        co_return std::nullopt;
    co_return inner;
}

cm::SSHGateway gateway(std::optional<QString> password, std::optional<QString> safePassword) {
    cm::SSHGateway g;
    g.setPassword(password);
    g.setSafePassword(safePassword);
    return g;
}

TEST(SshGatewaySecretsHelperTest, SecretsMoveToTheirProtectedMemberWrappedOnce) {
    const QString pem = QStringLiteral("  -----BEGIN OPENSSH PRIVATE KEY-----\nabc\n-----END OPENSSH PRIVATE KEY-----");
    struct Case {
        const char* label;
        std::optional<QString> password;
        std::optional<QString> safePassword;
        std::optional<QString> expectedSafe;
        int encryptions;
    };
    const QList<Case> cases = {
        {"plain password", "p", std::nullopt, wrap("p"), 1},
        {"doubly wrapped password", wrap(wrap("p")), std::nullopt, wrap("p"), 1},
        {"undecryptable wrapped password kept as it is", wrap("undecryptable"), std::nullopt, wrap("undecryptable"), 0},
        {"already protected, nothing plain", std::nullopt, wrap("p"), wrap("p"), 0},
        {"empty plain counts as none", "", std::nullopt, std::nullopt, 0},
        {"a key text in the protected password is left alone", std::nullopt, pem, pem, 0},
        {"four layers unwrap to nothing, so the value stays", wrap(wrap(wrap(wrap("p")))), std::nullopt,
         wrap(wrap(wrap(wrap("p")))), 0},
    };
    for (const Case& c : cases) {
        cm::RecordList list;
        list.append(gateway(c.password, c.safePassword));
        Calls calls;
        wait(SshGatewaySecretsHelper::prepareForSave(&list, encryptWith(calls), decrypt));
        const cm::SSHGateway* g = list.at<cm::SSHGateway>(0);
        EXPECT_EQ(g->safePassword(), c.expectedSafe) << c.label;
        EXPECT_FALSE(g->password()) << c.label;
        EXPECT_EQ(calls.encrypted, c.encryptions) << c.label;
    }

    // A plain private key left in its protected member gets protected; PuTTY files count as keys too.
    for (const QString& key : {pem, QStringLiteral("PuTTY-User-Key-File-3: ssh-ed25519\n...")}) {
        cm::RecordList list;
        cm::SSHGateway g;
        g.setSafePrivateKeyData(key);
        list.append(g);
        list.appendNull();
        Calls calls;
        wait(SshGatewaySecretsHelper::prepareForSave(&list, encryptWith(calls), decrypt));
        EXPECT_EQ(list.at<cm::SSHGateway>(0)->safePrivateKeyData(), wrap(key));
    }
}

TEST(SshGatewaySecretsHelperTest, PlainSecretsForThePolicyCheckInGatewayOrder) {
    cm::RecordList list;
    cm::SSHGateway first = gateway("p1", std::nullopt);
    first.setSafePrivateKeyPassPhrase(wrap("phrase1"));
    list.append(first);
    list.appendNull();
    cm::SSHGateway second = gateway(std::nullopt, wrap(wrap("p2")));
    second.setSafePrivateKeyPassPhrase(QStringLiteral("plain text in the protected member"));
    list.append(second);
    const QList<std::optional<QString>> secrets = wait(SshGatewaySecretsHelper::plaintextSecrets(&list, decrypt));
    EXPECT_EQ(secrets, (QList<std::optional<QString>>{"p1", "phrase1", "p2", std::nullopt}));
}

} // namespace
} // namespace strovane::test
