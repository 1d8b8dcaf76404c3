#include "core/prefs/preference_service.h"

#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"

namespace strovane {

QString PreferenceService::keyOf(PreferencesServiceValues value) {
    switch (value) {
    case PreferencesServiceValues::bypassLock:
        break;
    }
    return QStringLiteral("bypassLock");
}

bool PreferenceService::setValue(PreferencesServiceValues value, bool stored) {
    const std::shared_ptr<SharedPreferences> preferences = rx::RefHolder::ref().read(sharedPreferencesProvider);
    // A file that cannot be written still leaves the value set in memory, which is what this
    // process reads; the answer is true either way.
    preferences->setBool(keyOf(value), stored);
    return true;
}

} // namespace strovane
