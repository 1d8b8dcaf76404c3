#include "model/resolve/resolved_view.h"

#include "model/resolve/model_helper.h"

#include <unordered_map>

namespace strovane::biz {

namespace {

struct Built {
    std::unique_ptr<cm::Record> view;
    bool keep = false;
};

Built build(const cm::Record* source, const cm::RecordMeta& declared, const ResolvableEntry* entry) {
    const cm::RecordMeta& meta = source ? source->meta() : declared;
    Built out{std::unique_ptr<cm::Record>(meta.create())};
    const cm::ResolveTable* table = source ? resolveTableOf(meta) : nullptr;
    if (!table)
        return out;
    const cm::FieldStore& in = source->store();
    cm::FieldStore& store = out.view->store();
    // Texts first: whether a nested view is kept is decided on its resolved texts and on the records
    // and lists its source holds, before those are resolved in turn.
    for (quint16 i = 0; i < table->carriedCount; ++i) {
        const cm::FieldMeta& f = meta.fields[table->carried[i]];
        const cm::Value* v = in.find(f.id);
        if (f.type != cm::FieldType::Text) {
            const auto* record = v ? std::get_if<cm::RecordPtr>(v) : nullptr;
            if (v && (!record || *record))
                out.keep = true;
            continue;
        }
        const QString* text = v ? std::get_if<QString>(v) : nullptr;
        std::optional<QString> resolved =
            ModelHelper::defineConnectionFieldResolver(entry, text ? std::optional<QString>(*text) : std::nullopt);
        if (resolved) {
            store.set(f.id, std::move(*resolved));
            out.keep = true;
        }
    }
    for (quint16 i = 0; i < table->carriedCount; ++i) {
        const cm::FieldMeta& f = meta.fields[table->carried[i]];
        const cm::Value* v = in.find(f.id);
        if (!v)
            continue;
        if (f.type == cm::FieldType::Record) {
            const auto& record = std::get<cm::RecordPtr>(*v);
            if (!entry || !record)
                continue;
            Built child = build(record.get(), *f.recordMeta, entry);
            if (child.keep)
                store.set(f.id, cm::RecordPtr(std::move(child.view)));
        } else if (f.type == cm::FieldType::RecordList) {
            const auto& list = std::get<cm::RecordList>(*v);
            if (!entry) {
                store.set(f.id, list);
                continue;
            }
            cm::RecordList views;
            views.reserve(list.size());
            for (const cm::RecordPtr& element : list)
                views.emplace_back(build(element.get(), *f.recordMeta, entry).view);
            store.set(f.id, std::move(views));
        }
    }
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
