#pragma once

// A server vault's tree (with the generation rule that keeps a stale reply from undoing a delete), the per-vault
// root-id memo, tree walks, the small tree calls, and the deletes that clean the offline cache.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry.h"
#include "model/client/resolved_decrypted_entry.h"
#include "model/client/search_options.h"
#include "model/zorv/entry_template.h"
#include "model/zorv/generated/check_out_parameters.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/search_engine_condition_group.h"
#include "model/zorv/generated/search_result_connection.h"
#include "model/zorv/generated/status_parameter.h"
#include "model/zorv/generated/transfer_entries_to_repository_parameters.h"
#include "model/zorv/generated/zorv_account_info_entity.h"
#include "model/zorv/generated/zorv_vault.h"
#include "model/zorv/import_result.h"
#include "model/zorv/search_entry.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QStringList>

#include <memory>
#include <optional>
#include <variant>

namespace strovane::zorv {

struct ZorvTreeResult {
    // True only when the server could not deliver a tree and no cached tree replaced it.
    bool failed = false;
    std::shared_ptr<PartialConnectionModel> tree;
};

struct ZorvTreeReadOptions {
    std::optional<appdb::ZorvApplication> application;
    bool forceHttpCall = false;
    bool includeSummary = true;
    bool isOffline = false;
    // Set: the request goes out by itself instead of sharing an identical one already in flight.
    std::shared_ptr<CancelToken> cancelToken;
};

// A node and the nodes from the tree's top down to it, both included.
struct ZorvNodeWithPath {
    std::shared_ptr<PartialConnectionModel> node;
    QList<std::shared_ptr<PartialConnectionModel>> path;
};

struct ZorvEntryReadOptions {
    std::optional<appdb::ZorvApplication> app;
    bool isEdit = false;
    bool isSensitive = false;
    bool resolvePasswords = true;
    bool resolveSensitives = false;
    // None: the user's setting for that server.
    std::optional<bool> resolveVariable;
};

// The found entries of one vault of a global search. The vault state turns each into its search entity (source
// Remote) and registers the vault with the search model.
struct ZorvSearchGroup {
    std::shared_ptr<ZorvVault> vault;
    appdb::LightApplication application;
    std::shared_ptr<ZorvAccountInfoEntity> user;
    // "<application id>:<vault id>".
    QString compositeKey;
    QList<std::shared_ptr<ZorvSearchDecryptedEntry>> entries;
};

struct ZorvRawSearchResult {
    QList<SearchResultConnection> results;
    std::optional<QString> error;
};

class ZorvEntriesService {
public:
    // ---- multi-vault search ----
    // Grouped per vault in the order of each vault's first result; never fails (an empty list).
    QCoro::Task<QList<ZorvSearchGroup>> globalSearchMultivaultBySpace(appdb::ZorvApplication app,
                                                                      QList<ZorvVault> vaults, QString query,
                                                                      ZorvAccountInfoEntity user,
                                                                      std::shared_ptr<CancelToken> cancelToken,
                                                                      std::optional<SearchOptions> options);
    QCoro::Task<QList<CustomEntry>> searchMultivaultBySpace(appdb::ZorvApplication app, QStringList vaultIds,
                                                            QString query);
    QCoro::Task<ZorvRawSearchResult> searchMultivault(QStringList vaultIds, SearchEngineConditionGroup group,
                                                      std::optional<appdb::ZorvApplication> app = std::nullopt,
                                                      bool includeDetails = false);
    // The condition tree of a global search (exposed for the tests of its shape).
    static SearchEngineConditionGroup globalSearchConditions(const QStringList& words,
                                                             const std::optional<SearchOptions>& options);
    // Whether every word is found in the fields the client can test.
    static bool matchesAllWords(const SearchResultConnection& row, const QStringList& words,
                                const std::optional<SearchOptions>& options);

    // ---- single entries ----
    QCoro::Task<std::optional<biz::DecryptedEntry>> getEntryResolved(QString vaultId, QString entryId,
                                                                     ZorvEntryReadOptions options = {});
    QCoro::Task<std::optional<biz::DecryptedEntry>> getEntryResolvedOffline(QString entryId);
    QCoro::Task<std::shared_ptr<PartialConnectionModel>>
    getResolvedVariables(QString entryId, std::optional<appdb::ZorvApplication> application = std::nullopt);
    QCoro::Task<std::optional<QJsonObject>> getPartialResolvedOverrides(QString entryId);
    QCoro::Task<std::optional<biz::DecryptedEntry>> getResolvedTemplateEntry(ZorvEntryTemplateModel entryTemplate,
                                                                             QString parentFolderId);
    QCoro::Task<std::optional<QJsonValue>>
    getSensitiveDataByTypeInUrl(QString entryId, std::optional<appdb::ZorvApplication> app = std::nullopt,
                                int type = 1);
    // The document the entry holds, written under the temporary directory; nothing on any failure.
    QCoro::Task<std::optional<QString>> getEntryFileFromAttachment(biz::Entry entry, QString fileName);

    // An entry as the server or the cache holds it, built with its connection: `data` read directly when it is
    // the text of a JSON object, else decrypted with the local key first; nothing when neither works.
    static std::optional<biz::DecryptedEntry> buildEntryWithData(const biz::Entry& entry);

