#pragma once

#include "store/appdb/sqlite_connection.h"

#include <QString>

#include <functional>

namespace strovane::appdb {

// The schema of strovane.db: creation of a new file, the upgrade of an older one and the column guard. All of it
// runs on the connection's thread.
class AppDatabaseSchema {
public:
    static constexpr int kVersion = 162;
    static constexpr const char* kFileName = "strovane.db";
    // Long enough for the quick-access process to finish a statement on the shared file.
    static constexpr int kBusyTimeoutMs = 5000;

    // Opens the file and brings it to version 162: version 0 creates, a lower one upgrades, a higher one is left
    // as it is; then a differing version is set to 162. The check and the change run in one exclusive
    // transaction, so two processes opening a new file at once create it once.
    static void openAndMigrate(SqliteHandle& handle, const QString& path);

    // The creation statements (every table with its full column list).
    static void onCreate(SqliteHandle& handle);
    static void onUpgrade(SqliteHandle& handle, int oldVersion, int newVersion);
    // Adds one column unless the table has it; logs and swallows every error.
    static void alterTable(SqliteHandle& handle, const QString& table, const QString& column, const QString& type);

    // Tests observe which callbacks ran.
    static void setCallbackObserverForTesting(std::function<void(const char*)> observer);
};

} // namespace strovane::appdb
