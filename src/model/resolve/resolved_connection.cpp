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
    const std::vector<const cm::FieldMeta*>& byId = carriedById(connectionTable());
    cm::FieldStore& out = store();
    for (const cm::FieldStore::Item& item : source->store().items())
        if (item.id < byId.size() && byId[item.id])
            out.set(item.id, item.value);
}

void ResolvedConnection::init() {
    cm::FieldStore copied = std::move(store());
    store() = cm::FieldStore();
    const ResolvableEntry* entry = std::exchange(m_entry, nullptr);
    fillResolvedView(copied, connectionTable(), store(), entry);
}

ResolvedConnection ResolvedConnection::resolved(const cm::Connection& source, const ResolvableEntry* entry) {
    ResolvedConnection view;
    fillResolvedView(source.store(), connectionTable(), view.store(), entry);
    return view;
}

} // namespace strovane::biz
