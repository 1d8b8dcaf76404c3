#include "state/business/cloud_providers.h"

#include "net/providers/http_providers.h"

namespace strovane::biz {

const rx::Provider<std::shared_ptr<CloudService>> cloudServiceProvider{
    QStringLiteral("cloudServiceProvider"), rx::AutoDispose, [](rx::Ref& ref) {
        return std::make_shared<CloudService>(
            CloudService::accountClients(ref.watch(tokenStorageHelperProvider), ref.watch(tokenRefreshHelperProvider)));
    }};

const rx::StateProvider<std::optional<QuorlenAccountInfo>> onboardingAuthenticatedAccountProvider{
    QStringLiteral("onboardingAuthenticatedAccountProvider"), rx::KeepAlive, std::optional<QuorlenAccountInfo>{}};

const rx::FutureProvider<QList<std::optional<Region>>> vandryCreationRegionsProvider{
    QStringLiteral("vandryCreationRegionsProvider"), rx::AutoDispose,
    [](rx::Ref ref) -> QCoro::Task<QList<std::optional<Region>>> {
        const std::optional<QuorlenAccountInfo> account = ref.watch(onboardingAuthenticatedAccountProvider);
        if (!account)
            co_return QList<std::optional<Region>>{};
        const std::shared_ptr<CloudService> service = ref.read(cloudServiceProvider);
        QList<std::optional<Region>> regions = co_await service->getRegions(*account);
        co_return regions;
    }};

} // namespace strovane::biz