    // ---- writes ----
    QCoro::Task<std::optional<biz::DecryptedEntry>>
    addEntry(QString vaultId, std::optional<biz::DecryptedEntry> entry,
             std::optional<appdb::ZorvApplication> zorvApplication = std::nullopt);
    // Stamps the connection's update time (the given entry changes).
    QCoro::Task<std::optional<biz::DecryptedEntry>> upsertEntry(QString vaultId, biz::DecryptedEntry* entry);
    // Move items {id, destinationFolder, originFolder}; true when every move succeeded.
    QCoro::Task<bool> moveBatchEntries(QJsonArray moves);
    QCoro::Task<bool> TransferEntries(TransferEntriesToRepositoryParameters parameters);
    static QCoro::Task<bool> lockEditEntry(QString entryId);
    static QCoro::Task<bool> releaseLockEditEntry(QString entryId);
    QCoro::Task<bool> saveEntryStatus(QString entryId, StatusParameter status);
    static QCoro::Task<bool> checkOutEntry(CheckOutParameters parameters);
    static QCoro::Task<std::optional<QJsonArray>> checkOutEntriesBatch(QStringList entryIds, QString comment,
                                                                       QString expirationDate);
    static QCoro::Task<bool> checkInEntry(QString entryId);
    static QCoro::Task<std::optional<QJsonArray>> checkInEntriesBatch(QStringList entryIds);
    static QCoro::Task<bool> forceCheckInEntry(QString entryId, QStringList userIds);
    QCoro::Task<std::optional<ZorvImportResult>> importTqzEntries(QString vaultId, QList<biz::DecryptedEntry> entries,
                                                                  std::optional<appdb::ZorvApplication> app);

    // The connection as JSON text without null values and objects left empty; `pruneUnset` also drops the
    // creation and update stamps, which the server sets itself.
    static QString cleanConnectionText(const cm::Connection& connection, bool pruneUnset);

    // ---- vault root and folders ----
    QCoro::Task<std::optional<biz::DecryptedEntry>>
    getVaultRoot(QString vaultId, std::optional<appdb::ZorvApplication> app = std::nullopt);
    // The vault's folders without the excluded one. The list is kept per vault until clearFolderCache (the vault
    // state calls it when the current vault changes; deletes and folder writes call it too).
    QCoro::Task<QList<biz::DecryptedEntry>> getFolders(QString vaultId,
                                                       std::optional<appdb::ZorvApplication> app = std::nullopt,
                                                       std::optional<QString> excludedId = std::nullopt);
    void clearFolderCache() {
        folderCache_.clear();
        folderCacheVault_.clear();
    }

    // ---- trees ----
    QCoro::Task<ZorvTreeResult> getPartialConnectionTreeResult(QString vaultId, ZorvTreeReadOptions options = {});
    QCoro::Task<std::shared_ptr<PartialConnectionModel>> getPartialConnectionTree(QString vaultId,
                                                                                  ZorvTreeReadOptions options = {});
    static std::optional<QString> cachedRootConnectionId(const std::optional<QString>& vaultId);
    QCoro::Task<std::shared_ptr<PartialConnectionModel>> getPartialConnection(QString id);
    // The renamed node, the server's refusal text, or nothing.
    using RenameResult = std::variant<std::monostate, std::shared_ptr<PartialConnectionModel>, QString>;
    QCoro::Task<RenameResult> renamePartial(QString entryId, QString newName);

    static std::optional<ZorvNodeWithPath>
    findPartialConnectionWithPath(const std::shared_ptr<PartialConnectionModel>& tree, const QString& id,
                                  const QList<std::shared_ptr<PartialConnectionModel>>& currentPath = {});
    static std::shared_ptr<PartialConnectionModel>
    findPartialConnectionById(const std::shared_ptr<PartialConnectionModel>& tree, const QString& id);

    // ---- whole entry lists ----
    // Read on the calling thread; empty on failure and after a re-sign-in failure (logged).
    QCoro::Task<QList<biz::Entry>> getAllEntries(QString vaultId,
                                                 std::optional<appdb::ZorvApplication> app = std::nullopt);
    // Decoded on the worker pool; the re-sign-in failure passes to the caller.
    QCoro::Task<QList<biz::Entry>> getEntriesWithIsolate(QString vaultId,
                                                         std::optional<appdb::ZorvApplication> app = std::nullopt);

    // ---- deletes ----
    // False while the server is offline, without an id, or when the server refuses.
    QCoro::Task<bool> deleteEntryById(QString vaultId, QString entryId);
    // One request per entry, in order; stops at the first refusal. The cache forgets what was deleted either way.
    QCoro::Task<bool> deleteBatchEntries(QString vaultId, QStringList entryIds);

    // ---- the tree-cache generation of a vault (0 when never bumped) ----
    static qint64 generation(const QString& vaultId) { return generations().value(vaultId, 0); }
    static void resetForTesting();

private:
    QList<biz::DecryptedEntry> folderCache_;
    QString folderCacheVault_;
    QCoro::Task<std::optional<biz::DecryptedEntry>> storeWritten(QString vaultId, const ZorvReply& reply,
                                                                 const biz::DecryptedEntry& sent);
    static QHash<QString, qint64>& generations();
    static QHash<QString, QString>& rootIds();
    static void rememberRoot(const QString& vaultId, const std::shared_ptr<PartialConnectionModel>& tree);
    QCoro::Task<bool> deleteOnServer(QString entryId, std::optional<appdb::ZorvApplication> app);
    QCoro::Task<void> forgetDeleted(QString vaultId, QStringList ids, std::optional<appdb::ZorvApplication> app);
    QCoro::Task<void> refreshTreeAfterDelete(QString vaultId, std::optional<appdb::ZorvApplication> app);
};

} // namespace strovane::zorv
