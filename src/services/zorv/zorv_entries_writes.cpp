// Changing server entries: add and update, moves, transfers, edit locks, status, check-out and check-in, import.

#include "services/zorv/zorv_entries_service.h"
#include "store/service/local_database_service.h"

#include <QDateTime>
#include <QJsonDocument>

namespace strovane::zorv {

namespace {

QString status(const ZorvReply& reply) {
    return reply.record ? QString::number(reply.record->statusCode) : QStringLiteral("null");
}

bool resultIsOne(const ZorvReply& reply) {
    const std::optional<QJsonObject> env = reply.envelope();
    return env && env->value(QStringLiteral("result")).toDouble() == 1.0;
}

// `data` of a successful envelope when it is an array.
std::optional<QJsonArray> dataArray(const ZorvReply& reply) {
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isArray()) {
        return std::nullopt;
    }
    return data->toArray();
}

QString compact(const QJsonValue& value) {
    if (value.isArray()) {
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    }
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Drops nulls and the objects left empty; `pruneUnset` also drops the stamps the server sets.
QJsonValue cleaned(const QJsonValue& value, bool pruneUnset, int depth) {
    if (depth > 64) {
        return value;
    }
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (pruneUnset &&
                (it.key() == QStringLiteral("UpdateDateTime") || it.key() == QStringLiteral("CreationDateTime"))) {
                continue;
            }
            const QJsonValue v = cleaned(it.value(), pruneUnset, depth + 1);
            if (v.isNull() || v.isUndefined() || (v.isObject() && v.toObject().isEmpty())) {
                continue;
            }
            out.insert(it.key(), v);
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        const QJsonArray in = value.toArray();
        for (const QJsonValue& item : in) {
            out.append(cleaned(item, pruneUnset, depth + 1));
        }
        return out;
    }
    return value;
}

} // namespace

QString ZorvEntriesService::cleanConnectionText(const cm::Connection& connection, bool pruneUnset) {
    const QJsonDocument doc = QJsonDocument::fromJson(connection.toJsonText());
    return compact(cleaned(doc.object(), pruneUnset, 0));
}

QCoro::Task<std::optional<biz::DecryptedEntry>>
ZorvEntriesService::storeWritten(QString vaultId, const ZorvReply& reply, const biz::DecryptedEntry& sent) {
    std::optional<biz::Entry> stored;
    try {
        if (reply.body().isObject()) {
            stored = biz::Entry::fromJson(QByteArrayView(reply.record->bodyBytes));
        }
    } catch (const std::exception&) {
    }
    if (!stored) {
        co_return std::nullopt;
    }
    std::optional<biz::DecryptedEntry> built = buildEntryWithData(*stored);
    if (!built) {
        co_return std::nullopt;
    }
    if (sent.resolvedState) {
        built->resolvedState = sent.resolvedState;
    }
    const std::optional<QString> vault = vaultId;
    co_await LocalDatabaseService::putEntry(vault, *stored);
    if (sent.connectionType() == cm::ConnectionType::Group) {
        clearFolderCache();
    }
    co_return built;
}

QCoro::Task<std::optional<biz::DecryptedEntry>>
ZorvEntriesService::addEntry(QString vaultId, std::optional<biz::DecryptedEntry> entry,
                             std::optional<appdb::ZorvApplication> zorvApplication) {
    if (!entry || !entry->connection) {
        co_return std::nullopt;
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::move(zorvApplication));
    if (!app) {
        co_return std::nullopt;
    }
    biz::Entry body;
    body.id = entry->id;
    body.audit = entry->audit;
    body.metadata = entry->metadata;
    body.data = cleanConnectionText(*entry->connection, true);
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) +
                                                   QStringLiteral("/entries"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString text = QString::fromUtf8(body.toJsonText());
    const ZorvReply reply = co_await ZorvRequest::post(uri, text, headers, post);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("ZORVEntriesService import addEntry failed: statusCode=") + status(reply));
        co_return std::nullopt;
    }
    std::optional<biz::DecryptedEntry> built = co_await storeWritten(vaultId, reply, *entry);
    co_return built;
}

