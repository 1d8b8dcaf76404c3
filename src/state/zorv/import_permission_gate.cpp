#include "state/zorv/import_permission_gate.h"

#include "core/log/log_helper.h"
#include "services/zorv/zorv_version_gate.h"

namespace strovane::zorv {

namespace {
ZorvEffectivePermissions readPermissions(ZorvAdministrativePermissionsRepository* repository, const QString& appId) {
    return repository ? repository->read(appId) : ZorvEffectivePermissions::neverSynced();
}
} // namespace

bool ImportPermissionGate::supportsBulkImport(const std::optional<QString>& serverVersion) {
    return ZorvVersionGate::serverAtLeast(serverVersion, QString::fromLatin1(ZorvVersionGate::kStrictVersion), false);
}

QCoro::Task<ImportPermissionGate> ImportPermissionGate::resolve(appdb::ZorvApplication application,
                                                                ImportPermissionGateServices services,
                                                                std::function<void()> onSynced) {
    const QString appId = application.id.value_or(QString());
    ZorvEffectivePermissions permissions = readPermissions(services.repository, appId);
    QString failure;
    try {
        std::optional<QString> version;
        if (services.serverCalls) {
            QCoro::Task<std::optional<PublicWebInstanceInfo>> info =
                services.serverCalls->getServerInformation(application.serverUrl.value_or(QString()), false);
            const std::optional<PublicWebInstanceInfo> publicInfo = co_await std::move(info);
            if (publicInfo)
                version = publicInfo->version;
        }
        if (!supportsBulkImport(version))
            co_return ImportPermissionGate(false, permissions);
        if (!permissions.meta().lastSyncAt && services.repository) {
            if (services.openStore) {
                QCoro::Task<void> open = services.openStore(application.id);
                co_await std::move(open);
            }
            QCoro::Task<void> sync = services.repository->sync(application);
            co_await std::move(sync);
            permissions = readPermissions(services.repository, appId);
            if (onSynced)
                onSynced();
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!failure.isNull()) {
        LogHelper::writeInLog(QStringLiteral("ImportPermissionGate: add-only fallback for ") + appId +
                              QStringLiteral(": ") + failure);
        co_return ImportPermissionGate(false, permissions);
    }
    const bool checks = permissions.meta().lastSyncAt.has_value();
    co_return ImportPermissionGate(checks, permissions);
}

bool ImportPermissionGate::allows(const std::optional<QString>& vaultId) const {
    if (!checksImportPermission)
        return true;
    return effectivePermissions.hasOnResource(ZorvAdministrativePermission::repositoriesContentImport,
                                              vaultId.value_or(QString()));
}

bool ImportPermissionGate::allowsVault(const ZorvVault& vault) const {
    if (vault.isPamVault())
        return false;
    if (vault.isPrivate)
        return true;
    return allows(vault.id);
}

} // namespace strovane::zorv
