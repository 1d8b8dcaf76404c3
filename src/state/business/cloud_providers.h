#pragma once

// The program's one cloud account service, and the regions offered when an organisation is created.

#include "core/rx/rx.h"
#include "services/business/cloud_service.h"

#include <memory>
#include <optional>

namespace strovane::biz {

// Built over the program's token storage and refresher; a new one (with an empty cache of account
// clients) whenever either changes or after it was disposed.
extern const rx::Provider<std::shared_ptr<CloudService>> cloudServiceProvider;

// The maker account chosen in the onboarding flow; the flow sets it, none until it has.
extern const rx::StateProvider<std::optional<QuorlenAccountInfo>> onboardingAuthenticatedAccountProvider;

// The regions of the chosen account (empty without one), fetched again whenever the account changes.
extern const rx::FutureProvider<QList<std::optional<Region>>> vandryCreationRegionsProvider;

} // namespace strovane::biz
