#include "model/resolve/resolved_view.h"

#include "model/connection/generated/connection.h"
#include "model/resolve/model_helper.h"
#include "model/resolve/resolved_connection.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace strovane::biz {

namespace {

bool isConnection(const cm::RecordMeta& meta) {
    return &meta == &cm::Connection::staticMeta();
}

std::unique_ptr<cm::Record> emptyView(const cm::RecordMeta& meta, const cm::ResolveTable* table) {
    if (table && table->createView)
        return std::unique_ptr<cm::Record>(table->createView());
    if (isConnection(meta))
        return std::make_unique<ResolvedConnection>();
    return std::unique_ptr<cm::Record>(meta.create());
}

struct Built {
    std::unique_ptr<cm::Record> view;
    bool keep = false;
};

Built unresolved(const cm::Connection* source) {
    auto copy = std::make_unique<ResolvedConnection>(source, nullptr);
    const bool keep = copy->store().size() > 0;
    return {std::move(copy), keep};
}

Built build(const cm::Record* source, const cm::RecordMeta& declared, const ResolvableEntry* entry);

// A connection nested in a view (a list element of Children or TemplateGroup, a jump command's parent,
// a proxy's credential entry) is copied unresolved: resolving it for this entry would apply the
// entry's variables to another entry's values.
Built nested(const cm::Record* source, const cm::RecordMeta& declared, const ResolvableEntry* entry) {
    if (isConnection(declared))
        return unresolved(static_cast<const cm::Connection*>(source));
    return build(source, declared, entry);
}

} // namespace

const std::vector<const cm::FieldMeta*>& carriedById(const cm::ResolveTable& table) {
    // One index per stated view, by storage slot, so a view walks only the values its source holds.
    static const std::unordered_map<const cm::ResolveTable*, std::vector<const cm::FieldMeta*>> indices = [] {
        std::unordered_map<const cm::ResolveTable*, std::vector<const cm::FieldMeta*>> out;
        for (const cm::ResolveTable& t : cm::resolveTables()) {
            std::vector<const cm::FieldMeta*>& byId = out[&t];
            for (quint16 i = 0; i < t.meta->fieldCount; ++i)
                byId.resize(std::max<size_t>(byId.size(), t.meta->fields[i].id + 1u));
            for (quint16 i = 0; i < t.carriedCount; ++i) {
                const cm::FieldMeta& f = t.meta->fields[t.carried[i]];
                byId[f.id] = &f;
            }
        }
        return out;
    }();
    return indices.at(&table);
}

bool fillResolvedView(const cm::FieldStore& in, const cm::ResolveTable& table, cm::FieldStore& store,
                      const ResolvableEntry* entry) {
    const std::vector<const cm::FieldMeta*>& byId = carriedById(table);
    const auto carried = [&](quint16 id) {
        return id < byId.size() ? byId[id] : nullptr;
    };
    bool keep = false;
    // Texts first: whether a nested view is kept is decided on its resolved texts and on the records
    // and lists its source holds, before those are resolved in turn. Values are visited by slot; each
    // is resolved on its own, so the order does not change the result.
    for (const cm::FieldStore::Item& item : in.items()) {
        const cm::FieldMeta* f = carried(item.id);
        if (!f)
            continue;
        if (f->type != cm::FieldType::Text) {
            const auto* record = std::get_if<cm::RecordPtr>(&item.value);
            if (!record || *record)
                keep = true;
            continue;
        }
        const QString* text = std::get_if<QString>(&item.value);
        std::optional<QString> resolved =
            ModelHelper::defineConnectionFieldResolver(entry, text ? std::optional<QString>(*text) : std::nullopt);
        if (resolved) {
            store.set(item.id, std::move(*resolved));
            keep = true;
        }
    }
    for (const cm::FieldStore::Item& item : in.items()) {
        const cm::FieldMeta* f = carried(item.id);
        if (!f)
            continue;
        if (f->type == cm::FieldType::Record) {
            const auto& record = std::get<cm::RecordPtr>(item.value);
            if (!entry || !record)
                continue;
            Built child = nested(record.get(), *f->recordMeta, entry);
            if (child.keep)
                store.set(item.id, cm::RecordPtr(std::move(child.view)));
        } else if (f->type == cm::FieldType::RecordList) {
            const auto& list = std::get<cm::RecordList>(item.value);
            if (!entry) {
                store.set(item.id, list);
                continue;
            }
            cm::RecordList views;
            views.reserve(list.size());
            for (const cm::RecordPtr& element : list)
                views.emplace_back(nested(element.get(), *f->recordMeta, entry).view);
            store.set(item.id, std::move(views));
        }
    }
    return keep;
}

namespace {

Built build(const cm::Record* source, const cm::RecordMeta& declared, const ResolvableEntry* entry) {
    const cm::RecordMeta& meta = source ? source->meta() : declared;
    const cm::ResolveTable* table = resolveTableOf(meta);
    Built out{emptyView(meta, table)};
    if (source && table)
        out.keep = fillResolvedView(source->store(), *table, out.view->store(), entry);
    return out;
}

} // namespace

const cm::ResolveTable* resolveTableOf(const cm::RecordMeta& meta) {
    static const std::unordered_map<const cm::RecordMeta*, const cm::ResolveTable*> byMeta = [] {
        std::unordered_map<const cm::RecordMeta*, const cm::ResolveTable*> out;
        for (const cm::ResolveTable& t : cm::resolveTables())
            out.emplace(t.meta, &t);
        return out;
    }();
    const auto it = byMeta.find(&meta);
    return it == byMeta.end() ? nullptr : it->second;
}

std::unique_ptr<cm::Record> resolvedView(const cm::Record* source, const cm::RecordMeta& type,
                                         const ResolvableEntry* entry) {
    return build(source, type, entry).view;
}

} // namespace strovane::biz
