#pragma once

#include "core/rx/change_notifier.h"
#include "model/business/decrypted_entry.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace strovane {

// The in-memory entries of the active data source, by id, in the order their ids were first seen. UI thread
// only; every replacement tells the watchers.
class EntryCacheNotifier : public rx::ChangeNotifier {
    Q_OBJECT

public:
    using rx::ChangeNotifier::ChangeNotifier;

    // The new state is the list alone: entries without an id are skipped, a later entry replaces an earlier one
    // with the same id and the id keeps its first place.
    void replaceAll(const QList<biz::DecryptedEntry>& entries);

    std::optional<biz::DecryptedEntry> get(const QString& id) const;
    QList<biz::DecryptedEntry> entries() const;
    qsizetype size() const { return order_.size(); }

private:
    QList<QString> order_;
    QHash<QString, biz::DecryptedEntry> byId_;
};

} // namespace strovane
