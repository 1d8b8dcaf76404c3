#pragma once

// Resolved views: the copy of a connection-model record in which every carried text holds its value
// with the variables replaced for one entry, and every carried nested record or list element is
// itself replaced by its view. Everything else of the record (identifiers left out, flags, numbers,
// enumerations, dates, lists of plain values, unknown properties, inherited fields) is null.

#include "model/resolve/entry_resolver.h"
#include "model/resolve/resolve_table.h"

#include <memory>
#include <vector>

namespace strovane::biz {

// The view of `source` for `entry`: a new record of the source's own type (its Resolved class), or of `type` with every
// field null when `source` is null. Without an entry its texts and nested records are null and its
// lists keep copies of the source's elements. A nested record whose view carries no text and whose
// source holds none of the carried records or lists is null in the view; the nested records of that
// view are resolved after the test, so one may end null inside a kept view. List elements are
// replaced one for one, a null element by a view whose fields are all null. A whole connection nested
// in a view (list elements, a jump command's parent) becomes an unresolved copy of its carried fields.
std::unique_ptr<cm::Record> resolvedView(const cm::Record* source, const cm::RecordMeta& type,
                                         const ResolvableEntry* entry);

// Fills `view` (empty) with what `table` carries of `source`, resolved for `entry` (see above);
// answers whether the view is kept where it stands as a nested record.
bool fillResolvedView(const cm::FieldStore& source, const cm::ResolveTable& table, cm::FieldStore& view,
                      const ResolvableEntry* entry);

// The carried fields of a stated view by storage slot (null where the view carries nothing).
const std::vector<const cm::FieldMeta*>& carriedById(const cm::ResolveTable& table);

// The stated view of a record type, or null when the schema states none.
const cm::ResolveTable* resolveTableOf(const cm::RecordMeta& meta);

} // namespace strovane::biz
