#pragma once

// The client of the cloud vault service for everything that concerns entries: reads and decryption,
// the bulk fetches of many vaults parsed on the worker pool, cross-vault search, writes, entry states,
// temporary access, history and logs, entry keys and secret values, favourites and passphrase
// dictionaries. Failures are not thrown: each operation answers nothing, an empty list or false and
// logs where noted. Keys and plaintexts are never logged.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry_password.h"
#include "model/business/generated/log.h"
#include "model/business/generated/passphrase_dictionary.h"
#include "model/business/generated/portable_entry.h"
#include "model/business/generated/temporary_access_request.h"
#include "model/business/generated/vault.h"
#include "model/client/resolved_decrypted_entry.h"
#include "model/connection/generated/connection_log_entity.h"
#include "model/connection/generated/favorite_folder.h"
#include "net/transport/business_requests.h"
#include "services/business/business_entries_parsing.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <functional>
#include <optional>
#include <tuple>

namespace strovane::biz {

// What the entries service needs of the local store, the signed-in user and the state layer. Members
// left empty do nothing (reads answer none or empty); start-up installs the real ones.
struct BusinessEntriesHooks {
    // Local store (defaults: the local database service).
    std::function<QCoro::Task<void>(QString vaultId, QList<Entry> entries)> putEntries;
    std::function<QCoro::Task<void>(QString vaultId, Entry entry)> putEntry;
    std::function<QCoro::Task<void>(Entry entry)> deleteEntryById;
    // The signed-in user's id for a data source (none: the current one).
    std::function<QCoro::Task<std::optional<QString>>(std::optional<BusinessApplicationInfo>)> currentUserId;
    // Clears the syncing mark of a data source ("" without one).
    std::function<void(QString)> stopSyncing;
    // Asks the cloud actions to refresh one entry.
    std::function<void(const DecryptedEntry&)> refreshEntry;
    // The decrypted entries of the in-memory entry cache of the active data source.
    std::function<QList<DecryptedEntry>()> cachedEntries;
    // Saves an entry of the active data source (the entries service of the shell).
    std::function<QCoro::Task<void>(QString vaultId, DecryptedEntry entry, bool isNew)> saveEntry;
    // Whether cloud reads are answered from the local cache now.
    std::function<bool()> useCacheForReads;
    // The user's own vault, and the decrypted entries of a vault (offline aware).
    std::function<std::optional<Vault>()> userVault;
    std::function<QCoro::Task<QList<DecryptedEntry>>(QString vaultId)> vaultEntries;
};

struct VaultReadResult {
    QList<Entry> entries;
    bool failed = false;
};

struct CredentialInUserVault {
    std::optional<DecryptedEntry> entry;
    std::optional<Vault> vault;
    std::optional<QList<DecryptedEntry>> entries;
};

class BusinessEntriesService : public BusinessRequests {
public:
    static constexpr const char* kBasePath = "/vaults";
    // Credential ids that send the lookup to the user's own vault.
    static const QStringList& reservedCredentialIds();

    static void installHooks(BusinessEntriesHooks hooks);
    static const BusinessEntriesHooks& hooks();

    // The pool that parses the many-vault answers (default: the application's worker pool).
    void setWorkerPool(QThreadPool* pool) { pool_ = pool; }
    QThreadPool* workerPool() const;

    // ---- reads and decryption ----
    QCoro::Task<std::optional<DecryptedEntry>> getEntry(QString vaultId, QString entryId,
                                                        std::optional<BusinessApplicationInfo> app = std::nullopt);
    QCoro::Task<VaultReadResult> getAllResult(std::optional<QString> vaultId,
                                              std::optional<BusinessApplicationInfo> app, bool getRoot = false);
    QCoro::Task<QList<Entry>> getAll(QString vaultId, std::optional<BusinessApplicationInfo> app, bool getRoot = false);
    QCoro::Task<VaultReadResult> getOfflineEntriesResult(std::optional<QString> vaultId,
                                                         std::optional<BusinessApplicationInfo> app);
    QCoro::Task<std::optional<DecryptedEntry>>
    fetchRootEntry(QString vaultId, std::optional<BusinessApplicationInfo> app = std::nullopt);
    // The connection JSON of an entry's data: plain JSON as it is, else decrypted with the key. An empty map when
    // no plaintext came back; none (one log line) when the plaintext is not a JSON object.
    static std::optional<QJsonObject> decryptEntry(const Entry& entry, const QByteArray& key);
    // Throws MissingBusinessContextException when no key is given and none is stored.
    QCoro::Task<DecryptedEntry> buildEntryWithDecryptedData(Entry entry,
                                                            std::optional<BusinessApplicationInfo> app = std::nullopt,
                                                            std::optional<QByteArray> key = std::nullopt,
                                                            std::optional<QString> parentVaultId = std::nullopt,
                                                            std::optional<QString> parentVaultName = std::nullopt,
                                                            std::optional<QList<EntryState>> states = std::nullopt);
    QCoro::Task<std::optional<DecryptedEntry>> buildEntryWithData(Entry entry,
                                                                  std::optional<QByteArray> key = std::nullopt);
    static std::optional<DecryptedEntry> getParent(const DecryptedEntry& entry, const QList<DecryptedEntry>& entries);
    static bool isChild(const DecryptedEntry& entry, const DecryptedEntry* other);
    static bool isRoot(const DecryptedEntry& entry) { return entry.isRoot(); }

