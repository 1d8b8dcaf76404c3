#pragma once

#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

// The one door through which the rest of the program reaches the offline cache. Holds no state; errors of the
// stores reach the caller unchanged.
class LocalDatabaseService {
public:
    LocalDatabaseService() = delete;

    // Does nothing without an id.
    static QCoro::Task<void> openBusinessInstance(std::optional<QString> appId);
    static QCoro::Task<void> openGlobalInstance();
    static QCoro::Task<void> expireEntries();
    static qint64 countVaultsForApp(const QString& appId, bool isZorv);

    // Whether a server can be shown from its cache at once: the application names its user, that user's account
    // information and user entity are cached in its store, and at least one server vault is.
    static QCoro::Task<bool> isZorvCacheReady(std::optional<appdb::ZorvApplication> app);
    // Whether a cloud organisation can be shown from its cache at once: its user is cached and may work offline,
    // its system settings are cached, and at least one vault is.
    static QCoro::Task<bool> isVandryCacheReady(std::optional<appdb::BusinessApplication> app);
};

} // namespace strovane
