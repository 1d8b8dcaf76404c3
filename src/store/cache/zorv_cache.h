#pragma once

#include "model/zorv/generated/all_records.h"
#include "store/objectstore_gen/ob_entities.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

namespace obstore {
class Store;
}

// What a server data source needs to open without its server: vault list, signed-in user, account information,
// web and data-source settings, administrative permissions and the cached vault trees. A put that replaces rows
// removes, in the same write transaction, the rows only they owned. Without a store puts do nothing, reads give
// none and removals false. UI thread only.
class ZorvCache {
public:
    ZorvCache() = delete;

    // Cached vaults keep their stored master password; vaults not in the list stay.
    static QCoro::Task<void> putZorvVaults(QList<zorv::ZorvVault> vaults, std::optional<QString> appId);
    // In the selected data source's store; the account's and the security part's secrets are stored encrypted
    // with the local server-data key.
    static QCoro::Task<void> putUserEntity(zorv::UserEntity user);
    static QCoro::Task<void> putZorvUser(zorv::ZorvAccountInfoEntity info);
    static QCoro::Task<void> putUserWebSettings(zorv::UserWebSettingsModel settings, std::optional<QString> appId);
    // None without a row or with an empty text; throws when the stored text is no JSON object.
    static QCoro::Task<std::optional<zorv::UserWebSettingsModel>> getUserWebSettings(std::optional<QString> appId);
    // Skipped while the server forbids offline copies to the user. Without an application id, in the selected data
    // source's store.
    static QCoro::Task<void> putDataSourceSettings(zorv::DataSourceSettings settings,
                                                   std::optional<QString> appId = std::nullopt);
    // The first cached settings row of the store.
    static QCoro::Task<std::optional<zorv::DataSourceSettings>> getDataSourceSettings(std::optional<QString> appId);

    // The vault with exactly this id; its master password comes back as stored (the vault sign-in encrypted it).
    static QCoro::Task<std::optional<zorv::ZorvVault>> getZorvVault(QString vaultId, std::optional<QString> appId);
    // In store order; empty without a store.
    static QCoro::Task<QList<zorv::ZorvVault>> getAllZorvVaults(std::optional<QString> appId);
    // In the selected data source's store; a null id looks for the empty user id. The account's and the security
    // part's secrets come back decrypted, as the empty text without the local server-data key.
    static QCoro::Task<std::optional<zorv::UserEntity>> getUserEntity(std::optional<QString> userId);
    // As getUserEntity, but none at once for a null id.
    static QCoro::Task<std::optional<zorv::UserEntity>> getUserEntityById(std::optional<QString> userId);
    // In the given (or else the selected) data source's store; a null id looks for the empty user id.
    static QCoro::Task<std::optional<zorv::ZorvAccountInfoEntity>>
    getZorvUserById(std::optional<QString> userId, std::optional<QString> appId = std::nullopt);
    // Only an open store is touched.
    static void removeAdministrativePermissionsForApplication(const QString& appId);

    // ---- vault trees ----
    // Skipped while the server forbids offline copies to the user. Replaces the cached root and the nodes with the
    // same ids, together with the rows that hung off them; other nodes of the vault stay.
    static QCoro::Task<void> putPartialConnection(zorv::PartialConnectionModelCollection tree,
                                                  std::optional<QString> appId);
    // The vault's cached root node with its children, or null: without cached data-source settings, and for a tree
    // older than the data source's offline expiration (which is removed then). A null vault id is the empty text.
    static QCoro::Task<std::shared_ptr<zorv::PartialConnectionModel>>
    getPartialConnectionTree(std::optional<QString> vaultId, std::optional<QString> appId);
    // True when exactly one tree root was removed (its nodes stay until their vault's rows go).
    static QCoro::Task<bool> deletePartialConnectionById(std::optional<QString> id, std::optional<QString> appId);
    // True when the vault had a cached tree; its root and nodes go in one write transaction.
    static QCoro::Task<bool> deletePartialConnectionTreeByVaultId(QString vaultId, std::optional<QString> appId);
    // The vault's entries, tree and vault row, in one write transaction; false without store or vault id.
    static QCoro::Task<bool> removeZorvVaultAndData(QString vaultId, std::optional<QString> appId);
    // Inside the caller's write transaction; the rows hanging off removed roots and nodes go too.
    static void removePartialConnectionsForVault(obstore::Store& store, const QString& vaultId);
    static void removeZorvVaultRecord(obstore::Store& store, const QString& vaultId);
    static void removeTreeRootsInTx(obstore::Store& store,
                                    const std::vector<OBPartialConnectionModelCollection>& roots);
    static void removeTreeNodesInTx(obstore::Store& store, std::vector<OBPartialConnectionModel>& nodes);
};

} // namespace strovane
