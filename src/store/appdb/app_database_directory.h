#pragma once

#include "net/net_services.h"
#include "store/appdb/app_database.h"

namespace strovane::appdb {

// The rows the transports read, served from the application database.
class AppDatabaseDirectory : public ApplicationDirectory {
public:
    explicit AppDatabaseDirectory(std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>());

    QCoro::Task<std::optional<ZorvApplicationInfo>> getZorvApplication(std::optional<QString> id) override;
    QCoro::Task<QList<ZorvApplicationInfo>> getAllZorvApplications() override;
    QCoro::Task<std::optional<BusinessApplicationInfo>> getBusinessApplication(std::optional<QString> id) override;
    QCoro::Task<QList<BusinessApplicationInfo>> getAllBusinessApplications() override;
    QCoro::Task<std::optional<QuorlenAccountInfo>> getQuorlenAccountById(QString id) override;
    QCoro::Task<void> setQuorlenAccountLastAuthenticated(QString id, QString isoTime) override;
    QCoro::Task<std::optional<SelectedApplicationContextInfo>> getSelectedApplicationContext() override;

private:
    std::shared_ptr<AppDatabase> database_;
};

} // namespace strovane::appdb
