#pragma once

#include "core/rx/provider.h"
#include "net/net_services.h"

#include <memory>

namespace strovane {

class TokenRefreshHelper;

// The token storage for code outside the transports: one over a new secure storage per container.
extern const rx::Provider<std::shared_ptr<TokenStore>> tokenStorageHelperProvider;
// A refresh helper over that storage, with its own table of refreshes in progress.
extern const rx::Provider<std::shared_ptr<TokenRefreshHelper>> tokenRefreshHelperProvider;

} // namespace strovane
