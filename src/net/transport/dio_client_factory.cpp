#include "net/transport/dio_client_factory.h"

#include "net/http/http_client.h"
#include "net/interceptors/auth_interceptor.h"
#include "net/interceptors/certificate_trust_interceptor.h"
#include "net/interceptors/error_handler_interceptor.h"
#include "net/interceptors/pre_auth_interceptor.h"
#include "net/interceptors/token_refresh_interceptor.h"
#include "net/interceptors/zorv_reachability_interceptor.h"
#include "net/reachability/zorv_reachability.h"

namespace strovane {
namespace {

using namespace std::chrono_literals;

ZorvReachability* gReachability = nullptr;
std::function<QString(const QString&)> gCloudUrlRule;

HttpClientOptions baseOptions(std::chrono::milliseconds connect, std::chrono::milliseconds receive) {
    HttpClientOptions options;
    options.connectTimeout = connect;
    options.receiveTimeout = receive;
    options.clock = NetServices::current().clock;
    return options;
}

} // namespace

void DioClientFactory::setReachabilityForTesting(ZorvReachability* reachability) {
    gReachability = reachability;
}

ZorvReachability& DioClientFactory::reachability() {
    return gReachability ? *gReachability : ZorvReachability::instance();
}

void DioClientFactory::setCloudUrlRule(std::function<QString(const QString&)> rule) {
    gCloudUrlRule = std::move(rule);
}

QString DioClientFactory::toCloudUrl(const QString& url) {
    if (gCloudUrlRule) {
        return gCloudUrlRule(url);
    }
    // Until the general services install the full rule: keep full addresses, minus one trailing "/".
    QString out = url.trimmed();
    if (out.endsWith(QLatin1Char('/'))) {
        out.chop(1);
    }
    return out;
}

void DioClientFactory::setupZorvTrustCallback(HttpClient& client) {
    // The trust store is read when a certificate is refused, so a later install takes effect.
    client.setBadCertificateCallback([](const QSslCertificate& certificate, const QString& host, int) {
        const std::shared_ptr<CertificateTrust> trust = NetServices::current().certificateTrust;
        if (!trust) {
            return false;
        }
        if (trust->isTrusted(host, certificate)) {
            return true;
        }
        trust->storePending(host, certificate);
        return false;
    });
    const NetServices& services = NetServices::current();
    client.addInterceptor(
        std::make_shared<CertificateTrustInterceptor>(&client, services.certificateTrust, services.trustPrompt));
}

std::shared_ptr<HttpClient> DioClientFactory::createZorvClient(const ZorvApplicationInfo& app,
                                                               std::shared_ptr<TokenStore> tokenStore,
                                                               std::shared_ptr<TokenRefreshHelper> refreshHelper) {
    HttpClientOptions options = baseOptions(30s, 60s);
    options.baseUrl = app.serverUrl.value_or(QString()) + QStringLiteral("/api");
    options.validateStatus = HttpClient::acceptsSuccessAnd401;
    auto client = std::make_shared<HttpClient>(options);
    const QString id = app.id.value_or(QString());
    const QString serverUrl = app.serverUrl.value_or(QString());
    ZorvReachability& tracker = reachability();
    tracker.registerServer(id, serverUrl);
    client->addInterceptor(std::make_shared<ZorvReachabilityInterceptor>(id, serverUrl, tracker));
    setupZorvTrustCallback(*client);
    auto auth = std::make_shared<AuthInterceptor>(id, tokenStore, true);
    client->addInterceptor(auth);
    client->addInterceptor(std::make_shared<PreAuthInterceptor>(client.get(), NetServices::current().preAuth));
    client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(id, auth, client.get(), std::move(refreshHelper),
                                                                     std::nullopt, true));
    client->addInterceptor(std::make_shared<ErrorHandlerInterceptor>());
    return client;
}

