#include "services/zorv/zorv_entries_service.h"

#include "services/zorv/zorv_entries_parser.h"
#include "services/zorv/zorv_local_cache.h"

namespace strovane::zorv {

QHash<QString, qint64>& ZorvEntriesService::generations() {
    static QHash<QString, qint64> table;
    return table;
}

QHash<QString, QString>& ZorvEntriesService::rootIds() {
    static QHash<QString, QString> memo;
    return memo;
}

void ZorvEntriesService::resetForTesting() {
    generations().clear();
    rootIds().clear();
}

void ZorvEntriesService::rememberRoot(const QString& vaultId, const std::shared_ptr<PartialConnectionModel>& tree) {
    if (tree && !tree->id.isEmpty()) {
        rootIds().insert(vaultId, tree->id);
    }
}

std::optional<QString> ZorvEntriesService::cachedRootConnectionId(const std::optional<QString>& vaultId) {
    if (!vaultId) {
        return std::nullopt;
    }
    const auto it = rootIds().constFind(*vaultId);
    return it == rootIds().constEnd() ? std::nullopt : std::optional(*it);
}

QCoro::Task<std::shared_ptr<PartialConnectionModel>>
ZorvEntriesService::getPartialConnectionTree(QString vaultId, ZorvTreeReadOptions options) {
    const ZorvTreeResult result = co_await getPartialConnectionTreeResult(std::move(vaultId), std::move(options));
    co_return result.tree;
}

QCoro::Task<ZorvTreeResult> ZorvEntriesService::getPartialConnectionTreeResult(QString vaultId,
                                                                               ZorvTreeReadOptions options) {
    ZorvLocalCache& cache = ZorvLocalCache::current();
    if (vaultId.isEmpty()) {
        ZorvRequest::log(QStringLiteral("getPartialConnectionTreeResult called with empty vaultId"));
        co_return ZorvTreeResult{};
    }
    if (options.isOffline) {
        const std::optional<QString> currentApp;
        std::shared_ptr<PartialConnectionModel> cached = co_await cache.getPartialConnectionTree(vaultId, currentApp);
        rememberRoot(vaultId, cached);
        co_return ZorvTreeResult{false, cached};
    }
    const qint64 noted = generation(vaultId);
    const std::optional<QString> appId = options.application ? options.application->id : std::nullopt;
    const std::optional<ZorvVault> vault = co_await cache.getVaultById(vaultId, appId);
    const bool keptOffline = vault && vault->isAllowedOffline;
    if (keptOffline && !options.forceHttpCall) {
        std::shared_ptr<PartialConnectionModel> cached = co_await cache.getPartialConnectionTree(vaultId, appId);
        if (cached) {
            rememberRoot(vaultId, cached);
            co_return ZorvTreeResult{false, cached};
        }
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(options.application);
    if (!app) {
        co_return ZorvTreeResult{true, nullptr};
    }
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/connections/partial/tree/") + ZorvRequest::encode(vaultId) +
                                   QStringLiteral("?includeSummary=") +
                                   (options.includeSummary ? QStringLiteral("true") : QStringLiteral("false")));
    ZorvGetOptions get;
    get.app = ZorvRequest::info(options.application);
    get.cancelToken = options.cancelToken;
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getPartialConnectionTree: ZORV re-auth required for vault ") + vaultId +
                         QStringLiteral(", falling back to cache"));
        const std::optional<QString> fallbackApp = app->id;
        std::shared_ptr<PartialConnectionModel> cached = co_await cache.getPartialConnectionTree(vaultId, fallbackApp);
        co_return ZorvTreeResult{!cached, cached};
    }
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("Error getting partial connection, ") + reply.logBody());
        co_return ZorvTreeResult{true, nullptr};
    }
    const std::optional<QJsonValue> data = reply.data();
    const QJsonObject dataObject = data ? data->toObject() : QJsonObject();
    const QJsonValue treeValue =
        dataObject.contains(QStringLiteral("tree")) ? dataObject.value(QStringLiteral("tree")) : QJsonValue(dataObject);
    // Beside the tree in the first form; a member of the tree object itself (usually absent) in the second.
    const QJsonValue summaryValue = dataObject.value(QStringLiteral("summary"));
    const bool summaryUsable = summaryValue.isUndefined() || summaryValue.isNull() || summaryValue.isObject();
    if (!data || !data->isObject() || !treeValue.isObject() || !summaryUsable) {
        ZorvRequest::log(QStringLiteral("Error getting partial connection for vault ") + vaultId +
                         QStringLiteral(", unexpected payload"));
        co_return ZorvTreeResult{true, nullptr};
    }
    std::shared_ptr<PartialConnectionModel> tree;
    try {
        tree = std::make_shared<PartialConnectionModel>(PartialConnectionModel::fromJson(treeValue.toObject()));
        tree->summaryModel = summaryValue.isObject()
                                 ? std::make_shared<SummaryModel>(SummaryModel::fromJson(summaryValue.toObject()))
                                 : nullptr;
    } catch (const std::exception& e) {
        // Hostile or broken JSON: one line, the neutral value, the cache left as it was.
        ZorvRequest::log(QStringLiteral("Error getting partial connection for vault ") + vaultId +
                         QStringLiteral(", unexpected payload: ") + QString::fromUtf8(e.what()));
        co_return ZorvTreeResult{true, nullptr};
    }
    // A reply requested before a delete of this vault's entries must not bring them back into the store.
    if (keptOffline && generation(vaultId) == noted) {
        const std::optional<QString> storeApp = app->id;
        co_await cache.putPartialConnection(vaultId, tree, storeApp);
    }
    rememberRoot(vaultId, tree);
    co_return ZorvTreeResult{false, tree};
}

