#include "state/app/app_lock_state_notifier.h"

#include "core/prefs/shared_preferences.h"
#include "core/prefs/shared_preferences_provider.h"

namespace strovane {

bool AppLockStateNotifier::storedLock(bool reload) {
    const std::shared_ptr<SharedPreferences>& preferences = ref().read(sharedPreferencesProvider);
    // Without a preferences store nothing is locked: there is no unlock method to ask for either.
    if (!preferences)
        return false;
    AppUtils utils(*preferences, nullptr);
    const LockingOptions options = reload ? utils.getUpdatedLockingOptions() : utils.getLockingOptions();
    return options.appIsLocked;
}

bool AppLockStateNotifier::build() {
    return storedLock(false);
}

void AppLockStateNotifier::setLockApp() {
    setState(storedLock(true));
}

} // namespace strovane
