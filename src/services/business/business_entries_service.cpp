#include "services/business/business_entries_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "core/prefs/preference_service.h"
#include "model/client/strovane_vault.h"
#include "model/connection/enum_meta.h"
#include "model/connection/generated/connection_events.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/data_entry_connection.h"
#include "model/connection/generated/favorite_item_payload.h"
#include "model/connection/json_reader.h"
#include "services/zorv/zorv_worker_pool.h"
#include "store/service/local_database_service.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUuid>
#include <QtConcurrent>

#include <algorithm>

namespace strovane::biz {

namespace {

using namespace entries_parsing;

const QString kRootName = QStringLiteral("[Root]");

BusinessEntriesHooks& storedHooks() {
    static BusinessEntriesHooks hooks = [] {
        BusinessEntriesHooks h;
        h.putEntries = [](QString vaultId, QList<Entry> entries) -> QCoro::Task<void> {
            QList<std::optional<Entry>> items;
            items.reserve(entries.size());
            for (Entry& e : entries) {
                items.append(std::move(e));
            }
            auto pending1 = LocalDatabaseService::putEntries(vaultId, std::move(items));
            co_await std::move(pending1);
        };
        h.putEntry = [](QString vaultId, Entry entry) -> QCoro::Task<void> {
            auto pending2 = LocalDatabaseService::putEntry(vaultId, std::move(entry));
            co_await std::move(pending2);
        };
        h.deleteEntryById = [](Entry entry) -> QCoro::Task<void> {
            auto pending3 = LocalDatabaseService::deleteEntryById(std::move(entry));
            co_await std::move(pending3);
        };
        return h;
    }();
    return hooks;
}

QString nameOf(const Entry& entry) {
    return entry.metadata ? entry.metadata->name.value_or(QString()) : QString();
}

bool startsLikeJson(const QString& text) {
    for (const QChar c : text) {
        if (!c.isSpace()) {
            return c == QLatin1Char('{') || c == QLatin1Char('[');
        }
    }
    return false;
}

QByteArray compact(const QJsonValue& value) {
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    }
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }
    return StringHelper::jsonEncodeSafe(value).toUtf8();
}

QJsonValue withoutNulls(const QJsonValue& value) {
    if (value.isObject()) {
        QJsonObject out;
        const QJsonObject in = value.toObject();
        for (auto it = in.begin(); it != in.end(); ++it) {
            if (!it.value().isNull() && !it.value().isUndefined()) {
                out.insert(it.key(), withoutNulls(it.value()));
            }
        }
        return out;
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const QJsonValue& v : value.toArray()) {
            out.append(withoutNulls(v));
        }
        return out;
    }
    return value;
}

// The connection's JSON without absent values, as it is encrypted into an entry's data.
QByteArray cleanedConnectionJson(const cm::Connection& connection) {
    const QJsonDocument doc = QJsonDocument::fromJson(connection.toJsonText());
    return QJsonDocument(withoutNulls(doc.object()).toObject()).toJson(QJsonDocument::Compact);
}

// The request's JSON without absent or empty members.
QByteArray cleanedJson(const QJsonObject& object) {
    QJsonObject out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isNull() || v.isUndefined() || (v.isString() && v.toString().isEmpty()) ||
            (v.isArray() && v.toArray().isEmpty()) || (v.isObject() && v.toObject().isEmpty())) {
            continue;
        }
        out.insert(it.key(), v);
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

// A JSON array of entries; all or nothing. Throws with the reason.
QList<Entry> readEntryList(const QByteArray& body) {
    QList<Entry> out;
    cm::JsonReader r(body.constData(), body.constData() + body.size());
    if (r.peek() != '[') {
        r.fail("the answer is not a JSON array");
    }
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            if (r.peek() != '{') {
                r.fail("an entry is not an object");
            }
            out.append(Entry::readFrom(r, 1));
        } while (r.tryConsume(','));
        r.expect(']');
    }
    if (!r.atEnd()) {
        r.fail("text after the array");
    }
    return out;
}

template <class T> std::optional<T> readRecord(const QByteArray& body, const QString& what) {
    try {
        return T::fromJson(QByteArrayView(body));
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Unreadable ") + what + QStringLiteral(": ") +
                              QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Array elements read one by one with T::fromJson; stops at the first that cannot be read when `keepRead`.
template <class T> std::optional<QList<T>> readRecordList(const QByteArray& body, const QString& what) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isArray()) {
        LogHelper::writeInLog(QStringLiteral("Unreadable ") + what + QStringLiteral(": not a JSON array"));
        return std::nullopt;
    }
    QList<T> out;
    try {
        for (const QJsonValue& v : doc.array()) {
            if (!v.isObject()) {
                throw std::runtime_error("an element is not an object");
            }
            out.append(T::fromJson(v.toObject()));
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Unreadable ") + what + QStringLiteral(": ") +
                              QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return out;
}

QString cutBody(const ResponseRecord& record) {
    if (record.bodyBytes.isEmpty()) {
        return QStringLiteral("<empty>");
    }
    const QString text = QString::fromUtf8(record.bodyBytes);
    return text.size() > 500 ? text.left(500) + QStringLiteral("...(truncated)") : text;
}

std::optional<QByteArray> base64Key(const std::optional<QString>& text) {
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromBase64(text->toLatin1());
    return bytes.isEmpty() ? std::nullopt : std::optional(bytes);
}

// Base64 ciphertext of the UTF-8 text under a key; none on a library failure.
std::optional<QString> encryptWith(const QString& plaintext, const QByteArray& key) {
    try {
        const std::optional<QByteArray> cipher =
            CryptoUtils::encryptDataBytes(CryptoInput(plaintext.toUtf8()), CryptoInput(key));
        if (!cipher) {
            return std::nullopt;
        }
        return QString::fromLatin1(cipher->toBase64());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString memberOfKind(int kind) {
    return kind == 1 ? QStringLiteral("passwordKey") : QStringLiteral("sensitiveKey");
}

QString pathOfKind(int kind) {
    return kind == 1 ? QStringLiteral("password-key") : QStringLiteral("sensitive-key");
}

DecryptedEntry decryptedBase(const Entry& entry) {
    DecryptedEntry out;
    out.id = entry.id;
    out.audit = entry.audit;
    out.data = entry.data;
    out.metadata = entry.metadata;
    out.sensitiveKey = entry.sensitiveKey;
    out.passwordKey = entry.passwordKey;
    out.aggregatedUserPermissions = entry.aggregatedUserPermissions;
    out.aggregatedUserTemporaryPermissions = entry.aggregatedUserTemporaryPermissions;
    return out;
}

// Reads the connection of a decrypted map into the entry, as every builder does.
void setConnection(DecryptedEntry& out, const QJsonObject& map, const QString& name) {
    try {
        cm::Connection connection = cm::Connection::fromJson(map);
        if (!connection.metaInformation()) {
            connection.setMetaInformation(std::make_unique<cm::ConnectionMetaInformation>());
        }
        if (!connection.events()) {
            connection.setEvents(std::make_unique<cm::ConnectionEvents>());
        }
        if (const std::optional<cm::ConnectionType> type = connection.connectionType()) {
            out.connectionTypeLabelKey = cm::text(*type);
        }
        out.connection = std::move(connection);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error parsing connection for entry '") + name + QStringLiteral("': ") +
                              QString::fromUtf8(e.what()));
        out.connection = cm::Connection();
    }
}

// A search answer in either form: the list [{vaultId, results}] or the map {vaultId: [entries]}, vaults in
// answer order. Root entries are kept only when asked. Throws EntriesParseError.
QList<ParsedVaultResult> parseSearchAnswer(const QByteArray& body, bool keepRoot) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || (!doc.isArray() && !doc.isObject())) {
        throw EntriesParseError(QStringLiteral("the search answer is neither a list nor a map"));
    }
    if (doc.isArray()) {
        if (!keepRoot) {
            return parseSearchStreamedResponse(body);
        }
        QList<ParsedVaultResult> out;
        for (const QJsonValue& item : doc.array()) {
            const QJsonValue vaultId = item.toObject().value(QStringLiteral("vaultId"));
            const QJsonValue results = item.toObject().value(QStringLiteral("results"));
            if (!vaultId.isString() || !results.isArray()) {
                continue;
            }
            ParsedVaultResult parsed{vaultId.toString(), {}};
            for (const QJsonValue& r : results.toArray()) {
                parsed.entries.append(searchEntryFromJson(r.toObject()));
            }
            out.append(std::move(parsed));
        }
        return out;
    }
    // The map form, read in answer order (a QJsonObject would sort the vault ids).
    QList<ParsedVaultResult> out;
    cm::JsonReader r(body.constData(), body.constData() + body.size());
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            const QString vaultId = QString::fromUtf8(r.readKey(scratch));
            r.expect(':');
            const cm::JsonSpan span = r.skipValue();
            const QJsonDocument list = QJsonDocument::fromJson(QByteArray(span.begin, span.end - span.begin));
            if (!list.isArray()) {
                throw EntriesParseError(QStringLiteral("a vault of the search answer holds no list"));
            }
            ParsedVaultResult parsed{vaultId, {}};
            for (const QJsonValue& v : list.array()) {
                const QJsonObject object = v.toObject();
                if (!keepRoot &&
                    object.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("name")).toString() ==
                        kRootName) {
                    continue;
                }
                parsed.entries.append(searchEntryFromJson(object));
            }
            out.append(std::move(parsed));
        } while (r.tryConsume(','));
    }
    return out;
}

template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Service plumbing

