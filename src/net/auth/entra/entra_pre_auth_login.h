#pragma once

#include "net/auth/entra/entra_pre_auth_config.h"
#include "net/auth/entra/entra_tokens.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace strovane {

// Where and how long the interactive sign-in listens for the browser's callback.
struct EntraSignInOptions {
    quint16 firstPort = 60370;
    quint16 lastPort = 61370;
    std::chrono::milliseconds timeout{180000};
};

// Signs the user in to Entra ID for a pre-authenticated server (authorization code with PKCE in the
// system browser, a loopback listener as redirect target) and refreshes the tokens. Never throws:
// every failure is logged and gives none.
class EntraPreAuthLogin {
public:
    static QCoro::Task<std::optional<EntraTokens>>
    authorize(EntraPreAuthConfig config, std::optional<QString> loginHint, EntraSignInOptions options = {});
    // None without a refresh token (nothing sent).
    static QCoro::Task<std::optional<EntraTokens>> refresh(EntraPreAuthConfig config, EntraTokens current);

    // 32 random bytes from the secure generator, Base64url without padding (43 characters).
    static QString generateState();
    // PKCE S256: Base64url of the verifier's SHA-256, without padding.
    static QString codeChallenge(const QString& verifier);
    // The page every browser request to the listener gets.
    static QByteArray successPage();

private:
    static QCoro::Task<std::optional<EntraTokens>>
    exchange(EntraPreAuthConfig config, QList<std::pair<QString, QString>> form, std::optional<EntraTokens> previous);
};

} // namespace strovane
