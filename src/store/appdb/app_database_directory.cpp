#include "store/appdb/app_database_directory.h"

namespace strovane::appdb {

namespace {
BusinessApplicationInfo infoOf(const BusinessApplication& app) {
    return {app.id, app.url, app.hash};
}

ZorvApplicationInfo infoOf(const ZorvApplication& app) {
    ZorvApplicationInfo info{app.id, app.serverUrl, app.serverVersion};
    info.preAuthAuthorityHost = app.preAuthAuthorityHost;
    info.preAuthTenantId = app.preAuthTenantId;
    info.preAuthClientId = app.preAuthClientId;
    if (app.preAuthDirectAccess)
        info.preAuthDirectAccess = int(*app.preAuthDirectAccess);
    return info;
}
} // namespace

AppDatabaseDirectory::AppDatabaseDirectory(std::shared_ptr<AppDatabase> database) : database_(std::move(database)) {}

QCoro::Task<std::optional<ZorvApplicationInfo>> AppDatabaseDirectory::getZorvApplication(std::optional<QString> id) {
    auto task = database_->getZorvApplication(std::move(id));
    const std::optional<ZorvApplication> app = co_await std::move(task);
    if (!app)
        co_return std::nullopt;
    co_return infoOf(*app);
}

QCoro::Task<QList<ZorvApplicationInfo>> AppDatabaseDirectory::getAllZorvApplications() {
    auto task = database_->getAllZorvApplications();
    const QList<ZorvApplication> apps = co_await std::move(task);
    QList<ZorvApplicationInfo> infos;
    for (const ZorvApplication& app : apps)
        infos.append(infoOf(app));
    co_return infos;
}

QCoro::Task<std::optional<BusinessApplicationInfo>>
AppDatabaseDirectory::getBusinessApplication(std::optional<QString> id) {
    auto task = database_->getBusinessApplication(std::move(id));
    const std::optional<BusinessApplication> app = co_await std::move(task);
    if (!app)
        co_return std::nullopt;
    co_return infoOf(*app);
}

QCoro::Task<QList<BusinessApplicationInfo>> AppDatabaseDirectory::getAllBusinessApplications() {
    auto task = database_->getAllBusinessApplications();
    const QList<BusinessApplication> apps = co_await std::move(task);
    QList<BusinessApplicationInfo> infos;
    for (const BusinessApplication& app : apps)
        infos.append(infoOf(app));
    co_return infos;
}

QCoro::Task<std::optional<QuorlenAccountInfo>> AppDatabaseDirectory::getQuorlenAccountById(QString id) {
    auto task = database_->getQuorlenAccountById(std::move(id));
    const std::optional<QuorlenAccount> account = co_await std::move(task);
    if (!account)
        co_return std::nullopt;
    co_return QuorlenAccountInfo{account->id, account->email, int(account->isStaging)};
}

QCoro::Task<void> AppDatabaseDirectory::setQuorlenAccountLastAuthenticated(QString id, QString isoTime) {
    auto db = co_await AppDatabase::database();
    auto task =
        db->rawUpdate(QStringLiteral("UPDATE QuorlenAccounts SET lastAuthenticated = ? WHERE id = ?"), {isoTime, id});
    co_await std::move(task);
}

QCoro::Task<std::optional<SelectedApplicationContextInfo>> AppDatabaseDirectory::getSelectedApplicationContext() {
    auto task = database_->getSelectedApplicationContext();
    const std::optional<SelectedApplicationContext> context = co_await std::move(task);
    if (!context)
        co_return std::nullopt;
    co_return SelectedApplicationContextInfo{context->id.value_or(QString()), int(context->type.value_or(4))};
}

} // namespace strovane::appdb
