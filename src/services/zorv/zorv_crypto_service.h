#pragma once

// The two symmetric operations used with the session key of a server sign-in (the claim
// "Quorlen.SessionKey" of the access token). The names are the server's; the algorithm is the
// cryptography library's.

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace strovane::zorv {

class ZORVCryptoService {
public:
    // Base64 ciphertext of the UTF-8 text under the key bytes; nothing when the library fails.
    static QCoro::Task<std::optional<QString>> aesEncrypt(QString plainText, QByteArray secretKey);
    // Decrypts with the current data source's session key; nothing without source, token, claim or on failure.
    static QCoro::Task<std::optional<QString>> rsaDecrypt(QString cipherText);
    // The session key claim of the current data source's stored access token; nothing when missing.
    static QCoro::Task<std::optional<QString>> currentSessionKey();
};

class ZorvLogService {
public:
    // Both send and forget: no status test, nothing returned, nothing logged here.
    static QCoro::Task<void> postGatewayLog(QString entryId, QString gatewayId, QString gatewaySessionId);
    // Throws std::invalid_argument ("recordingGatewaySessionID cannot be null") without an id.
    static QCoro::Task<void> postFlagAsClosed(std::optional<QString> gatewaySessionId);
};

} // namespace strovane::zorv
