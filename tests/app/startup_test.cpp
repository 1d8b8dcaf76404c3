#include "app/main_window.h"
#include "app/startup.h"
#include "core/i18n/relative_time.h"
#include "core/log/log_helper.h"
#include "core/paths/app_paths.h"
#include "core/prefs/shared_preferences.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
#include "support/temp_home.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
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
    EXPECT_EQ(window->size(), QSize(1100, 870));
    // Relative times are worded in every language the program offers.
    EXPECT_TRUE(RelativeTime::hasLocale(QStringLiteral("zh-TW")));
    EXPECT_TRUE(RelativeTime::hasLocale(QStringLiteral("fr_short")));
    // Links of the program's scheme open it.
    EXPECT_TRUE(QFile::exists(home.dataHome() + QStringLiteral("/applications/strovane-url-handler.desktop")));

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

TEST(StartupTest, MainWindowIsSizedForAndCentredOnTheMonitorUnderTheCursor) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the app tests run with two offscreen monitors";
    const QRect left = QGuiApplication::screens().at(0)->geometry();
    const QRect right = QGuiApplication::screens().at(1)->geometry();
    struct Case {
        const char* name;
        QRect monitor;
        double storedWidth;
        QSize expected;
    };
    const Case cases[] = {
        // 1300 by 900 fits the large monitor; on the small one it opens at the monitor's size
        // less the 80-pixel margin on the height.
        {"large monitor", right, 1300.0, QSize(1300, 900)},
        {"small monitor", left, 1300.0, QSize(1280, 944)},
    };
    for (const Case& c : cases) {
        test::TempHome home;
        {
            AppPaths::ensureDirectory(AppPaths::applicationSupportDirectory());
            SharedPreferences prefs(prefsPath());
            prefs.setDouble(QStringLiteral("windowWidth"), c.storedWidth);
            prefs.setDouble(QStringLiteral("windowHeight"), 900.0);
        }
        QCursor::setPos(c.monitor.topLeft() + QPoint(40, 40));
        Startup startup({}, home.path() + QStringLiteral("/instance"));
        ASSERT_TRUE(startup.run()) << c.name;
        const QRect geometry = startup.window()->geometry();
        EXPECT_EQ(geometry.size(), c.expected) << c.name;
        EXPECT_LE((geometry.center() - c.monitor.center()).manhattanLength(), 1) << c.name;
    }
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

    // A close request (the window manager's close button, Alt+F4) leaves it open.
    startup.window()->show();
    EXPECT_FALSE(startup.window()->close());
    EXPECT_TRUE(startup.window()->isVisible());
}

} // namespace
} // namespace strovane
