#include "store/zorv/administrative_permissions_ob.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;

TEST(AdministrativePermissionsObTest, GrantsAreStoredByCodeAndUnknownCodesAreLeftOut) {
    AdministrativePermissionAssignment a;
    a.permission = ZorvAdministrativePermission::logsLoginAttemptsView;
    a.scopeType = ZorvAdministrativeRoleAssignmentScopeType::pamProvider;
    a.resourceId = QStringLiteral("p1");
    a.endDateUtc = cm::DateTime::parse(u"2026-05-01T08:30:00Z");
    a.roleAssignmentId = QStringLiteral("r");
    a.grantReason = QStringLiteral("why");

    const OBZorvAdministrativePermissionAssignment row = administrativePermissionAssignmentToOB(a);
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(row.permissionValue, 807);
    EXPECT_EQ(row.scopeTypeValue, 4);
    ASSERT_TRUE(row.endDateUtc.has_value());
    EXPECT_EQ(*row.endDateUtc, QDateTime(QDate(2026, 5, 1), QTime(8, 30), Qt::UTC));

    const auto back = administrativePermissionAssignmentFromOB(row);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->permission, a.permission);
    EXPECT_EQ(back->scopeType, a.scopeType);
    EXPECT_EQ(back->resourceId, a.resourceId);
    EXPECT_EQ(back->endDateUtc, a.endDateUtc);
    EXPECT_EQ(back->grantReason, a.grantReason);

    OBZorvAdministrativePermissionAssignment newer = row;
    newer.permissionValue = 99999;
    EXPECT_FALSE(administrativePermissionAssignmentFromOB(newer).has_value());
    OBZorvAdministrativePermissionAssignment oddScope = row;
    oddScope.scopeTypeValue = 42;
    EXPECT_EQ(administrativePermissionAssignmentFromOB(oddScope)->scopeType,
              ZorvAdministrativeRoleAssignmentScopeType::global);
}

TEST(AdministrativePermissionsObTest, LoginAccessRowKeepsFlagsAndOwnedVaults) {
    OBZorvLoginAccessEntity row;
    row.id = 12;
    row.hasAccessPam = true;
    row.ownedVaults = QStringList{"a", "b"};
    const ZorvLoginAccessEntity access = zorvLoginAccessEntityFromOB(row);
    EXPECT_EQ(access.hasAccessPam, true);
    EXPECT_EQ(access.hasAccessUser, false);
    ASSERT_TRUE(access.ownedVaults.has_value());
    EXPECT_EQ(access.ownedVaults->size(), 2);
}
