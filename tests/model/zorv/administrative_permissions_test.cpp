#include "model/zorv/administrative_permissions.h"

#include "support/fake_clock.h"

#include "model/connection/read_error.h"
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using P = ZorvAdministrativePermission;
using Scope = ZorvAdministrativeRoleAssignmentScopeType;

namespace {
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

AdministrativePermissionAssignment grant(P permission, Scope scope, std::optional<QString> resource = std::nullopt,
                                         std::optional<QDateTime> end = std::nullopt) {
    AdministrativePermissionAssignment a;
    a.permission = permission;
    a.scopeType = scope;
    a.resourceId = std::move(resource);
    if (end)
        a.endDateUtc = cm::DateTime(end->toMSecsSinceEpoch() * 1000, true);
    a.roleAssignmentId = QStringLiteral("r1");
    return a;
}

ZorvAdministrativePermissionsMeta synced() {
    ZorvAdministrativePermissionsMeta meta;
    meta.lastSyncAt = QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC);
    return meta;
}
} // namespace

TEST(AdministrativePermissionCodes, MembersCarryTheirWireCodesAndUnknownCodesAreNone) {
    EXPECT_EQ(administrativePermissionFromValue(807), P::logsLoginAttemptsView);
    EXPECT_EQ(administrativePermissionFromValue(3413), P::pamProvidersRemoveGroupAssignment);
    EXPECT_EQ(administrativePermissionFromValue(0), P::toBeDetermined);
    // Gaps in the code ranges are not members.
    for (qint64 gap : {qint64(108), qint64(311), qint64(2302), qint64(99999), qint64(-1), qint64(1) << 40})
        EXPECT_FALSE(administrativePermissionFromValue(gap).has_value()) << gap;
    EXPECT_EQ(toString(P::repositoriesContentImport), "ZorvAdministrativePermission.repositoriesContentImport");
    EXPECT_EQ(allAdministrativePermissions().first(), P::toBeDetermined);
    EXPECT_EQ(allAdministrativePermissions().last(), P::pamProvidersRemoveGroupAssignment);

    EXPECT_EQ(scopeTypeFromValue(2), Scope::repository);
    EXPECT_EQ(scopeTypeFromValue(9), Scope::global);
    EXPECT_EQ(toString(Scope::pamProvider), "ZorvAdministrativeRoleAssignmentScopeType.pamProvider");
}

TEST(AdministrativePermissionAssignmentReader, UnknownOrMistypedCodesAreDroppedOrDefaultedWithoutFailing) {
    const CurrentUserPermissionsResponse response = CurrentUserPermissionsResponse::fromJson(object(R"({
        "activePermissions": [
            {"permission": 99999, "scopeType": 0, "roleAssignmentId": "a"},
            {"permission": 807, "scopeType": 0, "roleAssignmentId": "b"},
            {"permission": "807", "scopeType": 0},
            {"permission": 307.5, "scopeType": 0},
            {"permission": 307, "scopeType": "2", "resourceId": "v", "grantReason": "role"},
            {"permission": 323, "scopeType": 7, "endDateUtc": ""},
            {"permission": 324, "scopeType": 2, "endDateUtc": "not a date"},
            {"permission": 325, "endDateUtc": 12},
            {"permission": 326, "endDateUtc": "2026-02-01T10:00:00Z"},
            "text", 5, null
        ]})"));
    ASSERT_EQ(response.activePermissions.size(), 6);
    EXPECT_EQ(response.activePermissions[0].permission, P::logsLoginAttemptsView);
    EXPECT_EQ(response.activePermissions[0].roleAssignmentId, "b");
    // A scope sent as text reads as global.
    EXPECT_EQ(response.activePermissions[1].scopeType, Scope::global);
    EXPECT_EQ(response.activePermissions[1].grantReason, "role");
    EXPECT_EQ(response.activePermissions[2].scopeType, Scope::global);
    for (int i : {2, 3, 4})
        EXPECT_FALSE(response.activePermissions[i].endDateUtc.has_value()) << i;
    ASSERT_TRUE(response.activePermissions[5].endDateUtc.has_value());
    EXPECT_TRUE(response.activePermissions[5].endDateUtc->isUtc());

    for (const char* absent : {"{}", R"({"activePermissions": null})", R"({"activePermissions": {"a": 1}})"})
        EXPECT_TRUE(CurrentUserPermissionsResponse::fromJson(object(absent)).isEmpty()) << absent;
}

