#include "store/appdb/app_database.h"

#include "core/async/shared_result.h"
#include "core/log/log_helper.h"
#include "core/paths/app_paths.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "net/reachability/zorv_reachability.h"
#include "store/appdb/app_database_schema.h"
#include "store/appdb/row_reader.h"
#include "store/store_notices.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace strovane::appdb {

namespace {

struct HandleState {
    std::shared_ptr<SqliteConnection> handle;
    std::optional<SharedResult<std::shared_ptr<SqliteConnection>>> pending;
};

HandleState& handleState() {
    static HandleState state;
    return state;
}

template <typename T> std::optional<T> firstRow(const QList<QVariantMap>& rows) {
    if (rows.isEmpty())
        return std::nullopt;
    return T::fromJson(rows.first());
}

template <typename T> QList<T> allRows(const QList<QVariantMap>& rows) {
    QList<T> models;
    models.reserve(rows.size());
    for (const QVariantMap& row : rows)
        models.append(T::fromJson(row));
    return models;
}

QString showOrNull(const std::optional<QString>& value) {
    return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("null");
}

// Runs `fn` inside one transaction on the database thread.
template <typename F> auto inTransaction(SqliteHandle& h, F&& fn) -> decltype(fn()) {
    h.execute(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            h.execute(QStringLiteral("COMMIT"));
        } else {
            auto result = fn();
            h.execute(QStringLiteral("COMMIT"));
            return result;
        }
    } catch (...) {
        try {
            h.execute(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

} // namespace

AppDatabase::AppDatabase(std::shared_ptr<TokenStorageHelper> tokens) : tokens_(std::move(tokens)) {}

TokenStorageHelper& AppDatabase::tokenStorage() {
    if (!tokens_)
        tokens_ = std::make_shared<TokenStorageHelper>(std::make_shared<StrovaneSecureStorage>());
    return *tokens_;
}

QString AppDatabase::databasePath() {
    return QDir(AppPaths::applicationSupportDirectory()).filePath(QLatin1String(AppDatabaseSchema::kFileName));
}

QCoro::Task<std::shared_ptr<SqliteConnection>> AppDatabase::database() {
    HandleState& state = handleState();
    if (state.handle) {
        // A copy: the coroutine return moves from what it is given.
        std::shared_ptr<SqliteConnection> handle = state.handle;
        co_return handle;
    }
    if (state.pending) {
        const SharedResult<std::shared_ptr<SqliteConnection>> pending = *state.pending;
        std::shared_ptr<SqliteConnection> shared = co_await pending;
        co_return shared;
    }
    SharedResult<std::shared_ptr<SqliteConnection>> pending;
    state.pending = pending;
    auto connection = std::make_shared<SqliteConnection>();
    const QString path = databasePath();
    std::exception_ptr failure;
    try {
        if (!AppPaths::ensureDirectory(QFileInfo(path).absolutePath()))
            throw AppDatabaseException(QStringLiteral("Cannot create the folder of the application database ") + path);
        auto open = connection->call([path](SqliteHandle& h) { AppDatabaseSchema::openAndMigrate(h, path); });
        co_await std::move(open);
    } catch (...) {
        failure = std::current_exception();
    }
    HandleState& after = handleState();
    after.pending.reset();
    if (failure) {
        pending.completeWithError(failure);
        std::rethrow_exception(failure);
    }
    after.handle = connection;
    pending.complete(connection);
    co_return connection;
}

void AppDatabase::resetForTesting() {
    HandleState& state = handleState();
    if (state.handle)
        state.handle->closeBlocking();
    state.handle.reset();
    state.pending.reset();
}

// ---------------------------------------------------------------- cloud organisations

QCoro::Task<std::optional<BusinessApplication>> AppDatabase::getBusinessApplication(std::optional<QString> id) {
    if (!id) {
        auto selectedTask = getSelectedApplicationContext();
        const std::optional<SelectedApplicationContext> selected = co_await std::move(selectedTask);
        id = selected && selected->id ? *selected->id : QString();
    }
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM BusinessApplications WHERE id = ?"), {*id});
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return firstRow<BusinessApplication>(rows);
}

QCoro::Task<QList<BusinessApplication>> AppDatabase::getAllBusinessApplications() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM BusinessApplications"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return allRows<BusinessApplication>(rows);
}

QCoro::Task<QList<BusinessApplication>> AppDatabase::getAllBusinessPersonalApplications() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM BusinessApplications WHERE isPersonal = 1"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return allRows<BusinessApplication>(rows);
}

QCoro::Task<bool> AppDatabase::createBusinessApplication(BusinessApplication app) {
    const QString zero = QLatin1String(kZeroGuid);
    if (!app.id || app.id->isEmpty() || *app.id == zero) {
        LogHelper::writeInLog(QStringLiteral("createBusinessApplication: refused invalid strovane id ") +
                              showOrNull(app.id) + QStringLiteral(" for ") + app.url.value_or(QStringLiteral("null")));
        co_return false;
    }
    if (!app.url || app.url->contains(zero)) {
        LogHelper::writeInLog(QStringLiteral("createBusinessApplication: refused invalid strovane url ") +
                              showOrNull(app.url) + QStringLiteral(" for ") + *app.id);
        co_return false;
    }
    auto db = co_await database();
    auto insert = db->insert(QStringLiteral("BusinessApplications"), app.toJson());
    const qint64 rowid = co_await std::move(insert);
    co_return rowid != 0;
}

QCoro::Task<bool> AppDatabase::businessApplicationExists(BusinessApplication app) {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM BusinessApplications WHERE userId = ? AND url = ?"),
                              {toVariant(app.userId), toVariant(app.url)});
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return !rows.isEmpty();
}

