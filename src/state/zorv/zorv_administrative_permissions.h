#pragma once

// The effective administrative permissions of one server data source, as the screens watch them: read from the
// cache when first built, replaced after each synchronisation or invalidation.

#include "core/rx/family.h"
#include "core/rx/notifier.h"
#include "model/zorv/administrative_permissions.h"
#include "services/zorv/zorv_administrative_permissions_repository.h"

#include <QCoro/QCoroTask>

namespace strovane::zorv {

class ZorvAdministrativePermissions : public rx::Notifier<ZorvEffectivePermissions> {
public:
    // `repository` none: the installed one (the never-synchronised record while none is).
    explicit ZorvAdministrativePermissions(QString appId,
                                           std::shared_ptr<ZorvAdministrativePermissionsRepository> repository = {});

    const QString& appId() const { return appId_; }

    // Synchronises the application's permissions into its store, then reads this holder's data source again.
    QCoro::Task<void> sync(appdb::ZorvApplication application);
    // Reads the cache again, without a server call.
    void invalidate();

protected:
    ZorvEffectivePermissions build() override;

private:
    ZorvAdministrativePermissionsRepository* repository() const;
    ZorvEffectivePermissions readCache() const;

    QString appId_;
    std::shared_ptr<ZorvAdministrativePermissionsRepository> repository_;
};

// One holder per data-source identifier (the empty text for a data source without one).
inline const rx::Family<QString, rx::NotifierProvider<ZorvAdministrativePermissions>>
    zorvAdministrativePermissionsProvider{"zorvAdministrativePermissionsProvider", rx::KeepAlive};

} // namespace strovane::zorv
