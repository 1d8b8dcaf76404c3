#include "services/business/business_entries_parsing.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "model/connection/enum_meta.h"
#include "model/connection/generated/connection_events.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/json_reader.h"

#include <QCoro/QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtConcurrent>

#include <sodium.h>

namespace strovane::biz::entries_parsing {

namespace {

const QString kRootName = QStringLiteral("[Root]");

// A worker's answer: a value or the text of its failure (nothing is thrown across threads).
template <class T> struct Outcome {
    std::optional<T> value;
    QString error;
};

template <class T, class F> Outcome<T> capture(F&& work) {
    try {
        return Outcome<T>{std::optional<T>(work()), QString()};
    } catch (const std::exception& e) {
        return Outcome<T>{std::nullopt, QString::fromUtf8(e.what())};
    }
}

void wipe(QByteArray& bytes) {
    if (!bytes.isEmpty()) {
        sodium_memzero(bytes.data(), size_t(bytes.size()));
    }
}

// The text of a JSON string span; throws for any other value.
QString stringAt(cm::JsonReader& r, const char* what) {
    const cm::JsonSpan span = r.skipValue();
    if (span.empty() || span.first() != '"') {
        r.fail(what);
    }
    return cm::JsonReader::decodeString(span);
}

// Appends each entry of the object {any: {"entry": entry}} at the cursor.
void readEntriesObject(cm::JsonReader& r, QList<Entry>& out) {
    std::string scratch;
    if (r.peek() != '{') {
        r.fail("\"entries\" is not an object");
    }
    r.expect('{');
    if (r.tryConsume('}')) {
        return;
    }
    do {
        r.readKey(scratch);
        r.expect(':');
        if (r.peek() != '{') {
            r.fail("an entries value is not an object");
        }
        r.expect('{');
        bool found = false;
        if (!r.tryConsume('}')) {
            do {
                const std::string_view key = r.readKey(scratch);
                r.expect(':');
                if (key == "entry" && r.peek() == '{') {
                    out.append(Entry::readFrom(r, 2));
                    found = true;
                } else {
                    r.skipValue();
                }
            } while (r.tryConsume(','));
            r.expect('}');
        }
        if (!found) {
            r.fail("an entries value has no \"entry\" object");
        }
    } while (r.tryConsume(','));
    r.expect('}');
}

QJsonValue tolerantParse(const QByteArray& body) {
    return StringHelper::jsonDecodeSafe(QString::fromUtf8(body));
}

} // namespace

QList<std::pair<qsizetype, qsizetype>> chunkUp(qsizetype count, qsizetype size) {
    QList<std::pair<qsizetype, qsizetype>> out;
    for (qsizetype b = 0; b < count; b += size) {
        out.append({b, std::min(count, b + size)});
    }
    return out;
}

ItemSpans scanItems(const QByteArray& body) {
    ItemSpans out{body, {}};
    try {
        const char* begin = body.constData();
        cm::JsonReader r(begin, begin + body.size());
        if (r.peek() != '[') {
            throw EntriesParseError(QStringLiteral("the answer is not a JSON array"));
        }
        r.expect('[');
        if (!r.tryConsume(']')) {
            do {
                r.skipWs();
                const cm::JsonSpan span = r.skipValue();
                out.items.append({span.begin - begin, span.end - begin});
            } while (r.tryConsume(','));
            r.expect(']');
        }
        if (!r.atEnd()) {
            r.fail("text after the array");
        }
    } catch (const EntriesParseError&) {
        throw;
    } catch (const std::exception& e) {
        throw EntriesParseError(QString::fromUtf8(e.what()));
    }
    return out;
}

VaultEntriesMap parseVaultEntriesBatch(const ItemSpans& spans, qsizetype begin, qsizetype end) {
    VaultEntriesMap out;
    std::string scratch;
    const char* base = spans.body.constData();
    for (qsizetype i = begin; i < end; ++i) {
        const auto [from, to] = spans.items.at(i);
        try {
            cm::JsonReader r(base + from, base + to);
            if (r.peek() != '{') {
                throw EntriesParseError(QStringLiteral("item ") + QString::number(i) +
                                        QStringLiteral(" is not an object"));
            }
            r.expect('{');
            std::optional<QString> vaultId;
            std::optional<QList<Entry>> entries;
            if (!r.tryConsume('}')) {
                do {
                    const std::string_view key = r.readKey(scratch);
                    r.expect(':');
                    if (key == "vaultId") {
                        vaultId = stringAt(r, "\"vaultId\" is not a text");
                    } else if (key == "entries") {
                        entries.emplace();
                        readEntriesObject(r, *entries);
                    } else {
                        r.skipValue();
                    }
                } while (r.tryConsume(','));
                r.expect('}');
            }
            if (!vaultId || !entries) {
                throw EntriesParseError(QStringLiteral("item ") + QString::number(i) +
                                        QStringLiteral(" lacks \"vaultId\" or \"entries\""));
            }
            out.insert(*vaultId, std::move(*entries));
        } catch (const EntriesParseError&) {
            throw;
        } catch (const std::exception& e) {
            throw EntriesParseError(QStringLiteral("item ") + QString::number(i) + QStringLiteral(": ") +
                                    QString::fromUtf8(e.what()));
        }
    }
    return out;
}

QCoro::Task<VaultEntriesMap> processStreamed(QByteArray body, QThreadPool* pool) {
    struct First {
        std::shared_ptr<const ItemSpans> spans;
        std::optional<VaultEntriesMap> whole; // set when one slice was parsed in place
    };
    QFuture<Outcome<First>> firstFuture = QtConcurrent::run(pool, [bytes = std::move(body)] {
        return capture<First>([&] {
            auto spans = std::make_shared<const ItemSpans>(scanItems(bytes));
            First first{spans, std::nullopt};
            if (spans->items.size() <= kSliceSize) {
                first.whole = parseVaultEntriesBatch(*spans, 0, spans->items.size());
            }
            return first;
        });
    });
    Outcome<First> first = co_await firstFuture;
    if (!first.value) {
        throw EntriesParseError(first.error);
    }
    if (first.value->whole) {
        VaultEntriesMap whole = std::move(*first.value->whole);
        co_return whole;
    }
    // Every slice starts at once; results are taken in slice order, so the lists keep the answer's order.
    const std::shared_ptr<const ItemSpans> spans = first.value->spans;
    QList<QFuture<Outcome<VaultEntriesMap>>> futures;
    for (const auto& [b, e] : chunkUp(spans->items.size())) {
        futures.append(QtConcurrent::run(pool, [spans, b = b, e = e] {
            return capture<VaultEntriesMap>([&] { return parseVaultEntriesBatch(*spans, b, e); });
        }));
    }
    VaultEntriesMap merged;
    QString error;
    for (QFuture<Outcome<VaultEntriesMap>>& f : futures) {
        Outcome<VaultEntriesMap> part = co_await f;
        if (!part.value) {
            if (error.isEmpty()) {
                error = part.error;
            }
            continue;
        }
        for (auto& [vaultId, list] : *part.value) {
            if (QList<Entry>* gathered = merged.find(vaultId)) {
                gathered->append(std::move(list));
            } else {
                merged.insert(vaultId, std::move(list));
            }
        }
    }
    if (!error.isEmpty()) {
        throw EntriesParseError(error);
    }
    co_return merged;
}

LightBatchResult parseVaultEntriesResponseLight(const QByteArray& body) {
    const QJsonValue parsed = tolerantParse(body);
    if (!parsed.isArray()) {
        throw EntriesParseError(QStringLiteral("the light answer is not a JSON array"));
    }
    LightBatchResult out;
    for (const QJsonValue& itemValue : parsed.toArray()) {
        const QJsonObject item = itemValue.toObject();
        const QJsonValue vaultId = item.value(QStringLiteral("vaultId"));
        const QJsonValue entries = item.value(QStringLiteral("entries"));
        if (!itemValue.isObject() || !vaultId.isString() || !entries.isArray()) {
            continue;
        }
        QList<LightEntry> light;
        QList<QJsonObject> raw;
        for (const QJsonValue& e : entries.toArray()) {
            const QJsonObject entry = e.toObject();
            const QJsonValue id = entry.value(QStringLiteral("id"));
            if (!e.isObject() || !id.isString()) {
                continue;
            }
            const QJsonValue metadata = entry.value(QStringLiteral("metadata"));
            std::optional<QString> name;
            if (metadata.isObject() && metadata.toObject().value(QStringLiteral("name")).isString()) {
                name = metadata.toObject().value(QStringLiteral("name")).toString();
            }
            light.append(LightEntry{id.toString(), entry.value(QStringLiteral("data")).toString(), name});
            raw.append(entry);
        }
        out.lightEntries.insert(vaultId.toString(), std::move(light));
        out.rawJsonByVault.insert(vaultId.toString(), std::move(raw));
    }
    return out;
}

Entry searchEntryFromJson(const QJsonObject& object) {
    const QJsonValue audit = object.value(QStringLiteral("audit"));
    const QJsonValue metadata = object.value(QStringLiteral("metadata"));
    if (!audit.isObject() || !metadata.isObject()) {
        throw EntriesParseError(QStringLiteral("a search result lacks \"audit\" or \"metadata\""));
    }
    for (const QString& key : {QStringLiteral("createdDate"), QStringLiteral("modifiedDate")}) {
        if (!audit.toObject().value(key).isString()) {
            throw EntriesParseError(QStringLiteral("a search result's audit lacks \"") + key + QLatin1Char('"'));
        }
    }
    QJsonObject reduced{{QStringLiteral("audit"), audit}, {QStringLiteral("metadata"), metadata}};
    for (const QString& key : {QStringLiteral("id"), QStringLiteral("data")}) {
        if (object.contains(key)) {
            reduced.insert(key, object.value(key));
        }
    }
    try {
        Entry entry = Entry::fromJson(reduced);
        if (!entry.audit || !entry.audit->createdDate || !entry.audit->modifiedDate) {
            throw EntriesParseError(QStringLiteral("a search result's dates do not parse"));
        }
        return entry;
    } catch (const EntriesParseError&) {
        throw;
    } catch (const std::exception& e) {
        throw EntriesParseError(QString::fromUtf8(e.what()));
    }
}

QList<ParsedVaultResult> parseSearchStreamedResponse(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) {
        throw EntriesParseError(QStringLiteral("the search answer is not a JSON array"));
    }
    QList<ParsedVaultResult> out;
    for (const QJsonValue& itemValue : doc.array()) {
        const QJsonObject item = itemValue.toObject();
        const QJsonValue vaultId = item.value(QStringLiteral("vaultId"));
        const QJsonValue results = item.value(QStringLiteral("results"));
        if (!vaultId.isString() || !results.isArray()) {
            continue;
        }
        ParsedVaultResult parsed{vaultId.toString(), {}};
        for (const QJsonValue& r : results.toArray()) {
            const QJsonObject object = r.toObject();
            if (object.value(QStringLiteral("metadata")).toObject().value(QStringLiteral("name")).toString() ==
                kRootName) {
                continue;
            }
            parsed.entries.append(searchEntryFromJson(object));
        }
        out.append(std::move(parsed));
    }
    return out;
}