TEST(AdministrativePermissionAssignmentReader, NonTextIdentifiersFailTheRead) {
    for (const char* json :
         {R"({"permission": 807, "resourceId": 5})", R"({"permission": 807, "roleAssignmentId": true})",
          R"({"permission": 807, "grantReason": []})"})
        EXPECT_THROW(AdministrativePermissionAssignment::fromJson(object(json)), cm::ReadError) << json;
}

TEST(ZorvEffectivePermissionsTest, GlobalGrantsAreFixedWhenBuiltAndScopedGrantsExpireAtTestTime) {
    test::FakeClock clock;
    const QDateTime now = clock.now();
    const ZorvEffectivePermissions permissions(
        {grant(P::usersView, Scope::global), grant(P::usersAdd, Scope::global, std::nullopt, now.addSecs(-60)),
         grant(P::logsAdminView, Scope::global, std::nullopt, now.addSecs(120)),
         grant(P::repositoriesContentRestore, Scope::repository, QStringLiteral("A"), now.addSecs(300))},
        synced(), &clock);

    EXPECT_TRUE(permissions.has(P::usersView));
    EXPECT_FALSE(permissions.has(P::usersAdd)); // ended a minute ago
    EXPECT_TRUE(permissions.has(P::logsAdminView));
    EXPECT_FALSE(permissions.has(P::repositoriesContentRestore)); // scoped only

    EXPECT_TRUE(permissions.hasOnResource(P::repositoriesContentRestore, QStringLiteral("A")));
    EXPECT_FALSE(permissions.hasOnResource(P::repositoriesContentRestore, QStringLiteral("B")));
    EXPECT_FALSE(permissions.hasOnResource(P::repositoriesContentRestore, QStringLiteral("a")));
    EXPECT_TRUE(permissions.hasGlobalOrAnyScoped(P::repositoriesContentRestore));
    // A global grant holds on every vault, the empty id included.
    EXPECT_TRUE(permissions.hasOnResource(P::usersView, QString()));

    clock.advance(std::chrono::minutes(10));
    EXPECT_FALSE(permissions.hasOnResource(P::repositoriesContentRestore, QStringLiteral("A")));
    EXPECT_FALSE(permissions.hasGlobalOrAnyScoped(P::repositoriesContentRestore));
    // The global set is not rebuilt: the grant that ended meanwhile still counts.
    EXPECT_TRUE(permissions.has(P::logsAdminView));
}

TEST(ZorvEffectivePermissionsTest, ScopeDecidesOnlyTheAnyVaultTest) {
    test::FakeClock clock;
    const ZorvEffectivePermissions permissions(
        {grant(P::repositoriesContentImport, Scope::gateway, QStringLiteral("G")),
         grant(P::repositoriesContentExport, Scope::repository, std::nullopt)},
        synced(), &clock);
    // A scoped grant counts on its resource whatever its scope ...
    EXPECT_TRUE(permissions.hasOnResource(P::repositoriesContentImport, QStringLiteral("G")));
    // ... but only vault grants with a resource count for "any vault".
    EXPECT_FALSE(permissions.hasGlobalOrAnyScoped(P::repositoriesContentImport));
    EXPECT_FALSE(permissions.hasGlobalOrAnyScoped(P::repositoriesContentExport));
}

TEST(ZorvEffectivePermissionsTest, LegacyAdministratorHasEverythingAndNeverSyncedNothing) {
    test::FakeClock clock;
    ZorvAdministrativePermissionsMeta legacy = synced();
    legacy.legacyAdminFallback = true;
    const ZorvEffectivePermissions admin({}, legacy, &clock);
    const ZorvEffectivePermissions never = ZorvEffectivePermissions::neverSynced(&clock);
    EXPECT_FALSE(never.meta().lastSyncAt.has_value());
    for (P p : {P::toBeDetermined, P::repositoriesAdd, P::notificationsUserView}) {
        EXPECT_TRUE(admin.has(p));
        EXPECT_TRUE(admin.hasOnResource(p, QStringLiteral("x")));
        EXPECT_TRUE(admin.hasGlobalOrAnyScoped(p));
        EXPECT_FALSE(never.has(p));
        EXPECT_FALSE(never.hasOnResource(p, QStringLiteral("x")));
        EXPECT_FALSE(never.hasGlobalOrAnyScoped(p));
    }
}
