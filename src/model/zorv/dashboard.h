#pragma once

// The built-in dashboard widget catalogues from which new dashboards start: the server's widget
// descriptions and the cloud service's widget configurations.

#include "model/zorv/generated/dashboard_widget_configuration_model.h"
#include "model/zorv/generated/dashboard_widget_dto.h"
#include "model/zorv/generated/dashboard_widget_layout_dto.h"

namespace strovane::zorv {

// The id a new user dashboard carries in place of a vault's id.
inline constexpr const char kUserDashboardVaultId[] = "00000000-0000-0000-0000-000000910ba1";

// The 26 built-in server widgets, new records on every call.
QList<DashboardWidgetDto> serverDashboardWidgetDtos();
// The 16 built-in cloud widget configurations, new records on every call.
QList<DashboardWidgetConfigurationModel> cloudDashboardWidgetConfigurations();

} // namespace strovane::zorv
