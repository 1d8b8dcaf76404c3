#include "model/resolve/resolved_connection.h"

#include "model/resolve/resolved_view.h"

namespace strovane::biz {

namespace {

const cm::ResolveTable& connectionTable() {
    static const cm::ResolveTable* table = resolveTableOf(cm::Connection::staticMeta());
    Q_ASSERT(table);
    return *table;
}

} // namespace

ResolvedConnection::ResolvedConnection(const cm::Connection* source, const ResolvableEntry* entry) : m_entry(entry) {
    if (!source)
        return;
    const cm::ResolveTable& table = connectionTable();
    const cm::FieldStore& in = source->store();
    cm::FieldStore& out = store();
    out.reserve(in.size());
    for (quint16 i = 0; i < table.carriedCount; ++i) {
        const quint16 id = table.meta->fields[table.carried[i]].id;
        if (const cm::Value* v = in.find(id))
            out.set(id, *v);
    }
}

void ResolvedConnection::init() {
    cm::FieldStore copied = std::move(store());
    store() = cm::FieldStore();
    const ResolvableEntry* entry = std::exchange(m_entry, nullptr);
    fillResolvedView(copied, connectionTable(), store(), entry);
}

} // namespace strovane::biz
