#pragma once

// Parsing of the cloud answers that hold the entries of many vaults, and bulk decryption of entries.
// Everything here runs on any thread over plain values: worker tasks get bytes (implicitly shared,
// read only) and give back plain maps and lists; nothing logs from a worker, failures come back as
// values or as EntriesParseError on the awaiting thread.

#include "model/business/camel_json.h"
#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry.h"
#include "model/business/generated/entry_state.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QThreadPool>

#include <stdexcept>

namespace strovane::biz {

// Entries per vault id, in the order the vaults first appeared.
using VaultEntriesMap = OrderedMap<QList<Entry>>;

struct LightBatchResult {
    OrderedMap<QList<LightEntry>> lightEntries;
    OrderedMap<QList<QJsonObject>> rawJsonByVault;
};

// One vault of a search answer in the list form, without its root entry.
struct ParsedVaultResult {
    QString vaultId;
    QList<Entry> entries;
};

// An answer that could not be parsed; reaches the caller of the operation that read it.
class EntriesParseError : public std::runtime_error {
public:
    explicit EntriesParseError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// What a bulk build gives back: the entries in input order, and the log lines to write (in order) on the
// calling thread.
struct BulkBuildResult {
    QList<DecryptedEntry> entries;
    QStringList logLines;
};

namespace entries_parsing {

constexpr qsizetype kSliceSize = 200;
constexpr qsizetype kVaultBatchSize = 16;

// Consecutive [begin, end) ranges of at most `size` (450 items give 200, 200 and 50).
QList<std::pair<qsizetype, qsizetype>> chunkUp(qsizetype count, qsizetype size = kSliceSize);

// A strict JSON array checked whole, with the byte span of each of its items.
struct ItemSpans {
    QByteArray body;
    QList<std::pair<qsizetype, qsizetype>> items;
};
// Throws EntriesParseError when the body is not one well-formed JSON array.
ItemSpans scanItems(const QByteArray& body);

// Items [begin, end) of the streamed answer: {"vaultId": text, "entries": {any: {"entry": entry}}}. Within
// the range a later item of a vault replaces the earlier list. Throws EntriesParseError.
VaultEntriesMap parseVaultEntriesBatch(const ItemSpans& spans, qsizetype begin, qsizetype end);

// The whole streamed answer: scanned on the pool, then parsed in slices of 200 items, one pool task per
// slice (one slice is parsed in the scanning task); slices are joined in order. Throws EntriesParseError.
QCoro::Task<VaultEntriesMap> processStreamed(QByteArray body, QThreadPool* pool);

// The light answer of the batched fetch; malformed items and entries are skipped. Throws EntriesParseError
// when the body is not an array.
LightBatchResult parseVaultEntriesResponseLight(const QByteArray& body);

// The list form of a search answer; "[Root]" entries are left out. Throws EntriesParseError.
QList<ParsedVaultResult> parseSearchStreamedResponse(const QByteArray& body);

// An entry of a search answer, from its "id", "audit", "data" and "metadata" only; "audit" with
// "createdDate" and "modifiedDate", and "metadata", are required. Throws EntriesParseError.
Entry searchEntryFromJson(const QJsonObject& object);

// Decrypted entries of [begin, end) of `entries`: `plaintexts` (from `begin` on) gives each plaintext (none when it did
// not decrypt); see BusinessEntriesService::buildDecryptedEntries for the rules.
BulkBuildResult buildRange(const QList<Entry>& entries, const QList<std::optional<QString>>& plaintexts,
                           qsizetype begin, qsizetype end, const std::shared_ptr<const QList<EntryState>>& states);

// One entry's decrypted form from its plaintext; throws when the plaintext is JSON but no object.
DecryptedEntry buildDecryptedEntryFromResult(const Entry& entry, const std::optional<QString>& plaintext,
                                             const QList<EntryState>* states, QStringList* logLines);

// Decrypts [begin, end) with a copy of the key that is wiped afterwards. Throws CryptoError for data that
// is no Base64 (the whole bulk decryption then counts as failed).
QList<std::optional<QString>> decryptRange(const QList<Entry>& entries, qsizetype begin, qsizetype end,
                                           const QByteArray& key);

} // namespace entries_parsing
} // namespace strovane::biz
