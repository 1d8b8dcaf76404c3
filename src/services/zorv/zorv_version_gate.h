#pragma once

// Release tests of the server a data source runs: operations that older servers lack are used only when the
// recorded server version is recent enough.

#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <optional>

namespace strovane::zorv {

// Features whose minimum server release is fixed in one place; the values are their positions.
enum class ZorvFeature {
    addEdit = 0,
    offline = 1,
    notifications = 2,
    deleteSealedEntry = 3,
    sendWithFile = 5,
    sendAttachment = 6,
    convertLegacyWebsite = 8,
};

QString minimumServerVersion(ZorvFeature feature);
// "ZorvFeature.<name>".
QString toString(ZorvFeature feature);

class ZorvVersionGate {
public:
    static constexpr const char* kAdministrativeVersion = "2026.2.0.0";
    static constexpr const char* kStrictVersion = "2026.3.0.0";

    // Part by part over the required version's parts (missing server parts count as 0, malformed as 0).
    static bool serverAtLeast(const std::optional<QString>& serverVersion, const QString& required,
                              bool unknownIsSupported = true);
    static bool isApplicationAtLeastVersion(const std::optional<appdb::ZorvApplication>& app, const QString& required);
    // An unknown version counts as not at least.
    static bool isApplicationAtLeastStrict(const appdb::ZorvApplication& app);
    // Administrators of servers older than 2026.2.0.0 pass the access gate of this program.
    static bool adminBypassesStrovaneGate(bool isAdministrator, const std::optional<appdb::ZorvApplication>& app);
    // Without an application: the current server data source.
    static QCoro::Task<bool> isServerAtLeast(ZorvFeature feature,
                                             std::optional<appdb::ZorvApplication> application = std::nullopt);
    static QCoro::Task<bool> isServerAtLeastVersion(QString required,
                                                    std::optional<appdb::ZorvApplication> application = std::nullopt);

    // The ids of the data sources whose servers are polled for notifications.
    static QSet<QString> pollingIds(const QList<appdb::ZorvApplication>& apps);
};

} // namespace strovane::zorv
