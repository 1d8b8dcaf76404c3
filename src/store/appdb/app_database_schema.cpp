#include "store/appdb/app_database_schema.h"

#include "core/log/log_helper.h"

#include <QSet>

#include <mutex>

namespace strovane::appdb {

namespace {

struct ColumnDef {
    const char* name;
    const char* type;
};

using Columns = std::initializer_list<ColumnDef>;

const Columns kAuthenticatorEntries = {
    {"id", "TEXT PRIMARY KEY UNIQUE"},
    {"type", "TEXT"},
    {"name", "TEXT"},
    {"code", "TEXT"},
    {"url", "TEXT"},
    {"issuer", "TEXT"},
    {"account", "TEXT"},
    {"authReqId", "TEXT"},
    {"pending", "INTEGER"},
    {"pendingSync", "INTEGER"},
    {"recordId", "TEXT"},
    {"key", "TEXT"},
    {"value", "TEXT"},
    {"push", "INTEGER"},
    {"image", "TEXT"},
    {"pushKey", "TEXT"},
    {"pushValue", "TEXT"},
    {"personalData", "TEXT"},
    {"tags", "TEXT"},
    {"deviceKey", "TEXT"},
    {"token", "TEXT"},
    {"codes", "TEXT"},
    {"entryOrder", "TEXT"},
    {"imageType", "TEXT"},
    {"imageCustom", "BLOB"},
};

const Columns kZorvApplications = {
    {"serverUrl", "TEXT"},
    {"serverName", "TEXT"},
    {"serverVersion", "TEXT"},
    {"sessionKey", "TEXT"},
    {"fullName", "TEXT"},
    {"culture", "TEXT"},
    {"id", "TEXT"},
    {"userID", "TEXT"},
    {"tokenId", "TEXT"},
    {"email", "TEXT"},
    {"name", "TEXT"},
    {"display", "TEXT"},
    {"access", "TEXT"},
    {"isAdmin", "INTEGER"},
    {"systemMessage", "TEXT"},
    {"systemMessageHashToHide", "TEXT"},
    {"skipSystemMessage", "INTEGER"},
    {"isCurrent", "INTEGER"},
    {"uid", "TEXT"},
    {"useLazyTree", "INTEGER"},
    {"dbId", "TEXT"},
    {"landingVaultId", "TEXT"},
    {"autofillTimeStamp", "TEXT"},
    {"status", "INTEGER"},
    {"autofillSyncedEntriesCount", "INTEGER"},
    {"enabledLocalNotifications", "INTEGER"},
    {"priority", "INTEGER"},
    {"resolveVariables", "INTEGER"},
    {"launchDirectly", "INTEGER"},
    {"launchDirectlySoftware", "TEXT"},
    {"autoSync", "INTEGER"},
    {"autoSyncDelay", "REAL"},
    {"syncOnSpaceAccess", "INTEGER"},
    {"customIcon", "TEXT"},
    {"useWindowsAuthentication", "INTEGER"},
    {"preAuthAuthorityHost", "TEXT"},
    {"preAuthTenantId", "TEXT"},
    {"preAuthClientId", "TEXT"},
    {"preAuthDirectAccess", "INTEGER"},
};

const Columns kZorvRecentConnection = {{"serverUrl", "TEXT"}, {"serverName", "TEXT"}, {"created", "TEXT"}};

const Columns kBusinessApplications = {
    {"id", "TEXT"},
    {"email", "TEXT"},
    {"type", "TEXT"},
    {"url", "TEXT"},
    {"name", "TEXT"},
    {"version", "TEXT"},
    {"userId", "TEXT"},
    {"organizationId", "TEXT"},
    {"providerId", "TEXT"},
    {"settings", "TEXT"},
    {"isCurrent", "INTEGER"},
    {"userFullName", "TEXT"},
    {"isPersonal", "INTEGER"},
    {"skipOfflineMessage", "INTEGER"},
    {"isLinkedForCloudBackup", "INTEGER"},
    {"userVaultId", "TEXT"},
    {"useEncryptionService", "INTEGER"},
    {"forceBiometricLock", "INTEGER"},
    {"autofillTimeStamp", "TEXT"},
    {"status", "INTEGER"},
    {"systemMessageHashToHide", "TEXT"},
    {"skipSystemMessage", "INTEGER"},
    {"autofillSyncedEntriesCount", "INTEGER"},
    {"subdomainUrl", "TEXT"},
    {"hash", "TEXT"},
    {"isFree", "INTEGER"},
    {"shouldUpdateStrovane", "INTEGER"},
    {"migratedFromPersonal", "INTEGER"},
    {"priority", "INTEGER"},
    {"resolveVariables", "INTEGER"},
    {"launchDirectly", "INTEGER"},
    {"launchDirectlySoftware", "TEXT"},
    {"autoSync", "INTEGER"},
    {"autoSyncDelay", "REAL"},
    {"syncOnSpaceAccess", "INTEGER"},
    {"customIcon", "TEXT"},
};

const Columns kBusinessRecentConnection = {{"url", "TEXT"}, {"name", "TEXT"}, {"created", "TEXT"}};

const Columns kSelectedApplicationContext = {
    {"id", "TEXT"}, {"serverUrl", "TEXT"}, {"userID", "TEXT"}, {"type", "INTEGER"}};

const Columns kQuorlenAccounts = {
    {"id", "TEXT PRIMARY KEY"},    {"email", "TEXT NOT NULL"}, {"name", "TEXT"},
    {"subject", "TEXT"},           {"picture", "TEXT"},        {"createdAt", "TEXT"},
    {"lastAuthenticated", "TEXT"}, {"isSelected", "INTEGER"},  {"isStaging", "INTEGER DEFAULT 0"},
};

struct TableDef {
    const char* name;
    const Columns* columns;
};

// The order of creation.
const TableDef kTables[] = {
    {"AuthenticatorEntries", &kAuthenticatorEntries},
    {"ZorvApplications", &kZorvApplications},
    {"ZorvRecentConnection", &kZorvRecentConnection},
    {"BusinessApplications", &kBusinessApplications},
    {"BusinessRecentConnection", &kBusinessRecentConnection},
    {"SelectedApplicationContext", &kSelectedApplicationContext},
    {"QuorlenAccounts", &kQuorlenAccounts},
};

QString createStatement(const TableDef& table) {
    QStringList columns;
    for (const ColumnDef& column : *table.columns)
        columns.append(quoteIdent(QString::fromLatin1(column.name)) + ' ' + QString::fromLatin1(column.type));
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quoteIdent(QString::fromLatin1(table.name)) + " (" +
           columns.join(QStringLiteral(", ")) + ')';
}

struct AlterGroup {
    const char* table;
    Columns columns;
};

// The guarded column additions of the upgrade, in their order.
const AlterGroup kAlterGroups[] = {
    {"SelectedApplicationContext", {{"id", "TEXT"}}},
    {"AuthenticatorEntries",
     {{"imageType", "TEXT"},
      {"imageCustom", "BLOB"},
      {"entryOrder", "TEXT"},
      {"codes", "TEXT"},
      {"tags", "TEXT"},
      {"image", "TEXT"},
      {"pushKey", "TEXT"},
      {"pushValue", "TEXT"},
      {"personalData", "TEXT"},
      {"deviceKey", "TEXT"},
      {"token", "TEXT"}}},
    {"SelectedApplicationContext", {{"name", "TEXT"}}},
    {"ZorvApplications", {{"display", "TEXT"}}},
    {"BusinessApplications", {{"userId", "TEXT"}}},
    {"ZorvApplications",
     {{"access", "TEXT"},
      {"isAdmin", "INTEGER"},
      {"systemMessage", "TEXT"},
      {"systemMessageHashToHide", "TEXT"},
      {"skipSystemMessage", "INTEGER"}}},
    {"BusinessApplications",
     {{"organizationId", "TEXT"}, {"providerId", "TEXT"}, {"settings", "TEXT"}, {"isCurrent", "INTEGER"}}},
    {"ZorvApplications", {{"isCurrent", "INTEGER"}}},
    {"BusinessApplications", {{"userFullName", "TEXT"}}},
    {"ZorvApplications", {{"uid", "TEXT"}, {"useLazyTree", "INTEGER"}, {"dbId", "TEXT"}}},
    {"BusinessApplications",
     {{"isPersonal", "INTEGER"},
      {"skipOfflineMessage", "INTEGER"},
      {"isLinkedForCloudBackup", "INTEGER"},
      {"userVaultId", "TEXT"}}},
    {"BusinessRecentConnection", {{"created", "TEXT"}}},
    {"ZorvRecentConnection", {{"created", "TEXT"}}},
    {"BusinessApplications", {{"useEncryptionService", "INTEGER"}}},
    {"ZorvApplications", {{"landingVaultId", "TEXT"}}},
    {"BusinessApplications", {{"forceBiometricLock", "INTEGER"}, {"autofillTimeStamp", "TEXT"}}},
    {"ZorvApplications", {{"autofillTimeStamp", "TEXT"}, {"status", "INTEGER"}}},
    {"BusinessApplications",
     {{"status", "INTEGER"},
      {"systemMessageHashToHide", "TEXT"},
      {"skipSystemMessage", "INTEGER"},
      {"autofillSyncedEntriesCount", "INTEGER"}}},
    {"ZorvApplications", {{"autofillSyncedEntriesCount", "INTEGER"}, {"enabledLocalNotifications", "INTEGER"}}},
    {"BusinessApplications",
     {{"subdomainUrl", "TEXT"}, {"isFree", "INTEGER"}, {"hash", "TEXT"}, {"shouldUpdateStrovane", "INTEGER"}}},
    // Without a default: rows older than the column hold NULL there.
    {"QuorlenAccounts", {{"isSelected", "INTEGER"}, {"picture", "TEXT"}, {"isStaging", "INTEGER"}}},
    {"BusinessApplications", {{"migratedFromPersonal", "INTEGER"}, {"priority", "INTEGER"}}},
    {"ZorvApplications", {{"priority", "INTEGER"}}},
    {"BusinessApplications",
     {{"resolveVariables", "INTEGER"},
      {"launchDirectly", "INTEGER"},
      {"launchDirectlySoftware", "TEXT"},
      {"autoSync", "INTEGER"},
      {"autoSyncDelay", "REAL"},
      {"syncOnSpaceAccess", "INTEGER"},
      {"customIcon", "TEXT"}}},
    {"ZorvApplications",
     {{"resolveVariables", "INTEGER"},
      {"launchDirectly", "INTEGER"},
      {"launchDirectlySoftware", "TEXT"},
      {"autoSync", "INTEGER"},
      {"autoSyncDelay", "REAL"},
      {"syncOnSpaceAccess", "INTEGER"},
      {"customIcon", "TEXT"}}},
    {"ZorvApplications",
     {{"useWindowsAuthentication", "INTEGER"},
      {"preAuthAuthorityHost", "TEXT"},
      {"preAuthTenantId", "TEXT"},
      {"preAuthClientId", "TEXT"},
      {"preAuthDirectAccess", "INTEGER"}}},
};

std::mutex& observerMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<void(const char*)>& observer() {
    static std::function<void(const char*)> fn;
    return fn;
}

void notifyObserver(const char* what) {
    std::lock_guard lock(observerMutex());
    if (observer())
        observer()(what);
}

bool isKnownType(const QString& type) {
    static const QSet<QString> types{QStringLiteral("TEXT"), QStringLiteral("INTEGER"), QStringLiteral("REAL"),
                                     QStringLiteral("BLOB")};
    return types.contains(type);
}

} // namespace

void AppDatabaseSchema::setCallbackObserverForTesting(std::function<void(const char*)> fn) {
    std::lock_guard lock(observerMutex());
    observer() = std::move(fn);
}

void AppDatabaseSchema::openAndMigrate(SqliteHandle& handle, const QString& path) {
    handle.open(path, kBusyTimeoutMs);
    try {
        // Reading the version also proves that the file is a database.
        if (handle.userVersion() == kVersion)
            return;
        handle.execute(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            // Another process may have done the work while this one waited for the lock.
            const int stored = handle.userVersion();
            if (stored == 0)
                onCreate(handle);
            else if (stored < kVersion)
                onUpgrade(handle, stored, kVersion);
            if (stored != kVersion)
                handle.setUserVersion(kVersion);
            handle.execute(QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                handle.execute(QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    } catch (...) {
        handle.close();
        throw;
    }
}

void AppDatabaseSchema::onCreate(SqliteHandle& handle) {
    notifyObserver("create");
    for (const TableDef& table : kTables)
        handle.execute(createStatement(table));
}

void AppDatabaseSchema::onUpgrade(SqliteHandle& handle, int oldVersion, int newVersion) {
    if (oldVersion >= newVersion)
        return;
    notifyObserver("upgrade");
    // A table missing from an old file is created whole first, so it ends up with every column rather than the
    // older, shorter lists.
    for (const TableDef& table : kTables)
        handle.execute(createStatement(table));
    for (const AlterGroup& group : kAlterGroups) {
        for (const ColumnDef& column : group.columns)
            alterTable(handle, QString::fromLatin1(group.table), QString::fromLatin1(column.name),
                       QString::fromLatin1(column.type));
    }
    // The personal cloud is retired into an ordinary organisation row.
    handle.execute(QStringLiteral("UPDATE BusinessApplications SET isPersonal = 0, migratedFromPersonal = 1, "
                                  "name = ? WHERE isPersonal = 1"),
                   {QStringLiteral("My Personal Cloud")});
    // One row per user and address: the one holding the group's highest isCurrent stays.
    handle.execute(
        QStringLiteral("DELETE FROM BusinessApplications WHERE userId IS NOT NULL AND url IS NOT NULL AND rowid NOT IN "
                       "(SELECT rid FROM (SELECT rowid AS rid, MAX(isCurrent) FROM BusinessApplications "
                       "WHERE userId IS NOT NULL AND url IS NOT NULL GROUP BY userId, url))"));
}

void AppDatabaseSchema::alterTable(SqliteHandle& handle, const QString& table, const QString& column,
                                   const QString& type) {
    if (table.isEmpty() || column.isEmpty())
        return;
    try {
        if (!isKnownType(type))
            throw AppDatabaseException(QStringLiteral("unknown column type ") + type);
        const QList<QVariantMap> rows =
            handle.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
        if (rows.isEmpty())
            throw AppDatabaseException(QStringLiteral("no such table: ") + table);
        for (const QVariantMap& row : rows) {
            if (row.value(QStringLiteral("name")).toString() == column)
                return;
        }
        handle.execute(QStringLiteral("ALTER TABLE ") + quoteIdent(table) + QStringLiteral(" ADD COLUMN ") +
                       quoteIdent(column) + ' ' + type);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error altering table ") + table + QStringLiteral(" (add ") + column +
                              QStringLiteral("): ") + QString::fromUtf8(e.what()));
    }
}

} // namespace strovane::appdb
