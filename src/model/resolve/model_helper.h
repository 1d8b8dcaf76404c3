#pragma once

#include "model/resolve/entry_resolver.h"

#include <optional>

namespace strovane::biz {

// The rules the resolved views apply to their fields.
struct ModelHelper {
    // A view's text: null without an entry and for a null or empty source text; otherwise the
    // source text with its variables resolved for the entry.
    static std::optional<QString> defineConnectionFieldResolver(const ResolvableEntry* entry,
                                                                const std::optional<QString>& source);
};

} // namespace strovane::biz
