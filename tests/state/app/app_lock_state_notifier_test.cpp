#include "core/prefs/shared_preferences.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "state/app/app_lock_state_notifier.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(AppLockStateNotifier, TakesTheLockStoredByAnyWindowWhenTold) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("prefs.json"));
    auto preferences = std::make_shared<SharedPreferences>(path);
    rx::ProviderContainer container({sharedPreferencesProvider.overrideWithValue(preferences)});
    AppLockStateNotifier& lock = container.notifier(appLockStateNotifierProvider);
    EXPECT_FALSE(container.read(appLockStateNotifierProvider));

    // The other window stores the lock in its own copy of the preferences file.
    SharedPreferences otherWindow(path);
    LockingOptions locked;
    locked.appIsLocked = true;
    AppUtils(otherWindow, nullptr).setLockingOptions(locked);
    EXPECT_FALSE(container.read(appLockStateNotifierProvider)); // not before being told
    lock.setLockApp();
    EXPECT_TRUE(container.read(appLockStateNotifierProvider));

    AppUtils(*preferences, &lock).setLockingOptions(LockingOptions());
    lock.setLockApp();
    EXPECT_FALSE(container.read(appLockStateNotifierProvider));
}

} // namespace
} // namespace strovane