QList<std::optional<QString>> decryptRange(const QList<Entry>& entries, qsizetype begin, qsizetype end,
                                           const QByteArray& key) {
    QByteArray own(key.constData(), key.size()); // a private copy, wiped below
    QList<std::optional<QString>> out;
    out.reserve(end - begin);
    try {
        for (qsizetype i = begin; i < end; ++i) {
            const Entry& entry = entries.at(i);
            out.append(entry.id ? CryptoUtils::decryptDataDesktopSync(entry.data, own) : std::nullopt);
        }
    } catch (...) {
        wipe(own);
        throw;
    }
    wipe(own);
    return out;
}

DecryptedEntry buildDecryptedEntryFromResult(const Entry& entry, const std::optional<QString>& plaintext,
                                             const QList<EntryState>* states, QStringList* logLines) {
    DecryptedEntry out;
    if (states) {
        for (const EntryState& s : *states) {
            if (s.entryId == entry.id) {
                out.resolvedState = std::make_shared<EntryState>(s);
                break;
            }
        }
    }
    out.id = entry.id;
    out.audit = entry.audit;
    out.data = entry.data;
    out.metadata = entry.metadata;
    out.sensitiveKey = entry.sensitiveKey;
    out.passwordKey = entry.passwordKey;
    out.aggregatedUserPermissions = entry.aggregatedUserPermissions;
    out.aggregatedUserTemporaryPermissions = entry.aggregatedUserTemporaryPermissions;
    out.offlineCreationDate = entry.offlineCreationDate;
    if (!plaintext) {
        out.connection = cm::Connection();
        return out;
    }
    // Objects go straight to the connection reader; anything else is judged by the tolerant reader.
    const QByteArray utf8 = plaintext->toUtf8();
    cm::JsonReader probe(utf8.constData(), utf8.constData() + utf8.size());
    bool emptyObject = false;
    if (probe.peek() == '{') {
        probe.expect('{');
        emptyObject = probe.peek() == '}';
    } else {
        const QJsonValue value = StringHelper::jsonDecodeSafe(*plaintext);
        if (!value.isNull() && !value.isUndefined() && !value.isObject()) {
            throw EntriesParseError(QStringLiteral("the plaintext is not a JSON object"));
        }
        emptyObject = true; // absent or empty
        if (value.isObject() && !value.toObject().isEmpty()) {
            emptyObject = false;
        }
    }
    if (emptyObject) {
        out.unhealthyFlags = 1;
        return out;
    }
    try {
        cm::Connection connection = cm::Connection::fromJson(QByteArrayView(utf8));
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
        const QString name = entry.metadata ? entry.metadata->name.value_or(QString()) : QString();
        if (logLines) {
            logLines->append(QStringLiteral("Error parsing connection for entry '") + name + QStringLiteral("': ") +
                             QString::fromUtf8(e.what()));
        }
        out.connection = cm::Connection();
    }
    return out;
}

BulkBuildResult buildRange(const QList<Entry>& entries, const QList<std::optional<QString>>& plaintexts,
                           qsizetype begin, qsizetype end, const std::shared_ptr<const QList<EntryState>>& states) {
    BulkBuildResult out;
    out.entries.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i) {
        const Entry& entry = entries.at(i);
        if (!entry.id) {
            out.logLines.append(QStringLiteral("Warning: Entry has null ID, skipping"));
            continue;
        }
        try {
            out.entries.append(
                buildDecryptedEntryFromResult(entry, plaintexts.value(i - begin), states.get(), &out.logLines));
        } catch (const std::exception& e) {
            out.logLines.append(QStringLiteral("Unexpected error processing entry '") + *entry.id +
                                QStringLiteral("': ") + QString::fromUtf8(e.what()) + QLatin1Char('\n'));
        }
    }
    return out;
}

} // namespace strovane::biz::entries_parsing
