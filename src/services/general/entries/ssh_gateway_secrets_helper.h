#pragma once

// Before a cloud session entry is saved, every SSH gateway secret moves from its plain member into its protected
// member, wrapped exactly once; and the plain texts of the gateway secrets are given for the password-policy check.
// The caller passes the encryption and decryption.

#include "model/connection/record.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace strovane {

class SshGatewaySecretsHelper {
public:
    SshGatewaySecretsHelper() = delete;

    // A plain text to its protected text; a failure ends the whole operation.
    using Encrypt = std::function<QCoro::Task<QString>(QString)>;
    // A protected text to the text inside it, or nothing when it does not decrypt.
    using Decrypt = std::function<QCoro::Task<std::optional<QString>>(QString)>;

    static constexpr int kMaxUnwrapDepth = 3;

    // `gateways` holds SSHGateway records (null elements skipped); changed in place.
    static QCoro::Task<void> prepareForSave(cm::RecordList* gateways, Encrypt encrypt, Decrypt decrypt);
    // Per gateway, its password then its passphrase, in plain text or nothing.
    static QCoro::Task<QList<std::optional<QString>>> plaintextSecrets(const cm::RecordList* gateways, Decrypt decrypt);
    // A {"Data": ...} wrapper with a "Data" that is not nothing.
    static bool isEncrypted(const QString& text);
    // Begins with a PEM boundary or a PuTTY private-key header.
    static bool looksLikePrivateKey(const QString& text);
};

} // namespace strovane