QCoro::Task<bool> AppDatabase::updateBusinessApplicationById(QString id, BusinessApplication app) {
    auto db = co_await database();
    auto update = db->update(QStringLiteral("BusinessApplications"), app.toJson(), QStringLiteral("id = ?"), {id});
    const int changed = co_await std::move(update);
    if (changed != 1)
        co_return false;
    StoreNotices::current().setBusinessApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::updateBusinessApplicationSettings(BusinessApplication app) {
    const QString id = app.id.value_or(QString());
    auto task = updateBusinessApplicationById(id, std::move(app));
    const bool updated = co_await std::move(task);
    co_return updated;
}

QCoro::Task<bool> AppDatabase::updateBusinessApplicationByUserIdAndUrl(BusinessApplication& app) {
    auto db = co_await database();
    const QVariantList key{toVariant(app.userId), toVariant(app.url)};
    QVariantMap values = app.toJson();
    values.remove(QStringLiteral("id"));
    struct Outcome {
        std::optional<QString> keptId;
        bool keptFound = false;
        int changed = 0;
    };
    // One job on the database thread, so no other operation sees the rows half cleaned. Duplicates go by rowid:
    // another row may share the kept row's id, and deleting by id would take the kept row with it.
    auto job = db->call([key, values](SqliteHandle& h) {
        return inTransaction(h, [&] {
            Outcome outcome;
            const QList<QVariantMap> rows = h.rawQuery(
                QStringLiteral("SELECT rowid AS rid, id FROM BusinessApplications WHERE userId = ? AND url = ? "
                               "ORDER BY isCurrent DESC"),
                key);
            for (qsizetype i = 0; i < rows.size(); ++i) {
                if (i == 0) {
                    outcome.keptFound = true;
                    const QVariant id = rows.at(0).value(QStringLiteral("id"));
                    if (id.isValid() && !id.isNull())
                        outcome.keptId = id.toString();
                    continue;
                }
                h.rawChange(QStringLiteral("DELETE FROM BusinessApplications WHERE rowid = ?"),
                            {rows.at(i).value(QStringLiteral("rid"))});
            }
            outcome.changed =
                h.update(QStringLiteral("BusinessApplications"), values, QStringLiteral("userId = ? AND url = ?"), key);
            return outcome;
        });
    });
    const Outcome outcome = co_await std::move(job);
    if (outcome.keptFound)
        app.id = outcome.keptId;
    if (outcome.changed < 1)
        co_return false;
    StoreNotices::current().setBusinessApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::setAllBusinessCurrentNull() {
    auto db = co_await database();
    auto job = db->call([](SqliteHandle& h) {
        const QList<QVariantMap> rows = h.rawQuery(QStringLiteral("SELECT id FROM BusinessApplications"));
        for (const QVariantMap& row : rows)
            h.rawChange(QStringLiteral("UPDATE BusinessApplications SET isCurrent = 0 WHERE id = ?"),
                        {row.value(QStringLiteral("id"))});
    });
    co_await std::move(job);
    co_return true;
}

QCoro::Task<bool> AppDatabase::deleteBusinessApplication(BusinessApplication app) {
    auto db = co_await database();
    QCoro::Task<int> task =
        (app.id && !app.id->isEmpty())
            ? db->rawDelete(QStringLiteral("DELETE FROM BusinessApplications WHERE id = ?"), {*app.id})
            : db->rawDelete(QStringLiteral("DELETE FROM BusinessApplications WHERE userId = ? AND url = ?"),
                            {toVariant(app.userId), toVariant(app.url)});
    const int deleted = co_await std::move(task);
    co_return deleted > 0;
}

QCoro::Task<bool> AppDatabase::updateBusinessApplicationSystemMessagePref(QString id, qint64 skip, QString hash) {
    auto db = co_await database();
    auto update =
        db->update(QStringLiteral("BusinessApplications"),
                   {{QStringLiteral("skipSystemMessage"), skip}, {QStringLiteral("systemMessageHashToHide"), hash}},
                   QStringLiteral("id = ?"), {id});
    const int changed = co_await std::move(update);
    co_return changed > 0;
}

// ---------------------------------------------------------------- servers

QCoro::Task<std::optional<ZorvApplication>> AppDatabase::getZorvApplication(std::optional<QString> id) {
    if (!id) {
        auto selectedTask = getSelectedApplicationContext();
        const std::optional<SelectedApplicationContext> selected = co_await std::move(selectedTask);
        id = selected && selected->id ? *selected->id : QString();
    }
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM ZorvApplications WHERE id = ?"), {*id});
    const QList<QVariantMap> rows = co_await std::move(query);
    if (!rows.isEmpty())
        co_return ZorvApplication::fromJson(rows.first());
    auto allTask = getAllZorvApplications();
    const QList<ZorvApplication> all = co_await std::move(allTask);
    if (all.isEmpty())
        co_return std::nullopt;
    co_return all.first();
}

QCoro::Task<QList<ZorvApplication>> AppDatabase::getAllZorvApplications() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM ZorvApplications"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return allRows<ZorvApplication>(rows);
}

QCoro::Task<bool> AppDatabase::createZorvApplication(ZorvApplication& app) {
    if (app.serverUrl && app.serverUrl->endsWith(QLatin1Char('/')))
        app.serverUrl->chop(1);
    auto db = co_await database();
    auto insert = db->insert(QStringLiteral("ZorvApplications"), app.toJson());
    const qint64 rowid = co_await std::move(insert);
    co_return rowid != 0;
}

QCoro::Task<bool> AppDatabase::zorvApplicationExists(ZorvApplication app) {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM ZorvApplications WHERE serverUrl = ? AND userID = ?"),
                              {toVariant(app.serverUrl), toVariant(app.userID)});
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return !rows.isEmpty();
}

