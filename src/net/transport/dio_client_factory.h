#pragma once

#include "net/net_services.h"

namespace strovane {

class HttpClient;
class TokenRefreshHelper;
class ZorvReachability;

// Builds the configured HTTP clients, one kind per remote party, each with its base URL, time-outs,
// accepted statuses, certificate trust and interceptor chain.
class DioClientFactory {
public:
    static std::shared_ptr<HttpClient> createZorvClient(const ZorvApplicationInfo& app,
                                                        std::shared_ptr<TokenStore> tokenStore,
                                                        std::shared_ptr<TokenRefreshHelper> refreshHelper);
    static std::shared_ptr<HttpClient> createUnauthenticatedZorvClient();
    static std::shared_ptr<HttpClient> createZorvRedirectProbeClient();
    static std::shared_ptr<HttpClient> createBusinessClient(const BusinessApplicationInfo& app,
                                                            std::shared_ptr<TokenStore> tokenStore,
                                                            std::shared_ptr<TokenRefreshHelper> refreshHelper);
    static std::shared_ptr<HttpClient> createQuorlenAccountClient(const QuorlenAccountInfo& account,
                                                                  std::shared_ptr<TokenStore> tokenStore,
                                                                  std::shared_ptr<TokenRefreshHelper> refreshHelper);
    static std::shared_ptr<HttpClient> createQuorlenSendClient(const QuorlenAccountInfo& account,
                                                               const QString& baseUrl,
                                                               std::shared_ptr<TokenStore> tokenStore,
                                                               std::shared_ptr<TokenRefreshHelper> refreshHelper);

    // The reachability tracker the server clients report to; the shared one unless a test sets another.
    static void setReachabilityForTesting(ZorvReachability* reachability);
    static ZorvReachability& reachability();

    // Normalises a cloud organisation address or tenant name to its https base address.
    static QString toCloudUrl(const QString& url);
    // How toCloudUrl is done; the general services install the real rule.
    static void setCloudUrlRule(std::function<QString(const QString&)> rule);

private:
    static void setupZorvTrustCallback(HttpClient& client);
};

} // namespace strovane
