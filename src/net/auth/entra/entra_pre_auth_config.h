#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace strovane {

// Where a Zorv server published behind a Microsoft Entra ID application proxy sends people to sign
// in: the Entra ID sign-in host, the tenant and the published application's client id.
struct EntraPreAuthConfig {
    // Lower case; one of EntraChallenge's authority hosts.
    QString authorityHost;
    // The tenant path segment of the proxy's redirect (letters, digits, "." and "-" only).
    QString tenantId;
    QString clientId;
    // The server's address as given; empty when unknown.
    QString serverUrl;

    QUrl authorizeEndpoint() const;
    QUrl tokenEndpoint() const;
    // The scope that asks for a token for the published application, whose Application ID URI is the
    // server's external address.
    QString impersonationScope() const;
    QStringList scopes() const;
    QString joinedScopes() const { return scopes().join(QLatin1Char(' ')); }

    bool operator==(const EntraPreAuthConfig&) const = default;
};

} // namespace strovane