std::optional<ZorvNodeWithPath>
ZorvEntriesService::findPartialConnectionWithPath(const std::shared_ptr<PartialConnectionModel>& tree,
                                                  const QString& id,
                                                  const QList<std::shared_ptr<PartialConnectionModel>>& currentPath) {
    if (!tree) {
        return std::nullopt;
    }
    // Depth-first with an explicit stack, so a hostile tree of great depth cannot exhaust the call stack.
    struct Frame {
        std::shared_ptr<PartialConnectionModel> node;
        qsizetype depth;
    };
    QList<Frame> stack{{tree, 0}};
    QList<std::shared_ptr<PartialConnectionModel>> path = currentPath;
    const qsizetype base = currentPath.size();
    while (!stack.isEmpty()) {
        Frame frame = stack.takeLast();
        path.resize(base + frame.depth);
        path.append(frame.node);
        if (frame.node->id == id) {
            return ZorvNodeWithPath{frame.node, path};
        }
        if (frame.node->partialConnections) {
            const auto& children = *frame.node->partialConnections;
            for (qsizetype i = children.size() - 1; i >= 0; --i) {
                if (children.at(i)) {
                    stack.append({children.at(i), frame.depth + 1});
                }
            }
        }
    }
    return std::nullopt;
}

std::shared_ptr<PartialConnectionModel>
ZorvEntriesService::findPartialConnectionById(const std::shared_ptr<PartialConnectionModel>& tree, const QString& id) {
    const std::optional<ZorvNodeWithPath> hit = findPartialConnectionWithPath(tree, id);
    return hit ? hit->node : nullptr;
}

QCoro::Task<std::shared_ptr<PartialConnectionModel>> ZorvEntriesService::getPartialConnection(QString id) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::shared_ptr<PartialConnectionModel>();
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/connections/partial/") + ZorvRequest::encode(id));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, options);
    const std::optional<QJsonObject> env = reply.envelope();
    const QJsonValue data = env ? env->value(QStringLiteral("data")) : QJsonValue();
    if (!data.isObject()) {
        co_return std::shared_ptr<PartialConnectionModel>();
    }
    try {
        co_return std::make_shared<PartialConnectionModel>(PartialConnectionModel::fromJson(data.toObject()));
    } catch (const std::exception&) {
        co_return std::shared_ptr<PartialConnectionModel>();
    }
}

QCoro::Task<ZorvEntriesService::RenameResult> ZorvEntriesService::renamePartial(QString entryId, QString newName) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return RenameResult{};
    }
    // The new name is free text: encoded, so "&" or "#" in it cannot change the request.
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/connections/partial/rename?connectionId=") +
                                                   ZorvRequest::encode(entryId) + QStringLiteral("&newName=") +
                                                   ZorvRequest::encode(newName));
    const QString emptyText = QStringLiteral("\"\"");
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::patch(uri, emptyText, headers, info);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("Error getting partial connection, ") + reply.logBody());
        co_return RenameResult{};
    }
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env) {
        co_return RenameResult{};
    }
    if (env->value(QStringLiteral("result")).toDouble() != 1.0) {
        const QJsonValue message = env->value(QStringLiteral("errorMessage"));
        if (message.isString()) {
            co_return RenameResult{message.toString()};
        }
        co_return RenameResult{};
    }
    const QJsonValue data = env->value(QStringLiteral("data"));
    if (!data.isObject()) {
        co_return RenameResult{};
    }
    try {
        co_return RenameResult{
            std::make_shared<PartialConnectionModel>(PartialConnectionModel::fromJson(data.toObject()))};
    } catch (const std::exception&) {
        co_return RenameResult{};
    }
}

// ---- deletes ----

