#include "net/auth/entra/entra_challenge.h"

#include "core/log/log_helper.h"
#include "net/http/http_client.h"
#include "net/transport/dio_client_factory.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include <stdexcept>

namespace strovane {
namespace {

QStringList& testHosts() {
    static QStringList hosts;
    return hosts;
}

// Microsoft's sign-in hosts: the global cloud, US Government, Germany and the two of China.
const QStringList kAuthorityHosts = {
    QStringLiteral("login.microsoftonline.com"), QStringLiteral("login.microsoftonline.us"),
    QStringLiteral("login.microsoftonline.de"), QStringLiteral("login.chinacloudapi.cn"),
    QStringLiteral("login.partner.microsoftonline.cn")};
// Their sign-in domains, in the same order of clouds.
const QStringList kAuthorityDomains = {QStringLiteral("microsoftonline.com"), QStringLiteral("microsoftonline.us"),
                                       QStringLiteral("microsoftonline.de"), QStringLiteral("microsoftonline.cn")};
// The global sign-in domain without its top-level part, as proxies name it in "www-authenticate".
const QLatin1String kChallengeLabel("microsoftonline");

// The tenant goes into endpoint paths, so it may hold nothing that could change them (nor be a dot
// segment).
bool isSafeTenant(const QString& tenant) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9.-]+$"));
    static const QRegularExpression dots(QStringLiteral("^\\.+$"));
    return pattern.match(tenant).hasMatch() && !dots.match(tenant).hasMatch();
}

} // namespace

void EntraChallenge::setIdentityProviderHostsForTesting(QStringList hosts) {
    for (QString& host : hosts) {
        host = host.toLower();
    }
    testHosts() = std::move(hosts);
}

bool EntraChallenge::isAuthorityHost(const std::optional<QString>& host) {
    if (!host || host->isEmpty()) {
        return false;
    }
    const QString lower = host->toLower();
    if (!testHosts().isEmpty()) {
        return testHosts().contains(lower);
    }
    if (kAuthorityHosts.contains(lower)) {
        return true;
    }
    for (const QString& domain : kAuthorityDomains) {
        if (lower.endsWith(QLatin1Char('.') + domain)) {
            return true;
        }
    }
    return false;
}

bool EntraChallenge::isChallengeResponse(const HttpResponse& response) {
    if (isAuthorityHost(response.realUrl.host())) {
        return true;
    }
    const int status = response.statusCode.value_or(0);
    if (status >= 300 && status <= 399) {
        const QUrl location(response.header(QStringLiteral("location")));
        return location.isValid() && isAuthorityHost(location.host());
    }
    if (status == 401) {
        return response.header(QStringLiteral("www-authenticate")).toLower().contains(kChallengeLabel);
    }
    return false;
}

std::optional<EntraPreAuthConfig> EntraChallenge::fromAuthorizeUri(const QUrl& uri, const QString& serverUrl) {
    if (!uri.isValid() || !isAuthorityHost(uri.host())) {
        return std::nullopt;
    }
    const QString path = uri.path(QUrl::FullyEncoded);
    if (!uri.path().contains(QLatin1String("authorize"))) {
        return std::nullopt;
    }
    QStringList segments = path.split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.first().isEmpty()) {
        segments.removeFirst(); // the path's leading "/"
    }
    if (segments.isEmpty()) {
        return std::nullopt;
    }
    const QString tenant = QUrl::fromPercentEncoding(segments.first().toUtf8());
    const QString clientId = QUrlQuery(uri).queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    if (clientId.isEmpty() || !isSafeTenant(tenant)) {
        return std::nullopt;
    }
    return EntraPreAuthConfig{uri.host().toLower(), tenant, clientId, serverUrl};
}

QCoro::Task<std::optional<EntraPreAuthConfig>> EntraChallenge::probe(QString serverUrl) {
    QString probeAddress = serverUrl;
    if (!probeAddress.endsWith(QLatin1Char('/'))) {
        probeAddress += QLatin1Char('/');
    }
    QUrl current(probeAddress + QStringLiteral("api/public-instance-information"), QUrl::StrictMode);
    if (!current.isValid()) {
        co_return std::nullopt;
    }
    std::shared_ptr<HttpClient> client = DioClientFactory::createZorvRedirectProbeClient();
    try {
        for (int attempt = 0; attempt < 5; ++attempt) {
            HttpRequest request;
            request.path = current.toString(QUrl::FullyEncoded);
            request.responseType = ResponseType::bytes;
            const HttpResponse response = co_await client->fetch(std::move(request));
            const int status = response.statusCode.value_or(0);
            if (status < 300 || status > 399) {
                co_return std::nullopt;
            }
            const QString location = response.header(QStringLiteral("location"));
            if (location.isEmpty()) {
                co_return std::nullopt;
            }
            // Several Location headers arrive joined with ", " (a single address holds no blank).
            if (location.contains(QStringLiteral(", "))) {
                throw std::runtime_error("More than one value for header location");
            }
            current = current.resolved(QUrl(location));
            if (std::optional<EntraPreAuthConfig> config = fromAuthorizeUri(current, serverUrl)) {
                LogHelper::writeInLog(QStringLiteral("EntraChallenge.probe - ") + serverUrl +
                                      QStringLiteral(" is behind Azure App Proxy pre-authentication (tenant ") +
                                      config->tenantId + QStringLiteral(")"));
                co_return config;
            }
        }
    } catch (const std::exception& error) {
        LogHelper::writeInLog(QStringLiteral("EntraChallenge.probe - ") + serverUrl +
                              QStringLiteral(" probe failed: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

} // namespace strovane