const QStringList& BusinessEntriesService::reservedCredentialIds() {
    static const QStringList ids{QStringLiteral("B87B29D9-9239-4D7B-86D8-9B53DCD3BA9F"),
                                 QStringLiteral("88E4BE76-4C5B-4694-AA9C-D53B7E0FE0DC")};
    return ids;
}

void BusinessEntriesService::installHooks(BusinessEntriesHooks hooks) {
    storedHooks() = std::move(hooks);
}

const BusinessEntriesHooks& BusinessEntriesService::hooks() {
    return storedHooks();
}

QThreadPool* BusinessEntriesService::workerPool() const {
    return pool_ ? pool_ : &zorv::workerPool();
}

QString BusinessEntriesService::segment(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QString BusinessEntriesService::entryPath(const QString& vaultId, const QString& entryId, bool capital) const {
    return QLatin1String(kBasePath) + QLatin1Char('/') + segment(vaultId) +
           (capital ? QStringLiteral("/Entries/") : QStringLiteral("/entries/")) + segment(entryId);
}

BusinessRequests::Target BusinessEntriesService::targetOf(const std::optional<BusinessApplicationInfo>& app) {
    return Target{app, app ? app->url : std::nullopt};
}

void BusinessEntriesService::log(const QString& line) {
    LogHelper::writeInLog(line);
}

QCoro::Task<std::optional<BusinessApplicationInfo>>
BusinessEntriesService::currentApp(std::optional<BusinessApplicationInfo> app) {
    if (app) {
        co_return app;
    }
    const NetServices& services = NetServices::current();
    std::optional<BusinessApplicationInfo> current;
    try {
        current = services.shellOrDefault().currentMobileCloudApplication();
    } catch (...) {
        current.reset();
    }
    if (!current && services.applications) {
        auto pending4 = services.applications->getBusinessApplication(std::nullopt);
        current = co_await std::move(pending4);
    }
    co_return current;
}

QCoro::Task<QByteArray> BusinessEntriesService::organisationKey(std::optional<BusinessApplicationInfo> app) {
    auto pending5 = currentApp(std::move(app));
    const std::optional<BusinessApplicationInfo> resolved = co_await std::move(pending5);
    QByteArray key = PreferenceService::getEncryptionKey(resolved ? resolved->id : std::nullopt);
    co_return key;
}

// ---------------------------------------------------------------------------------------------------------
// Reads and decryption

QCoro::Task<std::optional<DecryptedEntry>>
BusinessEntriesService::getEntry(QString vaultId, QString entryId, std::optional<BusinessApplicationInfo> app) {
    auto pending101 = get(entryPath(vaultId, entryId), createHttpRequestHeader(), targetOf(app));
    const ResponseRecord record = co_await std::move(pending101);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    auto pending6 = organisationKey(app);
    const QByteArray key = co_await std::move(pending6);
    const std::optional<Entry> entry = readRecord<Entry>(record.bodyBytes, QStringLiteral("entry ") + entryId);
    if (!entry) {
        co_return std::nullopt;
    }
    auto pending7 = buildEntryWithDecryptedData(*entry, app, key);
    DecryptedEntry built = co_await std::move(pending7);
    co_return built;
}

QCoro::Task<VaultReadResult> BusinessEntriesService::getAllResult(std::optional<QString> vaultId,
                                                                  std::optional<BusinessApplicationInfo> app,
                                                                  bool getRoot) {
    if (!vaultId) {
        co_return VaultReadResult{};
    }
    const QString path = QLatin1String(kBasePath) + QLatin1Char('/') + segment(*vaultId) + QStringLiteral("/entries");
    auto pending102 = get(path, createHttpRequestHeader(), targetOf(app));
    const ResponseRecord record = co_await std::move(pending102);
    if (record.statusCode != 200) {
        log(QStringLiteral("Error getting entries for vault ") + *vaultId + QStringLiteral(", status ") +
            QString::number(record.statusCode));
        co_return VaultReadResult{{}, true};
    }
    VaultReadResult result;
    try {
        result.entries = readEntryList(record.bodyBytes);
    } catch (const std::exception& e) {
        log(QStringLiteral("Unreadable entries for vault ") + *vaultId + QStringLiteral(": ") +
            QString::fromUtf8(e.what()));
        co_return VaultReadResult{{}, true};
    }
    if (!getRoot) {
        result.entries.removeIf([](const Entry& e) { return nameOf(e) == kRootName; });
    }
    co_return result;
}

QCoro::Task<QList<Entry>> BusinessEntriesService::getAll(QString vaultId, std::optional<BusinessApplicationInfo> app,
                                                         bool getRoot) {
    auto pending8 = getAllResult(vaultId, app, getRoot);
    VaultReadResult result = co_await std::move(pending8);
    co_return std::move(result.entries);
}

QCoro::Task<VaultReadResult>
BusinessEntriesService::getOfflineEntriesResult(std::optional<QString> vaultId,
                                                std::optional<BusinessApplicationInfo> app) {
    if (!vaultId) {
        co_return VaultReadResult{};
    }
    const QString path = QStringLiteral("/offline") + QLatin1String(kBasePath) + QLatin1Char('/') + segment(*vaultId) +
                         QStringLiteral("/entries");
    auto pending103 = get(path, createHttpRequestHeader(), targetOf(app));
    const ResponseRecord record = co_await std::move(pending103);
    if (record.statusCode != 200) {
        log(QStringLiteral("Error getting offline entries for vault ") + *vaultId + QStringLiteral(", status ") +
            QString::number(record.statusCode));
        co_return VaultReadResult{{}, true};
    }
    try {
        co_return VaultReadResult{readEntryList(record.bodyBytes), false};
    } catch (const std::exception& e) {
        log(QStringLiteral("Unreadable offline entries for vault ") + *vaultId + QStringLiteral(": ") +
            QString::fromUtf8(e.what()));
    }
    co_return VaultReadResult{{}, true};
}

QCoro::Task<std::optional<DecryptedEntry>>
BusinessEntriesService::fetchRootEntry(QString vaultId, std::optional<BusinessApplicationInfo> app) {
    auto pending9 = getAll(vaultId, app, true);
    const QList<Entry> entries = co_await std::move(pending9);
    const auto root = std::find_if(entries.begin(), entries.end(), [](const Entry& e) { return e.isRootEntry(); });
    if (root == entries.end()) {
        co_return std::nullopt;
    }
    auto pending10 = organisationKey(app);
    const QByteArray key = co_await std::move(pending10);
    auto pending11 = buildEntryWithDecryptedData(*root, app, key);
    DecryptedEntry built = co_await std::move(pending11);
    co_return built;
}

std::optional<QJsonObject> BusinessEntriesService::decryptEntry(const Entry& entry, const QByteArray& key) {
    if (entry.data && !entry.data->isEmpty() && startsLikeJson(*entry.data)) {
        const QJsonValue plain = StringHelper::jsonDecodeSafe(*entry.data);
        if (plain.isObject()) {
            return plain.toObject();
        }
    }
    const std::optional<QString> plaintext = CryptoUtils::decryptData(CryptoInput(entry.data), CryptoInput(key));
    if (!plaintext) {
        return QJsonObject();
    }
    const QJsonValue value = StringHelper::jsonDecodeSafe(*plaintext);
    if (value.isObject()) {
        return value.toObject();
    }
    LogHelper::writeInLog(QStringLiteral("Error decoding json in decryptEntry."));
    return std::nullopt;
}

QCoro::Task<DecryptedEntry>
BusinessEntriesService::buildEntryWithDecryptedData(Entry entry, std::optional<BusinessApplicationInfo> app,
                                                    std::optional<QByteArray> key, std::optional<QString> parentVaultId,
                                                    std::optional<QString> parentVaultName,
                                                    std::optional<QList<EntryState>> states) {
    QByteArray usedKey;
    if (key) {
        usedKey = *key;
    } else {
        auto pending12 = organisationKey(app);
        usedKey = co_await std::move(pending12);
    }
    const std::optional<QJsonObject> map = decryptEntry(entry, usedKey);
    const QString name = entry.metadata && entry.metadata->name ? *entry.metadata->name : QStringLiteral("Unknown");
    if (!map || map->isEmpty()) {
        log(QStringLiteral("The entry ") + name + QStringLiteral(" cannot be decrypted."));
    }
    DecryptedEntry out = decryptedBase(entry);
    out.vaultId = entry.vaultId;
    out.offlineCreationDate = entry.offlineCreationDate;
    out.parentVaultId = parentVaultId;
    out.parentVaultName = parentVaultName;
    if (states) {
        for (const EntryState& s : *states) {
            if (s.entryId == entry.id) {
                out.resolvedState = std::make_shared<EntryState>(s);
                break;
            }
        }
    }
    out.unhealthyFlags = map ? 0 : 1;
    if (!map || map->isEmpty()) {
        out.connection = cm::Connection();
        co_return out;
    }
    setConnection(out, *map, nameOf(entry));
    co_return out;
}

QCoro::Task<std::optional<DecryptedEntry>> BusinessEntriesService::buildEntryWithData(Entry entry,
                                                                                      std::optional<QByteArray> key) {
    const QString name = nameOf(entry);
    std::optional<QJsonObject> map;
    const QString data = entry.data.value_or(QString());
    if (!data.isEmpty() && startsLikeJson(data)) {
        const QJsonValue plain = StringHelper::jsonDecodeSafe(data);
        if (plain.isObject()) {
            map = plain.toObject();
        }
    }
    if (!map && !data.isEmpty()) {
        try {
            QByteArray usedKey;
            if (key) {
                usedKey = *key;
            } else {
                auto pending13 = organisationKey(std::nullopt);
                usedKey = co_await std::move(pending13);
            }
            map = decryptEntry(entry, usedKey);
        } catch (const std::exception& e) {
            log(QStringLiteral("Error decrypting entry '") + name + QStringLiteral("': ") +
                QString::fromUtf8(e.what()));
        }
    }
    if (!map || map->isEmpty()) {
        co_return std::nullopt;
    }
    DecryptedEntry out = decryptedBase(entry);
    setConnection(out, *map, name);
    if (out.metadata && out.metadata->parentId && out.metadata->parentId == out.id) {
        out.metadata->parentId.reset();
    }
    co_return out;
}

std::optional<DecryptedEntry> BusinessEntriesService::getParent(const DecryptedEntry& entry,
                                                                const QList<DecryptedEntry>& entries) {
    if (!entry.connection || entry.connection->group() == QString()) {
        return std::nullopt;
    }
    const std::optional<QString> parentId = entry.metadata ? entry.metadata->parentId : std::nullopt;
    for (const DecryptedEntry& candidate : entries) {
        if (parentId && candidate.id == parentId) {
            return candidate;
        }
    }
    return std::nullopt;
}

bool BusinessEntriesService::isChild(const DecryptedEntry& entry, const DecryptedEntry* other) {
    if (other && other->id == entry.id) {
        return false;
    }
    if (entry.isRoot()) {
        if (!other || !other->metadata || !other->metadata->parentId) {
            return true;
        }
        const QString parentId = *other->metadata->parentId;
        return parentId == QStringLiteral("00000000-0000-0000-0000-000000000000") ||
               other->metadata->parentId == entry.id;
    }
    return other && other->metadata && other->metadata->parentId && other->metadata->parentId == entry.id;
}

// ---------------------------------------------------------------------------------------------------------
// Bulk decryption and many vaults

QCoro::Task<QList<DecryptedEntry>>
BusinessEntriesService::buildDecryptedEntries(QList<Entry> entries, QByteArray key,
                                              std::optional<QList<EntryState>> states) {
    struct Slice {
        QList<std::optional<QString>> plaintexts;
        BulkBuildResult built;
        QString decryptError;
    };
    const auto shared = std::make_shared<const QList<Entry>>(std::move(entries));
    const auto sharedStates = states ? std::make_shared<const QList<EntryState>>(std::move(*states))
                                     : std::shared_ptr<const QList<EntryState>>();
    // Each slice decrypts with its own copy of the key and builds its entries; results keep the input order.
    QList<QFuture<Slice>> futures;
    for (const auto& [b, e] : chunkUp(shared->size())) {
        futures.append(QtConcurrent::run(workerPool(), [shared, sharedStates, key, b = b, e = e] {
            Slice slice;
            try {
                slice.plaintexts = decryptRange(*shared, b, e, key);
            } catch (const std::exception& error) {
                slice.decryptError = QString::fromUtf8(error.what());
                slice.plaintexts = QList<std::optional<QString>>(e - b);
            }
            slice.built = buildRange(*shared, slice.plaintexts, b, e, sharedStates);
            return slice;
        }));
    }
    QList<Slice> slices;
    QString decryptError;
    for (QFuture<Slice>& f : futures) {
        Slice slice = co_await f;
        if (decryptError.isEmpty()) {
            decryptError = slice.decryptError;
        }
        slices.append(std::move(slice));
    }
    if (!key.isEmpty()) {
        key.fill('\0');
    }

    // One failed decryption fails the whole bulk decryption: every entry is then built without plaintext.
    // Entries sharing an id all take the plaintext of the last of them.
    QHash<QString, qsizetype> lastOf;
    bool duplicates = false;
    for (qsizetype i = 0; i < shared->size(); ++i) {
        if (const std::optional<QString>& id = shared->at(i).id) {
            duplicates = duplicates || lastOf.contains(*id);
            lastOf.insert(*id, i);
        }
    }
    BulkBuildResult all;
    if (!decryptError.isEmpty() || duplicates) {
        QList<std::optional<QString>> plaintexts;
        if (decryptError.isEmpty()) {
            for (const Slice& s : slices) {
                plaintexts += s.plaintexts;
            }
            for (qsizetype i = 0; i < shared->size(); ++i) {
                if (const std::optional<QString>& id = shared->at(i).id) {
                    plaintexts[i] = plaintexts.at(lastOf.value(*id));
                }
            }
        } else {
            log(QStringLiteral("Error in bulk decryption: ") + decryptError);
            plaintexts = QList<std::optional<QString>>(shared->size());
        }
        all = buildRange(*shared, plaintexts, 0, shared->size(), sharedStates);
    } else {
        for (Slice& s : slices) {
            all.entries += std::move(s.built.entries);
            all.logLines += s.built.logLines;
        }
    }
    for (const QString& line : std::as_const(all.logLines)) {
        log(line);
    }
    if (all.entries.size() < shared->size()) {
        log(QStringLiteral("Warning: ") + QString::number(shared->size() - all.entries.size()) +
            QStringLiteral(" out of ") + QString::number(shared->size()) +
            QStringLiteral(" entries failed to process"));
    }
    co_return std::move(all.entries);
}

QMap<QString, QJsonObject> BusinessEntriesService::batchDecryptToJson(const QList<Entry>& entries,
                                                                      const QByteArray& key) {
    QHash<QString, std::optional<QString>> plain;
    try {
        for (const Entry& entry : entries) {
            if (entry.id) {
                plain.insert(*entry.id, CryptoUtils::decryptDataDesktopSync(entry.data, key));
            }
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Error in batchDecryptToJson: ") + QString::fromUtf8(e.what()));
        plain.clear();
    }
    QMap<QString, QJsonObject> out;
    for (auto it = plain.cbegin(); it != plain.cend(); ++it) {
        if (!*it) {
            continue;
        }
        const QJsonValue value = StringHelper::jsonDecodeSafe(**it);
        if (!value.isObject() && !value.isNull()) {
            // A plaintext that is JSON of another kind makes the whole batch unusable.
            log(QStringLiteral("Error in batchDecryptToJson: the data of entry ") + it.key() +
                QStringLiteral(" is not a JSON object"));
            return {};
        }
        if (!value.toObject().isEmpty()) {
            out.insert(it.key(), value.toObject());
        }
    }
    return out;
}

QCoro::Task<void> BusinessEntriesService::getAllEntriesFromVaultsList(QStringList vaultIds, QString dataSourceId) {
    std::optional<BusinessApplicationInfo> app;
    if (NetServices::current().applications) {
        auto pending14 = NetServices::current().applications->getBusinessApplication(dataSourceId);
        app = co_await std::move(pending14);
    }
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(vaultIds)).toJson(QJsonDocument::Compact);
    auto pending104 =
        post(QStringLiteral("/autofill/from-vaults-list/streamed"), createHttpRequestHeader(), body, targetOf(app));
    const ResponseRecord record = co_await std::move(pending104);
    if (record.statusCode == 200) {
        auto pending15 = processStreamed(record.bodyBytes, workerPool());
        VaultEntriesMap map = co_await std::move(pending15);
        for (auto& [vaultId, list] : map) {
            log(QStringLiteral("AutoSync refreshed entries for vault: ") + vaultId);
            if (hooks().putEntries) {
                auto pending16 = hooks().putEntries(vaultId, std::move(list));
                co_await std::move(pending16);
            }
        }
    }
    if (hooks().stopSyncing) {
        hooks().stopSyncing(app && app->id ? *app->id : QString());
    }
}

QCoro::Task<VaultEntriesMap> BusinessEntriesService::fetchAllEntriesFromVaults(QStringList vaultIds,
                                                                               BusinessApplicationInfo app) {
    const QByteArray body = QJsonDocument(QJsonArray::fromStringList(vaultIds)).toJson(QJsonDocument::Compact);
    auto pending105 =
        post(QStringLiteral("/autofill/from-vaults-list/streamed"), createHttpRequestHeader(), body, targetOf(app));
    const ResponseRecord record = co_await std::move(pending105);
    if (record.statusCode != 200) {
        co_return VaultEntriesMap{};
    }
    auto pending17 = processStreamed(record.bodyBytes, workerPool());
    VaultEntriesMap map = co_await std::move(pending17);
    co_return map;
}

QCoro::Task<LightBatchResult> BusinessEntriesService::fetchEntriesFromVaultsBatched(QStringList vaultIds,
                                                                                    BusinessApplicationInfo app) {
    if (vaultIds.isEmpty()) {
        co_return LightBatchResult{};
    }
    // One request per 16 vaults, all under way at once; answers are parsed on the pool.
    const auto fetchBatch = [](QStringList ids, BusinessApplicationInfo target,
                               QThreadPool* pool) -> QCoro::Task<Outcome<LightBatchResult>> {
        BusinessRequests requests;
        const QByteArray body = QJsonDocument(QJsonArray::fromStringList(ids)).toJson(QJsonDocument::Compact);
        auto pending106 = requests.post(QStringLiteral("/vault-entries?withEntryStates=false"),
                                        createHttpRequestHeader(), body, targetOf(target));
        const ResponseRecord record = co_await std::move(pending106);
        if (record.statusCode != 200) {
            co_return Outcome<LightBatchResult>{LightBatchResult{}, QString()};
        }
        QFuture<Outcome<LightBatchResult>> parsed = QtConcurrent::run(pool, [bytes = record.bodyBytes] {
            try {
                return Outcome<LightBatchResult>{parseVaultEntriesResponseLight(bytes), QString()};
            } catch (const std::exception& e) {
                return Outcome<LightBatchResult>{std::nullopt, QString::fromUtf8(e.what())};
            }
        });
        Outcome<LightBatchResult> outcome = co_await parsed;
        co_return outcome;
    };
    std::vector<QCoro::Task<Outcome<LightBatchResult>>> batches;
    for (const auto& [b, e] : chunkUp(vaultIds.size(), kVaultBatchSize)) {
        batches.push_back(fetchBatch(vaultIds.mid(b, e - b), app, workerPool()));
    }
    LightBatchResult merged;
    QString error;
    for (auto& batch : batches) {
        Outcome<LightBatchResult> outcome = co_await std::move(batch);
        if (!outcome.value) {
            error = error.isEmpty() ? outcome.error : error;
            continue;
        }
        for (auto& [vaultId, list] : outcome.value->lightEntries) {
            merged.lightEntries.insert(vaultId, std::move(list));
        }
        for (auto& [vaultId, list] : outcome.value->rawJsonByVault) {
            merged.rawJsonByVault.insert(vaultId, std::move(list));
        }
    }
    if (!error.isEmpty()) {
        throw EntriesParseError(error);
    }
    co_return merged;
}

// ---------------------------------------------------------------------------------------------------------
// Search

QCoro::Task<QList<ParsedVaultResult>>
BusinessEntriesService::globalSearchAllVaultsInSpace(QString text, BusinessApplicationInfo app, QList<Vault> vaults,
                                                     std::function<void(const QList<ParsedVaultResult>&)> onResults) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), text}}).toJson(QJsonDocument::Compact);
    auto pending107 = post(QStringLiteral("/searches/entries"), createHttpRequestHeader(), body, targetOf(app));
    const ResponseRecord record = co_await std::move(pending107);
    if (record.statusCode != 200) {
        co_return QList<ParsedVaultResult>{};
    }
    QFuture<Outcome<QList<ParsedVaultResult>>> parsed = QtConcurrent::run(workerPool(), [bytes = record.bodyBytes] {
        try {
            return Outcome<QList<ParsedVaultResult>>{parseSearchAnswer(bytes, false), QString()};
        } catch (const std::exception& e) {
            return Outcome<QList<ParsedVaultResult>>{std::nullopt, QString::fromUtf8(e.what())};
        }
    });
    Outcome<QList<ParsedVaultResult>> outcome = co_await parsed;
    if (!outcome.value) {
        throw EntriesParseError(outcome.error);
    }
    QList<ParsedVaultResult> results;
    for (ParsedVaultResult& vault : *outcome.value) {
        const bool known =
            std::any_of(vaults.begin(), vaults.end(), [&](const Vault& v) { return v.id == vault.vaultId; });
        if (!known || vault.entries.isEmpty()) {
            continue;
        }
        auto unit = std::find_if(results.begin(), results.end(),
                                 [&](const ParsedVaultResult& r) { return r.vaultId == vault.vaultId; });
        if (unit == results.end()) {
            results.append(ParsedVaultResult{vault.vaultId, {}});
            unit = results.end() - 1;
        }
        // One entry per id; a later one replaces an earlier one in its place.
        for (Entry& entry : vault.entries) {
            auto same = std::find_if(unit->entries.begin(), unit->entries.end(),
                                     [&](const Entry& e) { return e.id == entry.id; });
            if (same != unit->entries.end()) {
                *same = std::move(entry);
            } else {
                unit->entries.append(std::move(entry));
            }
        }
    }
    if (!results.isEmpty() && onResults) {
        onResults(results);
    }
    co_return results;
}

