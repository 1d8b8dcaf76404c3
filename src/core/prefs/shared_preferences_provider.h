#pragma once

#include "core/prefs/shared_preferences.h"
#include "core/rx/provider.h"

#include <memory>

namespace strovane {

// The preferences store through the provider container. Start-up overrides it with the store it
// opened; without an override it opens the store in the application-support directory.
extern const rx::Provider<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider;

// The store in the application-support directory, with the directory created.
std::shared_ptr<SharedPreferences> openDefaultSharedPreferences();

} // namespace strovane
