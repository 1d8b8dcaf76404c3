#pragma once

#include "model/connection/record.h"

#include <span>

namespace strovane::cm {

// What the resolved view of one record carries, as the schema states it: the record's own text fields
// less the ones left out, then its own nested records and record lists; indices into the record's
// fields, in written order.
struct ResolveTable {
    const RecordMeta* meta;
    const quint16* carried;
    quint16 carriedCount;
    // Builds an empty view (the record's Resolved class); null for the whole connection, whose view
    // is written by hand.
    Record* (*createView)();
};

// Every stated view (generated).
std::span<const ResolveTable> resolveTables();

} // namespace strovane::cm
