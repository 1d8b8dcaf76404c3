#include "app/main_window.h"
#include "app/startup.h"
#include "core/paths/app_paths.h"
#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
#include "support/temp_home.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QString prefsPath() {
    return AppPaths::applicationSupportDirectory() + QLatin1Char('/') + QLatin1String(SharedPreferences::fileName);
}

TEST(StartupTest, MainWindowOpensWithTitleAndStoredSize) {
    test::TempHome home;
    {
        AppPaths::ensureDirectory(AppPaths::applicationSupportDirectory());
        SharedPreferences prefs(prefsPath());
        prefs.setDouble(QStringLiteral("windowWidth"), 1100.0);
        prefs.setDouble(QStringLiteral("windowHeight"), 870.0);
        prefs.setBool(QStringLiteral("windowFullScreen"), true);
        prefs.setBool(QStringLiteral("skipLockedView"), true);
    }
    Startup startup({}, home.path() + QStringLiteral("/instance"));
    ASSERT_TRUE(startup.run());
    ASSERT_EQ(startup.mode(), WindowMode::Main);
    QWidget* window = startup.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Quorlen Password Manager"));
    EXPECT_EQ(window->minimumSize(), QSize(1080, 850));
    EXPECT_TRUE(window->isVisible());

    // Code outside the widget tree reaches the same preferences through the root container.
    ASSERT_TRUE(rx::RefHolder::isInitialized());
    EXPECT_EQ(rx::RefHolder::ref().read(sharedPreferencesProvider).get(), processState().preferences);
    EXPECT_FALSE(LogHelper::advancedLoggingEnabled());
    processState().preferences->setBool(QStringLiteral("advancedLogging"), true);
    EXPECT_TRUE(LogHelper::advancedLoggingEnabled());

    SharedPreferences after(prefsPath());
    EXPECT_FALSE(after.containsKey(QStringLiteral("windowFullScreen")));
    EXPECT_EQ(after.getBool(QStringLiteral("skipLockedView")), false);
    EXPECT_EQ(after.getBool(QStringLiteral("androidNotificationsConfigured")), true);
}

TEST(StartupTest, ContainerGoesWithTheWindow) {
    test::TempHome home;
    {
        Startup startup({}, home.path() + QStringLiteral("/instance"));
        ASSERT_TRUE(startup.run());
    }
    EXPECT_FALSE(rx::RefHolder::isInitialized());
    EXPECT_FALSE(LogHelper::advancedLoggingEnabled());
}

TEST(StartupTest, SecondStartYieldsToTheRunningWindowBeforeWritingPreferences) {
    test::TempHome home;
    const QString socket = home.path() + QStringLiteral("/instance");
    Startup first({}, socket);
    ASSERT_TRUE(first.run());
    SharedPreferences(prefsPath()).setBool(QStringLiteral("skipLockedView"), true);

    Startup second({QStringLiteral("strovane://x")}, socket);
    EXPECT_FALSE(second.run());
    EXPECT_EQ(second.window(), nullptr);
    EXPECT_EQ(SharedPreferences(prefsPath()).getBool(QStringLiteral("skipLockedView")), true);
}

TEST(StartupTest, SecondaryWindowIsFramelessAndHidden) {
    test::TempHome home;
    Startup startup(
        {QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral(R"({"args1":"create_sub_window"})")});
    ASSERT_TRUE(startup.run());
    EXPECT_EQ(startup.mode(), WindowMode::QuickAccess);
    EXPECT_TRUE(processState().quickAccess);
    EXPECT_TRUE(startup.window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(startup.window()->isVisible());
    processState().quickAccess = false;
}

} // namespace
} // namespace strovane
