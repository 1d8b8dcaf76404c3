// Reading single server entries: the resolved entry in its three URL forms, the cached copy, resolved variables,
// sensitive data, templates, documents, and the vault root and folder list.

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "services/zorv/zorv_entries_parser.h"
#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_local_cache.h"
#include "services/zorv/zorv_local_crypto.h"
#include "store/service/local_database_service.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace strovane::zorv {

namespace {

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool isJsonObjectText(const QString& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    return error.error == QJsonParseError::NoError && doc.isObject();
}

// The decoded body of a 200 reply when it is a JSON object, else nothing (never throws).
std::optional<QJsonObject> objectBody(const ZorvReply& reply) {
    if (!reply.ok()) {
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(reply.record->bodyBytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        return std::nullopt;
    }
    return doc.object();
}

// The entry of a bare-JSON reply, built with its connection.
std::optional<biz::DecryptedEntry> builtFromBody(const ZorvReply& reply) {
    if (!objectBody(reply)) {
        return std::nullopt;
    }
    try {
        const biz::Entry entry = biz::Entry::fromJson(QByteArrayView(reply.record->bodyBytes));
        return ZorvEntriesService::buildEntryWithData(entry);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// A file name from the server or the caller reduced to a plain base name, so it cannot leave its folder.
QString safeBaseName(const QString& name) {
    QString base = QFileInfo(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (base.isEmpty() || base == QStringLiteral(".") || base == QStringLiteral("..")) {
        base = QStringLiteral("document");
    }
    return base;
}

} // namespace

std::optional<biz::DecryptedEntry> ZorvEntriesService::buildEntryWithData(const biz::Entry& entry) {
    const QString data = entry.data.value_or(QString());
    if (isJsonObjectText(data)) {
        return ZorvEntriesParser::buildDecryptedEntryFromResult(entry, data);
    }
    const std::optional<QString> plain = ZorvLocalCrypto::decryptEntryData(entry, ZorvLocalCrypto::getEncryptionKey());
    if (!plain || !isJsonObjectText(*plain)) {
        return std::nullopt;
    }
    return ZorvEntriesParser::buildDecryptedEntryFromResult(entry, plain);
}

QCoro::Task<std::optional<biz::DecryptedEntry>> ZorvEntriesService::getEntryResolved(QString vaultId, QString entryId,
                                                                                     ZorvEntryReadOptions options) {
    const std::optional<QString> givenAppId = options.app ? options.app->id : std::nullopt;
    if (ZorvServiceEnvironment::current().isZorvOffline(givenAppId)) {
        std::optional<biz::DecryptedEntry> cached = co_await getEntryResolvedOffline(entryId);
        co_return cached;
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(options.app);
    if (!app) {
        co_return std::nullopt;
    }
    const bool resolveVariable =
        options.resolveVariable.value_or(ZorvServiceEnvironment::current().resolveVariablesForApp(app->id));
    QString path = QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) + QStringLiteral("/entries/") +
                   ZorvRequest::encode(entryId);
    if (options.isSensitive) {
        path += QStringLiteral("?resolveVariables=") + flag(resolveVariable) +
                QStringLiteral("&sensitiveInformation=") + flag(options.resolveSensitives);
    } else if (resolveVariable) {
        path += QStringLiteral("?resolveVariables=") + flag(!options.isEdit) +
                QStringLiteral("&sensitiveInformation=") + flag(options.resolveSensitives) +
                QStringLiteral("&password=") + flag(options.resolvePasswords);
    }
    const QString uri = ZorvRequest::url(*app, path);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getEntryResolved: ZORV re-auth required for entry ") + entryId +
                         QStringLiteral(", falling back to cache"));
        std::optional<biz::DecryptedEntry> cached = co_await getEntryResolvedOffline(entryId);
        co_return cached;
    }
    co_return builtFromBody(reply);
}

QCoro::Task<std::optional<biz::DecryptedEntry>> ZorvEntriesService::getEntryResolvedOffline(QString entryId) {
    const std::optional<QString> id = entryId;
    const std::optional<QString> currentStore;
    const std::optional<biz::Entry> entry = co_await LocalDatabaseService::getEntryFromId(id, currentStore);
    if (!entry) {
        co_return std::nullopt;
    }
    co_return buildEntryWithData(*entry);
}

QCoro::Task<std::shared_ptr<PartialConnectionModel>>
ZorvEntriesService::getResolvedVariables(QString entryId, std::optional<appdb::ZorvApplication> application) {
    const std::optional<QString> givenAppId = application ? application->id : std::nullopt;
    if (!ZorvServiceEnvironment::current().isZorvOffline(givenAppId)) {
        const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(application);
        if (app) {
            const QString uri =
                ZorvRequest::url(*app, QStringLiteral("api/connections/partial/") + ZorvRequest::encode(entryId) +
                                           QStringLiteral("/resolved-variables"));
            const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
            ZorvGetOptions get;
            get.app = ZorvRequest::info(*app);
            const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
            if (reply.reauthRequired) {
                ZorvRequest::log(QStringLiteral("getResolvedVariables: ZORV re-auth required for entry ") + entryId);
            } else if (!reply.ok()) {
                ZorvRequest::log(QStringLiteral("Error getting partial connection, ") + reply.logBody());
            } else {
                const QJsonValue body = reply.body();
                if (!body.isObject()) {
                    const QString kind = body.isArray()    ? QStringLiteral("list")
                                         : body.isString() ? QStringLiteral("text")
                                                           : QStringLiteral("other");
                    ZorvRequest::log(QStringLiteral("getResolvedVariables: unexpected response shape for entry ") +
                                     entryId + QStringLiteral(" (") + kind + QStringLiteral(")"));
                } else if (const std::optional<QJsonValue> data = reply.data(); data && data->isObject()) {
                    try {
                        co_return std::make_shared<PartialConnectionModel>(
                            PartialConnectionModel::fromJson(data->toObject()));
                    } catch (const std::exception& e) {
                        ZorvRequest::log(QStringLiteral("getResolvedVariables: unreadable node for entry ") + entryId +
                                         QStringLiteral(": ") + QString::fromUtf8(e.what()));
                    }
                }
            }
        }
    }
    // The node in the open vault's cached tree.
    const std::optional<QString> vaultId = ZorvServiceEnvironment::current().currentZorvVaultId();
    if (entryId.isEmpty() || !vaultId || vaultId->isEmpty()) {
        co_return std::shared_ptr<PartialConnectionModel>();
    }
    std::shared_ptr<PartialConnectionModel> tree =
        co_await ZorvLocalCache::current().getPartialConnectionTree(*vaultId, givenAppId);
    co_return findPartialConnectionById(tree, entryId);
}

QCoro::Task<std::optional<QJsonObject>> ZorvEntriesService::getPartialResolvedOverrides(QString entryId) {
    if (ZorvServiceEnvironment::current().isZorvOffline(std::nullopt)) {
        co_return std::nullopt;
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/connections/partial/") + ZorvRequest::encode(entryId) +
                                   QStringLiteral("/sensitive-data/resolved-overrides"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("Error getting partial connection, ") + reply.logBody());
        co_return std::nullopt;
    }
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    // `data` is the map as JSON text; an object sent as it is reads the same.
    const QJsonValue decoded = data->isString() ? StringHelper::jsonDecodeSafe(data->toString()) : *data;
    if (!decoded.isObject()) {
        co_return std::nullopt;
    }
    co_return decoded.toObject();
}

QCoro::Task<std::optional<QJsonValue>>
ZorvEntriesService::getSensitiveDataByTypeInUrl(QString entryId, std::optional<appdb::ZorvApplication> app, int type) {
    const std::optional<QString> givenAppId = app ? app->id : std::nullopt;
    if (ZorvServiceEnvironment::current().isZorvOffline(givenAppId)) {
        co_return std::nullopt;
    }
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return std::nullopt;
    }
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/connections/partial/") + ZorvRequest::encode(entryId) +
                                   QStringLiteral("/sensitive-data?sensitiveDataInclusionType=") +
                                   QString::number(type) + QStringLiteral("&forWebEdit=false"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString body;
    const ZorvReply reply = co_await ZorvRequest::post(uri, body, headers, post);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    const QJsonValue decoded = data->isString() ? StringHelper::jsonDecodeSafe(data->toString()) : *data;
    if (decoded.isNull() || decoded.isUndefined()) {
        co_return std::nullopt;
    }
    co_return decoded;
}

QCoro::Task<std::optional<biz::DecryptedEntry>>
ZorvEntriesService::getResolvedTemplateEntry(ZorvEntryTemplateModel entryTemplate, QString parentFolderId) {
    const QString vaultId = entryTemplate.repository.value_or(QString());
    if (vaultId.isEmpty() || entryTemplate.id.isEmpty()) {
        co_return std::nullopt;
    }
    ZorvEntryReadOptions options;
    options.resolvePasswords = true;
    options.resolveSensitives = true;
    options.isEdit = true;
    const std::optional<biz::DecryptedEntry> resolved = co_await getEntryResolved(vaultId, entryTemplate.id, options);
    if (!resolved) {
        co_return std::nullopt;
    }
    biz::DecryptedEntry entry = resolved->clone();
    entry.id.reset();
    entry.isFromTemplate = true;
    if (!entry.metadata) {
        entry.metadata = biz::EntryMetaData();
    }
    entry.metadata->name = QString();
    entry.metadata->parentId = parentFolderId;
    if (entry.connection) {
        cm::Connection& c = *entry.connection;
        c.setName(QString());
        c.setIsTemplate(false);
        c.setIsTemplateGroup(false);
        c.setSharedTemplate(false);
        c.setLocalTemplate(false);
        c.setTemplateName(std::nullopt);
        c.setId(std::nullopt);
        c.setParentID(std::nullopt);
    }
    co_return entry;
}

QCoro::Task<std::optional<QString>> ZorvEntriesService::getEntryFileFromAttachment(biz::Entry entry, QString fileName) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/connections/") + ZorvRequest::encode(entry.id.value_or(QString())) +
                                   QStringLiteral("/document"));
    const HttpHeaders headers = ZorvRequest::octetHeaders();
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    const QString path = QDir::tempPath() + QLatin1Char('/') + safeBaseName(fileName);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reply.record->bodyBytes) != reply.record->bodyBytes.size()) {
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<std::optional<biz::DecryptedEntry>>
ZorvEntriesService::getVaultRoot(QString vaultId, std::optional<appdb::ZorvApplication> app) {
    const std::optional<QString> givenAppId = app ? app->id : std::nullopt;
    const ZorvServiceEnvironment& env = ZorvServiceEnvironment::current();
    if (env.isZorvOffline(givenAppId) || env.useCacheForZorvReads(givenAppId)) {
        co_return std::nullopt;
    }
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return std::nullopt;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) +
                                                   QStringLiteral("/entries?connectionType=92"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    const QList<biz::Entry> entries = ZorvEntriesParser::decodeAndParseJson(reply.record->bodyBytes);
    if (entries.isEmpty()) {
        co_return std::nullopt;
    }
    co_return buildEntryWithData(entries.first());
}

QCoro::Task<QList<biz::DecryptedEntry>> ZorvEntriesService::getFolders(QString vaultId,
                                                                       std::optional<appdb::ZorvApplication> app,
                                                                       std::optional<QString> excludedId) {
    if (vaultId.isEmpty()) {
        co_return QList<biz::DecryptedEntry>{};
    }
    // Kept per vault and with every folder, so another vault or another excluded folder never gets a stale list.
    if (folderCache_.isEmpty() || folderCacheVault_ != vaultId) {
        app = co_await ZorvRequest::resolve(std::move(app));
        if (app) {
            const QString uri = ZorvRequest::url(*app, QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) +
                                                           QStringLiteral("/entries?includeSubFolder=true"));
            const HttpHeaders headers = ZorvRequest::jsonHeaders();
            ZorvGetOptions get;
            get.app = ZorvRequest::info(*app);
            const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
            if (reply.ok() && reply.body().isArray()) {
                QList<biz::DecryptedEntry> folders;
                const QList<biz::Entry> entries = ZorvEntriesParser::decodeAndParseJson(reply.record->bodyBytes);
                for (const biz::Entry& entry : entries) {
                    std::optional<biz::DecryptedEntry> built = buildEntryWithData(entry);
                    if (!built || (built->metadata && built->metadata->name == QStringLiteral("[Root]")) ||
                        built->connectionType() == cm::ConnectionType::Root || !built->isFolder()) {
                        continue;
                    }
                    folders.append(std::move(*built));
                }
                folderCache_ = std::move(folders);
                folderCacheVault_ = vaultId;
            }
        }
    }
    if (folderCacheVault_ != vaultId) {
        co_return QList<biz::DecryptedEntry>{};
    }
    QList<biz::DecryptedEntry> out;
    for (const biz::DecryptedEntry& folder : std::as_const(folderCache_)) {
        if (!excludedId || folder.id != *excludedId) {
            out.append(folder);
        }
    }
    co_return out;
}

} // namespace strovane::zorv
