#pragma once

#include "model/business/decrypted_entry.h"
#include "model/business/generated/vault.h"
#include "model/client/shared_enums.h"
#include "model/client/strovane_vault.h"
#include "model/resolve/entry_resolver.h"
#include "model/resolve/resolved_connection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace strovane {

namespace zorv {
struct SearchResultConnection;
}

class ResolvedDecryptedEntry;

// The metadata of a resolved entry, with its description and name resolved.
struct ResolvedEntryMetadata : biz::EntryMetaData {
    ResolvedEntryMetadata(const biz::EntryMetaData* metadata, const biz::ResolvableEntry& resolvedEntry);
};

// The resolved view of an entry's connection, filled in by its own asynchronous work.
class ResolvedConnectionView {
public:
    virtual ~ResolvedConnectionView() = default;
    virtual QCoro::Task<void> init() = 0;
    // The view as it stands: the unresolved copy until init() has completed.
    virtual const cm::Connection& connection() const = 0;
};

// Builds the resolved view of a connection for an entry.
class ResolvedConnectionFactory {
public:
    virtual ~ResolvedConnectionFactory() = default;
    virtual std::shared_ptr<ResolvedConnectionView> make(const cm::Connection* connection,
                                                         std::shared_ptr<const ResolvedDecryptedEntry> entry) = 0;
};

// The view over the resolver's ResolvedConnection: the carried fields copied when built, their variables
// replaced for the entry (its parents and linked entries included) by init(), which runs at most once.
class EntryResolvedConnectionView : public ResolvedConnectionView {
public:
    EntryResolvedConnectionView(const cm::Connection* source,
                                const std::shared_ptr<const ResolvedDecryptedEntry>& entry);
    QCoro::Task<void> init() override;
    const cm::Connection& connection() const override { return connection_; }

private:
    biz::ResolvedConnection connection_;
    // Weak: the entry holds its view, and a view outliving its entry must not reach through it.
    std::weak_ptr<const ResolvedDecryptedEntry> entry_;
    bool initialised_ = false;
};

// Builds EntryResolvedConnectionView views. It holds no state, so one instance serves every entry.
class EntryResolvedConnectionFactory : public ResolvedConnectionFactory {
public:
    std::shared_ptr<ResolvedConnectionView> make(const cm::Connection* connection,
                                                 std::shared_ptr<const ResolvedDecryptedEntry> entry) override;
    // The factory used by entries built without one.
    static EntryResolvedConnectionFactory& instance();
};

// Whether variables are resolved for the current data source (the settings controller).
class VariableResolutionSetting {
public:
    virtual ~VariableResolutionSetting() = default;
    virtual bool resolveVariablesForCurrentStrovane() const = 0;
};

using SharedDecrypted = std::shared_ptr<biz::DecryptedEntry>;

