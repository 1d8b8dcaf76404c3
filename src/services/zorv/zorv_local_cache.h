#pragma once

// What the server services need of a server data source's offline cache. This base keeps nothing, so every read
// falls through to the server and reads that need the cache give their neutral values; `ZorvOfflineCache` answers
// from the local stores and is installed at start-up.

#include "model/zorv/generated/data_source_settings.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/zorv_account_info_entity.h"
#include "model/zorv/generated/zorv_vault.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace strovane::zorv {

class ZorvLocalCache {
public:
    virtual ~ZorvLocalCache() = default;

    virtual QCoro::Task<std::optional<DataSourceSettings>> getDataSourceSettings(QString /*appId*/) {
        co_return std::nullopt;
    }
    virtual QCoro::Task<void> putDataSourceSettings(QString /*appId*/, DataSourceSettings /*settings*/) { co_return; }

    // The cached account information of a user (none: the selected context's user).
    virtual QCoro::Task<std::optional<ZorvAccountInfoEntity>> getZorvUserById(std::optional<QString> /*userId*/,
                                                                              std::optional<QString> /*appId*/) {
        co_return std::nullopt;
    }

    // The cached vault record, or nothing when the vault is not cached.
    virtual QCoro::Task<std::optional<ZorvVault>> getVaultById(QString /*vaultId*/, std::optional<QString> /*appId*/) {
        co_return std::nullopt;
    }

    // Writes a cached vault; with `updateMasterPassword` its cached (encrypted) master password too.
    virtual QCoro::Task<void> putVault(ZorvVault /*vault*/, std::optional<QString> /*appId*/,
                                       bool /*updateMasterPassword*/) {
        co_return;
    }

    // The cached tree of a vault (its root node), or nothing.
    virtual QCoro::Task<std::shared_ptr<PartialConnectionModel>>
    getPartialConnectionTree(QString /*vaultId*/, std::optional<QString> /*appId*/) {
        co_return std::shared_ptr<PartialConnectionModel>();
    }
    virtual QCoro::Task<void> putPartialConnection(QString /*vaultId*/,
                                                   std::shared_ptr<PartialConnectionModel> /*tree*/,
                                                   std::optional<QString> /*appId*/) {
        co_return;
    }
    // True when a stored tree was removed.
    virtual QCoro::Task<bool> deletePartialConnectionTree(QString /*vaultId*/, std::optional<QString> /*appId*/) {
        co_return false;
    }
    // Removes the cached entries and everything below them.
    virtual QCoro::Task<void> deleteEntriesAndChildren(QString /*vaultId*/, QStringList /*entryIds*/,
                                                       std::optional<QString> /*appId*/) {
        co_return;
    }

    static ZorvLocalCache& current();
    static void install(std::shared_ptr<ZorvLocalCache> cache);
};

// The server data source's cache in its object store.
class ZorvOfflineCache : public ZorvLocalCache {
public:
    QCoro::Task<std::optional<DataSourceSettings>> getDataSourceSettings(QString appId) override;
    QCoro::Task<void> putDataSourceSettings(QString appId, DataSourceSettings settings) override;
    QCoro::Task<std::optional<ZorvAccountInfoEntity>> getZorvUserById(std::optional<QString> userId,
                                                                      std::optional<QString> appId) override;
    QCoro::Task<std::optional<ZorvVault>> getVaultById(QString vaultId, std::optional<QString> appId) override;
    QCoro::Task<void> putVault(ZorvVault vault, std::optional<QString> appId, bool updateMasterPassword) override;
    QCoro::Task<std::shared_ptr<PartialConnectionModel>>
    getPartialConnectionTree(QString vaultId, std::optional<QString> appId) override;
    QCoro::Task<void> putPartialConnection(QString vaultId, std::shared_ptr<PartialConnectionModel> tree,
                                           std::optional<QString> appId) override;
    QCoro::Task<bool> deletePartialConnectionTree(QString vaultId, std::optional<QString> appId) override;
    QCoro::Task<void> deleteEntriesAndChildren(QString vaultId, QStringList entryIds,
                                               std::optional<QString> appId) override;
};

} // namespace strovane::zorv
