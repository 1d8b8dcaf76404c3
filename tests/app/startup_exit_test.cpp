#include "app/startup.h"
#include "core/paths/app_paths.h"
#include "core/prefs/shared_preferences.h"
#include "model/client/locking_options.h"
#include "services/app/app_utils.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QString prefsPath() {
    return AppPaths::applicationSupportDirectory() + QLatin1Char('/') + QLatin1String(SharedPreferences::fileName);
}

TEST(StartupExitTest, ABiometricLockThisComputerCannotOfferIsSwitchedOff) {
    test::TempHome home;
    LockingOptions stored;
    stored.useBiometric = true;
    stored.appIsLocked = true;
    stored.lockWhenInactive = true;
    {
        AppPaths::ensureDirectory(AppPaths::applicationSupportDirectory());
        SharedPreferences(prefsPath()).setString(QStringLiteral("lockingOptions"), stored.toJsonText());
    }
    Startup startup({}, home.path() + QStringLiteral("/instance"));
    ASSERT_TRUE(startup.run());
    const LockingOptions after = readLockingOptions(SharedPreferences(prefsPath()));
    EXPECT_FALSE(after.useBiometric);
    EXPECT_FALSE(after.appIsLocked);
    EXPECT_TRUE(after.lockWhenInactive);
}

TEST(StartupExitTest, ClosingTheMainWindowHidesItAndEndsTheProgram) {
    test::TempHome home;
    Startup startup({}, home.path() + QStringLiteral("/instance"));
    ASSERT_TRUE(startup.run());
    QWidget* window = startup.window();
    ASSERT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    // The stores close side by side with the other steps; each is bounded by 2 seconds.
    ASSERT_TRUE(startup.appExit());
    EXPECT_TRUE(test::spinUntil([&] { return startup.appExit()->isFinished(); }, 10000));
}

} // namespace
} // namespace strovane
