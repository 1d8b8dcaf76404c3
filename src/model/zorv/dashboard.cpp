#include "model/zorv/dashboard.h"

#include <QUuid>

namespace strovane::zorv {

namespace {

using V = cm::DashboardWidgetVisibility;
using T = cm::DashboardWidgetType;
using I = biz::DashboardWidgetInfo;

struct ServerDefault {
    const char* id;
    int position; // -1: none
    V defaultVisibility;
    const char* name;
    T type;
    I widgetInfo;
    bool includeInPrivate;
};

const ServerDefault kServerDefaults[] = {
    {"d9c175b9-4211-48d7-824e-e0d3d903d907", -1, V::IfNotEmpty, "lblCertificates", T::Counter,
     I::CertificateEntriesCounter, false},
    {"828af86b-79d5-4582-a8af-de2cc40f35ff", 1, V::Always, "lblEntries", T::Counter, I::EntriesCounter, true},
    {"246ec6f0-afd5-4b99-9c55-26b04f50c2ad", 2, V::Always, "lblCheckedOut", T::Counter, I::EntryCheckoutsCounter,
     false},
    {"e299d568-8d49-469f-81d7-f729a160a9e8", 3, V::IfNotEmpty, "lblBrokenEntries", T::Counter, I::BrokenEntriesCounter,
     true},
    {"8554c082-70f4-43de-a42f-fd95fbc4ca79", 4, V::Always, "lblExpiredEntries", T::Counter, I::ExpiredEntriesCounter,
     true},
    {"a4e8dabd-f422-46bf-a7a7-f9a781db161f", 5, V::Always, "lblExpiringEntries", T::Counter, I::ExpiringEntriesCounter,
     true},
    {"8024dccf-6159-4d91-966c-9adf0523c784", 6, V::IfNotEmpty, "lblPamCheckouts", T::Counter, I::PamCheckoutsCounter,
     false},
    {"643b3852-2135-4d15-9e8c-3b012b7e14a8", 7, V::IfNotEmpty, "lblPendingAccessRequests", T::Counter,
     I::PendingAccessRequestsCounter, false},
    {"56167420-bcc5-4245-ba7e-ec2a398e1c7b", 8, V::Default, "lblApprovedAccessRequests", T::Counter,
     I::ApprovedAccessRequestsCounter, false},
    {"6560ecab-2e18-4709-bc02-8a1948b1ba79", 9, V::Always, "lblVaults", T::Counter, I::VaultCounter, false},
    {"2a1adee7-006f-488d-957d-cf204a107bcd", 10, V::IfNotEmpty, "lblOverdueTasks", T::Counter, I::OverdueTasksCounter,
     false},
    {"e5c08687-4abd-4188-a919-cc4aaf8a16dc", 11, V::IfNotEmpty, "lblUpcomingTasks", T::Counter, I::UpcomingTasksCounter,
     false},
    {"05a57295-9a07-48e8-81fa-a3cf2eaa5c0a", 12, V::IfNotEmpty, "lblPendingVaultAccessRequests", T::Counter,
     I::VaultAccessRequestCounter, false},
    {"24b0f0f6-0598-4a39-8a54-bb4be5711e1b", 13, V::IfNotEmpty, "lblPendingApproval", T::Counter,
     I::PendingApprovalStatusCounter, false},
    {"7a944186-1279-448f-a658-b27df374a90a", 100, V::IfNotEmpty, "lblPamCheckouts", T::List, I::PamCheckoutsList,
     false},
    {"9437f096-efc9-485d-9756-ee8b48122b4b", 101, V::IfNotEmpty, "lblPendingAccessRequests", T::List,
     I::PendingAccessRequestsList, false},
    {"7939b9d5-d942-436b-90d2-2d1bb5032183", 102, V::IfNotEmpty, "lblCheckouts", T::List, I::EntryCheckoutsList, false},
    {"4e24db9d-b3ec-4d2b-9f1c-bd95e10a6647", 103, V::IfNotEmpty, "lblBrokenEntries", T::List, I::BrokenEntriesList,
     false},
    {"c0e16b72-3888-4e8f-9aa0-682bd5d90926", 104, V::IfNotEmpty, "lblExpiredEntries", T::List, I::ExpiredEntriesList,
     true},
    {"2d45d342-5694-4a6f-92e6-fca5c258a7c1", 105, V::IfNotEmpty, "lblRecentActivities", T::List, I::RecentActivitesList,
     true},
    {"2ad5fbf2-e694-48cc-a0a7-28cfa6f79694", 106, V::IfNotEmpty, "lblUpcomingTasks", T::List, I::UpcomingTodosList,
     false},
    {"196e8c9f-6c4d-4238-8a0f-fb435fcd6457", 107, V::IfNotEmpty, "lblExpiringEntries", T::List, I::ExpiringEntriesList,
     false},
    {"ea3da45f-93c7-4865-88dc-fb03bb2ca339", 108, V::IfNotEmpty, "lblPendingVaultAccessRequests", T::List,
     I::VaultAccessRequestList, false},
    {"212f8d8e-f54a-4746-9ccc-f16f17c47fc7", 109, V::IfNotEmpty, "lblPendingApproval", T::List,
     I::PendingApprovalStatusList, false},
    {"48fd94e8-f737-4079-8dba-aff3e9114c2c", 200, V::Always, "lblEntryTypes", T::Graph, I::EntryTypesGraph, true},
    {"c403588d-0128-496f-b648-0e5eb6719d68", 201, V::Always, "lblPasswordAge", T::Graph, I::PasswordAgeGraph, true},
};
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

DashboardWidgetLayoutDto newLayout(const QString& vaultId, const QString& title) {
    DashboardWidgetLayoutDto layout;
    layout.id = newId();
    layout.vaultId = vaultId;
    layout.dashboardWidgetConfigurations = serverDashboardWidgetDtos();
    layout.title = title;
    layout.version = 0;
    layout.isReadOnly = false;
    return layout;
}

} // namespace

QList<DashboardWidgetDto> serverDashboardWidgetDtos() {
    QList<DashboardWidgetDto> out;
    for (const ServerDefault& d : kServerDefaults) {
        DashboardWidgetDto w;
        w.id = QLatin1String(d.id);
        if (d.position >= 0)
            w.position = d.position;
        w.defaultVisibility = d.defaultVisibility;
        w.name = QLatin1String(d.name);
        w.type = d.type;
        w.widgetInfo = d.widgetInfo;
        w.isYelgo = false;
        w.includeInPrivate = d.includeInPrivate;
        w.isCustomWidget = false;
        out.append(std::move(w));
    }
    return out;
}

DashboardWidgetDto DashboardWidgetDto::copyWith(const DashboardWidgetDto& other) const {
    DashboardWidgetDto out = *this;
    if (other.beginGroup)
        out.beginGroup = other.beginGroup;
    if (other.id)
        out.id = other.id;
    if (other.position)
        out.position = other.position;
    if (other.version)
        out.version = other.version;
    if (other.visibility)
        out.visibility = other.visibility;
    out.type = other.type;
    if (other.widgetInfo)
        out.widgetInfo = other.widgetInfo;
    out.isCustomWidget = other.isCustomWidget;
    out.defaultVisibility = other.defaultVisibility;
    out.isYelgo = other.isYelgo;
    out.includeInPrivate = other.includeInPrivate;
    return out;
}

DashboardWidgetLayoutDto DashboardWidgetLayoutDto::newEmpty(const QString& title) {
    DashboardWidgetLayoutDto layout = newLayout(QLatin1String(kUserDashboardVaultId), title);
    layout.layoutType = cm::CustomWidgetAvailabilityType::User;
    return layout;
}

DashboardWidgetLayoutDto DashboardWidgetLayoutDto::newConfiguredDashboard(const QString& vaultId,
                                                                          const QString& title) {
    return newLayout(vaultId, title);
}

} // namespace strovane::zorv
