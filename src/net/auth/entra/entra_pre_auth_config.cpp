#include "net/auth/entra/entra_pre_auth_config.h"

namespace strovane {
namespace {
QUrl endpoint(const QString& host, const QString& tenant, const QString& leaf) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPath(QLatin1Char('/') + tenant + QStringLiteral("/oauth2/v2.0/") + leaf);
    return url;
}
} // namespace

QUrl EntraPreAuthConfig::authorizeEndpoint() const {
    return endpoint(authorityHost, tenantId, QStringLiteral("authorize"));
}

QUrl EntraPreAuthConfig::tokenEndpoint() const {
    return endpoint(authorityHost, tenantId, QStringLiteral("token"));
}

QString EntraPreAuthConfig::impersonationScope() const {
    const QUrl url(serverUrl);
    if (!url.isValid() || url.host().isEmpty()) {
        return serverUrl;
    }
    QString path = url.path(QUrl::FullyEncoded);
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded) + path +
           QStringLiteral("/user_impersonation");
}

QStringList EntraPreAuthConfig::scopes() const {
    return {QStringLiteral("openid"), QStringLiteral("profile"), QStringLiteral("offline_access"),
            impersonationScope()};
}

} // namespace strovane
