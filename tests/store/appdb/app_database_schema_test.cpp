#include "app_database_fixture.h"

#include "store/appdb/app_database_schema.h"

#include <QFileInfo>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace strovane::test {
namespace {

using appdb::AppDatabase;
using appdb::AppDatabaseSchema;
using appdb::SqliteHandle;

const QStringList kBusinessColumns =
    QStringLiteral(
        "id email type url name version userId organizationId providerId settings isCurrent userFullName isPersonal "
        "skipOfflineMessage isLinkedForCloudBackup userVaultId useEncryptionService forceBiometricLock "
        "autofillTimeStamp "
        "status systemMessageHashToHide skipSystemMessage autofillSyncedEntriesCount subdomainUrl hash isFree "
        "shouldUpdateStrovane migratedFromPersonal priority resolveVariables launchDirectly launchDirectlySoftware "
        "autoSync autoSyncDelay syncOnSpaceAccess customIcon")
        .split(' ');
const QStringList kZorvColumns =
    QStringLiteral(
        "serverUrl serverName serverVersion sessionKey fullName culture id userID tokenId email name display access "
        "isAdmin systemMessage systemMessageHashToHide skipSystemMessage isCurrent uid useLazyTree dbId landingVaultId "
        "autofillTimeStamp status autofillSyncedEntriesCount enabledLocalNotifications priority resolveVariables "
        "launchDirectly launchDirectlySoftware autoSync autoSyncDelay syncOnSpaceAccess customIcon "
        "useWindowsAuthentication preAuthAuthorityHost preAuthTenantId preAuthClientId preAuthDirectAccess")
        .split(' ');
const QStringList kAuthenticatorColumns =
    QStringLiteral(
        "id type name code url issuer account authReqId pending pendingSync recordId key value push image pushKey "
        "pushValue personalData tags deviceKey token codes entryOrder imageType imageCustom")
        .split(' ');

// Records which schema callbacks ran, from the database thread.
class CallbackLog {
public:
    CallbackLog() {
        AppDatabaseSchema::setCallbackObserverForTesting([this](const char* what) {
            std::lock_guard lock(mutex_);
            calls_.append(QString::fromLatin1(what));
        });
    }
    ~CallbackLog() { AppDatabaseSchema::setCallbackObserverForTesting({}); }
    QStringList calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

private:
    std::mutex mutex_;
    QStringList calls_;
};

// Writes a file by hand, as an older or newer program left it.
void writeFile(const QString& path, int version, const QStringList& statements) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    SqliteHandle handle;
    handle.open(path, 1000);
    for (const QString& sql : statements)
        handle.execute(sql);
    handle.setUserVersion(version);
    handle.close();
}

class AppDatabaseSchemaTest : public AppDatabaseFixture {
protected:
    CallbackLog callbacks_;
};

TEST_F(AppDatabaseSchemaTest, NewFileGetsEveryTableAtVersion162UserOnly) {
    auto db = wait(AppDatabase::database());
    ASSERT_TRUE(db);
    EXPECT_EQ(callbacks_.calls(), QStringList{QStringLiteral("create")});
    EXPECT_EQ(query(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt(), 162);

    const std::pair<QString, QStringList> tables[] = {
        {QStringLiteral("AuthenticatorEntries"), kAuthenticatorColumns},
        {QStringLiteral("ZorvApplications"), kZorvColumns},
        {QStringLiteral("ZorvRecentConnection"), {"serverUrl", "serverName", "created"}},
        {QStringLiteral("BusinessApplications"), kBusinessColumns},
        {QStringLiteral("BusinessRecentConnection"), {"url", "name", "created"}},
        {QStringLiteral("SelectedApplicationContext"), {"id", "serverUrl", "userID", "type"}},
        {QStringLiteral("QuorlenAccounts"),
         {"id", "email", "name", "subject", "picture", "createdAt", "lastAuthenticated", "isSelected", "isStaging"}},
    };
    QStringList order;
    for (const QVariantMap& row :
         query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid")))
        order.append(row.value(QStringLiteral("name")).toString());
    QStringList expectedOrder;
    for (const auto& [table, columns] : tables) {
        expectedOrder.append(table);
        EXPECT_EQ(columnsOf(table), columns) << table.toStdString();
    }
    EXPECT_EQ(order, expectedOrder);
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) AS n FROM sqlite_master WHERE type IN ('index', 'trigger') AND "
                                   "name NOT LIKE 'sqlite_autoindex%'"))
                  .first()
                  .value(QStringLiteral("n"))
                  .toInt(),
              0);

    const QFile::Permissions groupOrOther =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(dbPath()) & groupOrOther, QFile::Permissions());
    EXPECT_EQ(QFile::permissions(QFileInfo(dbPath()).absolutePath()) & groupOrOther, QFile::Permissions());

    // A second open of a file at 162 runs neither callback.
    AppDatabase::resetForTesting();
    callbacks_.clear();
    wait(AppDatabase::database());
    EXPECT_TRUE(callbacks_.calls().isEmpty());
}

