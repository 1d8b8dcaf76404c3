#include "model/business/dashboard.h"

#include <QUuid>

namespace strovane::biz {

namespace {

using V = cm::DashboardWidgetVisibility;
using T = cm::DashboardWidgetType;

struct CloudDefault {
    const char* id;
    int position;
    V visibility;
    const char* label;
    T type;
    const char* defaultVisibilityLabelKey;
};

const CloudDefault kCloudDefaults[] = {
    {"828af86b-79d5-4582-a8af-de2cc40f35ff", 1, V::Always, "lblEntries", T::Counter,
     "DashboardWidgetVisibility_Always"},
    {"74763b9d-9c89-455a-bc92-b94f1d0e4a19", 2, V::Always, "lblFolders", T::Counter,
     "DashboardWidgetVisibility_Always"},
    {"246ec6f0-afd5-4b99-9c55-26b04f50c2ad", 3, V::Always, "lblCheckedOut", T::Counter,
     "DashboardWidgetVisibility_Always"},
    {"8554c082-70f4-43de-a42f-fd95fbc4ca79", 4, V::Always, "lblExpiredEntries", T::Counter,
     "DashboardWidgetVisibility_Always"},
    {"a4e8dabd-f422-46bf-a7a7-f9a781db161f", 5, V::Always, "lblExpiringEntries", T::Counter,
     "DashboardWidgetVisibility_Always"},
    {"3bced97d-b6e6-47d6-bb83-aeef368039a2", 100, V::Always, "lblRecentActivities", T::List,
     "DashboardWidgetVisibility_Always"},
    {"7939b9d5-d942-436b-90d2-2d1bb5032183", 102, V::IfNotEmpty, "lblCheckouts", T::List, "lblIfNotEmpty"},
    {"9437f096-efc9-485d-9756-ee8b48122b4b", 101, V::IfNotEmpty, "lblPendingAccessRequests", T::List, "lblIfNotEmpty"},
    {"1add3432-7171-43d1-8aaf-bfd44a8781e0", 103, V::IfNotEmpty, "lblExpiredExpiringEntries", T::List, "lblIfNotEmpty"},
    {"ea3da45f-93c7-4865-88dc-fb03bb2ca339", 108, V::IfNotEmpty, "lblPendingVaultAccessRequests", T::List,
     "lblIfNotEmpty"},
    {"212f8d8e-f54a-4746-9ccc-f16f17c47fc7", 109, V::IfNotEmpty, "lblPendingApproval", T::List, "lblIfNotEmpty"},
    {"d9c175b9-4211-48d7-824e-e0d3d903d907", 0, V::IfNotEmpty, "lblCertificates", T::Counter, "lblIfNotEmpty"},
    {"e299d568-8d49-469f-81d7-f729a160a9e8", 6, V::IfNotEmpty, "lblBrokenEntries", T::Counter, "lblIfNotEmpty"},
    {"48fd94e8-f737-4079-8dba-aff3e9114c2c", 200, V::Always, "lblEntryTypes", T::Graph,
     "DashboardWidgetVisibility_Always"},
    {"c403588d-0128-496f-b648-0e5eb6719d68", 201, V::Always, "lblPasswordAge", T::Graph,
     "DashboardWidgetVisibility_Always"},
    {"6560ecab-2e18-4709-bc02-8a1948b1ba79", 9, V::Never, "lblVaults", T::Counter, "DashboardWidgetVisibility_Never"},
};

} // namespace

QList<DashboardWidgetConfigurationModel> cloudDashboardWidgetConfigurations() {
    QList<DashboardWidgetConfigurationModel> out;
    for (const CloudDefault& d : kCloudDefaults) {
        DashboardWidgetConfigurationModel c;
        c.beginGroup = false;
        c.id = QLatin1String(d.id);
        c.position = d.position;
        c.version = 0;
        c.visibility = d.visibility;
        c.label = QLatin1String(d.label);
        c.type = d.type;
        c.defaultVisibilityLabelKey = QLatin1String(d.defaultVisibilityLabelKey);
        c.isCustom = false;
        out.append(std::move(c));
    }
    return out;
}

DashboardWidgetConfigurationModel
DashboardWidgetConfigurationModel::copyWith(const DashboardWidgetConfigurationModel& other) const {
    DashboardWidgetConfigurationModel out = *this;
    out.beginGroup = other.beginGroup;
    if (other.id)
        out.id = other.id;
    if (other.position)
        out.position = other.position;
    if (other.version)
        out.version = other.version;
    if (other.visibility)
        out.visibility = other.visibility;
    if (other.type)
        out.type = other.type;
    if (other.defaultVisibilityLabelKey)
        out.defaultVisibilityLabelKey = other.defaultVisibilityLabelKey;
    if (other.isCustom)
        out.isCustom = other.isCustom;
    return out;
}

DecryptedUserDashboard::DecryptedUserDashboard(const UserDashboard& stored,
                                               QList<DashboardWidgetConfigurationModel> configurations)
    : UserDashboard(stored), dashboardWidgetConfigurations(std::move(configurations)) {}

DecryptedUserDashboard DecryptedUserDashboard::newEmpty(const QString& userId, const QString& vaultId) {
    UserDashboard stored;
    stored.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    stored.isConfiguredDashboard = false;
    stored.metadata = UserDashboardMetadata();
    stored.metadata->userId = userId;
    stored.metadata->vaultId = vaultId;
    return DecryptedUserDashboard(stored, cloudDashboardWidgetConfigurations());
}

DecryptedUserDashboard DecryptedUserDashboard::newConfiguredDashboard(bool userDashboard, const QString& userId,
                                                                      const QString& systemTitle) {
    UserDashboard stored;
    stored.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    stored.metadata = UserDashboardMetadata();
    if (userDashboard) {
        stored.isConfiguredDashboard = false;
        stored.metadata->userId = userId;
        stored.metadata->vaultId = QLatin1String(kUserDashboardVaultId);
    } else {
        stored.isConfiguredDashboard = true;
        stored.metadata->name = systemTitle;
    }
    return DecryptedUserDashboard(stored, cloudDashboardWidgetConfigurations());
}

} // namespace strovane::biz