QCoro::Task<std::optional<biz::DecryptedEntry>> ZorvEntriesService::upsertEntry(QString vaultId,
                                                                                biz::DecryptedEntry* entry) {
    if (!entry || !entry->connection) {
        co_return std::nullopt;
    }
    entry->connection->setUpdateDateTimeString(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    const QString entryId = entry->id.value_or(QString());
    const QJsonObject body{{QStringLiteral("id"), entryId},
                           {QStringLiteral("data"), cleanConnectionText(*entry->connection, true)}};
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/vaults/") + ZorvRequest::encode(vaultId) +
                                                   QStringLiteral("/entries/") + ZorvRequest::encode(entryId));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    const QString text = compact(body);
    const ZorvReply reply = co_await ZorvRequest::put(uri, text, headers, info);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    const biz::DecryptedEntry sent = *entry;
    std::optional<biz::DecryptedEntry> built = co_await storeWritten(vaultId, reply, sent);
    co_return built;
}

QCoro::Task<bool> ZorvEntriesService::moveBatchEntries(QJsonArray moves) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return false;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/connections/partial/batch-move"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString text = compact(moves);
    const ZorvReply reply = co_await ZorvRequest::post(uri, text, headers, post);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("Error getting partial connection, ") + reply.logBody());
        co_return false;
    }
    const QJsonValue body = reply.body();
    const QJsonValue data = body.isObject() ? body.toObject().value(QStringLiteral("data")) : QJsonValue();
    if (!data.isArray()) {
        // A reply the server should never send; the caller hears of it rather than a quiet "moved".
        throw std::runtime_error("batch-move reply has no data list");
    }
    const QJsonArray items = data.toArray();
    for (const QJsonValue& item : items) {
        if (item.toObject().value(QStringLiteral("result")).toDouble() != 1.0) {
            co_return false;
        }
    }
    co_return true;
}

QCoro::Task<bool> ZorvEntriesService::TransferEntries(TransferEntriesToRepositoryParameters parameters) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return false;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/security/repositories/transfer"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString text = QString::fromUtf8(parameters.toJsonText());
    const ZorvReply reply = co_await ZorvRequest::post(uri, text, headers, post);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("Error transferring entries, ") + reply.logBody());
        co_return false;
    }
    co_return true;
}

namespace {

// One call of the current server with the standard headers; the reply, or none without a server.
enum class Verb { post, put };
QCoro::Task<std::optional<ZorvReply>> send(Verb verb, QString path, QString body) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    const QString uri = ZorvRequest::url(*app, path);
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    if (verb == Verb::post) {
        ZorvPostOptions post;
        post.app = ZorvRequest::info(*app);
        ZorvReply reply = co_await ZorvRequest::post(uri, body, headers, post);
        co_return reply;
    }
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    ZorvReply reply = co_await ZorvRequest::put(uri, body, headers, info);
    co_return reply;
}

bool offline() {
    return ZorvServiceEnvironment::current().isZorvOffline(std::nullopt);
}

} // namespace

QCoro::Task<bool> ZorvEntriesService::lockEditEntry(QString entryId) {
    const QString empty;
    const QString path = QStringLiteral("api/connection/lockedit/") + ZorvRequest::encode(entryId);
    const std::optional<ZorvReply> reply = co_await send(Verb::post, path, empty);
    co_return reply&& resultIsOne(*reply);
}

QCoro::Task<bool> ZorvEntriesService::releaseLockEditEntry(QString entryId) {
    const QString empty;
    const QString path = QStringLiteral("api/connection/releaselockedit/") + ZorvRequest::encode(entryId);
    const std::optional<ZorvReply> reply = co_await send(Verb::put, path, empty);
    co_return reply&& resultIsOne(*reply);
}

QCoro::Task<bool> ZorvEntriesService::saveEntryStatus(QString entryId, StatusParameter parameter) {
    if (entryId.isEmpty()) {
        co_return false;
    }
    const QString path = QStringLiteral("api/connections/") + ZorvRequest::encode(entryId) + QStringLiteral("/status");
    const QString body = QString::fromUtf8(parameter.toJsonText());
    const std::optional<ZorvReply> reply = co_await send(Verb::put, path, body);
    co_return reply && reply->ok();
}