// A decrypted entry whose metadata texts and, on request, connection are shown with their variables replaced, and
// through which the parent folder and linked entries are found among its siblings. Secrets of the wrapped entry
// (data, keys) are not taken over: code that needs them reads raw().
class ResolvedDecryptedEntry : public biz::DecryptedEntry,
                               public biz::ResolvableEntry,
                               public std::enable_shared_from_this<ResolvedDecryptedEntry> {
    struct Private {};

public:
    // Where `connections` is null, EntryResolvedConnectionFactory::instance() builds the resolved connection.

    // The usual form: asks the setting whether to resolve at all; the connection resolves in the background.
    static std::shared_ptr<ResolvedDecryptedEntry>
    make(const biz::DecryptedEntry& entry, std::shared_ptr<biz::Vault> vault,
         std::shared_ptr<const QList<SharedDecrypted>> entries, const VariableResolutionSetting& setting,
         ResolvedConnectionFactory* connections, bool resolveConnection = true);
    static std::shared_ptr<ResolvedDecryptedEntry> internal(const biz::DecryptedEntry& entry,
                                                            std::shared_ptr<biz::Vault> vault,
                                                            std::shared_ptr<const QList<SharedDecrypted>> entries,
                                                            bool resolveConnection, bool resolveVariables,
                                                            ResolvedConnectionFactory* connections);
    // Resolved metadata, no resolved connection.
    static std::shared_ptr<ResolvedDecryptedEntry> async(const biz::DecryptedEntry& entry,
                                                         std::shared_ptr<biz::Vault> vault,
                                                         std::shared_ptr<const QList<SharedDecrypted>> entries,
                                                         bool resolveVariables, ResolvedConnectionFactory* connections);
    // Resolves the metadata and the connection whatever the setting; waits for the connection when asked.
    static QCoro::Task<std::shared_ptr<ResolvedDecryptedEntry>>
    create(biz::DecryptedEntry entry, std::shared_ptr<biz::Vault> vault,
           std::shared_ptr<const QList<SharedDecrypted>> entries, ResolvedConnectionFactory* connections,
           bool resolveConnection = true);
    // For lists and search results: wraps the entry itself, no siblings, no resolved connection.
    static std::shared_ptr<ResolvedDecryptedEntry> light(std::shared_ptr<biz::DecryptedEntry> entry,
                                                         std::shared_ptr<biz::Vault> vault);

    ResolvedDecryptedEntry(Private, std::shared_ptr<biz::Vault> vault,
                           std::shared_ptr<const QList<SharedDecrypted>> entries, bool resolveConnection,
                           bool resolveVariables, ResolvedConnectionFactory* connections);

    const biz::DecryptedEntry& raw() const { return *raw_; }
    const std::optional<ResolvedEntryMetadata>& resolvedMetadata() const { return resolvedMetadata_; }
    const std::shared_ptr<ResolvedConnectionView>& resolvedConnection() const { return resolvedConnection_; }
    const std::shared_ptr<biz::Vault>& vault() const { return vault_; }
    bool resolveConnection() const { return resolveConnection_; }
    bool resolveVariables() const { return resolveVariables_; }

    // Entries found through lookups resolve their own metadata, which may look up further entries. Past this many
    // steps a found entry is wrapped without resolving: parents that name each other would otherwise never end.
    static constexpr int kMaxLookupDepth = 3;

    // Searched anew on every read; nothing is cached.
    std::shared_ptr<ResolvedDecryptedEntry> parentEntry() const;
    std::shared_ptr<ResolvedDecryptedEntry> getResolvedEntryById(const QString& id) const;

    // The resolver's view of this entry.
    const biz::DecryptedEntry& decrypted() const override { return *raw_; }
    const biz::ResolvableEntry* parent() const override;
    const biz::ResolvableEntry* entryById(const QString& id) const override;
    std::optional<QString> vaultName() const override;
    std::optional<QString> resolvedName() const override;

private:
    void setRaw(std::shared_ptr<const biz::DecryptedEntry> raw);
    void takeOver(const biz::DecryptedEntry& entry);
    void buildMetadata();
    void buildConnection();
    const biz::ResolvableEntry* keep(std::shared_ptr<ResolvedDecryptedEntry> found) const;

    std::shared_ptr<const biz::DecryptedEntry> raw_;
    std::optional<ResolvedEntryMetadata> resolvedMetadata_;
    std::shared_ptr<ResolvedConnectionView> resolvedConnection_;
    std::shared_ptr<biz::Vault> vault_;
    std::shared_ptr<const QList<SharedDecrypted>> entries_;
    bool resolveConnection_ = true;
    bool resolveVariables_ = true;
    ResolvedConnectionFactory* connections_ = nullptr;
    // How many lookups lie between this wrapper and the one the caller made.
    int lookupDepth_ = 0;
    // Wrappers handed to the resolver live as long as this entry, so its pointers stay valid.
    mutable std::vector<std::shared_ptr<ResolvedDecryptedEntry>> handedOut_;
};

// One result of the search across data sources.
struct CustomEntry {
    StrovaneVault vault;
    std::optional<QString> applicationName; // shown as "Unknown app" when absent
    std::optional<QString> applicationId;
    std::optional<QString> applicationUrl;
    std::shared_ptr<biz::Entry> entry;
    std::shared_ptr<zorv::SearchResultConnection> searchResultConnection;
    ApplicationType applicationType = ApplicationType::Cloud;
    EntrySource source = EntrySource::Locale;
};

} // namespace strovane
