#include "state/zorv/zorv_administrative_permissions.h"

#include <QPointer>

namespace strovane::zorv {

ZorvAdministrativePermissions::ZorvAdministrativePermissions(
    QString appId, std::shared_ptr<ZorvAdministrativePermissionsRepository> repository)
    : appId_(std::move(appId)), repository_(std::move(repository)) {}

ZorvAdministrativePermissionsRepository* ZorvAdministrativePermissions::repository() const {
    return repository_ ? repository_.get() : ZorvAdministrativePermissionsRepository::current();
}

ZorvEffectivePermissions ZorvAdministrativePermissions::readCache() const {
    ZorvAdministrativePermissionsRepository* repo = repository();
    return repo ? repo->read(appId_) : ZorvEffectivePermissions::neverSynced();
}

ZorvEffectivePermissions ZorvAdministrativePermissions::build() {
    return readCache();
}

QCoro::Task<void> ZorvAdministrativePermissions::sync(appdb::ZorvApplication application) {
    QPointer<ZorvAdministrativePermissions> self(this);
    if (ZorvAdministrativePermissionsRepository* repo = repository()) {
        QCoro::Task<void> running = repo->sync(std::move(application));
        co_await std::move(running);
    }
    if (!self)
        co_return;
    setState(readCache());
}

void ZorvAdministrativePermissions::invalidate() {
    setState(readCache());
}

} // namespace strovane::zorv
