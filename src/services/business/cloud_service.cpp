#include "services/business/cloud_service.h"

#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "net/transport/dio_client_factory.h"

#include <QJsonArray>
#include <QJsonObject>

namespace strovane::biz {

namespace {

// The reply body as JSON: decoded by the client already, or text that the tolerant decoder reads.
QJsonValue bodyOf(const HttpResponse& response) {
    if (response.data.isString())
        return StringHelper::jsonDecodeSafe(response.data.toString());
    if (response.data.isUndefined() && !response.body.isEmpty())
        return StringHelper::jsonDecodeSafe(QString::fromUtf8(response.body));
    return response.data;
}

// "data" of the reply as a list of objects, else CloudServiceError.
QJsonArray dataList(const HttpResponse& response, const char* call) {
    const QJsonValue body = bodyOf(response);
    const QJsonValue data = body.isObject() ? body.toObject().value(QStringLiteral("data")) : QJsonValue();
    if (!data.isArray())
        throw CloudServiceError(QStringLiteral("%1: the reply holds no list").arg(QLatin1String(call)));
    const QJsonArray list = data.toArray();
    for (const QJsonValue& item : list)
        if (!item.isObject())
            throw CloudServiceError(QStringLiteral("%1: an item of the list is no object").arg(QLatin1String(call)));
    return list;
}

} // namespace

CloudService::CloudService(ApiFactory factory, FeatureEvent featureEvent)
    : factory_(std::move(factory)), featureEvent_(std::move(featureEvent)) {
    if (!factory_)
        factory_ = [](const QuorlenAccountInfo& account) {
            return std::make_shared<CloudApiService>(account);
        };
}

CloudService::ApiFactory CloudService::accountClients(std::shared_ptr<TokenStore> tokens,
                                                      std::shared_ptr<TokenRefreshHelper> refresher) {
    return [tokens = std::move(tokens), refresher = std::move(refresher)](const QuorlenAccountInfo& account) {
        return std::make_shared<CloudApiService>(
            account, DioClientFactory::createQuorlenAccountClient(account, tokens, refresher));
    };
}

std::shared_ptr<CloudApiService> CloudService::cloudApiService(const QuorlenAccountInfo& account) {
    const QString key = account.tokenStorageKey();
    auto it = cache_.find(key);
    if (it == cache_.end())
        it = cache_.insert(key, factory_(account));
    return *it;
}

QCoro::Task<QList<std::optional<Region>>> CloudService::getRegions(QuorlenAccountInfo account) {
    std::shared_ptr<CloudApiService> api = cloudApiService(account);
    const QString url = CloudApiService::getCloudBaseUrl() + QStringLiteral("/regions");
    const HttpResponse response = co_await api->get(url);
    QList<std::optional<Region>> regions;
    if (response.statusCode != 200)
        co_return regions;
    for (const QJsonValue& item : dataList(response, "getRegions"))
        regions.append(Region::fromJson(item.toObject()));
    co_return regions;
}

QCoro::Task<QList<VandryAccess>> CloudService::getBusinessVandrys(QuorlenAccountInfo account) {
    std::shared_ptr<CloudApiService> api = cloudApiService(account);
    const QString url = CloudApiService::getCloudBaseUrl() + QStringLiteral("/user-services");
    const HttpResponse response = co_await api->get(url);
    const int status = response.statusCode.value_or(0);
    if (status != 200) {
        LogHelper::writeInLog(
            QStringLiteral("CloudService.getBusinessVandrys - user-services failed with status %1").arg(status));
        throw CloudServiceError(QStringLiteral("Failed to fetch vandrys (status %1)").arg(status));
    }
    QList<VandryAccess> accesses;
    for (const QJsonValue& item : dataList(response, "getBusinessVandrys")) {
        VandryAccess access = VandryAccess::fromJson(item.toObject());
        // Organisations of the third generation are served by the 2020 client code.
        if (access.version == 3)
            access.version = 2020;
        accesses.append(std::move(access));
    }
    co_return accesses;
}

QCoro::Task<std::optional<VandryButlerCreateResponse>>
CloudService::createCloud(QString url, QuorlenAccountInfo account, QString name) {
    std::shared_ptr<CloudApiService> api = cloudApiService(account);
    const QJsonObject body{{QStringLiteral("name"), name}};
    const HttpResponse response = co_await api->post(url, body);
    if (response.statusCode != 200)
        co_return std::nullopt;
    if (featureEvent_)
        featureEvent_(QStringLiteral("CreateDataSource"), QStringLiteral("CreatedDataSourceType.Vandry"));
    const QJsonValue decoded = bodyOf(response);
    if (decoded.isNull() || decoded.isUndefined())
        co_return std::nullopt;
    co_return VandryButlerCreateResponse::fromJson(decoded.isObject() ? decoded.toObject() : QJsonObject());
}

} // namespace strovane::biz
