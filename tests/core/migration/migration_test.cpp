#include "core/migration/windows_app_data_migration_helper.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace strovane {
namespace {

using Helper = WindowsAppDataMigrationHelper;
using namespace std::chrono;

class MigrationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    WindowsAppDataPaths paths{dir.filePath(QStringLiteral("roaming")), dir.filePath(QStringLiteral("local")),
                              dir.filePath(QStringLiteral("shared"))};
    Helper helper{paths};
    QStringList replayed;

    void SetUp() override {
        // 2026-01-02T03:04:05.123Z
        helper.setClock([] { return system_clock::time_point(milliseconds(1767323045123LL)); });
        helper.setLogWriter([this](const QString& line) {
            replayed << line;
            return true;
        });
    }

    static void write(const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // A legacy roaming folder as an earlier release left it.
    void populateLegacy() {
        const QString legacy = paths.legacyRoamingDirectory();
        write(legacy + QStringLiteral("/shared_preferences.json"), R"({"languageCode":"fr"})");
        write(legacy + QStringLiteral("/logs__windows__.txt"), "TQZ Logs:\n");
        write(legacy + QStringLiteral("/stores/global/data.mdb"), QByteArray(4096, 'x'));
        write(legacy + QStringLiteral("/stores/empty/.keep"), "");
        std::filesystem::create_symlink("/etc/hostname", (legacy + QStringLiteral("/link")).toStdString());
    }
    QString marker(const QString& folder) const { return read(folder + QLatin1Char('/') + Helper::markerFileName); }
    QString pendingLog(const QString& folder) const {
        return read(folder + QLatin1Char('/') + Helper::pendingLogFileName);
    }
};

TEST_F(MigrationTest, PathsFollowTheBases) {
    EXPECT_EQ(paths.legacyRoamingDirectory(), dir.filePath(QStringLiteral("roaming/Quorlen/Strovane")));
    EXPECT_EQ(paths.currentLocalDirectory(), dir.filePath(QStringLiteral("local/Quorlen/Quorlen Password Manager")));
    EXPECT_EQ(paths.legacyProgramDataDirectory(), dir.filePath(QStringLiteral("shared/Quorlen/Strovane")));
    // An empty variable counts as unset.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "");
    EXPECT_EQ(WindowsAppDataPaths::fromEnvironment().currentRoamingDirectory(),
              QDir::homePath() + QStringLiteral("/.local/share/Quorlen/Quorlen Password Manager"));
    qputenv("XDG_DATA_HOME", saved);
}

TEST_F(MigrationTest, TimestampsInUtcWithMicrosecondsOnlyWhenPresent) {
    EXPECT_EQ(Helper::isoTimestamp(system_clock::time_point(milliseconds(1767323045123LL))),
              QStringLiteral("2026-01-02T03:04:05.123Z"));
    EXPECT_EQ(Helper::isoTimestamp(system_clock::time_point(microseconds(1767323045000450LL))),
              QStringLiteral("2026-01-02T03:04:05.000450Z"));
}

TEST_F(MigrationTest, NoLegacyFolderChangesNothing) {
    helper.migrateIfNeeded();
    EXPECT_FALSE(QFileInfo::exists(paths.currentRoamingDirectory()));
    EXPECT_FALSE(QFileInfo::exists(paths.currentLocalDirectory()));
}

TEST_F(MigrationTest, ALegacyNameThatIsNoFolderIsLeftAndNoted) {
    write(paths.legacyLocalDirectory(), "not a folder");
    helper.migrateIfNeeded();
    EXPECT_EQ(read(paths.legacyLocalDirectory()), QStringLiteral("not a folder"));
    EXPECT_EQ(pendingLog(paths.currentLocalDirectory()),
              QStringLiteral("[2026-01-02T03:04:05.123Z] Migration skipped for local: ") +
                  paths.legacyLocalDirectory() + QStringLiteral(" is not a folder; left untouched.\n"));
    EXPECT_FALSE(QFileInfo::exists(paths.currentRoamingDirectory()));
}

TEST_F(MigrationTest, PopulatedLegacyFolderIsRenamedIntoPlace) {
    populateLegacy();
    // A current folder holding only an earlier marker and pending log does not count as data.
    write(paths.currentRoamingDirectory() + QLatin1Char('/') + Helper::markerFileName, "{}\n");
    write(paths.currentRoamingDirectory() + QLatin1Char('/') + Helper::pendingLogFileName, "[x] old\n");
    helper.migrateIfNeeded();

    const QString current = paths.currentRoamingDirectory();
    EXPECT_FALSE(QFileInfo::exists(paths.legacyRoamingDirectory()));
    EXPECT_EQ(read(current + QStringLiteral("/shared_preferences.json")), QStringLiteral(R"({"languageCode":"fr"})"));
    EXPECT_EQ(QFileInfo(current + QStringLiteral("/stores/global/data.mdb")).size(), 4096);
    EXPECT_EQ(marker(current), QStringLiteral(R"({"migratedAt":"2026-01-02T03:04:05.123Z","storageName":"roaming",)"
                                              R"("sourcePath":")") +
                                   paths.legacyRoamingDirectory() + QStringLiteral(R"(","destinationPath":")") +
                                   current + QStringLiteral("\",\"strategy\":\"rename\"}\n"));
    EXPECT_FALSE(QFileInfo::exists(current + QLatin1Char('/') + Helper::pendingLogFileName)); // a rename notes nothing
}

TEST_F(MigrationTest, ExistingCurrentDataIsNeverOverwritten) {
    populateLegacy();
    write(paths.currentRoamingDirectory() + QStringLiteral("/shared_preferences.json"), "{}");
    helper.migrateIfNeeded();
    EXPECT_EQ(read(paths.currentRoamingDirectory() + QStringLiteral("/shared_preferences.json")), QStringLiteral("{}"));
    EXPECT_TRUE(QFileInfo::exists(paths.legacyRoamingDirectory() + QStringLiteral("/shared_preferences.json")));
    EXPECT_EQ(pendingLog(paths.currentRoamingDirectory()),
              QStringLiteral("[2026-01-02T03:04:05.123Z] Migration skipped for roaming: current data directory "
                             "already exists at ") +
                  paths.currentRoamingDirectory() + QStringLiteral("; legacy data left untouched at ") +
                  paths.legacyRoamingDirectory() + QStringLiteral(".\n"));
}

TEST_F(MigrationTest, RefusedRenameFallsBackToACopyWithoutLinks) {
    populateLegacy();
    const QString current = paths.currentRoamingDirectory();
    write(current + QLatin1String(Helper::temporarySuffix) + QStringLiteral("/stale"), "old attempt");
    helper.setRename([this](const QString& from, const QString& to) {
        if (from == paths.legacyRoamingDirectory())
            return std::make_error_code(std::errc::cross_device_link);
        std::error_code error;
        std::filesystem::rename(from.toStdString(), to.toStdString(), error);
        return error;
    });
    helper.migrateIfNeeded();

    EXPECT_TRUE(QFileInfo::exists(paths.legacyRoamingDirectory() + QStringLiteral("/shared_preferences.json")));
    EXPECT_EQ(read(current + QStringLiteral("/shared_preferences.json")), QStringLiteral(R"({"languageCode":"fr"})"));
    EXPECT_TRUE(QFileInfo(current + QStringLiteral("/stores/empty")).isDir());
    EXPECT_FALSE(QFileInfo(current + QStringLiteral("/link")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("/stale")));
    EXPECT_FALSE(QFileInfo::exists(current + QLatin1String(Helper::temporarySuffix)));
    const QJsonObject m = QJsonDocument::fromJson(marker(current).toUtf8()).object();
    EXPECT_EQ(m.value(QLatin1String("strategy")).toString(), QStringLiteral("copy"));
    const QString rename = QString::fromStdString(std::make_error_code(std::errc::cross_device_link).message());
    EXPECT_EQ(pendingLog(current), QStringLiteral("[2026-01-02T03:04:05.123Z] Migration copied roaming data from ") +
                                       paths.legacyRoamingDirectory() +
                                       QStringLiteral(" after rename failed. Rename error: ") + rename +
                                       QLatin1Char('\n'));

    // Later starts find both folders and note the skip again; nothing else happens.
    helper.migrateIfNeeded();
    EXPECT_TRUE(pendingLog(current).contains(QStringLiteral("Migration skipped for roaming")));
}

TEST_F(MigrationTest, FailedCopyLeavesLegacyAndNotesBothErrors) {
    populateLegacy();
    const QString current = paths.currentRoamingDirectory();
    helper.setRename([](const QString&, const QString&) { return std::make_error_code(std::errc::permission_denied); });
    helper.migrateIfNeeded();
    EXPECT_TRUE(QFileInfo::exists(paths.legacyRoamingDirectory() + QStringLiteral("/shared_preferences.json")));
    EXPECT_FALSE(QFileInfo::exists(current + QLatin1String(Helper::temporarySuffix)));
    EXPECT_FALSE(QFileInfo::exists(current + QStringLiteral("/shared_preferences.json")));
    const QString log = pendingLog(current);
    EXPECT_TRUE(log.contains(QStringLiteral("Migration failed for roaming during copy fallback; legacy data left "
                                            "untouched at ")));
    EXPECT_TRUE(log.contains(QStringLiteral(". Copy error: "))) << log.toStdString();
}

TEST_F(MigrationTest, LocalPairToo) {
    write(paths.legacyLocalDirectory() + QStringLiteral("/cache.bin"), "c");
    write(paths.legacyProgramDataDirectory() + QStringLiteral("/DefaultConfig.cfg"), "s");
    helper.migrateIfNeeded();
    EXPECT_EQ(read(paths.currentLocalDirectory() + QStringLiteral("/cache.bin")), QStringLiteral("c"));
    EXPECT_TRUE(marker(paths.currentLocalDirectory()).contains(QStringLiteral("\"storageName\":\"local\"")));
    // The shared pair is not migrated.
    EXPECT_TRUE(QFileInfo::exists(paths.legacyProgramDataDirectory() + QStringLiteral("/DefaultConfig.cfg")));
    EXPECT_FALSE(QFileInfo::exists(paths.currentProgramDataDirectory()));
}

TEST_F(MigrationTest, ReplaySkipsBlankLinesKeepsWhitespaceAndDeletes) {
    const QString roamingLog = paths.currentRoamingDirectory() + QLatin1Char('/') + Helper::pendingLogFileName;
    const QString localLog = paths.currentLocalDirectory() + QLatin1Char('/') + Helper::pendingLogFileName;
    write(roamingLog, "[t] first\n\n   \n  [t] indented  \n");
    write(localLog, "[t] local\r\n[t] crlf  \r\n\r\n[t] cr\r[t] last");
    helper.replayPendingLogs();
    EXPECT_EQ(replayed, (QStringList{QStringLiteral("Windows app data migration: [t] first"),
                                     QStringLiteral("Windows app data migration:   [t] indented  "),
                                     QStringLiteral("Windows app data migration: [t] local"),
                                     QStringLiteral("Windows app data migration: [t] crlf  "),
                                     QStringLiteral("Windows app data migration: [t] cr"),
                                     QStringLiteral("Windows app data migration: [t] last")}));
    EXPECT_FALSE(QFileInfo::exists(roamingLog));
    EXPECT_FALSE(QFileInfo::exists(localLog));
}

TEST_F(MigrationTest, ReplayFailureKeepsThePendingLog) {
    const QString roamingLog = paths.currentRoamingDirectory() + QLatin1Char('/') + Helper::pendingLogFileName;
    write(roamingLog, "[t] first\n");
    int calls = 0;
    helper.setLogWriter([&](const QString& line) {
        replayed << line;
        return ++calls > 1; // the first write fails
    });
    helper.replayPendingLogs();
    EXPECT_TRUE(QFileInfo::exists(roamingLog));
    ASSERT_EQ(replayed.size(), 2);
    EXPECT_TRUE(replayed.at(1).startsWith(
        QStringLiteral("Windows app data migration: failed to replay pending migration log at ") + roamingLog +
        QStringLiteral(": ")));
}

} // namespace
} // namespace strovane
