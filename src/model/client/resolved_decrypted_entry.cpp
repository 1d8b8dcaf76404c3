#include "model/client/resolved_decrypted_entry.h"

#include <stdexcept>

namespace strovane {

ResolvedEntryMetadata::ResolvedEntryMetadata(const biz::EntryMetaData* metadata,
                                             const biz::ResolvableEntry& resolvedEntry) {
    if (metadata)
        static_cast<biz::EntryMetaData&>(*this) = *metadata;
    if (description) {
        const QString resolved = biz::EntryResolver::resolveAllVariables(resolvedEntry, *description);
        if (resolved != *description)
            description = resolved;
    }
    if (name) {
        const QString resolved = biz::EntryResolver::resolveAllVariables(resolvedEntry, *name);
        if (resolved != *name)
            name = resolved;
    }
}

EntryResolvedConnectionView::EntryResolvedConnectionView(const cm::Connection* source,
                                                         const std::shared_ptr<const ResolvedDecryptedEntry>& entry)
    : connection_(source, entry.get()), entry_(entry) {}

QCoro::Task<void> EntryResolvedConnectionView::init() {
    // A second run would resolve the already resolved copy without an entry and clear every text.
    if (initialised_)
        co_return;
    initialised_ = true;
    const std::shared_ptr<const ResolvedDecryptedEntry> entry = entry_.lock();
    if (!entry) {
        // The copy still points at the vanished entry; resolve a fresh copy that has none instead.
        biz::ResolvedConnection orphan(&connection_, nullptr);
        connection_ = std::move(orphan);
    }
    connection_.init();
    co_return;
}

std::shared_ptr<ResolvedConnectionView>
EntryResolvedConnectionFactory::make(const cm::Connection* connection,
                                     std::shared_ptr<const ResolvedDecryptedEntry> entry) {
    return std::make_shared<EntryResolvedConnectionView>(connection, entry);
}

EntryResolvedConnectionFactory& EntryResolvedConnectionFactory::instance() {
    static EntryResolvedConnectionFactory factory;
    return factory;
}

ResolvedDecryptedEntry::ResolvedDecryptedEntry(Private, std::shared_ptr<biz::Vault> vault,
                                               std::shared_ptr<const QList<SharedDecrypted>> entries,
                                               bool resolveConnection, bool resolveVariables,
                                               ResolvedConnectionFactory* connections)
    : vault_(std::move(vault)), entries_(std::move(entries)), resolveConnection_(resolveConnection),
      resolveVariables_(resolveVariables), connections_(connections) {}

void ResolvedDecryptedEntry::setRaw(std::shared_ptr<const biz::DecryptedEntry> raw) {
    if (raw_)
        throw std::logic_error("ResolvedDecryptedEntry: the wrapped entry is set once");
    raw_ = std::move(raw);
}

void ResolvedDecryptedEntry::takeOver(const biz::DecryptedEntry& entry) {
    id = entry.id;
    connection = entry.connection;
    connectionTypeLabelKey = entry.connectionTypeLabelKey;
    parentVaultId = entry.parentVaultId;
    parentVaultName = entry.parentVaultName;
    isDeleted = entry.isDeleted;
    attachements = entry.attachements;
    version = entry.version;
    isVirtualFolder = entry.isVirtualFolder;
    originalID = entry.originalID;
    unhealthyFlags = entry.unhealthyFlags;
    resolvedState = entry.resolvedState;
    isFavoriteEntry = entry.isFavoriteEntry;
    isShortcutZorv = entry.isShortcutZorv;
    isSensitivePromptViewed = entry.isSensitivePromptViewed;
    isPasswordPromptViewed = entry.isPasswordPromptViewed;
    metadata = entry.metadata;
    aggregatedUserPermissions = entry.aggregatedUserPermissions;
    aggregatedUserTemporaryPermissions = entry.aggregatedUserTemporaryPermissions;
    audit = entry.audit;
}

void ResolvedDecryptedEntry::buildMetadata() {
    const biz::EntryMetaData* source = raw_->metadata ? &*raw_->metadata : nullptr;
    resolvedMetadata_.reset();
    resolvedMetadata_.emplace(source, *this);
}

void ResolvedDecryptedEntry::buildConnection() {
    ResolvedConnectionFactory& factory = connections_ ? *connections_ : EntryResolvedConnectionFactory::instance();
    resolvedConnection_ = factory.make(raw_->connection ? &*raw_->connection : nullptr, shared_from_this());
}

std::shared_ptr<ResolvedDecryptedEntry>
ResolvedDecryptedEntry::internal(const biz::DecryptedEntry& entry, std::shared_ptr<biz::Vault> vault,
                                 std::shared_ptr<const QList<SharedDecrypted>> entries, bool resolveConnection,
                                 bool resolveVariables, ResolvedConnectionFactory* connections) {
    auto resolved = std::make_shared<ResolvedDecryptedEntry>(Private{}, std::move(vault), std::move(entries),
                                                             resolveConnection, resolveVariables, connections);
    resolved->setRaw(std::make_shared<const biz::DecryptedEntry>(entry.clone()));
    resolved->takeOver(entry);
    if (!resolveVariables)
        return resolved;
    resolved->buildMetadata();
    if (!resolveConnection)
        return resolved;
    resolved->buildConnection();
    if (resolved->resolvedConnection_) {
        // Started now, finished in the background: the constructor does not wait.
        [](std::shared_ptr<ResolvedConnectionView> view) -> QCoro::Task<void> {
            QCoro::Task<void> work = view->init();
            co_await std::move(work);
        }(resolved->resolvedConnection_);
    }
    return resolved;
}

std::shared_ptr<ResolvedDecryptedEntry>
ResolvedDecryptedEntry::make(const biz::DecryptedEntry& entry, std::shared_ptr<biz::Vault> vault,
                             std::shared_ptr<const QList<SharedDecrypted>> entries,
                             const VariableResolutionSetting& setting, ResolvedConnectionFactory* connections,
                             bool resolveConnection) {
    return internal(entry, std::move(vault), std::move(entries), resolveConnection,
                    setting.resolveVariablesForCurrentStrovane(), connections);
}

std::shared_ptr<ResolvedDecryptedEntry>
ResolvedDecryptedEntry::async(const biz::DecryptedEntry& entry, std::shared_ptr<biz::Vault> vault,
                              std::shared_ptr<const QList<SharedDecrypted>> entries, bool resolveVariables,
                              ResolvedConnectionFactory* connections) {
    return internal(entry, std::move(vault), std::move(entries), false, resolveVariables, connections);
}

QCoro::Task<std::shared_ptr<ResolvedDecryptedEntry>>
ResolvedDecryptedEntry::create(biz::DecryptedEntry entry, std::shared_ptr<biz::Vault> vault,
                               std::shared_ptr<const QList<SharedDecrypted>> entries,
                               ResolvedConnectionFactory* connections, bool resolveConnection) {
    std::shared_ptr<ResolvedDecryptedEntry> resolved =
        async(entry, std::move(vault), std::move(entries), false, connections);
    resolved->buildMetadata();
    resolved->buildConnection();
    if (resolveConnection && resolved->resolvedConnection_) {
        QCoro::Task<void> work = resolved->resolvedConnection_->init();
        co_await std::move(work);
    }
    co_return resolved;
}

std::shared_ptr<ResolvedDecryptedEntry> ResolvedDecryptedEntry::light(std::shared_ptr<biz::DecryptedEntry> entry,
                                                                      std::shared_ptr<biz::Vault> vault) {
    auto resolved =
        std::make_shared<ResolvedDecryptedEntry>(Private{}, std::move(vault), nullptr, false, true, nullptr);
    resolved->takeOver(*entry);
    resolved->setRaw(std::move(entry));
    resolved->buildMetadata();
    return resolved;
}

std::shared_ptr<ResolvedDecryptedEntry> ResolvedDecryptedEntry::getResolvedEntryById(const QString& wanted) const {
    if (wanted.isEmpty() || !entries_)
        return nullptr;
    for (const SharedDecrypted& candidate : *entries_) {
        if (candidate && candidate->id == wanted) {
            const int depth = lookupDepth_ + 1;
            auto found = std::make_shared<ResolvedDecryptedEntry>(Private{}, vault_, entries_, false,
                                                                  depth <= kMaxLookupDepth, connections_);
            found->lookupDepth_ = depth;
            found->setRaw(std::make_shared<const biz::DecryptedEntry>(candidate->clone()));
            found->takeOver(*candidate);
            if (found->resolveVariables_)
                found->buildMetadata();
            return found;
        }
    }
    return nullptr;
}

std::shared_ptr<ResolvedDecryptedEntry> ResolvedDecryptedEntry::parentEntry() const {
    const QString parentId = raw_->metadata ? raw_->metadata->parentId.value_or(QString()) : QString();
    return getResolvedEntryById(parentId);
}

const biz::ResolvableEntry* ResolvedDecryptedEntry::keep(std::shared_ptr<ResolvedDecryptedEntry> found) const {
    if (!found)
        return nullptr;
    handedOut_.push_back(found);
    return found.get();
}

const biz::ResolvableEntry* ResolvedDecryptedEntry::parent() const {
    return keep(parentEntry());
}

const biz::ResolvableEntry* ResolvedDecryptedEntry::entryById(const QString& wanted) const {
    return keep(getResolvedEntryById(wanted));
}

std::optional<QString> ResolvedDecryptedEntry::vaultName() const {
    return vault_ ? vault_->name : std::nullopt;
}

std::optional<QString> ResolvedDecryptedEntry::resolvedName() const {
    return resolvedMetadata_ ? resolvedMetadata_->name : std::nullopt;
}

} // namespace strovane