namespace {
QCoro::Task<int> updateZorvRows(const ZorvApplication& app, QString where, QVariantList args) {
    auto db = co_await AppDatabase::database();
    auto update = db->update(QStringLiteral("ZorvApplications"), app.toJson(), std::move(where), std::move(args));
    const int changed = co_await std::move(update);
    co_return changed;
}
} // namespace

QCoro::Task<bool> AppDatabase::updateZorvApplication(ZorvApplication app, bool updateFromPending) {
    QCoro::Task<int> task = updateFromPending
                                ? updateZorvRows(app, QStringLiteral("serverUrl = ?"), {toVariant(app.serverUrl)})
                                : updateZorvRows(app, QStringLiteral("serverUrl = ? AND userID = ?"),
                                                 {toVariant(app.serverUrl), toVariant(app.userID)});
    const int changed = co_await std::move(task);
    if (changed < 1)
        co_return false;
    StoreNotices::current().setZorvApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::updateZorvApplicationById(QString id, ZorvApplication app) {
    auto task = updateZorvRows(app, QStringLiteral("id = ?"), {id});
    const int changed = co_await std::move(task);
    if (changed < 1)
        co_return false;
    StoreNotices::current().setZorvApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::updateZorvApplicationByUserIdAndUrl(ZorvApplication app) {
    auto task = updateZorvRows(app, QStringLiteral("serverUrl = ? AND userID = ?"),
                               {toVariant(app.serverUrl), toVariant(app.userID)});
    const int changed = co_await std::move(task);
    if (changed != 1)
        co_return false;
    StoreNotices::current().setZorvApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::updateZorvApplicationServerUrl(ZorvApplication app) {
    auto task =
        updateZorvRows(app, QStringLiteral("id = ? AND userID = ?"), {toVariant(app.id), toVariant(app.userID)});
    const int changed = co_await std::move(task);
    if (changed < 1)
        co_return false;
    StoreNotices::current().setZorvApp(app);
    co_return true;
}

QCoro::Task<bool> AppDatabase::setAllZorvCurrentNull() {
    auto db = co_await database();
    auto job = db->call([](SqliteHandle& h) {
        const QList<QVariantMap> rows = h.rawQuery(QStringLiteral("SELECT id FROM ZorvApplications"));
        for (const QVariantMap& row : rows)
            h.rawChange(QStringLiteral("UPDATE ZorvApplications SET isCurrent = 0 WHERE id = ?"),
                        {row.value(QStringLiteral("id"))});
    });
    co_await std::move(job);
    co_return true;
}

QCoro::Task<bool> AppDatabase::deleteZorvApplication(ZorvApplication app) {
    auto db = co_await database();
    QCoro::Task<int> task =
        (app.id && !app.id->isEmpty())
            ? db->rawDelete(QStringLiteral("DELETE FROM ZorvApplications WHERE id = ?"), {*app.id})
            : db->rawDelete(QStringLiteral("DELETE FROM ZorvApplications WHERE serverUrl = ? AND userID = ?"),
                            {toVariant(app.serverUrl), toVariant(app.userID)});
    const int deleted = co_await std::move(task);
    if (deleted <= 0)
        co_return false;
    StoreNotices::current().forgetPreAuthentication(app.serverUrl.value_or(QString()));
    ZorvReachability::instance().forget(app.id.value_or(QString()));
    co_return true;
}

QCoro::Task<bool> AppDatabase::updateZorvApplicationSystemMessagePref(QString id, qint64 skip, QString hash) {
    auto db = co_await database();
    auto update =
        db->update(QStringLiteral("ZorvApplications"),
                   {{QStringLiteral("skipSystemMessage"), skip}, {QStringLiteral("systemMessageHashToHide"), hash}},
                   QStringLiteral("id = ?"), {id});
    const int changed = co_await std::move(update);
    co_return changed > 0;
}

// ---------------------------------------------------------------- selection

QCoro::Task<std::optional<SelectedApplicationContext>> AppDatabase::getSelectedApplicationContext() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM SelectedApplicationContext"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return firstRow<SelectedApplicationContext>(rows);
}

QCoro::Task<bool> AppDatabase::setSelectedApplicationContext(QString id, QString serverUrl, QString userID,
                                                             qint64 type) {
    auto db = co_await database();
    const QVariantMap values{{QStringLiteral("id"), id},
                             {QStringLiteral("serverUrl"), serverUrl},
                             {QStringLiteral("userID"), userID},
                             {QStringLiteral("type"), type}};
    // The delete and the insert run in one transaction: no reader sees the table empty.
    auto job = db->call([values](SqliteHandle& h) {
        return inTransaction(h, [&]() -> qint64 {
            const int changed = h.update(QStringLiteral("SelectedApplicationContext"), values);
            if (changed > 0)
                return changed;
            h.execute(QStringLiteral("DELETE FROM SelectedApplicationContext"));
            return h.insert(QStringLiteral("SelectedApplicationContext"), values);
        });
    });
    const qint64 count = co_await std::move(job);
    co_return count > 0;
}

// ---------------------------------------------------------------- maker accounts

QCoro::Task<QuorlenAccount> AppDatabase::saveQuorlenAccount(QString email, qint64 isStaging,
                                                            std::optional<QString> name, std::optional<QString> picture,
                                                            std::optional<QString> subject, QJsonObject tokens) {
    auto lookup = getQuorlenAccountByEmail(email, isStaging);
    const std::optional<QuorlenAccount> found = co_await std::move(lookup);
    QuorlenAccount account;
    if (found) {
        account = found->copyWith(isoLocalNow(), name, subject, picture, isStaging);
    } else {
        account = QuorlenAccount::create(email, 1, isStaging);
        account.name = name;
        account.picture = picture;
        account.subject = subject;
    }
    auto db = co_await database();
    const QVariantMap values = account.toJson();
    const bool exists = found.has_value();
    auto job = db->call([values, exists, id = account.id](SqliteHandle& h) {
        inTransaction(h, [&] {
            h.execute(QStringLiteral("UPDATE QuorlenAccounts SET isSelected = 0"));
            if (exists)
                h.update(QStringLiteral("QuorlenAccounts"), values, QStringLiteral("id = ?"), {id});
            else
                h.insert(QStringLiteral("QuorlenAccounts"), values);
        });
    });
    co_await std::move(job);
    saveQuorlenAccountTokens(account, tokens);
    co_return account;
}

void AppDatabase::saveQuorlenAccountTokens(const QuorlenAccount& account, const QJsonObject& tokens) {
    const QString key = account.tokenStorageKey();
    LogHelper::writeInLog(QStringLiteral("_saveQuorlenAccountTokens - Saving tokens for ") + account.email +
                          QStringLiteral(" with key: ") + key);
    TokenStorageHelper& storage = tokenStorage();
    QJsonObject merged = storage.getTokens(key).value_or(QJsonObject());
    const auto present = [&tokens](const char* name) {
        const QJsonValue v = tokens.value(QLatin1String(name));
        return !v.isNull() && !v.isUndefined();
    };
    const std::pair<const char*, const char*> aliases[] = {
        {"accessToken", "access_token"}, {"refreshToken", "refresh_token"}, {"idToken", "id_token"}};
    for (const auto& [name, alias] : aliases) {
        if (present(name))
            merged.insert(QLatin1String(name), tokens.value(QLatin1String(name)));
        else if (present(alias))
            merged.insert(QLatin1String(name), tokens.value(QLatin1String(alias)));
    }
    for (const char* name : {"user_private_key", "keyPair"}) {
        if (present(name))
            merged.insert(QLatin1String(name), tokens.value(QLatin1String(name)));
    }
    if (present("expiresAt"))
        merged.insert(QStringLiteral("expiresAt"), tokens.value(QStringLiteral("expiresAt")));
    else if (!merged.contains(QStringLiteral("expiresAt")) || merged.value(QStringLiteral("expiresAt")).isNull())
        merged.insert(QStringLiteral("expiresAt"),
                      QDateTime::currentDateTime().addSecs(3600).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
                          QStringLiteral("000"));
    merged.remove(QStringLiteral("debugAccessTokenExpiry"));
    merged.remove(QStringLiteral("debugRefreshTokenExpiry"));
    storage.saveTokens(key, merged);
}

QCoro::Task<std::optional<QuorlenAccount>> AppDatabase::getQuorlenAccountById(QString id) {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM QuorlenAccounts WHERE id = ?"), {id});
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return firstRow<QuorlenAccount>(rows);
}

QCoro::Task<std::optional<QuorlenAccount>> AppDatabase::getQuorlenAccountByEmail(QString email, qint64 isStaging) {
    auto db = co_await database();
    auto query =
        db->rawQuery(QStringLiteral("SELECT * FROM QuorlenAccounts WHERE email = ? AND IFNULL(isStaging, 0) = ?"),
                     {email, isStaging});
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return firstRow<QuorlenAccount>(rows);
}

QCoro::Task<std::optional<QuorlenAccount>> AppDatabase::getSelectedQuorlenAccount() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM QuorlenAccounts WHERE isSelected = 1"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return firstRow<QuorlenAccount>(rows);
}

QCoro::Task<QList<QuorlenAccount>> AppDatabase::getAllQuorlenAccounts() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM QuorlenAccounts"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return allRows<QuorlenAccount>(rows);
}

