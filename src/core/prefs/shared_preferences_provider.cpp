#include "core/prefs/shared_preferences_provider.h"

#include "core/paths/app_paths.h"

namespace strovane {

std::shared_ptr<SharedPreferences> openDefaultSharedPreferences() {
    const QString dir = AppPaths::applicationSupportDirectory();
    AppPaths::ensureDirectory(dir);
    return std::make_shared<SharedPreferences>(dir + QLatin1Char('/') + QLatin1String(SharedPreferences::fileName));
}

const rx::Provider<std::shared_ptr<SharedPreferences>> sharedPreferencesProvider{
    QStringLiteral("sharedPreferencesProvider"), rx::KeepAlive, [](rx::Ref&) {
        return openDefaultSharedPreferences();
    }};

} // namespace strovane
