#pragma once

// The maker's cloud account API: the regions an organisation can be created in, the organisations
// an account can reach, and the creation of a new organisation.

#include "model/business/generated/region.h"
#include "model/business/generated/vandry_access.h"
#include "model/business/generated/vandry_butler_create_response.h"
#include "net/transport/business_requests.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace strovane {
class TokenRefreshHelper;
}

namespace strovane::biz {

// A reply of the account API that the call cannot use.
class CloudServiceError : public std::runtime_error {
public:
    explicit CloudServiceError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class CloudService {
public:
    // Makes the API client of an account; by default one over the account's stored tokens.
    using ApiFactory = std::function<std::shared_ptr<CloudApiService>(const QuorlenAccountInfo&)>;
    // Records a feature event (name, sub-type) after a successful creation.
    using FeatureEvent = std::function<void(const QString&, const QString&)>;

    explicit CloudService(ApiFactory factory = {}, FeatureEvent featureEvent = {});

    // API clients over the given account token storage, refreshed by the given helper.
    static ApiFactory accountClients(std::shared_ptr<TokenStore> tokens, std::shared_ptr<TokenRefreshHelper> refresher);

    // Transport errors (statuses other than 2xx and 401) pass through; any other status gives an
    // empty list. Throws CloudServiceError when a 200 reply holds no list of objects under "data".
    QCoro::Task<QList<std::optional<Region>>> getRegions(QuorlenAccountInfo account);
    // Throws CloudServiceError on any status but 200 ("Failed to fetch vandrys (status N)").
    QCoro::Task<QList<VandryAccess>> getBusinessVandrys(QuorlenAccountInfo account);
    // The creation reply, or nothing when the service did not answer 200 or answered null.
    QCoro::Task<std::optional<VandryButlerCreateResponse>> createCloud(QString url, QuorlenAccountInfo account,
                                                                       QString name);

    // The account's API client, made once per account and kept for the life of the service.
    std::shared_ptr<CloudApiService> cloudApiService(const QuorlenAccountInfo& account);

private:
    ApiFactory factory_;
    FeatureEvent featureEvent_;
    QHash<QString, std::shared_ptr<CloudApiService>> cache_;
};

} // namespace strovane::biz
