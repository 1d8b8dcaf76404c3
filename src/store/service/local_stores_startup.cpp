#include "store/service/local_stores_startup.h"

#include "core/log/log_helper.h"
#include "store/appdb/app_database.h"
#include "store/service/local_database_service.h"

namespace strovane {

namespace {
QCoro::Task<void> openLogged(std::optional<QString> appId) {
    try {
        auto open =
            appId ? LocalDatabaseService::openBusinessInstance(appId) : LocalDatabaseService::openGlobalInstance();
        co_await std::move(open);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Could not open the offline cache of ") +
                              appId.value_or(QStringLiteral("the global store")) + QStringLiteral(": ") +
                              QString::fromUtf8(e.what()));
    }
}
} // namespace

QCoro::Task<void> openLocalStoresAtStartup() {
    auto global = openLogged(std::nullopt);
    co_await std::move(global);
    QStringList ids;
    try {
        appdb::AppDatabase db;
        auto cloudTask = db.getAllBusinessApplications();
        const QList<appdb::BusinessApplication> cloud = co_await std::move(cloudTask);
        for (const auto& app : cloud) {
            if (app.id)
                ids.append(*app.id);
        }
        auto serverTask = db.getAllZorvApplications();
        const QList<appdb::ZorvApplication> servers = co_await std::move(serverTask);
        for (const auto& app : servers) {
            if (app.id)
                ids.append(*app.id);
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Could not read the configured data sources: ") +
                              QString::fromUtf8(e.what()));
    }
    for (const QString& id : std::as_const(ids)) {
        auto open = openLogged(id);
        co_await std::move(open);
    }
}

} // namespace strovane
