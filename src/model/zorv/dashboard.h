#pragma once

// The server's built-in dashboard widget catalogue, from which new layouts start.

#include "model/business/dashboard.h"
#include "model/zorv/generated/dashboard_widget_dto.h"
#include "model/zorv/generated/dashboard_widget_layout_dto.h"

namespace strovane::zorv {

// The id a new user dashboard carries in place of a vault's id.
using biz::kUserDashboardVaultId;

// The 26 built-in server widgets, new records on every call.
QList<DashboardWidgetDto> serverDashboardWidgetDtos();

} // namespace strovane::zorv
