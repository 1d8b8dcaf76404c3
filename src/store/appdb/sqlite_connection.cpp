#include "store/appdb/sqlite_connection.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace strovane::appdb {

namespace {
constexpr QFile::Permissions kUserOnly = QFile::ReadOwner | QFile::WriteOwner;
}

QString quoteIdent(const QString& identifier) {
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

SqliteHandle::~SqliteHandle() {
    close();
}

void SqliteHandle::open(const QString& path, int busyTimeoutMs) {
    close();
    path_ = path;
    // SQLite would create the file with the umask's permissions; an empty file made here first is a valid new
    // database and is readable by its owner only. An existing file is narrowed to the owner too.
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kUserOnly) && !file.exists())
            throw AppDatabaseException(QStringLiteral("Cannot create the application database ") + path + ": " +
                                       file.errorString());
        file.close();
    } else if ((file.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther |
                                      QFile::ExeGroup | QFile::ExeOther)) != 0) {
        file.setPermissions(kUserOnly);
    }
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    const int code = sqlite3_open_v2(native.constData(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (code != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close_v2(db);
        throw AppDatabaseException(QStringLiteral("Cannot open the application database ") + path + ": " + message);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

void SqliteHandle::close() {
    for (sqlite3_stmt* statement : std::as_const(statements_))
        sqlite3_finalize(statement);
    statements_.clear();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteHandle::fail(const QString& what, int code) {
    const QString detail = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    // A file that is not a database, or is damaged, is named so the user can find it.
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
        throw AppDatabaseException(QStringLiteral("The application database ") + path_ +
                                   " is damaged or not a database: " + detail);
    throw AppDatabaseException(what + ": " + detail);
}

sqlite3_stmt* SqliteHandle::prepare(const QString& sql) {
    if (!db_)
        throw AppDatabaseException(QStringLiteral("The application database is not open"));
    if (sqlite3_stmt* cached = statements_.value(sql)) {
        sqlite3_reset(cached);
        sqlite3_clear_bindings(cached);
        return cached;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int code =
        sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (code != SQLITE_OK)
        fail(QStringLiteral("SQL error in \"") + sql + '"', code);
    // Statements made of identifiers our own code passes in are few; the bound keeps a stray caller harmless.
    if (statements_.size() >= 256) {
        for (sqlite3_stmt* old : std::as_const(statements_))
            sqlite3_finalize(old);
        statements_.clear();
    }
    statements_.insert(sql, statement);
    return statement;
}

void SqliteHandle::bindAll(sqlite3_stmt* statement, const QVariantList& args) {
    const int expected = sqlite3_bind_parameter_count(statement);
    if (expected != args.size())
        throw AppDatabaseException(
            QStringLiteral("SQL statement expects %1 values, got %2").arg(expected).arg(args.size()));
    for (int i = 0; i < args.size(); ++i) {
        const QVariant& value = args.at(i);
        const int index = i + 1;
        int code = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            code = sqlite3_bind_null(statement, index);
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
            case QMetaType::Short:
            case QMetaType::UShort:
                code = sqlite3_bind_int64(statement, index, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                code = sqlite3_bind_double(statement, index, value.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                code = sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()),
                                           SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = value.toString().toUtf8();
                code = sqlite3_bind_text64(statement, index, text.constData(), sqlite3_uint64(text.size()),
                                           SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (code != SQLITE_OK)
            fail(QStringLiteral("Cannot bind a value"), code);
    }
}

void SqliteHandle::run(sqlite3_stmt* statement, QList<QVariantMap>* rows) {
    const int columns = sqlite3_column_count(statement);
    QStringList names;
    if (rows) {
        names.reserve(columns);
        for (int c = 0; c < columns; ++c)
            names.append(QString::fromUtf8(sqlite3_column_name(statement, c)));
    }
    for (;;) {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW) {
            sqlite3_reset(statement);
            fail(QStringLiteral("SQL error in \"") + QString::fromUtf8(sqlite3_sql(statement)) + '"', code);
        }
        if (!rows)
            continue;
        QVariantMap row;
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                row.insert(names.at(c), qint64(sqlite3_column_int64(statement, c)));
                break;
            case SQLITE_FLOAT:
                row.insert(names.at(c), sqlite3_column_double(statement, c));
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.insert(names.at(c), QString::fromUtf8(text, sqlite3_column_bytes(statement, c)));
                break;
            }
            case SQLITE_BLOB: {
                const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, c));
                row.insert(names.at(c), QByteArray(data, sqlite3_column_bytes(statement, c)));
                break;
            }
            default:
                row.insert(names.at(c), QVariant());
                break;
            }
        }
        rows->append(std::move(row));
    }
    sqlite3_reset(statement);
}

void SqliteHandle::execute(const QString& sql, const QVariantList& args) {
    sqlite3_stmt* statement = prepare(sql);
    bindAll(statement, args);
    run(statement, nullptr);
}

QList<QVariantMap> SqliteHandle::rawQuery(const QString& sql, const QVariantList& args) {
    sqlite3_stmt* statement = prepare(sql);
    bindAll(statement, args);
    QList<QVariantMap> rows;
    run(statement, &rows);
    return rows;
}

qint64 SqliteHandle::insert(const QString& table, const QVariantMap& values) {
    QStringList columns;
    QStringList marks;
    QVariantList args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns.append(quoteIdent(it.key()));
        marks.append(QStringLiteral("?"));
        args.append(it.value());
    }
    const QString sql = columns.isEmpty()
                            ? QStringLiteral("INSERT INTO ") + quoteIdent(table) + QStringLiteral(" DEFAULT VALUES")
                            : QStringLiteral("INSERT INTO ") + quoteIdent(table) + " (" + columns.join(',') +
                                  ") VALUES (" + marks.join(',') + ')';
    execute(sql, args);
    return sqlite3_changes(db_) > 0 ? qint64(sqlite3_last_insert_rowid(db_)) : 0;
}

