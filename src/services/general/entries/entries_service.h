#pragma once

// The one service through which screens and notifiers read the entries of a data source, whether it is a Zorv
// server or a cloud organisation and whether the entries come from the network or the offline store. It keeps
// no state between calls.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/all_records.h"
#include "model/connection/generated/connection.h"
#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace strovane {

namespace zorv {
class ZorvEntriesService;
}

class CloudEntriesBackend;
class EntryCacheNotifier;

// A cloud vault's entries could not be fetched and the caller asked to hear of it.
class BusinessEntriesFetchException : public std::runtime_error {
public:
    explicit BusinessEntriesFetchException(const QString& vaultId);
    const QString& vaultId() const { return vaultId_; }

private:
    QString vaultId_;
};

struct GetAllOptions {
    std::optional<appdb::BusinessApplication> businessApplication;
    std::optional<appdb::ZorvApplication> zorvApplication;
    // Keep the vault's root entry in the list.
    bool getRoot = false;
    // Bypass the stored copy.
    bool skipCache = false;
    // A failed cloud fetch throws BusinessEntriesFetchException instead of giving an empty list.
    bool throwOnFetchFailure = false;
    // Allow the change check against the cloud and the fetch of entry states.
    bool validateWithServer = true;
};

class EntriesService {
public:
    // `cloud` is the cloud organisation's side (nothing: cloud calls fail); `zorvEntries` the server's entry
    // calls (nothing: a service of its own).
    explicit EntriesService(std::shared_ptr<CloudEntriesBackend> cloud = {},
                            std::shared_ptr<zorv::ZorvEntriesService> zorvEntries = {});
    ~EntriesService();

    // ---- vault entry lists ----
    // The decrypted entries of one vault, unsorted. A server when `zorvApplication` is given, the cloud when
    // `businessApplication` is, else the selected data source.
    QCoro::Task<QList<biz::DecryptedEntry>> getAll(QString vaultId, GetAllOptions options = {});

    // Names first that start with "_" or a blank, then higher `SortPriority`, then the name folded to lower case
    // without accents. Sorts in place and returns the list.
    static QList<biz::DecryptedEntry>& sortEntries(QList<biz::DecryptedEntry>& entries);
    static QList<biz::Entry> excludeRootEntry(const QList<biz::Entry>& entries);
    // The cache of the active data source becomes the root (when given) followed by the entries.
    static void setEntryCache(EntryCacheNotifier& cache, const QList<biz::DecryptedEntry>& entries,
                              const std::optional<biz::DecryptedEntry>& root);
    // An entry carried over without decrypting anything; the caller parses the data.
    static std::optional<biz::DecryptedEntry> buildDecryptedEntryFromEntry(const std::optional<biz::Entry>& entry,
                                                                           const QString& vaultId,
                                                                           const QString& vaultName);

    // ---- the listing rules, also used by the other readers ----
    // Offline expiry in days from the configured value: none 7, 0 a year.
    static int offlineExpirationDays(std::optional<qint64> configured);
    // Stored `days` days ago or earlier than that, against `now`. An entry without a storing date never expires.
    static bool isOfflineExpired(const biz::Entry& entry, int days, const QDateTime& now);
    // A server entry held in several folders (";" in `Group`) becomes one copy per folder path at the end of the
    // list; the multi-folder entries themselves go.
    static void expandZorvShortcuts(QList<biz::DecryptedEntry>& entries);
    // Each server entry's metadata parent is the folder that holds it by path (nothing when none does).
    static void setZorvParentIds(QList<biz::DecryptedEntry>& entries);
    // A cloud shortcut whose target is not in the list goes, with every entry of its id.
    static void pruneCloudShortcuts(QList<biz::DecryptedEntry>& entries);
    // The system vault lists neither shared templates nor custom images.
    static void removeSystemVaultHidden(QList<biz::DecryptedEntry>& entries);

    // ---- ordering and ancestry ----
    // The vault root (when the list has one), then the entry's parent, its parent and so on. `isZorv` finds
    // parents by folder path, otherwise by the metadata parent id. A parent chain that loops is cut and logged.
    static QList<biz::DecryptedEntry> getAncestors(const biz::DecryptedEntry* entry,
                                                   const QList<biz::DecryptedEntry>& entries, bool isZorv);
    // As above, the back end being the selected data source's.
    static QList<biz::DecryptedEntry> getAncestors(const biz::DecryptedEntry* entry,
                                                   const QList<biz::DecryptedEntry>& entries);
    // Deepest first, the vault root last. Sorts in place and returns the list.
    static QList<biz::DecryptedEntry>& orderEntries(QList<biz::DecryptedEntry>& entries);
    // The ancestor whose VPN settings the entry inherits: the first, root first, whose VPN mode is not
    // `Inherited`.
    static std::optional<biz::DecryptedEntry> getInheritedVPNModeEntry(const biz::DecryptedEntry& entry,
                                                                       const QList<biz::DecryptedEntry>& entries);

    // ---- new entries ----
    // An empty connection of the type at `connectionTypeIndex`, with the parts every editor writes into; for a
    // data entry, of the kind at `dataEntryKind`. Throws std::out_of_range for an index outside the enumeration.
    static cm::Connection getEmptyConnection(int connectionTypeIndex, std::optional<int> dataEntryKind = std::nullopt);

    // ---- one-time-password entries ----
    // A credential of the one-time-password kind that holds a key.
    static bool entryHasOtpKey(const biz::DecryptedEntry* entry);

private:
    QCoro::Task<QList<biz::DecryptedEntry>> getAllZorv(QString vaultId, GetAllOptions options);
    QCoro::Task<QList<biz::DecryptedEntry>> getAllCloud(QString vaultId, GetAllOptions options);
    QCoro::Task<QList<biz::Entry>> fetchZorvEntries(QString vaultId, appdb::ZorvApplication app);
    CloudEntriesBackend& cloud() const;

    std::shared_ptr<CloudEntriesBackend> cloud_;
    std::shared_ptr<zorv::ZorvEntriesService> zorvEntries_;
};

} // namespace strovane