    // ---- bulk decryption and many vaults ----
    // Decrypted entries in input order; entries without id and entries whose plaintext is JSON but no object
    // are left out (logged). Decryption and building run on the pool in slices of 200 entries.
    QCoro::Task<QList<DecryptedEntry>> buildDecryptedEntries(QList<Entry> entries, QByteArray key,
                                                             std::optional<QList<EntryState>> states = std::nullopt);
    // Entry id to connection JSON, for entries whose plaintext is a non-empty object.
    static QMap<QString, QJsonObject> batchDecryptToJson(const QList<Entry>& entries, const QByteArray& key);
    // The streamed entries of the vaults into the local store; clears the syncing mark. A parse error reaches
    // the caller and nothing of that answer is stored.
    QCoro::Task<void> getAllEntriesFromVaultsList(QStringList vaultIds, QString dataSourceId);
    QCoro::Task<VaultEntriesMap> fetchAllEntriesFromVaults(QStringList vaultIds, BusinessApplicationInfo app);
    QCoro::Task<LightBatchResult> fetchEntriesFromVaultsBatched(QStringList vaultIds, BusinessApplicationInfo app);

    // ---- search ----
    // The list form, parsed on the pool; vaults not given or without entries are left out. `onResults` gets
    // the list when it is not empty.
    QCoro::Task<QList<ParsedVaultResult>>
    globalSearchAllVaultsInSpace(QString text, BusinessApplicationInfo app, QList<Vault> vaults,
                                 std::function<void(const QList<ParsedVaultResult>&)> onResults = {});
    QCoro::Task<QList<CustomEntry>> searchAllVaultsInSpace(QString text, BusinessApplicationInfo app,
                                                           QList<Vault> vaults,
                                                           std::optional<QString> applicationName = std::nullopt);
    // Appends to searchResults(); the caller clears them before a search.
    QCoro::Task<void> searchAllVaults(QString text, QList<Vault> vaults);
    QCoro::Task<QList<DecryptedEntry>> getEntriesForAdvancedSearch(Vault vault);
    QCoro::Task<CredentialInUserVault> findCredentialInUserVault(QString searchString);
    static std::optional<QString> getCredentialUserVaultSearchString(const DecryptedEntry& entry);

    QList<DecryptedEntry>& searchResults() { return searchResults_; }
    int processedResultCount() const { return processedResults_; }

    // ---- writes ----
    // Refuses (nothing, one log line, no request) when the organisation key is missing.
    QCoro::Task<std::optional<DecryptedEntry>> upsertEntry(QString vaultId, std::optional<DecryptedEntry> entry,
                                                           std::optional<BusinessApplicationInfo> app = std::nullopt,
                                                           std::optional<QString> url = std::nullopt);
    QCoro::Task<void> putRecentEntry(QString vaultId, Entry entry, std::optional<BusinessApplicationInfo> app,
                                     std::optional<QString> baseUrl);
    // Base64 ciphertext of the cleaned connection; "" when the organisation key is missing; none without a
    // connection.
    QCoro::Task<std::optional<QString>> encryptEntry(DecryptedEntry entry,
                                                     std::optional<BusinessApplicationInfo> businessApp = std::nullopt);
    // The record for copy, move and templates (no temporary permissions); none when the key is missing.
    QCoro::Task<std::optional<Entry>> getEntryFromDecryptedEntry(DecryptedEntry entry);
    QCoro::Task<bool> deleteEntry(QString vaultId, DecryptedEntry entry);
    QCoro::Task<std::optional<DecryptedEntry>> restoreEntryVersion(QString vaultId, Entry entry);
    QCoro::Task<std::optional<PortableEntry>> getEntryForExport(QString vaultId, QString entryId);
    QCoro::Task<std::optional<QList<Entry>>> importEntry(QString vaultId, QString sourceEntryId, QString messageId,
                                                         QJsonValue body);
    QList<DecryptedEntry> getAllDescendantsFromGroup(const QString& folderName, const DecryptedEntry& folder) const;
    QCoro::Task<void> updateAllDescendantsGroup(QString oldName, QString newName, QList<DecryptedEntry> entries,
                                                QString vaultId);