QCoro::Task<bool> ZorvEntriesService::checkOutEntry(CheckOutParameters parameters) {
    if (offline()) {
        co_return false;
    }
    const QString path = QStringLiteral("api/connection/checkout");
    const QString body = QString::fromUtf8(parameters.toJsonText());
    const std::optional<ZorvReply> reply = co_await send(Verb::post, path, body);
    co_return reply&& resultIsOne(*reply);
}

QCoro::Task<std::optional<QJsonArray>> ZorvEntriesService::checkOutEntriesBatch(QStringList entryIds, QString comment,
                                                                                QString expirationDate) {
    if (offline()) {
        co_return std::nullopt;
    }
    QJsonObject body{{QStringLiteral("connectionIds"), QJsonArray::fromStringList(entryIds)}};
    if (!comment.isEmpty()) {
        body.insert(QStringLiteral("comment"), comment);
    }
    if (!expirationDate.isEmpty()) {
        body.insert(QStringLiteral("expirationDate"), expirationDate);
    }
    const QString path = QStringLiteral("api/connection/checkout/batch");
    const QString text = compact(body);
    const std::optional<ZorvReply> reply = co_await send(Verb::post, path, text);
    co_return reply ? dataArray(*reply) : std::nullopt;
}

QCoro::Task<bool> ZorvEntriesService::checkInEntry(QString entryId) {
    if (offline()) {
        co_return false;
    }
    const QString empty;
    const QString path = QStringLiteral("api/connection/checkin/") + ZorvRequest::encode(entryId);
    const std::optional<ZorvReply> reply = co_await send(Verb::put, path, empty);
    co_return reply&& resultIsOne(*reply);
}

QCoro::Task<std::optional<QJsonArray>> ZorvEntriesService::checkInEntriesBatch(QStringList entryIds) {
    if (offline()) {
        co_return std::nullopt;
    }
    const QJsonObject body{{QStringLiteral("connectionIds"), QJsonArray::fromStringList(entryIds)}};
    const QString path = QStringLiteral("api/connection/checkin/batch");
    const QString text = compact(body);
    const std::optional<ZorvReply> reply = co_await send(Verb::put, path, text);
    co_return reply ? dataArray(*reply) : std::nullopt;
}

QCoro::Task<bool> ZorvEntriesService::forceCheckInEntry(QString entryId, QStringList userIds) {
    if (offline()) {
        co_return false;
    }
    const QJsonObject body{{QStringLiteral("connectionId"), entryId},
                           {QStringLiteral("userIds"), QJsonArray::fromStringList(userIds)}};
    const QString path = QStringLiteral("api/connection/checkin/force");
    const QString text = compact(body);
    const std::optional<ZorvReply> reply = co_await send(Verb::post, path, text);
    co_return reply&& resultIsOne(*reply);
}

QCoro::Task<std::optional<ZorvImportResult>>
ZorvEntriesService::importTqzEntries(QString vaultId, QList<biz::DecryptedEntry> entries,
                                     std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return std::nullopt;
    }
    ZorvImportTqzParameters parameters;
    parameters.importRepositoryId = vaultId;
    for (const biz::DecryptedEntry& entry : std::as_const(entries)) {
        if (!entry.connection) {
            continue;
        }
        parameters.entries.append(ZorvImportEntry{entry.id.value_or(QString()),
                                                  entry.metadata ? entry.metadata->name.value_or(QString()) : QString(),
                                                  cleanConnectionText(*entry.connection, false)});
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/import/tqz"));
    const HttpHeaders headers = ZorvRequest::jsonHeaders();
    ZorvPostOptions post;
    post.app = ZorvRequest::info(*app);
    const QString text = QString::fromUtf8(parameters.toJson());
    const ZorvReply reply = co_await ZorvRequest::post(uri, text, headers, post);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("ZORVEntriesService importTqzEntries failed: statusCode=") + status(reply));
        co_return std::nullopt;
    }
    co_return ZorvImportResult::fromResponseBody(QString::fromUtf8(reply.record->bodyBytes));
}

} // namespace strovane::zorv