int SqliteHandle::update(const QString& table, const QVariantMap& values, const QString& where,
                         const QVariantList& whereArgs) {
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList args;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        sets.append(quoteIdent(it.key()) + QStringLiteral(" = ?"));
        args.append(it.value());
    }
    args.append(whereArgs);
    QString sql = QStringLiteral("UPDATE ") + quoteIdent(table) + " SET " + sets.join(QStringLiteral(", "));
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return rawChange(sql, args);
}

int SqliteHandle::rawChange(const QString& sql, const QVariantList& args) {
    execute(sql, args);
    return sqlite3_changes(db_);
}

int SqliteHandle::userVersion() {
    const QList<QVariantMap> rows = rawQuery(QStringLiteral("PRAGMA user_version"));
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("user_version")).toInt();
}

void SqliteHandle::setUserVersion(int version) {
    // PRAGMA takes no bound values; the number is ours, never outside input.
    execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

SqliteConnection::SqliteConnection()
    : pool_(std::make_unique<QThreadPool>()), handle_(std::make_unique<SqliteHandle>()) {
    // One thread that never expires: the handle is opened without SQLite's own locking and must stay on it.
    pool_->setMaxThreadCount(1);
    pool_->setExpiryTimeout(-1);
}

SqliteConnection::~SqliteConnection() {
    closeBlocking();
}

void SqliteConnection::closeBlocking() {
    SqliteHandle* handle = handle_.get();
    QFuture<void> future = QtConcurrent::run(pool_.get(), [handle] { handle->close(); });
    future.waitForFinished();
    pool_->waitForDone();
}

QCoro::Task<void> SqliteConnection::execute(QString sql, QVariantList args) {
    auto task = call([sql = std::move(sql), args = std::move(args)](SqliteHandle& h) { h.execute(sql, args); });
    co_await std::move(task);
}

QCoro::Task<QList<QVariantMap>> SqliteConnection::rawQuery(QString sql, QVariantList args) {
    auto task = call([sql = std::move(sql), args = std::move(args)](SqliteHandle& h) { return h.rawQuery(sql, args); });
    QList<QVariantMap> rows = co_await std::move(task);
    co_return rows;
}

QCoro::Task<qint64> SqliteConnection::insert(QString table, QVariantMap values) {
    auto task = call(
        [table = std::move(table), values = std::move(values)](SqliteHandle& h) { return h.insert(table, values); });
    const qint64 rowid = co_await std::move(task);
    co_return rowid;
}

QCoro::Task<int> SqliteConnection::update(QString table, QVariantMap values, QString where, QVariantList whereArgs) {
    auto task =
        call([table = std::move(table), values = std::move(values), where = std::move(where),
              whereArgs = std::move(whereArgs)](SqliteHandle& h) { return h.update(table, values, where, whereArgs); });
    const int changed = co_await std::move(task);
    co_return changed;
}

QCoro::Task<int> SqliteConnection::rawUpdate(QString sql, QVariantList args) {
    auto task =
        call([sql = std::move(sql), args = std::move(args)](SqliteHandle& h) { return h.rawChange(sql, args); });
    const int changed = co_await std::move(task);
    co_return changed;
}

QCoro::Task<int> SqliteConnection::rawDelete(QString sql, QVariantList args) {
    QCoro::Task<int> task = rawUpdate(std::move(sql), std::move(args));
    const int changed = co_await std::move(task);
    co_return changed;
}

} // namespace strovane::appdb
