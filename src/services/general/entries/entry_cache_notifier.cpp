#include "services/general/entries/entry_cache_notifier.h"

namespace strovane {

void EntryCacheNotifier::replaceAll(const QList<biz::DecryptedEntry>& entries) {
    QList<QString> order;
    QHash<QString, biz::DecryptedEntry> byId;
    byId.reserve(entries.size());
    for (const biz::DecryptedEntry& entry : entries) {
        if (!entry.id)
            continue;
        auto it = byId.find(*entry.id);
        if (it == byId.end()) {
            order.append(*entry.id);
            byId.insert(*entry.id, entry);
        } else {
            *it = entry;
        }
    }
    order_ = std::move(order);
    byId_ = std::move(byId);
    notifyListeners();
}

std::optional<biz::DecryptedEntry> EntryCacheNotifier::get(const QString& id) const {
    const auto it = byId_.constFind(id);
    if (it == byId_.constEnd())
        return std::nullopt;
    return *it;
}

QList<biz::DecryptedEntry> EntryCacheNotifier::entries() const {
    QList<biz::DecryptedEntry> out;
    out.reserve(order_.size());
    for (const QString& id : order_)
        out.append(byId_.value(id));
    return out;
}

} // namespace strovane