QCoro::Task<bool> ZorvEntriesService::deleteOnServer(QString entryId, std::optional<appdb::ZorvApplication> app) {
    if (!app) {
        co_return false;
    }
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/connections/partial/") + ZorvRequest::encode(entryId));
    const QString body;
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::deleteRequest(uri, body, headers, info);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env) {
        co_return false;
    }
    const QJsonValue result = env->value(QStringLiteral("result"));
    if (result.toDouble() != 1.0) {
        ZorvRequest::log(QStringLiteral("deleteEntryById: ZORV refused to delete entry ") + entryId +
                         QStringLiteral(" (SaveResult ") +
                         (result.isDouble() ? QString::number(result.toDouble()) : QStringLiteral("null")) +
                         QStringLiteral(")"));
        co_return false;
    }
    clearFolderCache();
    co_return true;
}

QCoro::Task<void> ZorvEntriesService::forgetDeleted(QString vaultId, QStringList ids,
                                                    std::optional<appdb::ZorvApplication> app) {
    if (vaultId.isEmpty() || ids.isEmpty()) {
        co_return;
    }
    // Bumped first: a tree reply already on its way was requested before this delete and must not be stored.
    generations()[vaultId] = generation(vaultId) + 1;
    const std::optional<QString> appId = app ? app->id : std::nullopt;
    bool dropped = false;
    std::optional<QString> error;
    try {
        co_await ZorvLocalCache::current().deleteEntriesAndChildren(vaultId, ids, appId);
        dropped = co_await ZorvLocalCache::current().deletePartialConnectionTree(vaultId, appId);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error) {
        ZorvRequest::log(QStringLiteral("Failed to drop deleted entries from the offline cache of vault ") + vaultId +
                         QStringLiteral(": ") + *error + QLatin1Char('\n'));
        co_return;
    }
    if (dropped) {
        refreshTreeAfterDelete(vaultId, app);
    }
}

QCoro::Task<void> ZorvEntriesService::refreshTreeAfterDelete(QString vaultId,
                                                             std::optional<appdb::ZorvApplication> app) {
    std::optional<QString> error;
    try {
        ZorvTreeReadOptions options;
        options.application = std::move(app);
        options.forceHttpCall = true;
        // A tree read started before the delete may still be in flight with the same URL; sharing its (stale)
        // reply would store it under the new generation and bring the deleted entries back.
        options.cancelToken = std::make_shared<CancelToken>();
        co_await getPartialConnectionTreeResult(vaultId, options);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error) {
        ZorvRequest::log(QStringLiteral("Failed to refresh the offline tree of vault ") + vaultId +
                         QStringLiteral(" after a delete: ") + *error);
    }
}

QCoro::Task<bool> ZorvEntriesService::deleteEntryById(QString vaultId, QString entryId) {
    if (ZorvServiceEnvironment::current().isZorvOffline(std::nullopt) || entryId.isEmpty()) {
        co_return false;
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    const bool deleted = co_await deleteOnServer(entryId, app);
    if (!deleted) {
        co_return false;
    }
    const QStringList forgotten{entryId};
    co_await forgetDeleted(vaultId, forgotten, app);
    co_return true;
}

QCoro::Task<bool> ZorvEntriesService::deleteBatchEntries(QString vaultId, QStringList entryIds) {
    if (ZorvServiceEnvironment::current().isZorvOffline(std::nullopt)) {
        co_return false;
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    QStringList deleted;
    std::exception_ptr error;
    bool refused = false;
    try {
        for (const QString& id : std::as_const(entryIds)) {
            if (id.isEmpty()) {
                continue;
            }
            const bool ok = co_await deleteOnServer(id, app);
            if (!ok) {
                refused = true;
                break;
            }
            deleted.append(id);
        }
    } catch (...) {
        error = std::current_exception();
    }
    co_await forgetDeleted(vaultId, deleted, app);
    if (error) {
        std::rethrow_exception(error);
    }
    co_return !refused;
}

// ---- whole entry lists ----

namespace {
QString entriesUrl(const appdb::ZorvApplication& app, const QString& vaultId) {
    return ZorvRequest::url(app, QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) +
                                     QStringLiteral("/entries?includeSubFolder=true"));
}
} // namespace

QCoro::Task<QList<biz::Entry>> ZorvEntriesService::getAllEntries(QString vaultId,
                                                                 std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return QList<biz::Entry>{};
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = entriesUrl(*app, vaultId);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, options);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getAllEntries: ZORV re-auth required for vault ") + vaultId);
        co_return QList<biz::Entry>{};
    }
    if (!reply.ok()) {
        co_return QList<biz::Entry>{};
    }
    co_return ZorvEntriesParser::decodeAndParseJson(reply.record->bodyBytes);
}

QCoro::Task<QList<biz::Entry>> ZorvEntriesService::getEntriesWithIsolate(QString vaultId,
                                                                         std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return QList<biz::Entry>{};
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = entriesUrl(*app, vaultId);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, headers, options);
    if (!record || record->statusCode != 200) {
        co_return QList<biz::Entry>{};
    }
    const QByteArray bytes = record->bodyBytes;
    QList<biz::Entry> entries = co_await ZorvEntriesParser::parseInBackground(bytes);
    co_return entries;
}

} // namespace strovane::zorv
