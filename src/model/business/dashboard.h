#pragma once

// The cloud service's dashboards: the built-in widget configurations new dashboards start from, and
// a stored dashboard with its decrypted layout.

#include "model/business/generated/dashboard_widget_configuration_model.h"
#include "model/business/generated/user_dashboard.h"

namespace strovane::biz {

// The id a new user dashboard carries in place of a vault's id (the System Vault's).
inline constexpr const char kUserDashboardVaultId[] = "00000000-0000-0000-0000-000000910ba1";

// The 16 built-in widget configurations, new records on every call.
QList<DashboardWidgetConfigurationModel> cloudDashboardWidgetConfigurations();

// A stored dashboard with its decrypted layout.
struct DecryptedUserDashboard : UserDashboard {
    QList<DashboardWidgetConfigurationModel> dashboardWidgetConfigurations;

    DecryptedUserDashboard() = default;
    DecryptedUserDashboard(const UserDashboard& stored, QList<DashboardWidgetConfigurationModel> configurations);

    // A user's new dashboard of a vault with the default layout.
    static DecryptedUserDashboard newEmpty(const QString& userId, const QString& vaultId);
    // A new user dashboard (on the user dashboard's fixed vault id) or, when `userDashboard` is false,
    // the organisation's system dashboard titled `systemTitle` (the text of "lblSystemDashboard").
    static DecryptedUserDashboard newConfiguredDashboard(bool userDashboard, const QString& userId,
                                                         const QString& systemTitle);
};

} // namespace strovane::biz