TEST_F(AppDatabaseSchemaTest, ConcurrentFirstCallersShareOneOpen) {
    auto first = AppDatabase::database();
    auto second = AppDatabase::database();
    auto a = wait(std::move(first));
    auto b = wait(std::move(second));
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(wait(AppDatabase::database()).get(), a.get()); // later callers get the same handle
    EXPECT_EQ(callbacks_.calls(), QStringList{QStringLiteral("create")});
}

TEST_F(AppDatabaseSchemaTest, TwoProcessesOpeningANewFileCreateItOnce) {
    // Two handles of their own stand for the main and the quick-access process.
    QDir().mkpath(QFileInfo(dbPath()).absolutePath());
    const QString path = dbPath();
    auto open = [path] {
        SqliteHandle handle;
        AppDatabaseSchema::openAndMigrate(handle, path);
        const int version = handle.userVersion();
        handle.close();
        return version;
    };
    QFuture<int> one = QtConcurrent::run(open);
    QFuture<int> two = QtConcurrent::run(open);
    EXPECT_EQ(one.result(), 162);
    EXPECT_EQ(two.result(), 162);
    EXPECT_EQ(callbacks_.calls(), QStringList{QStringLiteral("create")});
}

TEST_F(AppDatabaseSchemaTest, OldFileIsUpgradedOnceWithEveryColumn) {
    writeFile(dbPath(), 20,
              {
                  QStringLiteral("CREATE TABLE BusinessApplications (id TEXT, email TEXT, type TEXT, url TEXT, "
                                 "name TEXT, version TEXT)"),
                  QStringLiteral("CREATE TABLE SelectedApplicationContext (serverUrl TEXT, userID TEXT, type INTEGER)"),
                  QStringLiteral("CREATE TABLE QuorlenAccounts (id TEXT PRIMARY KEY, email TEXT NOT NULL, name TEXT, "
                                 "subject TEXT, createdAt TEXT, lastAuthenticated TEXT)"),
                  QStringLiteral("CREATE TABLE AuthenticatorEntries (id TEXT PRIMARY KEY UNIQUE, type TEXT, name "
                                 "TEXT, code TEXT, url TEXT, issuer TEXT, account TEXT, authReqId TEXT, pending "
                                 "INTEGER, pendingSync INTEGER, recordId TEXT, key TEXT, value TEXT, push INTEGER)"),
                  QStringLiteral("INSERT INTO BusinessApplications (id, url, name) VALUES ('p', 'https://p', 'Mine')"),
                  QStringLiteral("INSERT INTO QuorlenAccounts (id, email) VALUES ('a1', 'old@x.test')"),
              });
    // Rows that need the later columns are written after the columns exist, as an older program would have.
    {
        SqliteHandle handle;
        handle.open(dbPath(), 1000);
        for (const char* sql : {"ALTER TABLE BusinessApplications ADD COLUMN userId TEXT",
                                "ALTER TABLE BusinessApplications ADD COLUMN isCurrent INTEGER",
                                "ALTER TABLE BusinessApplications ADD COLUMN isPersonal INTEGER"})
            handle.execute(QString::fromLatin1(sql));
        handle.execute(QStringLiteral("UPDATE BusinessApplications SET isPersonal = 1 WHERE id = 'p'"));
        const QVariantList rows[] = {{"keep", "u1", "https://a", 1},
                                     {"drop", "u1", "https://a", 0},
                                     {"nouser", QVariant(), "https://a", 0},
                                     {"nouser2", QVariant(), "https://a", 0}};
        for (const QVariantList& row : rows)
            handle.execute(QStringLiteral("INSERT INTO BusinessApplications (id, userId, url, isCurrent) VALUES "
                                          "(?, ?, ?, ?)"),
                           row);
        handle.close();
    }

    wait(AppDatabase::database());
    EXPECT_EQ(callbacks_.calls(), QStringList{QStringLiteral("upgrade")});
    EXPECT_EQ(query(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt(), 162);

    // Every column a new file has is there; the missing server table came with its full list.
    for (const QString& column : kBusinessColumns)
        EXPECT_TRUE(columnsOf(QStringLiteral("BusinessApplications")).contains(column)) << column.toStdString();
    EXPECT_EQ(columnsOf(QStringLiteral("ZorvApplications")), kZorvColumns);
    EXPECT_EQ(columnsOf(QStringLiteral("AuthenticatorEntries")).size(), kAuthenticatorColumns.size());
    EXPECT_TRUE(columnsOf(QStringLiteral("SelectedApplicationContext")).contains(QStringLiteral("name")));
    EXPECT_TRUE(columnsOf(QStringLiteral("QuorlenAccounts")).contains(QStringLiteral("isStaging")));

    // The personal cloud is retired; of the duplicates the current row stays; rows without a user stay.
    const auto rows = query(QStringLiteral("SELECT id, name, isPersonal, migratedFromPersonal FROM "
                                           "BusinessApplications ORDER BY id"));
    QStringList ids;
    for (const QVariantMap& row : rows)
        ids.append(row.value(QStringLiteral("id")).toString());
    EXPECT_EQ(ids, (QStringList{"keep", "nouser", "nouser2", "p"}));
    EXPECT_EQ(rows.last().value(QStringLiteral("name")).toString(), QStringLiteral("My Personal Cloud"));
    EXPECT_EQ(rows.last().value(QStringLiteral("isPersonal")).toInt(), 0);
    EXPECT_EQ(rows.last().value(QStringLiteral("migratedFromPersonal")).toInt(), 1);

    // The added isStaging has no default: the old account row holds NULL, and is still found as production.
    EXPECT_FALSE(query(QStringLiteral("SELECT isStaging FROM QuorlenAccounts")).first().value("isStaging").isValid());
    const auto account = wait(AppDatabase().getQuorlenAccountByEmail(QStringLiteral("old@x.test"), 0));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, QStringLiteral("a1"));
    EXPECT_EQ(account->isStaging, 0);

    AppDatabase::resetForTesting();
    callbacks_.clear();
    wait(AppDatabase::database());
    EXPECT_TRUE(callbacks_.calls().isEmpty());
}

