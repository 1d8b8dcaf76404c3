#include "app/startup.h"
#include "core/i18n/app_localizations.h"
#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "core/migration/windows_app_data_migration_helper.h"
#include "core/paths/app_paths.h"
#include "core/policy/policy_manager.h"
#include "core/prefs/shared_preferences.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A first start of this release on a machine where the former release left its folders.
TEST(StartupConfigurationTest, LegacyDataMovesInFlagsArePrunedAndTextsFollowTheStoredLanguage) {
    test::TempHome home;
    const WindowsAppDataPaths paths = WindowsAppDataPaths::fromEnvironment();
    QDir().mkpath(paths.legacyRoamingDirectory());
    {
        SharedPreferences legacy(paths.legacyRoamingDirectory() + QLatin1Char('/') +
                                 QLatin1String(SharedPreferences::fileName));
        legacy.setString(QStringLiteral("languageCode"), QStringLiteral("fr"));
        legacy.setBool(QStringLiteral("dev_ff_retiredFlag"), true);
    }
    // The local folder already holds current data: its migration is skipped and noted.
    QDir().mkpath(paths.legacyLocalDirectory());
    QDir().mkpath(paths.currentLocalDirectory() + QStringLiteral("/cache"));

    {
        Startup startup({}, home.path() + QStringLiteral("/instance"));
        ASSERT_TRUE(startup.run());

        EXPECT_FALSE(QFileInfo::exists(paths.legacyRoamingDirectory()));
        SharedPreferences prefs(AppPaths::applicationSupportDirectory() + QLatin1Char('/') +
                                QLatin1String(SharedPreferences::fileName));
        EXPECT_EQ(prefs.getString(QStringLiteral("languageCode")), QStringLiteral("fr"));
        EXPECT_FALSE(prefs.containsKey(QStringLiteral("dev_ff_retiredFlag")));
        EXPECT_EQ(Translate(QStringLiteral("lblCancel")), QStringLiteral("Annuler"));
        // No policy file for this user: every policy is loaded, off.
        EXPECT_EQ(PolicyManager::instance().value(Policies::disableQuorlenSend), PolicyValue(false));
        EXPECT_EQ(prefs.getBool(QStringLiteral("stale_install_cleanup_done_v1")), true);
    }
    LogHelper::dispose();
    const QString log = readAll(AppPaths::applicationSupportDirectory() + QLatin1Char('/') + LogHelper::getFileName());
    EXPECT_TRUE(log.contains(QStringLiteral("Windows app data migration: [")));
    EXPECT_TRUE(log.contains(QStringLiteral("Migration skipped for local")));
    EXPECT_TRUE(log.contains(QStringLiteral("no foreign installations found")));
    EXPECT_FALSE(QFileInfo::exists(paths.currentLocalDirectory() + QLatin1Char('/') +
                                   QLatin1String(WindowsAppDataMigrationHelper::pendingLogFileName)));
    AppLocalizations::setCurrent(nullptr);
    PolicyManager::instance().clear();
}

} // namespace
} // namespace strovane
