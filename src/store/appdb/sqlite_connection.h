#pragma once

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QHash>
#include <QString>
#include <QThreadPool>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace strovane::appdb {

// A failure of the application database. The message names the file where the file is at fault.
class AppDatabaseException : public std::runtime_error {
public:
    explicit AppDatabaseException(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Wraps a constant identifier (table or column name) for SQL text. Values never go through here: they are
// bound.
QString quoteIdent(const QString& identifier);

// The raw handle, used only on the connection's own thread. Every value is bound with sqlite3_bind_*;
// statements are prepared once and kept.
class SqliteHandle {
public:
    SqliteHandle() = default;
    ~SqliteHandle();
    SqliteHandle(const SqliteHandle&) = delete;
    SqliteHandle& operator=(const SqliteHandle&) = delete;

    // Opens `path` read-write, creating it user-only (0600) when it does not exist. Throws
    // AppDatabaseException naming the file; the file is never deleted.
    void open(const QString& path, int busyTimeoutMs);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    void execute(const QString& sql, const QVariantList& args = {});
    QList<QVariantMap> rawQuery(const QString& sql, const QVariantList& args = {});
    // Inserts the map's columns (constant names from the row models); gives the new rowid.
    qint64 insert(const QString& table, const QVariantMap& values);
    // `where` empty: every row. Gives the number of changed rows.
    int update(const QString& table, const QVariantMap& values, const QString& where = {},
               const QVariantList& whereArgs = {});
    // Runs an UPDATE or DELETE; gives the number of changed rows.
    int rawChange(const QString& sql, const QVariantList& args = {});

    int userVersion();
    void setUserVersion(int version);

private:
    sqlite3_stmt* prepare(const QString& sql);
    void bindAll(sqlite3_stmt* statement, const QVariantList& args);
    // Steps to the end, collecting rows when `rows` is given.
    void run(sqlite3_stmt* statement, QList<QVariantMap>* rows);
    [[noreturn]] void fail(const QString& what, int code);

    sqlite3* db_ = nullptr;
    QString path_;
    QHash<QString, sqlite3_stmt*> statements_;
};

// One handle and the single thread that owns it. Jobs run one at a time, in the order they were queued.
class SqliteConnection {
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs `fn` with the handle on the connection's thread; what it throws reaches the awaiting caller.
    template <typename F> auto call(F fn) -> QCoro::Task<std::invoke_result_t<F, SqliteHandle&>>;

    // Closes the handle on its thread and waits (tests and shutdown only).
    void closeBlocking();
    const QString& path() const { return handle_->path(); }

    // Convenience forms of the handle's operations.
    QCoro::Task<void> execute(QString sql, QVariantList args = {});
    QCoro::Task<QList<QVariantMap>> rawQuery(QString sql, QVariantList args = {});
    QCoro::Task<qint64> insert(QString table, QVariantMap values);
    QCoro::Task<int> update(QString table, QVariantMap values, QString where = {}, QVariantList whereArgs = {});
    QCoro::Task<int> rawUpdate(QString sql, QVariantList args = {});
    QCoro::Task<int> rawDelete(QString sql, QVariantList args = {});

private:
    std::unique_ptr<QThreadPool> pool_;
    std::unique_ptr<SqliteHandle> handle_;
};

template <typename F> auto SqliteConnection::call(F fn) -> QCoro::Task<std::invoke_result_t<F, SqliteHandle&>> {
    using R = std::invoke_result_t<F, SqliteHandle&>;
    auto error = std::make_shared<std::exception_ptr>();
    SqliteHandle* handle = handle_.get();
    if constexpr (std::is_void_v<R>) {
        QFuture<void> future = QtConcurrent::run(pool_.get(), [fn = std::move(fn), handle, error]() mutable {
            try {
                fn(*handle);
            } catch (...) {
                *error = std::current_exception();
            }
        });
        co_await future;
        if (*error)
            std::rethrow_exception(*error);
    } else {
        auto result = std::make_shared<std::optional<R>>();
        QFuture<void> future = QtConcurrent::run(pool_.get(), [fn = std::move(fn), handle, error, result]() mutable {
            try {
                result->emplace(fn(*handle));
            } catch (...) {
                *error = std::current_exception();
            }
        });
        co_await future;
        if (*error)
            std::rethrow_exception(*error);
        R value = std::move(**result);
        co_return value;
    }
}

} // namespace strovane::appdb
