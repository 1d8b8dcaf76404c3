#pragma once

#include "model/business/decrypted_entry.h"

#include <QString>

#include <optional>

namespace strovane {

// Texts that sum up a group of an entry's fields, so an overview list rebuilds its rows only when
// the group changed. Items are separated by U+0000, fields of an item by U+0001; an absent value
// is written "null".
class OverviewFieldSignatures {
public:
    OverviewFieldSignatures() = delete;

    static QString alarms(const biz::DecryptedEntry* entry);
    static QString doorCodes(const biz::DecryptedEntry* entry);
    static QString others(const biz::DecryptedEntry* entry);
    static QString customFields(const biz::DecryptedEntry* entry);
};

// Whether the program shows and handles an entry's type itself. A credential entry without a
// credential type gets the type Default.
struct SupportedEntryTypes {
    static bool isEntrySupported(biz::DecryptedEntry& entry);
};

} // namespace strovane
