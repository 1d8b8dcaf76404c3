#pragma once

#include "core/migration/windows_app_data_paths.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <system_error>

namespace strovane {

// Moves the data folders of the former product name into place at the first start of the current
// release, never overwriting current data and never deleting legacy data it has not moved. It runs
// before the program log exists, so it notes what it did in a pending log inside the destination,
// which replayPendingLogs() copies into the program log once that is open.
class WindowsAppDataMigrationHelper {
public:
    static constexpr const char* markerFileName = ".tqz_app_data_migration.json";
    static constexpr const char* pendingLogFileName = ".tqz_app_data_migration.log";
    static constexpr const char* temporarySuffix = ".migration_tmp";
    static constexpr const char* replayPrefix = "Windows app data migration: ";

    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using Rename = std::function<std::error_code(const QString& from, const QString& to)>;
    using LogWriter = std::function<bool(const QString& message)>;

    explicit WindowsAppDataMigrationHelper(WindowsAppDataPaths paths = WindowsAppDataPaths::fromEnvironment());

    // The roaming pair, then the local pair. Never fails.
    void migrateIfNeeded();
    // Replays and deletes the pending logs of the current roaming, then local folder. Never fails.
    void replayPendingLogs();

    // Test seams: the time stamps, the folder rename and where replayed lines go (the program log).
    void setClock(Clock clock) { clock_ = std::move(clock); }
    void setRename(Rename rename) { rename_ = std::move(rename); }
    void setLogWriter(LogWriter writer) { logWriter_ = std::move(writer); }

    // UTC ISO 8601 with milliseconds, microseconds only when not zero, and "Z".
    static QString isoTimestamp(std::chrono::system_clock::time_point time);
    // Whether the folder's top level holds anything but the marker and the pending log.
    static bool containsUserData(const QString& folder);

private:
    void migrateDirectory(const QString& current, const QString& legacy, const QString& storage);
    void copyDirectoryIntoPlace(const QString& current, const QString& legacy, const QString& renameError,
                                const QString& storage);
    void writeMarker(const QString& current, const QString& legacy, const QString& storage, const QString& strategy);
    void writeLog(const QString& folder, const QString& message);
    void replayLog(const QString& folder);
    QString now() const;

    WindowsAppDataPaths paths_;
    Clock clock_;
    Rename rename_;
    LogWriter logWriter_;
};

} // namespace strovane