QCoro::Task<QList<CustomEntry>> BusinessEntriesService::searchAllVaultsInSpace(QString text,
                                                                               BusinessApplicationInfo app,
                                                                               QList<Vault> vaults,
                                                                               std::optional<QString> applicationName) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), text}}).toJson(QJsonDocument::Compact);
    auto pending108 = post(QStringLiteral("/searches/entries"), createHttpRequestHeader(), body, targetOf(app));
    const ResponseRecord record = co_await std::move(pending108);
    auto pending18 = organisationKey(app);
    const QByteArray key = co_await std::move(pending18);
    if (record.statusCode != 200) {
        co_return QList<CustomEntry>{};
    }
    QList<CustomEntry> hits;
    for (const ParsedVaultResult& vault : parseSearchAnswer(record.bodyBytes, true)) {
        const auto match =
            std::find_if(vaults.begin(), vaults.end(), [&](const Vault& v) { return v.id == vault.vaultId; });
        if (match == vaults.end()) {
            continue;
        }
        for (const Entry& entry : vault.entries) {
            auto pending19 = buildEntryWithDecryptedData(entry, app, key, vault.vaultId, match->name);
            DecryptedEntry built = co_await std::move(pending19);
            if (nameOf(built) == kRootName) {
                continue;
            }
            CustomEntry hit;
            hit.vault = StrovaneVault::of(*match);
            hit.applicationName = applicationName;
            hit.applicationId = app.id;
            hit.applicationUrl = app.url;
            hit.entry = ResolvedDecryptedEntry::light(std::make_shared<DecryptedEntry>(std::move(built)),
                                                      std::make_shared<Vault>(*match));
            hit.applicationType = ApplicationType::Cloud;
            hit.source = EntrySource::Remote;
            hits.append(std::move(hit));
        }
    }
    co_return hits;
}

