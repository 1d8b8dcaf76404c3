#pragma once

// The resolved view of a whole connection.

#include "model/connection/generated/connection.h"
#include "model/resolve/entry_resolver.h"

namespace strovane::biz {

// A Connection that holds what its view carries: the 113 texts that name no identifier, the host's
// one-time-password settings, the 119 payload records and the Children and TemplateGroup lists.
// Every other field (identifiers, connection type, flags, numbers, enumerations, dates, the other
// lists, UnknownProperties) is null. Building one copies the source unresolved; init() resolves it.
class ResolvedConnection : public cm::Connection {
public:
    ResolvedConnection() = default;
    // Copies the carried fields of `source` (none when null) as they stand, variables included, and
    // keeps `entry` for init(). The entry must outlive the call to init().
    ResolvedConnection(const cm::Connection* source, const ResolvableEntry* entry);
    ResolvedConnection* clone() const override { return new ResolvedConnection(*this); }

    // Resolves the copy for the entry: each text with its variables replaced (null when empty), each
    // payload replaced by its view or null, each element of Children and TemplateGroup by an
    // unresolved copy of itself. Without an entry the texts and payloads become null and the lists
    // keep their elements. The entry is forgotten afterwards; a second call finds none.
    void init();

    // The view of `source` built and resolved at once, as init() right after building would leave it,
    // without first copying what it carries.
    static ResolvedConnection resolved(const cm::Connection& source, const ResolvableEntry* entry);

    // The entry init() resolves for; null once it has run.
    const ResolvableEntry* entry() const { return m_entry; }

private:
    const ResolvableEntry* m_entry = nullptr;
};

} // namespace strovane::biz
