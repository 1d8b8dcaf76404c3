#pragma once

// Turns a server vault's raw entry list into entries, and entries into decrypted entries with their parsed
// connection. The decoding runs on the worker pool; decrypt-and-build may split the list into ordered chunks.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry.h"

#include <QCoro/QCoroTask>
#include <QThreadPool>

#include <optional>

namespace strovane::zorv {

class ZorvEntriesParser {
public:
    // Decodes the JSON array on a worker; empty for anything that is not an array.
    static QCoro::Task<QList<biz::Entry>> parseInBackground(QByteArray json, QThreadPool* pool = nullptr);
    // The entries of the array, in order; a malformed element ends the list, keeping those before it (one log line).
    static QList<biz::Entry> decodeAndParseJson(QByteArrayView json);

    // `encrypted`: the entries' data is encrypted with the local key (read from the offline store), and all of it
    // is decrypted in one all-or-nothing batch; otherwise the data is the entry's plain JSON and is read directly.
    // Items whose building failed are nothing. `workers` > 1 splits the list into that many ordered chunks.
    static QList<std::optional<biz::DecryptedEntry>> parseDecryptedEntries(const QList<biz::Entry>& entries,
                                                                           const std::optional<QByteArray>& key,
                                                                           bool encrypted, int workers = 1,
                                                                           QThreadPool* pool = nullptr);
    static QCoro::Task<QList<std::optional<biz::DecryptedEntry>>>
    parseDecryptedEntriesInBackground(QList<biz::Entry> entries, std::optional<QByteArray> key, bool encrypted,
                                      QThreadPool* pool = nullptr);

    static biz::DecryptedEntry buildDecryptedEntryFromResult(const biz::Entry& entry,
                                                             const std::optional<QString>& data);
};

} // namespace strovane::zorv