QCoro::Task<std::optional<QuorlenAccount>> AppDatabase::switchAccount(QString id) {
    auto lookup = getQuorlenAccountById(id);
    const std::optional<QuorlenAccount> account = co_await std::move(lookup);
    if (!account)
        co_return std::nullopt;
    const QString now = isoLocalNow();
    auto db = co_await database();
    auto job = db->call([id, now](SqliteHandle& h) {
        inTransaction(h, [&] {
            h.execute(QStringLiteral("UPDATE QuorlenAccounts SET isSelected = 0"));
            h.execute(QStringLiteral("UPDATE QuorlenAccounts SET isSelected = 1, lastAuthenticated = ? WHERE id = ?"),
                      {now, id});
        });
    });
    co_await std::move(job);
    co_return account->copyWith(now);
}

QCoro::Task<bool> AppDatabase::deleteQuorlenAccount(QString id) {
    auto lookup = getQuorlenAccountById(id);
    const std::optional<QuorlenAccount> account = co_await std::move(lookup);
    if (account)
        tokenStorage().deleteTokens(account->tokenStorageKey());
    auto db = co_await database();
    auto task = db->rawDelete(QStringLiteral("DELETE FROM QuorlenAccounts WHERE id = ?"), {id});
    const int deleted = co_await std::move(task);
    co_return deleted > 0;
}

