#include "services/zorv/zorv_entries_parser.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "model/connection/enum_meta.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/json_reader.h"
#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_worker_pool.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QtConcurrent>

namespace strovane::zorv {

QList<biz::Entry> ZorvEntriesParser::decodeAndParseJson(QByteArrayView json) {
    QList<biz::Entry> out;
    try {
        cm::JsonReader r(json.data(), json.data() + json.size());
        if (r.peek() != '[') {
            ZorvRequest::log(QStringLiteral("ZorvEntriesParser: the entry list is not a JSON array"));
            return out;
        }
        r.expect('[');
        if (r.tryConsume(']')) {
            return out;
        }
        do {
            if (r.peek() != '{') {
                r.fail("an entry is not an object");
            }
            out.append(biz::Entry::readFrom(r, 1));
        } while (r.tryConsume(','));
        r.expect(']');
    } catch (const std::exception& e) {
        // One line for the list; the entries read before the bad one stay.
        ZorvRequest::log(QStringLiteral("ZorvEntriesParser: entry ") + QString::number(out.size()) +
                         QStringLiteral(" of the list is unreadable, keeping the ") + QString::number(out.size()) +
                         QStringLiteral(" before it: ") + QString::fromUtf8(e.what()));
    }
    return out;
}

QCoro::Task<QList<biz::Entry>> ZorvEntriesParser::parseInBackground(QByteArray json, QThreadPool* pool) {
    QFuture<QList<biz::Entry>> future =
        QtConcurrent::run(pool ? pool : &workerPool(), [bytes = std::move(json)] { return decodeAndParseJson(bytes); });
    QList<biz::Entry> entries = co_await future;
    co_return entries;
}

biz::DecryptedEntry ZorvEntriesParser::buildDecryptedEntryFromResult(const biz::Entry& entry,
                                                                     const std::optional<QString>& data) {
    biz::DecryptedEntry out;
    out.metadata = entry.metadata;
    out.audit = entry.audit;
    out.id = entry.id;
    out.sensitiveKey = entry.sensitiveKey;
    out.passwordKey = entry.passwordKey;
    out.aggregatedUserPermissions = entry.aggregatedUserPermissions;
    out.aggregatedUserTemporaryPermissions = entry.aggregatedUserTemporaryPermissions;
    out.offlineCreationDate = entry.offlineCreationDate;
    out.data = data;
    if (!data) {
        out.connection = cm::Connection();
        return out;
    }
    const QByteArray utf8 = data->toUtf8();
    const QByteArray trimmed = utf8.trimmed();
    if (trimmed.isEmpty() || trimmed == "{}" || trimmed == "null") {
        return out;
    }
    try {
        cm::Connection connection = cm::Connection::fromJson(QByteArrayView(utf8));
        if (!connection.metaInformation()) {
            connection.setMetaInformation(std::make_unique<cm::ConnectionMetaInformation>());
        }
        if (const std::optional<cm::ConnectionType> type = connection.connectionType()) {
            out.connectionTypeLabelKey = cm::text(*type);
        }
        out.connection = std::move(connection);
    } catch (const std::exception& e) {
        const QString name = entry.metadata ? entry.metadata->name.value_or(QString()) : QString();
        ZorvRequest::log(QStringLiteral("Error parsing connection for entry '") + name + QStringLiteral("': ") +
                         QString::fromUtf8(e.what()));
        out.connection = cm::Connection();
    }
    return out;
}

namespace {

using Built = QList<std::optional<biz::DecryptedEntry>>;

// Builds [begin, end) in order. Plain entries carry their data as JSON text; encrypted ones take it from `plain`.
Built buildRange(const QList<biz::Entry>& entries, qsizetype begin, qsizetype end,
                 const QHash<QString, QString>* plain) {
    Built out;
    out.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const biz::Entry& entry = entries.at(i);
        std::optional<QString> data;
        if (plain) {
            const auto it = plain->constFind(entry.id.value_or(QString()));
            if (it != plain->constEnd()) {
                data = *it;
            }
        } else {
            data = entry.data;
        }
        try {
            out.append(ZorvEntriesParser::buildDecryptedEntryFromResult(entry, data));
        } catch (const std::exception& e) {
            ZorvRequest::log(QStringLiteral("Unexpected error processing entry '") + entry.id.value_or(QString()) +
                             QStringLiteral("': ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
            out.append(std::nullopt);
        }
    }
    return out;
}

// Decrypts [begin, end); throws when any one fails, so the batch stays all or nothing.
QHash<QString, QString> decryptRange(const QList<biz::Entry>& entries, qsizetype begin, qsizetype end,
                                     const std::optional<QByteArray>& key) {
    QHash<QString, QString> out;
    for (qsizetype i = begin; i < end; ++i) {
        const biz::Entry& entry = entries.at(i);
        const std::optional<QString> text = CryptoUtils::decryptDataDesktopSync(entry.data, key);
        if (text) {
            out.insert(entry.id.value_or(QString()), *text);
        }
    }
    return out;
}

template <typename Result, typename Work>
QList<Result> inChunks(qsizetype count, int workers, QThreadPool* pool, Work work) {
    const int chunks = std::max(1, std::min<int>(workers, static_cast<int>(count)));
    if (chunks == 1) {
        return {work(0, count)};
    }
    QList<QFuture<Result>> futures;
    const qsizetype size = (count + chunks - 1) / chunks;
    for (qsizetype begin = 0; begin < count; begin += size) {
        const qsizetype end = std::min(count, begin + size);
        futures.append(QtConcurrent::run(pool, [work, begin, end] { return work(begin, end); }));
    }
    QList<Result> results;
    for (QFuture<Result>& f : futures) {
        results.append(f.result()); // rethrows a worker's exception
    }
    return results;
}

} // namespace

QList<std::optional<biz::DecryptedEntry>> ZorvEntriesParser::parseDecryptedEntries(const QList<biz::Entry>& entries,
                                                                                   const std::optional<QByteArray>& key,
                                                                                   bool encrypted, int workers,
                                                                                   QThreadPool* pool) {
    pool = pool ? pool : &workerPool();
    QHash<QString, QString> plain;
    if (encrypted) {
        try {
            const QList<QHash<QString, QString>> parts = inChunks<QHash<QString, QString>>(
                entries.size(), workers, pool,
                [&entries, &key](qsizetype b, qsizetype e) { return decryptRange(entries, b, e, key); });
            for (const auto& part : parts) {
                plain.insert(part);
            }
        } catch (const std::exception& e) {
            ZorvRequest::log(QStringLiteral("Error in bulk decryption: ") + QString::fromUtf8(e.what()));
            plain.clear();
        }
    }
    const QHash<QString, QString>* decrypted = encrypted ? &plain : nullptr;
    const QList<Built> parts =
        inChunks<Built>(entries.size(), workers, pool, [&entries, decrypted](qsizetype b, qsizetype e) {
            return buildRange(entries, b, e, decrypted);
        });
    Built out;
    out.reserve(entries.size());
    for (const Built& part : parts) {
        out += part;
    }
    return out;
}

QCoro::Task<QList<std::optional<biz::DecryptedEntry>>>
ZorvEntriesParser::parseDecryptedEntriesInBackground(QList<biz::Entry> entries, std::optional<QByteArray> key,
                                                     bool encrypted, QThreadPool* pool) {
    QThreadPool* target = pool ? pool : &workerPool();
    const int workers = std::max(1, target->maxThreadCount());
    // The chunks run on the pool; one more pool task waits for them, so the UI thread never blocks.
    QFuture<Built> future =
        QtConcurrent::run(target, [entries = std::move(entries), key = std::move(key), encrypted, workers, target] {
            return parseDecryptedEntries(entries, key, encrypted, workers, target);
        });
    Built built = co_await future;
    co_return built;
}

} // namespace strovane::zorv
