#pragma once

// A server vault's tree (with the generation rule that keeps a stale reply from undoing a delete), the per-vault
// root-id memo, tree walks, the small tree calls, and the deletes that clean the offline cache.

#include "model/business/generated/entry.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>
#include <QHash>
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

class ZorvEntriesService {
public:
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
    static QHash<QString, qint64>& generations();
    static QHash<QString, QString>& rootIds();
    static void rememberRoot(const QString& vaultId, const std::shared_ptr<PartialConnectionModel>& tree);
    QCoro::Task<bool> deleteOnServer(QString entryId, std::optional<appdb::ZorvApplication> app);
    QCoro::Task<void> forgetDeleted(QString vaultId, QStringList ids, std::optional<appdb::ZorvApplication> app);
    QCoro::Task<void> refreshTreeAfterDelete(QString vaultId, std::optional<appdb::ZorvApplication> app);
};

} // namespace strovane::zorv