QCoro::Task<std::optional<QJsonObject>> AppDatabase::getQuorlenAccountTokens(QString id) {
    auto lookup = getQuorlenAccountById(id);
    const std::optional<QuorlenAccount> account = co_await std::move(lookup);
    if (!account)
        co_return std::nullopt;
    co_return tokenStorage().getTokens(account->tokenStorageKey());
}

// ---------------------------------------------------------------- recent connections

QCoro::Task<bool> AppDatabase::createBusinessRecent(BusinessRecent recent) {
    auto readTask = getBusinessRecent();
    const QList<BusinessRecent> known = co_await std::move(readTask);
    for (const BusinessRecent& r : known) {
        if (r.name == recent.name && r.url == recent.url)
            co_return true;
    }
    auto db = co_await database();
    auto insert = db->insert(QStringLiteral("BusinessRecentConnection"), recent.toJson());
    co_await std::move(insert);
    co_return true;
}

QCoro::Task<QList<BusinessRecent>> AppDatabase::getBusinessRecent() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM BusinessRecentConnection"));
    const QList<QVariantMap> rows = co_await std::move(query);
    QList<BusinessRecent> recents;
    QSet<QString> seen;
    bool seenAbsent = false;
    for (const QVariantMap& row : rows) {
        BusinessRecent recent = BusinessRecent::fromJson(row);
        if (recent.url ? seen.contains(*recent.url) : seenAbsent)
            continue;
        if (recent.url)
            seen.insert(*recent.url);
        else
            seenAbsent = true;
        recents.append(std::move(recent));
    }
    co_return recents;
}

