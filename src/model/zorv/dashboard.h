#pragma once

// The built-in dashboard widget catalogues from which new dashboards start: the server's widget
// descriptions and the cloud service's widget configurations.

#include "model/zorv/generated/dashboard_widget_configuration_model.h"
#include "model/zorv/generated/dashboard_widget_dto.h"
#include "model/zorv/generated/dashboard_widget_layout_dto.h"
#include "model/zorv/generated/user_dashboard.h"

namespace strovane::zorv {

// The id a new user dashboard carries in place of a vault's id.
inline constexpr const char kUserDashboardVaultId[] = "00000000-0000-0000-0000-000000910ba1";

// The 26 built-in server widgets, new records on every call.
QList<DashboardWidgetDto> serverDashboardWidgetDtos();
// The 16 built-in cloud widget configurations, new records on every call.
QList<DashboardWidgetConfigurationModel> cloudDashboardWidgetConfigurations();

// A stored cloud dashboard with its decrypted layout.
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

} // namespace strovane::zorv
