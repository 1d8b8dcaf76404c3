#pragma once

#include "net/auth/entra/entra_pre_auth_config.h"
#include "net/http/http_types.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

// Finds out whether a Zorv server sits behind a Microsoft Entra ID application proxy with
// pre-authentication, reads the proxy's configuration from its sign-in redirect, and recognises the
// answers of such a proxy that ask for a sign-in.
class EntraChallenge {
public:
    // The global cloud's sign-in host: the authority of a stored configuration that names none.
    static constexpr const char* globalAuthorityHost = "login.microsoftonline.com";

    // Follows the server's redirects (at most five requests) until one reaches an Entra ID sign-in
    // endpoint. None when the server answers without one or the probe fails (logged).
    static QCoro::Task<std::optional<EntraPreAuthConfig>> probe(QString serverUrl);
    static std::optional<EntraPreAuthConfig> fromAuthorizeUri(const QUrl& uri, const QString& serverUrl);
    // One of Microsoft's sign-in hosts, or a host under one of its sign-in domains.
    static bool isAuthorityHost(const std::optional<QString>& host);
    // True for an answer from an authority host, a 3xx whose Location host is one, or a 401 whose
    // "www-authenticate" names Microsoft's sign-in domain (case ignored).
    static bool isChallengeResponse(const HttpResponse& response);
    // Tests on loopback name their own authority hosts; empty restores Microsoft's.
    static void setIdentityProviderHostsForTesting(QStringList hosts);
};

} // namespace strovane
