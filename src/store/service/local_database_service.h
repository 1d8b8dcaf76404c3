#pragma once

#include "model/business/generated/all_records.h"
#include "model/zorv/generated/all_records.h"
#include "store/appdb/application_rows.h"
#include "store/cache/cached_vaults.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace strovane {

// The one door through which the rest of the program reaches the offline cache. Holds no state; errors of the
// stores reach the caller unchanged.
class LocalDatabaseService {
public:
    LocalDatabaseService() = delete;

    // Does nothing without an id.
    static QCoro::Task<void> openBusinessInstance(std::optional<QString> appId);
    static QCoro::Task<void> openGlobalInstance();
    static QCoro::Task<void> expireEntries();
    static qint64 countVaultsForApp(const QString& appId, bool isZorv);

    // ---- cached entries ----
    static QCoro::Task<void> putEntries(std::optional<QString> vaultId, QList<std::optional<biz::Entry>> entries,
                                        std::optional<appdb::BusinessApplication> businessApplication = std::nullopt,
                                        std::optional<appdb::ZorvApplication> zorvApplication = std::nullopt);
    static QCoro::Task<void> putEntry(std::optional<QString> vaultId, biz::Entry entry);
    static QCoro::Task<void> deleteEntryById(biz::Entry entry);
    static QCoro::Task<void> deleteEntriesAndChildren(QString vaultId, QStringList entryIds, QString appId);
    // `excludeRoot` drops the vault's root folder entry.
    static QCoro::Task<QList<biz::Entry>> getEntriesFromVaultId(
        std::optional<QString> vaultId, std::optional<appdb::BusinessApplication> businessApplication = std::nullopt,
        std::optional<appdb::ZorvApplication> zorvApplication = std::nullopt, bool excludeRoot = false);
    static QCoro::Task<std::optional<biz::Entry>> getEntryFromId(std::optional<QString> entryId,
                                                                 std::optional<QString> appId = std::nullopt);
    static QCoro::Task<std::optional<QList<biz::Entry>>> getAllEntries();

    // ---- cloud vaults, user and settings ----
    static QCoro::Task<std::optional<biz::Vault>> getVaultById(std::optional<QString> vaultId,
                                                               std::optional<QString> appId = std::nullopt);
    static QCoro::Task<void> putVault(biz::Vault vault, std::optional<QString> appId = std::nullopt);
    // A server keeps every vault of the list; a cloud organisation only the vaults that may be kept offline, and
    // only when its user may work offline (the write is started, not awaited).
    static QCoro::Task<void> putVaults(QList<biz::Vault> cloudVaults, QList<zorv::ZorvVault> serverVaults,
                                       std::optional<QString> appId = std::nullopt);
    static QCoro::Task<QList<biz::Vault>> getAllVaults(std::optional<QString> appId);
    static QCoro::Task<std::optional<QList<biz::Vault>>> getBusinessVaultsForApp(QString appId);
    static QCoro::Task<void> putUser(biz::AuthenticatedUser user);
    static QCoro::Task<std::optional<biz::AuthenticatedUser>> getUserById(std::optional<QString> userId);
    // Null settings write nothing.
    static QCoro::Task<void> putSystemSettings(std::optional<biz::SystemSettings> settings,
                                               std::optional<QString> appId);
    static QCoro::Task<std::optional<biz::SystemSettings>>
    getSystemSettings(std::optional<appdb::BusinessApplication> app);
    // Every open store's cloud and server vaults, in the order the stores were opened.
    static QCoro::Task<QList<CachedVaults>> getAllVaultsByApplication();

    // ---- server vaults, user and settings ----
    // A null vault id is looked up as the empty text.
    static QCoro::Task<std::optional<zorv::ZorvVault>> getZorvVaultById(std::optional<QString> vaultId,
                                                                        std::optional<QString> appId = std::nullopt);
    static QCoro::Task<QList<zorv::ZorvVault>> getAllZorvVaults(std::optional<QString> appId);
    static QCoro::Task<std::optional<zorv::UserEntity>> getUserEntity(std::optional<QString> userId);
    // None without asking the store for a null id.
    static QCoro::Task<std::optional<zorv::UserEntity>> getUserEntityById(std::optional<QString> userId);
    // A null id stands for the selected context's user.
    static QCoro::Task<std::optional<zorv::ZorvAccountInfoEntity>> getZorvUserById(std::optional<QString> userId);
    // The settings cached in the given server's store, or in the selected data source's without one.
    static QCoro::Task<std::optional<zorv::DataSourceSettings>>
    getDataSourceSettings(std::optional<appdb::ZorvApplication> zorvApplication);

    // Whether a server can be shown from its cache at once: the application names its user, that user's account
    // information and user entity are cached in its store, and at least one server vault is.
    static QCoro::Task<bool> isZorvCacheReady(std::optional<appdb::ZorvApplication> app);
    // Whether a cloud organisation can be shown from its cache at once: its user is cached and may work offline,
    // its system settings are cached, and at least one vault is.
    static QCoro::Task<bool> isVandryCacheReady(std::optional<appdb::BusinessApplication> app);
};

} // namespace strovane