    // ---- states, access, history ----
    QCoro::Task<std::optional<EntryState>> getEntryState(QString vaultId, QString entryId);
    QCoro::Task<QList<EntryState>> getEntryStates(std::optional<QString> vaultId,
                                                  std::optional<BusinessApplicationInfo> businessApp = std::nullopt);
    QCoro::Task<std::optional<EntryState>> checkoutEntry(QString vaultId, QString entryId, QJsonObject body);
    QCoro::Task<std::optional<EntryState>> checkinEntry(QString vaultId, QString entryId,
                                                        std::optional<QString> targetUserId);
    QCoro::Task<std::optional<QJsonArray>> checkoutEntriesBatch(QString vaultId, QStringList entryIds, QString comment,
                                                                QString expirationDate);
    QCoro::Task<std::optional<QJsonArray>> checkinEntriesBatch(QString vaultId, QStringList entryIds);
    QCoro::Task<std::optional<EntryState>> lockEntry(QString vaultId, QString entryId, QJsonObject body);
    QCoro::Task<std::optional<EntryState>> unlockEntry(QString vaultId, QString entryId, QJsonObject body);
    QCoro::Task<bool> openEntry(QString vaultId, DecryptedEntry* entry);
    QCoro::Task<bool> closeEntry(QString vaultId, DecryptedEntry* entry);
    QCoro::Task<bool> flagAsBroken(QString vaultId, QString entryId);
    QCoro::Task<bool> removeBrokenFlag(QString vaultId, QString entryId);
    QCoro::Task<QList<TemporaryAccessRequest>> getTemporaryAccess(QString vaultId, QString entryId);
    QCoro::Task<bool> temporaryAccess(QString vaultId, TemporaryAccessRequest request);
    QCoro::Task<bool> grantTemporaryAccess(QString vaultId, TemporaryAccessRequest request);
    QCoro::Task<bool> actionOnTemporaryAccessStatus(QString vaultId, TemporaryAccessRequest request, bool approve);
    QCoro::Task<bool> cancelTemporaryAccessStatus(QString vaultId, QString requestId);
    QCoro::Task<bool> revokeTemporaryAccessStatus(QString vaultId, QString requestId);
    QCoro::Task<QList<Entry>> getHistory(QString vaultId, QString entryId);
    QCoro::Task<bool> clearHistory(QString vaultId, QString entryId);
    QCoro::Task<QList<Log>> getEntryLogs(QString vaultId, QString entryId);

    // ---- entry keys and secret values ----
    static constexpr int kViewPasswordPermission = 5;
    QCoro::Task<QString> encryptPassword(QString vaultId, Entry entry, std::optional<QString> plaintext, int kind,
                                         bool isAdd = false);
    QCoro::Task<void> getSetPasswordKey(DecryptedEntry* entry, QString vaultId);
    QCoro::Task<std::optional<EntryPassword>> getEntryPasswordKeyWithPermission(QString vaultId, QString entryId);
    QCoro::Task<std::optional<QString>> getPasswordOrSensitiveKey(QString vaultId, QString entryId, int kind);
    struct ResolveOptions {
        std::optional<BusinessApplicationInfo> app;
        std::optional<QString> entryId;
        std::optional<int> permission;
        std::optional<QString> promptResponse;
    };
    QCoro::Task<std::optional<QString>> resolvePassword(QString vaultId, std::optional<DecryptedEntry> entry,
                                                        std::optional<QString> value, ResolveOptions options = {});
    static bool isAlreadyDecrypted(const QString& value);
    QCoro::Task<std::optional<QString>> resolveSensitiveHistory(QString vaultId, QString entryId, QString versionId,
                                                                std::optional<QString> value);
    static std::optional<QString> decryptPrivateKeyData(const DecryptedEntry& entry,
                                                        const std::optional<QString>& value);
    QCoro::Task<bool> sendLogsAfterReveal(QString vaultId, QString entryId, bool isCopy, bool isSensitive,
                                          std::optional<BusinessApplicationInfo> app = std::nullopt);
    QCoro::Task<std::optional<QString>> sendConnectionLogEntity(QString vaultId, QString entryId,
                                                                cm::ConnectionLogEntity logEntity);

    // ---- favourites and dictionaries ----
    QCoro::Task<bool> saveFavorite(QList<cm::FavoriteFolder> folders);
    QCoro::Task<std::optional<QList<cm::FavoriteFolder>>>
    getFavorites(std::optional<BusinessApplicationInfo> app = std::nullopt);
    QCoro::Task<QList<PassphraseDictionary>> getDictionaries();
    QCoro::Task<QStringList> getDictionaryFile(QString dictionaryId, bool plain);

    // Path pieces: an id percent-encoded as one path segment.
    static QString segment(const QString& id);

private:
    // The organisation key of `app`, else of the current cloud data source. Throws
    // MissingBusinessContextException.
    QCoro::Task<QByteArray> organisationKey(std::optional<BusinessApplicationInfo> app);
    QCoro::Task<std::optional<BusinessApplicationInfo>> currentApp(std::optional<BusinessApplicationInfo> app);
    QString entryPath(const QString& vaultId, const QString& entryId, bool capital = false) const;
    static Target targetOf(const std::optional<BusinessApplicationInfo>& app);
    static void log(const QString& line);
    // Marks the entry opened or closed on the cloud, then on the entry itself.
    QCoro::Task<bool> setEntryOpened(QString vaultId, DecryptedEntry* entry, bool opened);

    QThreadPool* pool_ = nullptr;
    QList<DecryptedEntry> searchResults_;
    int processedResults_ = 0;
};

} // namespace strovane::biz
