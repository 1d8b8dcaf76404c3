#pragma once

#include "model/business/generated/all_records.h"
#include "model/zorv/generated/zorv_vault.h"
#include "store/cache/cached_vaults.h"
#include "store/objectstore_gen/ob_entities.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

namespace obstore {
class Store;
}

// Vaults, the signed-in cloud user and the cloud system settings in a data source's store. A put that replaces a
// stored row removes, in the same write transaction, the rows only the replaced one owned, so the store never
// fills with orphans. An omitted application id means the selected data source; without its store reads give
// none and writes do nothing. UI thread only.
class CloudCache {
public:
    CloudCache() = delete;

    static QCoro::Task<std::optional<biz::Vault>> getVault(QString vaultId, std::optional<QString> appId);
    // Replaces the stored row of the same vault id.
    static QCoro::Task<void> putVault(biz::Vault vault, std::optional<QString> appId);
    // A server vault keeps its stored master password unless `updateMasterPassword`.
    static QCoro::Task<void> putZorvVault(zorv::ZorvVault vault, std::optional<QString> appId,
                                          bool updateMasterPassword = false);
    // Replaces the whole cloud vault list of the selected data source in one write transaction; nothing happens
    // for an empty list, and a failed write leaves the list before it.
    static QCoro::Task<void> putBusinessVaults(QList<biz::Vault> vaults);
    // The cloud vaults in store order; empty without a store.
    static QCoro::Task<QList<biz::Vault>> getAllVaults(std::optional<QString> appId);
    // None without a store.
    static QCoro::Task<std::optional<QList<biz::Vault>>> getBusinessVaultsForApp(QString appId);
    // Every open store in the order the stores were opened, with both kinds of vault in store order; opens nothing.
    static QCoro::Task<QList<CachedVaults>> getAllVaultsByApplication();

    // In the selected data source's store.
    static QCoro::Task<void> putUser(biz::AuthenticatedUser user);
    // A null user id stands for the selected context's user.
    static QCoro::Task<std::optional<biz::AuthenticatedUser>> getUserById(std::optional<QString> userId,
                                                                          std::optional<QString> applicationId);
    static QCoro::Task<void> putSystemSettings(biz::SystemSettings settings, std::optional<QString> appId);
    // The first cached settings in store order.
    static QCoro::Task<std::optional<biz::SystemSettings>> getSystemSettings(std::optional<QString> appId);

    // ---- inside the caller's write transaction: rows with everything only they own ----
    static void removeVaultsInTx(obstore::Store& store, const std::vector<OBVault>& vaults);
    static void removeZorvVaultsInTx(obstore::Store& store, const std::vector<OBZorvVault>& vaults);
    static void removeUsersInTx(obstore::Store& store, std::vector<OBAuthenticatedUser>& users);
    static void removeSystemSettingsInTx(obstore::Store& store, std::vector<OBSystemSettings>& settings);
};

} // namespace strovane
