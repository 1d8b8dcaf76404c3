#pragma once

// The server's vault ("repository") endpoints: the vault lists, favourite vaults, and unlocking a vault that a
// master password protects, with an encrypted copy of that password kept for unlocking it offline.

#include "model/business/dropdown_value.h"
#include "model/zorv/generated/zorv_vault.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>

namespace strovane::zorv {

class VaultService {
public:
    VaultService() = default;
    VaultService(QString vaultPath, QString connectionPath)
        : vaultPath_(std::move(vaultPath)), connectionPath_(std::move(connectionPath)) {}

    // Each empty on any failure.
    QCoro::Task<QList<ZorvVault>> getVaultsByApplication(appdb::ZorvApplication app,
                                                         std::shared_ptr<CancelToken> cancelToken = nullptr,
                                                         bool includeGlobalVault = true);
    QCoro::Task<QList<ZorvVault>> getRequestableVaults(appdb::ZorvApplication app);
    QCoro::Task<QList<ZorvVault>> getVaultsForPermission(appdb::ZorvApplication app);
    // The vaults of getVaultsForPermission as drop-down rows: label (the private vault's is its text key), id,
    // and the vault itself as data.
    QCoro::Task<QList<biz::DropdownValue>> getVaultDropdownItemsForPermission(appdb::ZorvApplication app);

    // Private vaults first; then higher sort priority first, then name without regard to case.
    static QList<ZorvVault> getSortedVaults(const QList<ZorvVault>& vaults);
    static void applyPamVaultsMergeSupport(QList<ZorvVault>& vaults, const appdb::ZorvApplication& app);

    QCoro::Task<QStringList> getFavorites();
    QCoro::Task<bool> addFavoriteVault(QString vaultId);
    QCoro::Task<bool> removeFavoriteVault(QString vaultId);

    // Offline (reading the cache): checked against the cached master password, no request.
    QCoro::Task<bool> login(QString vaultId, QString masterPassword);

private:
    QCoro::Task<QList<ZorvVault>> readVaults(appdb::ZorvApplication app, QList<std::pair<QString, QString>> query,
                                             std::shared_ptr<CancelToken> cancelToken);
    QCoro::Task<void> cacheMasterPassword(QString vaultId, QString masterPassword, std::optional<QString> appId);
    QString favoritesUrl(const appdb::ZorvApplication& app) const;

    QString vaultPath_ = QStringLiteral("api/security/repositories");
    QString connectionPath_ = QStringLiteral("api/connections");
};

} // namespace strovane::zorv