QCoro::Task<void> BusinessEntriesService::searchAllVaults(QString text, QList<Vault> vaults) {
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("name"), text}}).toJson(QJsonDocument::Compact);
    auto pending109 = post(QStringLiteral("/searches/entries"), createHttpRequestHeader(), body);
    const ResponseRecord record = co_await std::move(pending109);
    auto pending20 = organisationKey(std::nullopt);
    const QByteArray key = co_await std::move(pending20);
    if (record.statusCode != 200) {
        co_return;
    }
    for (const ParsedVaultResult& vault : parseSearchAnswer(record.bodyBytes, true)) {
        const auto match =
            std::find_if(vaults.begin(), vaults.end(), [&](const Vault& v) { return v.id == vault.vaultId; });
        const QString vaultName = match != vaults.end() ? match->name.value_or(QString()) : QString();
        for (const Entry& entry : vault.entries) {
            ++processedResults_;
            auto pending21 = buildEntryWithDecryptedData(entry, std::nullopt, key, vault.vaultId, vaultName);
            DecryptedEntry built = co_await std::move(pending21);
            if (nameOf(built) != kRootName) {
                searchResults_.append(std::move(built));
            }
        }
    }
}

QCoro::Task<QList<DecryptedEntry>> BusinessEntriesService::getEntriesForAdvancedSearch(Vault vault) {
    const QString path = QLatin1String(kBasePath) + QLatin1Char('/') + segment(vault.id.value_or(QString())) +
                         QStringLiteral("/Entries");
    auto pending110 = get(path, createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending110);
    if (record.statusCode != 200 || record.bodyBytes.isEmpty()) {
        co_return QList<DecryptedEntry>{};
    }
    const QJsonValue parsed = StringHelper::jsonDecodeSafe(record.body());
    auto pending22 = organisationKey(std::nullopt);
    const QByteArray key = co_await std::move(pending22);
    QList<DecryptedEntry> kept;
    for (const QJsonValue& v : parsed.toArray()) {
        if (!v.isObject()) {
            continue;
        }
        std::optional<Entry> entry;
        try {
            entry = Entry::fromJson(v.toObject());
        } catch (const std::exception& e) {
            log(QStringLiteral("Unreadable entry in vault ") + vault.id.value_or(QString()) + QStringLiteral(": ") +
                QString::fromUtf8(e.what()));
            co_return QList<DecryptedEntry>{};
        }
        auto pending23 = buildEntryWithDecryptedData(*entry, std::nullopt, key, vault.id, vault.name);
        DecryptedEntry built = co_await std::move(pending23);
        const bool typeTwo = built.metadata && built.metadata->type == 2;
        const bool sharedTemplate = built.connection && built.connection->sharedTemplate() == true;
        if (typeTwo || (nameOf(built) != kRootName && !sharedTemplate)) {
            kept.append(std::move(built));
        }
    }
    co_return kept;
}

std::optional<QString> BusinessEntriesService::getCredentialUserVaultSearchString(const DecryptedEntry& entry) {
    if (!entry.connection) {
        return std::nullopt;
    }
    const cm::Connection& c = *entry.connection;
    const bool dataEntry = c.connectionType() == cm::ConnectionType::DataEntry;
    const cm::DataEntryConnection* part = c.dataEntry();
    const std::optional<QString> credentialId =
        dataEntry ? (part ? part->credentialConnectionID() : std::nullopt) : c.credentialConnectionID();
    if (!credentialId || !reservedCredentialIds().contains(credentialId->toUpper())) {
        return std::nullopt;
    }
    const std::optional<QString> fromPart = part ? part->privateVaultSearchString() : std::nullopt;
    const std::optional<QString> own = c.credentialPrivateVaultSearchString();
    const std::optional<QString> search = dataEntry ? (fromPart ? fromPart : own) : (own ? own : fromPart);
    if (!search || search->isEmpty()) {
        return std::nullopt;
    }
    return search;
}

QCoro::Task<CredentialInUserVault> BusinessEntriesService::findCredentialInUserVault(QString searchString) {
    const std::optional<Vault> vault = hooks().userVault ? hooks().userVault() : std::nullopt;
    if (!vault || !vault->id || !hooks().vaultEntries) {
        co_return CredentialInUserVault{};
    }
    auto pending24 = hooks().vaultEntries(*vault->id);
    const QList<DecryptedEntry> entries = co_await std::move(pending24);
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const DecryptedEntry& e) {
        return e.metadata && e.metadata->name == searchString;
    });
    if (found == entries.end() || !found->connection ||
        found->connection->connectionType() != cm::ConnectionType::Credential || !found->connection->credentials() ||
        found->connection->credentials()->credentialType() != cm::CredentialResolverConnectionType::Default) {
        co_return CredentialInUserVault{};
    }
    co_return CredentialInUserVault{*found, vault, entries};
}