std::shared_ptr<HttpClient> DioClientFactory::createUnauthenticatedZorvClient() {
    auto client = std::make_shared<HttpClient>(baseOptions(30s, 60s));
    setupZorvTrustCallback(*client);
    client->addInterceptor(std::make_shared<PreAuthInterceptor>(client.get(), NetServices::current().preAuth));
    return client;
}

std::shared_ptr<HttpClient> DioClientFactory::createZorvRedirectProbeClient() {
    HttpClientOptions options = baseOptions(15s, 15s);
    options.followRedirects = false;
    auto client = std::make_shared<HttpClient>(options);
    setupZorvTrustCallback(*client);
    return client;
}

std::shared_ptr<HttpClient> DioClientFactory::createBusinessClient(const BusinessApplicationInfo& app,
                                                                   std::shared_ptr<TokenStore> tokenStore,
                                                                   std::shared_ptr<TokenRefreshHelper> refreshHelper) {
    HttpClientOptions options = baseOptions(30s, 30s);
    options.baseUrl = toCloudUrl(app.url.value_or(QString())) + QStringLiteral("/api");
    options.validateStatus = HttpClient::acceptsSuccessAnd401;
    auto client = std::make_shared<HttpClient>(options);
    const QString id = app.id.value_or(QString());
    AuthInterceptor::HashSource hashSource = [id]() -> QCoro::Task<std::optional<QString>> {
        const std::shared_ptr<ApplicationDirectory> apps = NetServices::current().applications;
        if (!apps) {
            co_return std::nullopt;
        }
        const std::optional<BusinessApplicationInfo> row = co_await apps->getBusinessApplication(id);
        co_return row ? row->hash : std::nullopt;
    };
    auto auth = std::make_shared<AuthInterceptor>(id, tokenStore, false, std::move(hashSource));
    client->addInterceptor(auth);
    client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(id, auth, client.get(), std::move(refreshHelper)));
    client->addInterceptor(std::make_shared<ErrorHandlerInterceptor>(id));
    return client;
}

namespace {
std::shared_ptr<HttpClient> accountClient(const QString& baseUrl, const QuorlenAccountInfo& account,
                                          std::shared_ptr<TokenStore> tokenStore,
                                          std::shared_ptr<TokenRefreshHelper> refreshHelper) {
    HttpClientOptions options = baseOptions(30s, 30s);
    options.baseUrl = baseUrl;
    options.validateStatus = HttpClient::acceptsSuccessAnd401;
    auto client = std::make_shared<HttpClient>(options);
    const QString key = account.tokenStorageKey();
    auto auth = std::make_shared<AuthInterceptor>(key, tokenStore, false);
    client->addInterceptor(auth);
    client->addInterceptor(
        std::make_shared<TokenRefreshInterceptor>(key, auth, client.get(), std::move(refreshHelper), account.email));
    client->addInterceptor(std::make_shared<ErrorHandlerInterceptor>());
    client->addInterceptor(std::make_shared<QuorlenAccountErrorInterceptor>(key));
    return client;
}
} // namespace

std::shared_ptr<HttpClient>
DioClientFactory::createQuorlenAccountClient(const QuorlenAccountInfo& account, std::shared_ptr<TokenStore> tokenStore,
                                             std::shared_ptr<TokenRefreshHelper> refreshHelper) {
    const NetSettings& settings = NetServices::current().settings;
    const QString host = account.isStaging == 1 ? settings.accountStagingHost : settings.accountProductionHost;
    return accountClient(QStringLiteral("https://") + host, account, std::move(tokenStore), std::move(refreshHelper));
}

std::shared_ptr<HttpClient>
DioClientFactory::createQuorlenSendClient(const QuorlenAccountInfo& account, const QString& baseUrl,
                                          std::shared_ptr<TokenStore> tokenStore,
                                          std::shared_ptr<TokenRefreshHelper> refreshHelper) {
    return accountClient(baseUrl, account, std::move(tokenStore), std::move(refreshHelper));
}

} // namespace strovane