TEST_F(AppDatabaseSchemaTest, NewerFileOpensAsItIsAndKeepsUnknownColumns) {
    writeFile(dbPath(), 170,
              {QStringLiteral("CREATE TABLE BusinessApplications (id TEXT, url TEXT, futureColumn TEXT)"),
               QStringLiteral("INSERT INTO BusinessApplications VALUES ('b1', 'https://b', 'kept')")});
    wait(AppDatabase::database());
    EXPECT_TRUE(callbacks_.calls().isEmpty());
    EXPECT_EQ(query(QStringLiteral("PRAGMA user_version")).first().value(QStringLiteral("user_version")).toInt(), 162);
    const auto rows = query(QStringLiteral("SELECT futureColumn FROM BusinessApplications"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value(QStringLiteral("futureColumn")).toString(), QStringLiteral("kept"));
}

TEST_F(AppDatabaseSchemaTest, DamagedFileFailsTheOpenNamingItAndIsKept) {
    QDir().mkpath(QFileInfo(dbPath()).absolutePath());
    const QByteArray garbage = QByteArray("this is not a database, only text that fills a page.").repeated(100);
    {
        QFile f(dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    for (int attempt = 0; attempt < 2; ++attempt) { // a failed open leaves no handle: the second call tries again
        try {
            wait(AppDatabase::database());
            ADD_FAILURE() << "the open should fail";
        } catch (const appdb::AppDatabaseException& e) {
            EXPECT_TRUE(e.message().contains(dbPath())) << e.message().toStdString();
        }
    }
    QFile f(dbPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

TEST_F(AppDatabaseSchemaTest, ColumnGuardAddsOnlyMissingColumnsAndLogsFailures) {
    wait(AppDatabase::database());
    const QString path = dbPath();
    AppDatabase::resetForTesting();
    SqliteHandle handle;
    handle.open(path, 1000);
    const QStringList before = [&] {
        QStringList names;
        for (const auto& row :
             handle.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info('ZorvApplications')")))
            names.append(row.value(QStringLiteral("name")).toString());
        return names;
    }();
    struct Case {
        QString table, column, type;
        bool logged;
    };
    const Case cases[] = {
        {QStringLiteral("ZorvApplications"), QStringLiteral("display"), QStringLiteral("TEXT"), false}, // exists
        {QStringLiteral(""), QStringLiteral("x"), QStringLiteral("TEXT"), false},                       // no table
        {QStringLiteral("Missing"), QStringLiteral("x"), QStringLiteral("TEXT"), true},
        {QStringLiteral("ZorvApplications"), QStringLiteral("Display"), QStringLiteral("TEXT"), true}, // case differs
    };
    for (const Case& c : cases) {
        const QString logBefore = logText();
        AppDatabaseSchema::alterTable(handle, c.table, c.column, c.type);
        const QString added = logText().mid(logBefore.size());
        EXPECT_EQ(added.contains(QStringLiteral("Error altering table ") + c.table + QStringLiteral(" (add ") +
                                 c.column + QStringLiteral("): ")),
                  c.logged)
            << c.table.toStdString() << '.' << c.column.toStdString();
    }
    QStringList after;
    for (const auto& row : handle.rawQuery(QStringLiteral("SELECT name FROM pragma_table_info('ZorvApplications')")))
        after.append(row.value(QStringLiteral("name")).toString());
    EXPECT_EQ(after, before); // SQLite names are case-insensitive: "Display" is refused and logged
    handle.close();
}

} // namespace
} // namespace strovane::test
