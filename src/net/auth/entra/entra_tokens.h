#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace strovane {

// A stored token set with a value of the wrong type. The message names the key, never a value.
class EntraTokenFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The Entra ID token set of one server's pre-authentication.
struct EntraTokens {
    QString accessToken;
    std::optional<QString> refreshToken;
    // Unverified: it only names the user (login hint, diagnostics), it never decides anything.
    std::optional<QString> idToken;
    // None when the token reply gave no usable lifetime.
    std::optional<QDateTime> expiresAt;
    std::optional<QString> preferredUsername;

    // None without a non-empty access token. Missing refresh and ID tokens (and so the user name)
    // are taken from `previous`.
    static std::optional<EntraTokens>
    fromTokenResponse(const QJsonObject& reply, const std::optional<EntraTokens>& previous, const QDateTime& now);
    // None for no object or no access token; throws EntraTokenFormatError for an optional value
    // that is present but not text.
    static std::optional<EntraTokens> fromStorage(const std::optional<QJsonObject>& stored);
    QJsonObject toStorage() const;
    // Due from 60 seconds before expiry; never without an expiry.
    bool needsRefresh(const QDateTime& now) const;

    bool operator==(const EntraTokens&) const = default;

private:
    static std::optional<QString> usernameFrom(const std::optional<QString>& idToken);
};

} // namespace strovane