// ---------------------------------------------------------------------------------------------------------
// Writes

namespace {
// Runs on a service of its own, so it outlives the caller's short-lived service.
QCoro::Task<void> recentEntryInBackground(QString vaultId, Entry entry, std::optional<BusinessApplicationInfo> app,
                                          std::optional<QString> baseUrl) {
    BusinessEntriesService service;
    auto pending25 = service.putRecentEntry(std::move(vaultId), std::move(entry), std::move(app), std::move(baseUrl));
    co_await std::move(pending25);
}
} // namespace

QCoro::Task<std::optional<DecryptedEntry>>
BusinessEntriesService::upsertEntry(QString vaultId, std::optional<DecryptedEntry> entry,
                                    std::optional<BusinessApplicationInfo> app, std::optional<QString> url) {
    if (!entry || !entry->connection) {
        co_return std::nullopt;
    }
    entry->connection->setId(entry->id);
    auto pending26 = encryptEntry(*entry, app);
    const std::optional<QString> data = co_await std::move(pending26);
    const QString entryId = entry->id.value_or(QString());
    const QString typeText =
        entry->connection->connectionType() ? cm::text(*entry->connection->connectionType()) : QString();
    if (!data || data->isEmpty()) {
        // Without the organisation key the entry would be stored with empty data, losing its content.
        log(QStringLiteral("BusinessEntriesService.upsertEntry refused: no organisation key, vault=") + vaultId +
            QStringLiteral(" entry=") + entryId);
        co_return std::nullopt;
    }
    Entry record;
    record.id = entry->id;
    record.audit = entry->audit;
    record.metadata = entry->metadata;
    record.sensitiveKey = entry->sensitiveKey;
    record.passwordKey = entry->passwordKey;
    record.aggregatedUserPermissions = entry->aggregatedUserPermissions;
    record.aggregatedUserTemporaryPermissions = entry->aggregatedUserTemporaryPermissions;
    record.data = data;
    const std::optional<QString> baseUrl = app && app->url ? app->url : url;
    auto pending111 =
        put(entryPath(vaultId, entryId), createHttpRequestHeader(), record.toJsonText(), Target{app, baseUrl});
    const ResponseRecord response = co_await std::move(pending111);
    if (response.statusCode != 200) {
        log(QStringLiteral("BusinessEntriesService.upsertEntry failed: status=") +
            QString::number(response.statusCode) + QStringLiteral(" vault=") + vaultId + QStringLiteral(" entry=") +
            entryId + QStringLiteral(" connectionType=") + typeText + QStringLiteral(" body=") + cutBody(response));
        co_return std::nullopt;
    }
    const std::optional<Entry> saved = readRecord<Entry>(response.bodyBytes, QStringLiteral("saved entry ") + entryId);
    if (!saved) {
        co_return std::nullopt;
    }
    auto pending27 = organisationKey(app);
    const QByteArray key = co_await std::move(pending27);
    auto pending28 = buildEntryWithDecryptedData(*saved, app, key);
    DecryptedEntry built = co_await std::move(pending28);
    built.resolvedState = entry->resolvedState;
    // The recent-entry record goes out on its own; the save does not wait for it.
    recentEntryInBackground(vaultId, *saved, app, baseUrl);
    if (hooks().putEntry) {
        auto pending29 = hooks().putEntry(vaultId, *saved);
        co_await std::move(pending29);
    }
    co_return built;
}

