#pragma once

// A small in-memory vault for resolver tests: parents and linked entries are found by id.

#include "model/resolve/entry_resolver.h"

#include <QHash>

#include <memory>
#include <vector>

namespace strovane::biz::fakes {

class MemoryVault;

class MemoryEntry : public ResolvableEntry {
public:
    MemoryEntry(const MemoryVault* vault, DecryptedEntry entry) : m_vault(vault), m_entry(std::move(entry)) {}
    const DecryptedEntry& decrypted() const override { return m_entry; }
    const ResolvableEntry* parent() const override;
    const ResolvableEntry* entryById(const QString& id) const override;
    std::optional<QString> vaultName() const override;
    std::optional<QString> resolvedName() const override { return m_resolvedName; }

    std::optional<QString> m_resolvedName;

private:
    const MemoryVault* m_vault;
    DecryptedEntry m_entry;
};

class MemoryVault {
public:
    std::optional<QString> name = QStringLiteral("Ops vault");

    // Adds an entry built from its connection JSON (empty: no connection), name and parent id.
    MemoryEntry& add(const QString& id, const QByteArray& connection, const std::optional<QString>& name = {},
                     const std::optional<QString>& parentId = {}) {
        DecryptedEntry e;
        e.id = id;
        if (!connection.isEmpty())
            e.connection = cm::Connection::fromJson(QByteArrayView(connection));
        e.metadata = EntryMetaData{};
        e.metadata->name = name;
        e.metadata->parentId = parentId;
        auto owned = std::make_unique<MemoryEntry>(this, std::move(e));
        MemoryEntry& ref = *owned;
        m_entries.insert(id, owned.get());
        m_owned.push_back(std::move(owned));
        return ref;
    }
    const MemoryEntry* find(const QString& id) const { return id.isEmpty() ? nullptr : m_entries.value(id); }

private:
    QHash<QString, MemoryEntry*> m_entries;
    std::vector<std::unique_ptr<MemoryEntry>> m_owned;
};

inline const ResolvableEntry* MemoryEntry::parent() const {
    const auto& meta = m_entry.metadata;
    return meta && meta->parentId ? m_vault->find(*meta->parentId) : nullptr;
}
inline const ResolvableEntry* MemoryEntry::entryById(const QString& id) const {
    return m_vault->find(id);
}
inline std::optional<QString> MemoryEntry::vaultName() const {
    return m_vault->name;
}

} // namespace strovane::biz::fakes