QCoro::Task<bool> AppDatabase::createZorvRecent(ZorvRecent recent) {
    auto readTask = getZorvRecent();
    const QList<ZorvRecent> known = co_await std::move(readTask);
    bool exists = false;
    for (const ZorvRecent& r : known)
        exists = exists || r.serverUrl == recent.serverUrl;
    auto db = co_await database();
    if (exists) {
        auto update = db->update(QStringLiteral("ZorvRecentConnection"), recent.toJson(),
                                 QStringLiteral("serverUrl = ?"), {toVariant(recent.serverUrl)});
        co_await std::move(update);
    } else {
        auto insert = db->insert(QStringLiteral("ZorvRecentConnection"), recent.toJson());
        co_await std::move(insert);
    }
    co_return true;
}

QCoro::Task<QList<ZorvRecent>> AppDatabase::getZorvRecent() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM ZorvRecentConnection"));
    const QList<QVariantMap> rows = co_await std::move(query);
    co_return allRows<ZorvRecent>(rows);
}

QCoro::Task<int> AppDatabase::deleteZorvRecent(ZorvRecent recent) {
    auto db = co_await database();
    auto task = db->rawDelete(QStringLiteral("DELETE FROM ZorvRecentConnection WHERE serverUrl = ?"),
                              {toVariant(recent.serverUrl)});
    const int deleted = co_await std::move(task);
    co_return deleted;
}

// ---------------------------------------------------------------- authenticator entries

QCoro::Task<QList<std::optional<TwoFactorEntry>>> AppDatabase::getPushNotificationEntries() {
    auto db = co_await database();
    auto query = db->rawQuery(QStringLiteral("SELECT * FROM AuthenticatorEntries WHERE push = 1 OR type = 'sso'"));
    const QList<QVariantMap> rows = co_await std::move(query);
    QList<std::optional<TwoFactorEntry>> entries;
    for (const QVariantMap& row : rows) {
        try {
            entries.append(TwoFactorEntry::fromJson(row));
        } catch (const std::exception& e) {
            LogHelper::writeInLog(QStringLiteral("Error getPushNotificationEntries: ") + QString::fromUtf8(e.what()));
            entries.append(std::nullopt);
        }
    }
    co_return entries;
}

QCoro::Task<bool> AppDatabase::deletePushNotificationEntry(QString id) {
    auto db = co_await database();
    auto task = db->rawDelete(QStringLiteral("DELETE FROM AuthenticatorEntries WHERE id = ?"), {id});
    const int deleted = co_await std::move(task);
    co_return deleted == 1;
}

} // namespace strovane::appdb
