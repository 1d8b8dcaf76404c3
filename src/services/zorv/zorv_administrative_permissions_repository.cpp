#include "services/zorv/zorv_administrative_permissions_repository.h"

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvAdministrativePermissionsRepository>& installed() {
    static std::shared_ptr<ZorvAdministrativePermissionsRepository> repository;
    return repository;
}
} // namespace

ZorvAdministrativePermissionsRepository* ZorvAdministrativePermissionsRepository::current() {
    return installed().get();
}

void ZorvAdministrativePermissionsRepository::install(
    std::shared_ptr<ZorvAdministrativePermissionsRepository> repository) {
    installed() = std::move(repository);
}

} // namespace strovane::zorv
