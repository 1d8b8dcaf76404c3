#pragma once

#include "store/appdb/account_rows.h"
#include "store/appdb/application_rows.h"
#include "store/appdb/sqlite_connection.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

#include <memory>
#include <optional>

namespace strovane {
class TokenStorageHelper;
}

namespace strovane::appdb {

// The application database strovane.db: configured data sources, the selected one, maker accounts, recent
// connections and old authenticator entries. Instances hold no state of their own: all of them share the one
// handle of the process, owned by one database thread. Every value reaches SQL bound, never as text.
class AppDatabase {
public:
    static constexpr const char* kZeroGuid = "00000000-0000-0000-0000-000000000000";

    // `tokens` empty: the secure storage of this user.
    explicit AppDatabase(std::shared_ptr<TokenStorageHelper> tokens = {});

    // The open handle. Concurrent first callers share one open; a failed open leaves no handle, so the next call
    // tries again. The file lives in the application-support directory.
    static QCoro::Task<std::shared_ptr<SqliteConnection>> database();
    // Tests: closes the handle so the next call opens the file of the current home again.
    static void resetForTesting();
    static QString databasePath();

    // ---- cloud organisations ----
    QCoro::Task<std::optional<BusinessApplication>> getBusinessApplication(std::optional<QString> id = std::nullopt);
    QCoro::Task<QList<BusinessApplication>> getAllBusinessApplications();
    QCoro::Task<QList<BusinessApplication>> getAllBusinessPersonalApplications();
    // Refuses (false, one log line, nothing written) an absent, empty or all-zero id and a url that is absent or
    // holds the all-zero GUID.
    QCoro::Task<bool> createBusinessApplication(BusinessApplication app);
    QCoro::Task<bool> businessApplicationExists(BusinessApplication app);
    QCoro::Task<bool> updateBusinessApplicationById(QString id, BusinessApplication app);
    QCoro::Task<bool> updateBusinessApplicationSettings(BusinessApplication app);
    // Keeps the current row of the user and address (the model takes its id), deletes the others and updates
    // the kept one. `app` must outlive the task.
    QCoro::Task<bool> updateBusinessApplicationByUserIdAndUrl(BusinessApplication& app);
    QCoro::Task<bool> setAllBusinessCurrentNull();
    QCoro::Task<bool> deleteBusinessApplication(BusinessApplication app);
    QCoro::Task<bool> updateBusinessApplicationSystemMessagePref(QString id, qint64 skip, QString hash);

    // ---- servers ----
    // Falls back to the first server row when no row has the id.
    QCoro::Task<std::optional<ZorvApplication>> getZorvApplication(std::optional<QString> id = std::nullopt);
    QCoro::Task<QList<ZorvApplication>> getAllZorvApplications();
    // Drops one trailing "/" of the address (in `app` too). `app` must outlive the task.
    QCoro::Task<bool> createZorvApplication(ZorvApplication& app);
    QCoro::Task<bool> zorvApplicationExists(ZorvApplication app);
    QCoro::Task<bool> updateZorvApplication(ZorvApplication app, bool updateFromPending = false);
    QCoro::Task<bool> updateZorvApplicationById(QString id, ZorvApplication app);
    QCoro::Task<bool> updateZorvApplicationByUserIdAndUrl(ZorvApplication app);
    QCoro::Task<bool> updateZorvApplicationServerUrl(ZorvApplication app);
    QCoro::Task<bool> setAllZorvCurrentNull();
    QCoro::Task<bool> deleteZorvApplication(ZorvApplication app);
    QCoro::Task<bool> updateZorvApplicationSystemMessagePref(QString id, qint64 skip, QString hash);

    // ---- selection ----
    QCoro::Task<std::optional<SelectedApplicationContext>> getSelectedApplicationContext();
    QCoro::Task<bool> setSelectedApplicationContext(QString id, QString serverUrl, QString userID, qint64 type);

    // ---- maker accounts ----
    QCoro::Task<QuorlenAccount> saveQuorlenAccount(QString email, qint64 isStaging, std::optional<QString> name,
                                                   std::optional<QString> picture, std::optional<QString> subject,
                                                   QJsonObject tokens);
    QCoro::Task<std::optional<QuorlenAccount>> getQuorlenAccountById(QString id);
    // A row older than the staging column counts as production (staging 0).
    QCoro::Task<std::optional<QuorlenAccount>> getQuorlenAccountByEmail(QString email, qint64 isStaging);
    QCoro::Task<std::optional<QuorlenAccount>> getSelectedQuorlenAccount();
    QCoro::Task<QList<QuorlenAccount>> getAllQuorlenAccounts();
    QCoro::Task<std::optional<QuorlenAccount>> switchAccount(QString id);
    QCoro::Task<bool> deleteQuorlenAccount(QString id);
    QCoro::Task<std::optional<QJsonObject>> getQuorlenAccountTokens(QString id);

    // ---- recent connections ----
    QCoro::Task<bool> createBusinessRecent(BusinessRecent recent);
    QCoro::Task<QList<BusinessRecent>> getBusinessRecent();
    QCoro::Task<bool> createZorvRecent(ZorvRecent recent);
    QCoro::Task<QList<ZorvRecent>> getZorvRecent();
    QCoro::Task<int> deleteZorvRecent(ZorvRecent recent);

    // ---- authenticator entries of older versions ----
    // An entry that cannot be read is logged and answered as an absent element at its place.
    static QCoro::Task<QList<std::optional<TwoFactorEntry>>> getPushNotificationEntries();
    static QCoro::Task<bool> deletePushNotificationEntry(QString id);

private:
    void saveQuorlenAccountTokens(const QuorlenAccount& account, const QJsonObject& tokens);
    TokenStorageHelper& tokenStorage();

    std::shared_ptr<TokenStorageHelper> tokens_;
};

} // namespace strovane::appdb
