#include "services/general/entries/ssh_gateway_secrets_helper.h"

#include "core/helpers/string_helper.h"
#include "model/connection/generated/ssh_gateway.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace strovane {

namespace {

using Getter = std::optional<QString> (cm::SSHGateway::*)() const;
using Setter = void (cm::SSHGateway::*)(std::optional<QString>);

QString withoutLeadingSpace(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

// The text inside a protected value, peeled at most three times; nothing when it does not come out plain.
QCoro::Task<std::optional<QString>> unwrapFully(QString value, SshGatewaySecretsHelper::Decrypt decrypt) {
    std::optional<QString> current = value;
    for (int i = 0;
         i < SshGatewaySecretsHelper::kMaxUnwrapDepth && current && SshGatewaySecretsHelper::isEncrypted(*current);
         ++i) {
        auto step = decrypt(*current);
        current = co_await std::move(step);
    }
    if (!current || SshGatewaySecretsHelper::isEncrypted(*current))
        co_return std::nullopt;
    co_return current;
}

QCoro::Task<std::optional<QString>> protectedValue(std::optional<QString> plain, std::optional<QString> stored,
                                                   bool keyTest, SshGatewaySecretsHelper::Encrypt encrypt,
                                                   SshGatewaySecretsHelper::Decrypt decrypt) {
    if (plain && !plain->isEmpty()) {
        if (!SshGatewaySecretsHelper::isEncrypted(*plain)) {
            auto wrap = encrypt(*plain);
            co_return co_await std::move(wrap);
        }
        auto unwrap = unwrapFully(*plain, decrypt);
        const std::optional<QString> inner = co_await std::move(unwrap);
        if (!inner)
            co_return plain;
        auto wrap = encrypt(*inner);
        co_return co_await std::move(wrap);
    }
    if (stored && !SshGatewaySecretsHelper::isEncrypted(*stored) && keyTest &&
        SshGatewaySecretsHelper::looksLikePrivateKey(*stored)) {
        auto wrap = encrypt(*stored);
        co_return co_await std::move(wrap);
    }
    co_return stored;
}

QCoro::Task<std::optional<QString>> plainText(std::optional<QString> plain, std::optional<QString> stored,
                                              SshGatewaySecretsHelper::Decrypt decrypt) {
    if (plain && !plain->isEmpty()) {
        if (!SshGatewaySecretsHelper::isEncrypted(*plain))
            co_return plain;
        auto unwrap = unwrapFully(*plain, decrypt);
        co_return co_await std::move(unwrap);
    }
    if (stored && SshGatewaySecretsHelper::isEncrypted(*stored)) {
        auto unwrap = unwrapFully(*stored, decrypt);
        co_return co_await std::move(unwrap);
    }
    co_return std::nullopt;
}

struct Pair {
    Getter plain;
    Setter setPlain;
    Getter stored;
    Setter setStored;
    bool keyTest;
};

const Pair kPairs[] = {
    {&cm::SSHGateway::password, &cm::SSHGateway::setPassword, &cm::SSHGateway::safePassword,
     &cm::SSHGateway::setSafePassword, false},
    {&cm::SSHGateway::privateKeyPassPhrase, &cm::SSHGateway::setPrivateKeyPassPhrase,
     &cm::SSHGateway::safePrivateKeyPassPhrase, &cm::SSHGateway::setSafePrivateKeyPassPhrase, false},
    {&cm::SSHGateway::privateKeyData, &cm::SSHGateway::setPrivateKeyData, &cm::SSHGateway::safePrivateKeyData,
     &cm::SSHGateway::setSafePrivateKeyData, true},
};

} // namespace

bool SshGatewaySecretsHelper::isEncrypted(const QString& text) {
    if (!withoutLeadingSpace(text).startsWith(u'{'))
        return false;
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(text);
    if (!decoded.isObject())
        return false;
    const QJsonValue data = decoded.toObject().value(QStringLiteral("Data"));
    return !data.isUndefined() && !data.isNull();
}

bool SshGatewaySecretsHelper::looksLikePrivateKey(const QString& text) {
    static const QRegularExpression pem(QStringLiteral("^-----BEGIN [^-]*-----"));
    const QString start = withoutLeadingSpace(text);
    return pem.match(start).hasMatch() || start.startsWith(QLatin1String("PuTTY-User-Key-File"));
}

QCoro::Task<void> SshGatewaySecretsHelper::prepareForSave(cm::RecordList* gateways, Encrypt encrypt, Decrypt decrypt) {
    if (!gateways)
        co_return;
    for (size_t i = 0; i < gateways->size(); ++i) {
        cm::SSHGateway* gateway = gateways->at<cm::SSHGateway>(i);
        if (!gateway)
            continue;
        for (const Pair& pair : kPairs) {
            auto compute =
                protectedValue((gateway->*pair.plain)(), (gateway->*pair.stored)(), pair.keyTest, encrypt, decrypt);
            std::optional<QString> value = co_await std::move(compute);
            (gateway->*pair.setStored)(std::move(value));
            (gateway->*pair.setPlain)(std::nullopt);
        }
    }
}

QCoro::Task<QList<std::optional<QString>>> SshGatewaySecretsHelper::plaintextSecrets(const cm::RecordList* gateways,
                                                                                     Decrypt decrypt) {
    QList<std::optional<QString>> out;
    if (!gateways)
        co_return out;
    for (size_t i = 0; i < gateways->size(); ++i) {
        const cm::SSHGateway* gateway = gateways->at<cm::SSHGateway>(i);
        if (!gateway)
            continue;
        for (int p = 0; p < 2; ++p) {
            auto read = plainText((gateway->*kPairs[p].plain)(), (gateway->*kPairs[p].stored)(), decrypt);
            std::optional<QString> text = co_await std::move(read);
            out.append(std::move(text));
        }
    }
    co_return out;
}

} // namespace strovane
