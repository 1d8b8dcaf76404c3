#pragma once

#include "core/rx/notifier.h"

namespace strovane {

// Bumped by the developer switches after they store a "dev_ff_" override, so that every screen
// that watches it asks AppEnv::hideFeature() again.
inline const rx::StateProvider<int> featureFlagOverridesProvider{QStringLiteral("featureFlagOverridesProvider"),
                                                                 rx::KeepAlive, 0};

} // namespace strovane
