#pragma once

// The administrative permissions and the login access rights as their cached object-store rows. The two
// permission enumerations are stored by their codes, so that a row written by a newer program version whose code
// this one lacks is left out instead of misread.

#include "model/zorv/administrative_permissions.h"
#include "model/zorv/generated/zorv_login_access_entity.h"
#include "store/objectstore_gen/ob_entities.h"

#include <optional>

namespace strovane::zorv {

// A new row (id 0, so the store assigns one).
OBZorvAdministrativePermissionAssignment
administrativePermissionAssignmentToOB(const AdministrativePermissionAssignment& assignment);
// None when no permission has the stored code; an unknown scope code reads as global.
std::optional<AdministrativePermissionAssignment>
administrativePermissionAssignmentFromOB(const OBZorvAdministrativePermissionAssignment& entity);
ZorvAdministrativePermissionsMeta
administrativePermissionsMetaFromOB(const OBZorvAdministrativePermissionsMeta& entity);

// Every flag and the owned vaults from the row; the row's own id is not carried over.
ZorvLoginAccessEntity zorvLoginAccessEntityFromOB(const OBZorvLoginAccessEntity& entity);

} // namespace strovane::zorv