QCoro::Task<void> BusinessEntriesService::putRecentEntry(QString vaultId, Entry entry,
                                                         std::optional<BusinessApplicationInfo> app,
                                                         std::optional<QString> baseUrl) {
    std::optional<QString> userId;
    if (hooks().currentUserId) {
        auto pending30 = hooks().currentUserId(app);
        userId = co_await std::move(pending30);
    }
    if (!userId) {
        co_return;
    }
    const QJsonObject record{
        {QStringLiteral("vaultId"), vaultId},
        {QStringLiteral("entryId"), entry.id.value_or(QString())},
        {QStringLiteral("entry"), entry.toJson()},
        {QStringLiteral("date"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
    };
    auto pending112 = put(QStringLiteral("/users/") + segment(*userId) + QStringLiteral("/recent-entries"),
                          createHttpRequestHeader(), compact(record), Target{app, baseUrl});
    co_await std::move(pending112);
}

QCoro::Task<std::optional<QString>>
BusinessEntriesService::encryptEntry(DecryptedEntry entry, std::optional<BusinessApplicationInfo> businessApp) {
    if (!entry.connection) {
        co_return std::nullopt;
    }
    const QByteArray json = cleanedConnectionJson(*entry.connection);
    QByteArray key;
    try {
        auto pending31 = organisationKey(businessApp);
        key = co_await std::move(pending31);
    } catch (const std::exception&) {
        co_return QString();
    }
    try {
        const std::optional<QByteArray> cipher = CryptoUtils::encryptDataBytes(CryptoInput(json), CryptoInput(key));
        key.fill('\0');
        if (!cipher) {
            co_return std::nullopt;
        }
        co_return QString::fromLatin1(cipher->toBase64());
    } catch (const std::exception&) {
        co_return QString();
    }
}

QCoro::Task<std::optional<Entry>> BusinessEntriesService::getEntryFromDecryptedEntry(DecryptedEntry entry) {
    if (!entry.connection) {
        co_return std::nullopt;
    }
    entry.connection->setId(entry.id);
    auto pending32 = encryptEntry(entry, std::nullopt);
    const std::optional<QString> data = co_await std::move(pending32);
    if (!data || data->isEmpty()) {
        log(QStringLiteral("BusinessEntriesService: no organisation key to copy entry ") +
            entry.id.value_or(QString()));
        co_return std::nullopt;
    }
    Entry record;
    record.id = entry.id;
    record.audit = entry.audit;
    record.metadata = entry.metadata;
    record.sensitiveKey = entry.sensitiveKey;
    record.passwordKey = entry.passwordKey;
    record.aggregatedUserPermissions = entry.aggregatedUserPermissions;
    record.data = data;
    co_return record;
}

QCoro::Task<bool> BusinessEntriesService::deleteEntry(QString vaultId, DecryptedEntry entry) {
    auto pending113 = deleteRequest(entryPath(vaultId, entry.id.value_or(QString())), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending113);
    if (record.statusCode != 200) {
        co_return false;
    }
    if (hooks().deleteEntryById) {
        auto pending33 = hooks().deleteEntryById(entry);
        co_await std::move(pending33);
    }
    co_return true;
}

QCoro::Task<std::optional<DecryptedEntry>> BusinessEntriesService::restoreEntryVersion(QString vaultId, Entry entry) {
    auto pending114 =
        put(entryPath(vaultId, entry.id.value_or(QString())), createHttpRequestHeader(), entry.toJsonText());
    const ResponseRecord record = co_await std::move(pending114);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    const std::optional<Entry> restored = readRecord<Entry>(record.bodyBytes, QStringLiteral("restored entry"));
    if (!restored) {
        co_return std::nullopt;
    }
    auto pending34 = organisationKey(std::nullopt);
    const QByteArray key = co_await std::move(pending34);
    auto pending35 = buildEntryWithDecryptedData(*restored, std::nullopt, key);
    DecryptedEntry built = co_await std::move(pending35);
    if (hooks().putEntry) {
        auto pending36 = hooks().putEntry(vaultId, *restored);
        co_await std::move(pending36);
    }
    co_return built;
}

QCoro::Task<std::optional<PortableEntry>> BusinessEntriesService::getEntryForExport(QString vaultId, QString entryId) {
    auto pending115 = get(entryPath(vaultId, entryId) + QStringLiteral("/export"), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending115);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    co_return readRecord<PortableEntry>(record.bodyBytes, QStringLiteral("exported entry"));
}

QCoro::Task<std::optional<QList<Entry>>> BusinessEntriesService::importEntry(QString vaultId, QString sourceEntryId,
                                                                             QString messageId, QJsonValue body) {
    auto pending116 =
        post(entryPath(vaultId, sourceEntryId) + QStringLiteral("/import-from-message/") + segment(messageId),
             createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending116);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    try {
        co_return readEntryList(record.bodyBytes);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QList<DecryptedEntry> BusinessEntriesService::getAllDescendantsFromGroup(const QString& folderName,
                                                                         const DecryptedEntry& folder) const {
    QList<DecryptedEntry> out;
    if (!hooks().cachedEntries) {
        return out;
    }
    for (const DecryptedEntry& e : hooks().cachedEntries()) {
        const QString group = e.connection ? e.connection->group().value_or(QString()) : QString();
        if (group.isEmpty() || e.id == folder.id) {
            continue;
        }
        if (group.split(QLatin1Char('\\')).contains(folderName)) {
            out.append(e);
        }
    }
    return out;
}

QCoro::Task<void> BusinessEntriesService::updateAllDescendantsGroup(QString oldName, QString newName,
                                                                    QList<DecryptedEntry> entries, QString vaultId) {
    for (DecryptedEntry& entry : entries) {
        if (!entry.connection) {
            continue;
        }
        const QString group = entry.connection->group().value_or(QString());
        QStringList segments = group.split(QLatin1Char('\\'));
        if (segments.size() == 1) {
            entry.connection->setGroup(QString(group).replace(oldName, newName));
        } else {
            const qsizetype at = segments.indexOf(oldName);
            if (at >= 0) {
                segments[at] = newName;
            }
            entry.connection->setGroup(segments.join(QLatin1Char('\\')));
        }
        if (hooks().saveEntry) {
            auto pending37 = hooks().saveEntry(vaultId, entry, false);
            co_await std::move(pending37);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// States, access, history

namespace {
QString statesPath(const QString& vaultId) {
    return QStringLiteral("/vaults/") + BusinessEntriesService::segment(vaultId) + QStringLiteral("/entry-states");
}
QString accessPath(const QString& vaultId) {
    return QStringLiteral("/vaults/") + BusinessEntriesService::segment(vaultId) + QStringLiteral("/temporary-access");
}
std::optional<EntryState> stateOf(const ResponseRecord& record, bool emptyIsNone) {
    if (record.statusCode != 200 || (emptyIsNone && record.bodyBytes.trimmed().isEmpty())) {
        return std::nullopt;
    }
    return readRecord<EntryState>(record.bodyBytes, QStringLiteral("entry state"));
}
std::optional<QJsonArray> nonEmptyArray(const ResponseRecord& record) {
    if (record.statusCode != 200) {
        return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(record.bodyBytes);
    if (!doc.isArray() || doc.array().isEmpty()) {
        return std::nullopt;
    }
    return doc.array();
}
} // namespace

QCoro::Task<std::optional<EntryState>> BusinessEntriesService::getEntryState(QString vaultId, QString entryId) {
    auto pending117 = get(statesPath(vaultId) + QLatin1Char('/') + segment(entryId), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending117);
    co_return stateOf(record, true);
}

QCoro::Task<QList<EntryState>>
BusinessEntriesService::getEntryStates(std::optional<QString> vaultId,
                                       std::optional<BusinessApplicationInfo> businessApp) {
    if (!vaultId) {
        co_return QList<EntryState>{};
    }
    auto pending118 = get(statesPath(*vaultId), createHttpRequestHeader(), targetOf(businessApp));
    const ResponseRecord record = co_await std::move(pending118);
    if (record.statusCode != 200) {
        co_return QList<EntryState>{};
    }
    co_return readRecordList<EntryState>(record.bodyBytes, QStringLiteral("entry states"))
        .value_or(QList<EntryState>());
}

QCoro::Task<std::optional<EntryState>> BusinessEntriesService::checkoutEntry(QString vaultId, QString entryId,
                                                                             QJsonObject body) {
    auto pending119 = put(statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/checkout"),
                          createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending119);
    co_return stateOf(record, true);
}

QCoro::Task<std::optional<EntryState>> BusinessEntriesService::checkinEntry(QString vaultId, QString entryId,
                                                                            std::optional<QString> targetUserId) {
    QString path = statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/checkin");
    if (targetUserId && !targetUserId->isEmpty()) {
        // Query-value encoding: a blank becomes "+".
        path += QStringLiteral("?targetUserId=") + QString::fromLatin1(QUrl::toPercentEncoding(*targetUserId))
                                                       .replace(QStringLiteral("%20"), QStringLiteral("+"));
    }
    auto pending120 = put(path, createHttpRequestHeader(), QByteArray());
    const ResponseRecord record = co_await std::move(pending120);
    co_return stateOf(record, true);
}

QCoro::Task<std::optional<QJsonArray>> BusinessEntriesService::checkoutEntriesBatch(QString vaultId,
                                                                                    QStringList entryIds,
                                                                                    QString comment,
                                                                                    QString expirationDate) {
    QJsonObject body{{QStringLiteral("entryIds"), QJsonArray::fromStringList(entryIds)}};
    if (!comment.isEmpty()) {
        body.insert(QStringLiteral("comment"), comment);
    }
    if (!expirationDate.isEmpty()) {
        body.insert(QStringLiteral("expirationDate"), expirationDate);
    }
    auto pending121 =
        put(statesPath(vaultId) + QStringLiteral("/checkout/batch"), createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending121);
    co_return nonEmptyArray(record);
}

QCoro::Task<std::optional<QJsonArray>> BusinessEntriesService::checkinEntriesBatch(QString vaultId,
                                                                                   QStringList entryIds) {
    const QJsonObject body{{QStringLiteral("entryIds"), QJsonArray::fromStringList(entryIds)}};
    auto pending122 =
        put(statesPath(vaultId) + QStringLiteral("/checkin/batch"), createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending122);
    co_return nonEmptyArray(record);
}

QCoro::Task<std::optional<EntryState>> BusinessEntriesService::lockEntry(QString vaultId, QString entryId,
                                                                         QJsonObject body) {
    auto pending123 = put(statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/lock"),
                          createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending123);
    co_return stateOf(record, true);
}

QCoro::Task<std::optional<EntryState>> BusinessEntriesService::unlockEntry(QString vaultId, QString entryId,
                                                                           QJsonObject body) {
    auto pending124 = put(statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/unlock"),
                          createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending124);
    co_return stateOf(record, true);
}

QCoro::Task<bool> BusinessEntriesService::openEntry(QString vaultId, DecryptedEntry* entry) {
    auto pending = setEntryOpened(std::move(vaultId), entry, true);
    const bool done = co_await std::move(pending);
    co_return done;
}

QCoro::Task<bool> BusinessEntriesService::closeEntry(QString vaultId, DecryptedEntry* entry) {
    auto pending = setEntryOpened(std::move(vaultId), entry, false);
    const bool done = co_await std::move(pending);
    co_return done;
}

QCoro::Task<bool> BusinessEntriesService::setEntryOpened(QString vaultId, DecryptedEntry* entry, bool opened) {
    const QString id = entry ? entry->id.value_or(QString()) : QString();
    const QString action = opened ? QStringLiteral("/open") : QStringLiteral("/close");
    auto pending = put(statesPath(vaultId) + QLatin1Char('/') + segment(id) + action, createHttpRequestHeader(),
                       QByteArray("\"\""));
    const ResponseRecord record = co_await std::move(pending);
    if (record.statusCode != 200) {
        co_return false;
    }
    if (entry && entry->resolvedState) {
        entry->resolvedState->isOpened = opened;
    }
    if (entry && hooks().refreshEntry) {
        hooks().refreshEntry(*entry);
    }
    co_return true;
}

QCoro::Task<bool> BusinessEntriesService::flagAsBroken(QString vaultId, QString entryId) {
    auto pending127 = put(statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/flag-as-broken"),
                          createHttpRequestHeader(), QByteArray());
    const ResponseRecord record = co_await std::move(pending127);
    co_return record.statusCode == 200;
}

QCoro::Task<bool> BusinessEntriesService::removeBrokenFlag(QString vaultId, QString entryId) {
    auto pending128 =
        deleteRequest(statesPath(vaultId) + QLatin1Char('/') + segment(entryId) + QStringLiteral("/remove-broken-flag"),
                      createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending128);
    co_return record.statusCode == 200;
}

QCoro::Task<QList<TemporaryAccessRequest>> BusinessEntriesService::getTemporaryAccess(QString vaultId,
                                                                                      QString entryId) {
    auto pending129 =
        get(accessPath(vaultId) + QStringLiteral("/entry/") + segment(entryId), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending129);
    QList<TemporaryAccessRequest> out;
    if (record.statusCode != 200) {
        co_return out;
    }
    // Requests read before an unreadable one are kept.
    for (const QJsonValue& v : QJsonDocument::fromJson(record.bodyBytes).array()) {
        try {
            if (!v.isObject()) {
                break;
            }
            out.append(TemporaryAccessRequest::fromJson(v.toObject()));
        } catch (const std::exception&) {
            break;
        }
    }
    co_return out;
}

QCoro::Task<bool> BusinessEntriesService::temporaryAccess(QString vaultId, TemporaryAccessRequest request) {
    auto pending130 = post(accessPath(vaultId), createHttpRequestHeader(), cleanedJson(request.toJson()));
    const ResponseRecord record = co_await std::move(pending130);
    co_return record.statusCode == 200;
}

QCoro::Task<bool> BusinessEntriesService::grantTemporaryAccess(QString vaultId, TemporaryAccessRequest request) {
    auto pending131 =
        post(accessPath(vaultId) + QStringLiteral("/grant"), createHttpRequestHeader(), cleanedJson(request.toJson()));
    const ResponseRecord record = co_await std::move(pending131);
    co_return record.statusCode == 200;
}

QCoro::Task<bool> BusinessEntriesService::actionOnTemporaryAccessStatus(QString vaultId, TemporaryAccessRequest request,
                                                                        bool approve) {
    const QString base = accessPath(vaultId) + QLatin1Char('/') + segment(request.id.value_or(QString()));
    if (approve) {
        auto pending132 = put(base + QStringLiteral("/approve"), createHttpRequestHeader(), request.toJsonText());
        const ResponseRecord record = co_await std::move(pending132);
        if (record.statusCode != 200) {
            log(QStringLiteral("Error editing temporary access. ") + QString::number(record.statusCode));
            co_return false;
        }
        co_return true;
    }
    auto pending133 = deleteRequest(base + QStringLiteral("/deny"), createHttpRequestHeader(), request.toJsonText());
    const ResponseRecord record = co_await std::move(pending133);
    if (record.statusCode != 200) {
        log(QStringLiteral("Error deleting temporary access. ") + QString::number(record.statusCode));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> BusinessEntriesService::cancelTemporaryAccessStatus(QString vaultId, QString requestId) {
    auto pending134 =
        deleteRequest(accessPath(vaultId) + QLatin1Char('/') + segment(requestId) + QStringLiteral("/cancel"),
                      createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending134);
    co_return record.statusCode == 200;
}

QCoro::Task<bool> BusinessEntriesService::revokeTemporaryAccessStatus(QString vaultId, QString requestId) {
    auto pending135 =
        deleteRequest(accessPath(vaultId) + QLatin1Char('/') + segment(requestId) + QStringLiteral("/revoke"),
                      createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending135);
    co_return record.statusCode == 200;
}

QCoro::Task<QList<Entry>> BusinessEntriesService::getHistory(QString vaultId, QString entryId) {
    auto pending136 = get(entryPath(vaultId, entryId, true) + QStringLiteral("/history"), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending136);
    if (record.statusCode != 200) {
        co_return QList<Entry>{};
    }
    try {
        co_return readEntryList(record.bodyBytes);
    } catch (const std::exception& e) {
        log(QStringLiteral("Unreadable history of entry ") + entryId + QStringLiteral(": ") +
            QString::fromUtf8(e.what()));
    }
    co_return QList<Entry>{};
}

QCoro::Task<bool> BusinessEntriesService::clearHistory(QString vaultId, QString entryId) {
    auto pending137 =
        deleteRequest(entryPath(vaultId, entryId, true) + QStringLiteral("/history"), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending137);
    co_return record.statusCode == 200;
}

QCoro::Task<QList<Log>> BusinessEntriesService::getEntryLogs(QString vaultId, QString entryId) {
    auto pending138 = get(entryPath(vaultId, entryId) + QStringLiteral("/logs"), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending138);
    if (record.statusCode != 200) {
        co_return QList<Log>{};
    }
    QList<Log> logs = readRecordList<Log>(record.bodyBytes, QStringLiteral("entry logs")).value_or(QList<Log>());
    QByteArray key;
    try {
        auto pending38 = organisationKey(std::nullopt);
        key = co_await std::move(pending38);
    } catch (const std::exception&) {
        key.clear();
    }
    for (Log& l : logs) {
        if (l.data) {
            l.data = key.isEmpty() ? std::nullopt : CryptoUtils::decryptData(CryptoInput(*l.data), CryptoInput(key));
        }
    }
    // Newest first; logs without a date go last.
    std::stable_sort(logs.begin(), logs.end(), [](const Log& a, const Log& b) {
        if (!a.dateTime || !b.dateTime) {
            return a.dateTime.has_value() && !b.dateTime.has_value();
        }
        return a.dateTime->microsecondsSinceEpoch() > b.dateTime->microsecondsSinceEpoch();
    });
    co_return logs;
}

// ---------------------------------------------------------------------------------------------------------
// Entry keys and secret values

QCoro::Task<QString> BusinessEntriesService::encryptPassword(QString vaultId, Entry entry,
                                                             std::optional<QString> plaintext, int kind, bool isAdd) {
    std::optional<QByteArray> key;
    if (isAdd) {
        // A new entry carries its keys; each kind is sealed with its own key, the one the reveal asks for.
        if (!plaintext) {
            co_return QString();
        }
        key = base64Key(entry.metadata ? (kind == 1 ? entry.metadata->passwordKey : entry.metadata->sensitiveKey)
                                       : std::nullopt);
    } else {
        auto pending139 =
            get(entryPath(vaultId, entry.id.value_or(QString()), true) + QLatin1Char('/') + pathOfKind(kind),
                createHttpRequestHeader());
        const ResponseRecord record = co_await std::move(pending139);
        if (record.statusCode != 200) {
            co_return QString();
        }
        const QJsonValue member = QJsonDocument::fromJson(record.bodyBytes).object().value(memberOfKind(kind));
        if (!member.isString()) {
            co_return QString();
        }
        key = base64Key(member.toString());
    }
    if (!key) {
        co_return QString();
    }
    const std::optional<QString> cipher = encryptWith(plaintext.value_or(QString()), *key);
    key->fill('\0');
    co_return cipher.value_or(QString());
}

QCoro::Task<void> BusinessEntriesService::getSetPasswordKey(DecryptedEntry* entry, QString vaultId) {
    if (!entry) {
        co_return;
    }
    if (entry->metadata && entry->metadata->passwordKey && !entry->metadata->passwordKey->isEmpty() &&
        entry->metadata->sensitiveKey && !entry->metadata->sensitiveKey->isEmpty()) {
        co_return;
    }
    auto pending39 = getEntryPasswordKeyWithPermission(vaultId, entry->id.value_or(QString()));
    const std::optional<EntryPassword> keys = co_await std::move(pending39);
    if (!entry->metadata) {
        entry->metadata.emplace();
    }
    entry->metadata->passwordKey = keys ? keys->passwordKey : std::nullopt;
    entry->metadata->sensitiveKey = keys ? keys->sensitiveKey : std::nullopt;
}

QCoro::Task<std::optional<EntryPassword>> BusinessEntriesService::getEntryPasswordKeyWithPermission(QString vaultId,
                                                                                                    QString entryId) {
    auto pending140 = get(entryPath(vaultId, entryId, true) + QStringLiteral("/password-key-permission?permission=") +
                              QString::number(kViewPasswordPermission),
                          createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending140);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    co_return readRecord<EntryPassword>(record.bodyBytes, QStringLiteral("entry keys"));
}

QCoro::Task<std::optional<QString>> BusinessEntriesService::getPasswordOrSensitiveKey(QString vaultId, QString entryId,
                                                                                      int kind) {
    auto pending141 =
        get(entryPath(vaultId, entryId, true) + QLatin1Char('/') + pathOfKind(kind), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending141);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    const QJsonValue member = QJsonDocument::fromJson(record.bodyBytes).object().value(memberOfKind(kind));
    co_return member.isString() ? std::optional(member.toString()) : std::nullopt;
}

bool BusinessEntriesService::isAlreadyDecrypted(const QString& value) {
    return !value.contains(QLatin1String("\"Data\":")) && !value.contains(QLatin1String("\"Type\":1"));
}

QCoro::Task<std::optional<QString>> BusinessEntriesService::resolvePassword(QString vaultId,
                                                                            std::optional<DecryptedEntry> entry,
                                                                            std::optional<QString> value,
                                                                            ResolveOptions options) {
    const bool fromCache = hooks().useCacheForReads && hooks().useCacheForReads();
    if (!value || value->isEmpty()) {
        co_return std::nullopt;
    }
    if (isAlreadyDecrypted(*value)) {
        co_return value;
    }
    const QString who = entry && entry->metadata && entry->metadata->name ? *entry->metadata->name
                                                                          : options.entryId.value_or(QString());
    const QJsonValue parsed = StringHelper::jsonDecodeSafe(*value);
    if (!parsed.isObject()) {
        log(QStringLiteral("Failed to parse sensitive data JSON for entry ") + who);
        co_return std::nullopt;
    }
    const QJsonObject wrapper = parsed.toObject();
    const QJsonValue dataValue = wrapper.value(QStringLiteral("Data"));
    if (dataValue.isNull() || dataValue.isUndefined()) {
        co_return value;
    }
    const int kind =
        wrapper.value(QStringLiteral("Type")).isDouble() ? wrapper.value(QStringLiteral("Type")).toInt() : 0;
    CryptoInput cipher;
    if (dataValue.isArray()) {
        QByteArray bytes;
        for (const QJsonValue& b : dataValue.toArray()) {
            bytes.append(char(b.toInt()));
        }
        cipher = CryptoInput(bytes);
    } else {
        cipher = CryptoInput(dataValue.toString());
    }
    const auto decryptWith = [&](const QByteArray& key) {
        return CryptoUtils::decryptData(cipher, CryptoInput(key)).value_or(QString());
    };

    if (fromCache || (entry && entry->isFromTemplate)) {
        if (kind != 0 && kind != 1) {
            co_return QString();
        }
        const std::optional<QString> keyText =
            entry && entry->metadata ? (kind == 0 ? entry->metadata->sensitiveKey : entry->metadata->passwordKey)
                                     : std::nullopt;
        const std::optional<QByteArray> key = base64Key(keyText);
        if (!key) {
            co_return QString();
        }
        co_return decryptWith(*key);
    }

    const QString member = memberOfKind(kind);
    const QString path = options.permission ? QStringLiteral("password-key-permission?permission=") +
                                                  QString::number(*options.permission)
                                            : pathOfKind(kind);
    const QString entryId = entry && entry->id ? *entry->id : options.entryId.value_or(QString());
    QJsonObject answer;
    if (options.promptResponse) {
        answer = StringHelper::jsonDecodeSafe(*options.promptResponse).toObject();
    } else {
        auto pending142 = get(entryPath(vaultId, entryId, true) + QLatin1Char('/') + path, createHttpRequestHeader(),
                              targetOf(options.app));
        const ResponseRecord record = co_await std::move(pending142);
        // The answer is read whatever its status: a refusal carries no key member.
        if (!record.bodyBytes.isEmpty()) {
            answer = StringHelper::jsonDecodeSafe(record.body()).toObject();
        }
    }
    const std::optional<QByteArray> key = base64Key(answer.value(member).toString());
    if (!key) {
        log((options.promptResponse ? QStringLiteral("Prompt response missing key '")
                                    : QStringLiteral("Response missing key '")) +
            member + QStringLiteral("' for entry ") + who);
        co_return std::nullopt;
    }
    co_return decryptWith(*key);
}

QCoro::Task<std::optional<QString>> BusinessEntriesService::resolveSensitiveHistory(QString vaultId, QString entryId,
                                                                                    QString versionId,
                                                                                    std::optional<QString> value) {
    if (!value || value->isEmpty()) {
        co_return std::nullopt;
    }
    const QJsonObject wrapper = StringHelper::jsonDecodeSafe(*value).toObject();
    if (!wrapper.contains(QStringLiteral("Type")) || !wrapper.contains(QStringLiteral("Data"))) {
        co_return std::nullopt;
    }
    const int kind = wrapper.value(QStringLiteral("Type")).toInt() == 1 ? 1 : 0;
    auto pending143 = get(entryPath(vaultId, entryId, true) + QStringLiteral("/history/") + segment(versionId) +
                              QLatin1Char('/') + pathOfKind(kind),
                          createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending143);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    const std::optional<QByteArray> key =
        base64Key(QJsonDocument::fromJson(record.bodyBytes).object().value(memberOfKind(kind)).toString());
    if (!key) {
        co_return std::nullopt;
    }
    co_return CryptoUtils::decryptData(CryptoInput(wrapper.value(QStringLiteral("Data")).toString()),
                                       CryptoInput(*key));
}

std::optional<QString> BusinessEntriesService::decryptPrivateKeyData(const DecryptedEntry& entry,
                                                                     const std::optional<QString>& value) {
    const std::optional<QString> passwordKey = entry.metadata ? entry.metadata->passwordKey : std::nullopt;
    const std::optional<QString> sensitiveKey = entry.metadata ? entry.metadata->sensitiveKey : std::nullopt;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            return CryptoUtils::decryptPasswordValue(value, passwordKey, sensitiveKey);
        } catch (const std::exception&) {
            continue;
        }
    }
    return value;
}

QCoro::Task<bool> BusinessEntriesService::sendLogsAfterReveal(QString vaultId, QString entryId, bool isCopy,
                                                              bool isSensitive,
                                                              std::optional<BusinessApplicationInfo> app) {
    if (vaultId.isEmpty() || entryId.isEmpty()) {
        co_return false;
    }
    const auto flag = [](bool b) {
        return b ? QStringLiteral("true") : QStringLiteral("false");
    };
    auto pending144 = post(entryPath(vaultId, entryId, true) + QStringLiteral("/show-password?isCopy=") + flag(isCopy) +
                               QStringLiteral("&isSensitive=") + flag(isSensitive),
                           createHttpRequestHeader(), QByteArray(), targetOf(app));
    const ResponseRecord record = co_await std::move(pending144);
    co_return record.statusCode == 200;
}

QCoro::Task<std::optional<QString>> BusinessEntriesService::sendConnectionLogEntity(QString vaultId, QString entryId,
                                                                                    cm::ConnectionLogEntity logEntity) {
    if (entryId.isEmpty()) {
        co_return std::nullopt;
    }
    auto pending40 = organisationKey(std::nullopt);
    const QByteArray key = co_await std::move(pending40);
    const std::optional<QString> sealed = encryptWith(QString::fromUtf8(logEntity.toJsonText()), key);
    if (!sealed) {
        co_return std::nullopt;
    }
    const QJsonObject body{{QStringLiteral("connectionLogEntityData"), *sealed},
                           {QStringLiteral("permissonType"), kViewPasswordPermission}};
    auto pending145 = post(entryPath(vaultId, entryId) + QStringLiteral("/password-key-permission-with-prompt"),
                           createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending145);
    if (record.statusCode != 200) {
        co_return std::nullopt;
    }
    co_return record.body();
}

// ---------------------------------------------------------------------------------------------------------
// Favourites and dictionaries

QCoro::Task<bool> BusinessEntriesService::saveFavorite(QList<cm::FavoriteFolder> folders) {
    const QString cacheId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::optional<QString> userId;
    if (hooks().currentUserId) {
        auto pending41 = hooks().currentUserId(std::nullopt);
        userId = co_await std::move(pending41);
    }
    const auto failed = [&] {
        // The folder names and entry ids are the document's plaintext: only their count is logged.
        log(QStringLiteral("Error saving favorite: ") + QString::number(folders.size()) +
            QStringLiteral(" folder(s). (") + QLatin1String(kBasePath) + QStringLiteral("/favorites)"));
        return false;
    };
    QByteArray key;
    try {
        auto pending42 = organisationKey(std::nullopt);
        key = co_await std::move(pending42);
    } catch (const std::exception&) {
        co_return failed();
    }
    QJsonArray list;
    for (const cm::FavoriteFolder& folder : folders) {
        list.append(QJsonDocument::fromJson(folder.toJsonText()).object());
    }
    const QJsonObject container{{QStringLiteral("CacheID"), cacheId},
                                {QStringLiteral("Folders"), list},
                                {QStringLiteral("UnknownProperties"), QJsonValue::Null}};
    const std::optional<QString> data = encryptWith(QString::fromUtf8(compact(container)), key);
    key.fill('\0');
    if (!data) {
        co_return failed();
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const QJsonObject audit{{QStringLiteral("createdBy"), userId.value_or(QString())},
                            {QStringLiteral("createdDate"), now},
                            {QStringLiteral("createdOn"), 10},
                            {QStringLiteral("modifiedBy"), userId.value_or(QString())},
                            {QStringLiteral("modifiedDate"), now},
                            {QStringLiteral("modifiedOn"), 10}};
    const QJsonObject body{{QStringLiteral("audit"), audit},
                           {QStringLiteral("data"), *data},
                           {QStringLiteral("isTrusted"), QJsonValue::Null},
                           {QStringLiteral("rawData"), QJsonValue::Null}};
    auto pending146 = put(QStringLiteral("/favorites"), createHttpRequestHeader(), compact(body));
    const ResponseRecord record = co_await std::move(pending146);
    if (record.statusCode != 200) {
        co_return failed();
    }
    co_return true;
}

QCoro::Task<std::optional<QList<cm::FavoriteFolder>>>
BusinessEntriesService::getFavorites(std::optional<BusinessApplicationInfo> app) {
    auto pending147 = get(QStringLiteral("/favorites"), createHttpRequestHeader(), targetOf(app));
    const ResponseRecord record = co_await std::move(pending147);
    if (record.statusCode != 200) {
        log(QStringLiteral("Error getting favorites. (") + QLatin1String(kBasePath) + QStringLiteral("/favorites)"));
        co_return std::nullopt;
    }
    if (record.bodyBytes.isEmpty()) {
        co_return QList<cm::FavoriteFolder>{};
    }
    QList<cm::FavoriteFolder> folders;
    try {
        const QJsonObject outer = StringHelper::jsonDecodeSafe(QString::fromLatin1(record.bodyBytes)).toObject();
        if (!outer.contains(QStringLiteral("data"))) {
            co_return folders;
        }
        auto pending43 = organisationKey(app);
        const QByteArray key = co_await std::move(pending43);
        const QString plaintext =
            CryptoUtils::decryptData(CryptoInput(outer.value(QStringLiteral("data")).toString()), CryptoInput(key))
                .value_or(QString());
        if (plaintext.isEmpty()) {
            co_return folders;
        }
        const QJsonValue content = StringHelper::jsonDecodeSafe(plaintext);
        if (!content.isObject()) {
            throw std::runtime_error("the document is not a JSON object");
        }
        for (const QJsonValue& v : content.toObject().value(QStringLiteral("Folders")).toArray()) {
            if (!v.isObject()) {
                continue;
            }
            const QJsonObject o = v.toObject();
            cm::FavoriteFolder folder;
            cm::RecordList payloads;
            for (const QJsonValue& p : o.value(QStringLiteral("Payloads")).toArray()) {
                if (!p.isObject()) {
                    continue;
                }
                try {
                    payloads.append(cm::FavoriteItemPayload::fromJson(p.toObject()));
                } catch (const std::exception& e) {
                    log(QStringLiteral("Skipping unreadable favorite payload ") +
                        p.toObject().value(QStringLiteral("ID")).toVariant().toString() + QStringLiteral(": ") +
                        QString::fromUtf8(e.what()));
                }
            }
            folder.setPayloads(std::move(payloads));
            if (o.value(QStringLiteral("IDList")).isString()) {
                folder.setIdList(o.value(QStringLiteral("IDList")).toString());
            }
            if (o.value(QStringLiteral("IDs")).isArray()) {
                cm::TextList ids;
                for (const QJsonValue& id : o.value(QStringLiteral("IDs")).toArray()) {
                    if (id.isString()) {
                        ids.append(id.toString());
                    }
                }
                folder.setIDs(std::move(ids));
            }
            folder.setName(o.value(QStringLiteral("Name")).toString());
            folders.append(std::move(folder));
        }
    } catch (const std::exception& e) {
        log(QStringLiteral("Error decrypt/decode favorites. : ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    co_return folders;
}

QCoro::Task<QList<PassphraseDictionary>> BusinessEntriesService::getDictionaries() {
    auto pending148 = get(QStringLiteral("/passphrase-dictionary"), createHttpRequestHeader());
    const ResponseRecord record = co_await std::move(pending148);
    if (record.statusCode != 200 || record.bodyBytes.isEmpty()) {
        co_return QList<PassphraseDictionary>{};
    }
    co_return readRecordList<PassphraseDictionary>(record.bodyBytes, QStringLiteral("passphrase dictionaries"))
        .value_or(QList<PassphraseDictionary>());
}

QCoro::Task<QStringList> BusinessEntriesService::getDictionaryFile(QString dictionaryId, bool plain) {
    auto pending149 = get(QStringLiteral("/passphrase-dictionary/") + segment(dictionaryId) + QStringLiteral("/file"),
                          createHttpRequestHeader(true));
    const ResponseRecord record = co_await std::move(pending149);
    if (record.statusCode != 200 || record.bodyBytes.isEmpty()) {
        co_return QStringList{};
    }
    QString text;
    if (plain) {
        text = QString::fromUtf8(record.bodyBytes);
    } else {
        auto pending44 = organisationKey(std::nullopt);
        const QByteArray key = co_await std::move(pending44);
        const std::optional<QByteArray> words =
            CryptoUtils::decryptDataBytes(CryptoInput(record.bodyBytes), CryptoInput(key));
        text = QString::fromUtf8(words ? *words : record.bodyBytes);
    }
    co_return text.split(QLatin1Char('\n'));
}

} // namespace strovane::biz
