#include "store/zorv/administrative_permissions_ob.h"

namespace strovane::zorv {

OBZorvAdministrativePermissionAssignment
administrativePermissionAssignmentToOB(const AdministrativePermissionAssignment& a) {
    OBZorvAdministrativePermissionAssignment e;
    e.id = 0;
    e.permissionValue = static_cast<int>(a.permission);
    e.scopeTypeValue = static_cast<int>(a.scopeType);
    e.resourceId = a.resourceId;
    if (a.endDateUtc)
        e.endDateUtc = toInstant(*a.endDateUtc);
    e.roleAssignmentId = a.roleAssignmentId;
    e.grantReason = a.grantReason;
    return e;
}

std::optional<AdministrativePermissionAssignment>
administrativePermissionAssignmentFromOB(const OBZorvAdministrativePermissionAssignment& e) {
    const std::optional<ZorvAdministrativePermission> permission = administrativePermissionFromValue(e.permissionValue);
    if (!permission)
        return std::nullopt;
    AdministrativePermissionAssignment a;
    a.permission = *permission;
    a.scopeType = scopeTypeFromValue(e.scopeTypeValue);
    a.resourceId = e.resourceId;
    if (e.endDateUtc)
        a.endDateUtc = cm::DateTime(e.endDateUtc->toUTC().toMSecsSinceEpoch() * 1000, true);
    a.roleAssignmentId = e.roleAssignmentId;
    a.grantReason = e.grantReason;
    return a;
}

ZorvAdministrativePermissionsMeta administrativePermissionsMetaFromOB(const OBZorvAdministrativePermissionsMeta& e) {
    ZorvAdministrativePermissionsMeta meta;
    meta.lastSyncAt = e.lastSyncAt.toUTC();
    meta.legacyAdminFallback = e.legacyAdminFallback;
    return meta;
}

ZorvLoginAccessEntity zorvLoginAccessEntityFromOB(const OBZorvLoginAccessEntity& e) {
    ZorvLoginAccessEntity a;
#define STROVANE_COPY(name) a.name = e.name;
    STROVANE_COPY(hasAccessToZorvViaSkiplane)
    STROVANE_COPY(hasAccessToZorvViaYelgo)
    STROVANE_COPY(hasAccessAdministrationLogs)
    STROVANE_COPY(hasAccessCheckinOverride)
    STROVANE_COPY(hasAccessCredentialRepositoryInPrivateVault)
    STROVANE_COPY(hasAccessCustomImages)
    STROVANE_COPY(hasAccessDataSourceLogs)
    STROVANE_COPY(hasAccessDataSourceSettings)
    STROVANE_COPY(hasAccessQuorlenGateway)
    STROVANE_COPY(hasAccessEntrySecurityAnalyzer)
    STROVANE_COPY(hasAccessFlagAsClosed)
    STROVANE_COPY(hasAccessPam)
    STROVANE_COPY(hasAccessPamAllowCheckoutWithoutRequest)
    STROVANE_COPY(hasAccessPamExport)
    STROVANE_COPY(hasAccessPamManageCredentials)
    STROVANE_COPY(hasAccessPamManageRequest)
    STROVANE_COPY(hasAccessPasswordTemplate)
    STROVANE_COPY(hasAccessPrivateVault)
    STROVANE_COPY(hasAccessReport)
    STROVANE_COPY(hasAccessRepository)
    STROVANE_COPY(hasAccessRole)
    STROVANE_COPY(hasAccessTemplate)
    STROVANE_COPY(hasAccessToAdd)
    STROVANE_COPY(hasAccessToExport)
    STROVANE_COPY(hasAccessToFavorites)
    STROVANE_COPY(hasAccessToImport)
    STROVANE_COPY(hasAccessUsageLogs)
    STROVANE_COPY(hasAccessUser)
    STROVANE_COPY(hasAccessUserSpecificSettings)
    STROVANE_COPY(hasAccessViewDeleted)
#undef STROVANE_COPY
    a.ownedVaults.emplace();
    for (const QString& id : e.ownedVaults)
        a.ownedVaults->append(id);
    return a;
}

} // namespace strovane::zorv
