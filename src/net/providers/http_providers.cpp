#include "net/providers/http_providers.h"

#include "core/rx/ref.h"
#include "net/auth/token_refresh_helper.h"
#include "net/net_wiring.h"

namespace strovane {

const rx::Provider<std::shared_ptr<TokenStore>> tokenStorageHelperProvider{
    QStringLiteral("tokenStorageHelperProvider"), rx::KeepAlive, [](rx::Ref&) -> std::shared_ptr<TokenStore> {
        return std::make_shared<SecureTokenStore>();
    }};

const rx::Provider<std::shared_ptr<TokenRefreshHelper>> tokenRefreshHelperProvider{
    QStringLiteral("tokenRefreshHelperProvider"), rx::KeepAlive, [](rx::Ref& ref) {
        return std::make_shared<TokenRefreshHelper>(ref.watch(tokenStorageHelperProvider));
    }};

} // namespace strovane
