#pragma once

#include "core/rx/change_notifier.h"
#include "core/rx/rx.h"
#include "state/client/broadcast_channel.h"
#include "state/client/global_search_entity.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace strovane {

// A vault of either back end, as the data-source menu hands them over.
using AnyVault = std::variant<std::shared_ptr<biz::Vault>, std::shared_ptr<zorv::ZorvVault>>;
using SearchEntityList = QList<SharedSearchEntity>;

// What the global search across every data source searches in: one entity per vault of each configured data source,
// and the current result lists of the two search surfaces, with the event channels the search views listen to.
// The model never notifies by itself: its consumers follow the channels and read the lists when they need them.
// UI thread only.
class GlobalSearchModel : public rx::ChangeNotifier {
    Q_OBJECT

public:
    explicit GlobalSearchModel(QObject* parent = nullptr) : rx::ChangeNotifier(parent) {}

    BroadcastChannel<NoPayload> reloadGlobalSearchEntityStream;
    BroadcastChannel<SharedDecryptedEntry> selectEntryStream;
    BroadcastChannel<QString> trayStreamedResultsStream;
    BroadcastChannel<QString> trayStreamedSearchCompleteStream;
    BroadcastChannel<bool> focusSearchFieldStream;
    BroadcastChannel<NoPayload> trayShownStream;

    // Search units of all data sources, in insertion order; a search view may replace the list as a whole.
    SearchEntityList searchEntities;

    // ---- adding and filling entities ----
    void addGlobalSearchEntity(const std::shared_ptr<biz::Vault>& vault, QList<SharedEntry> entries,
                               const appdb::LightApplication& application, std::shared_ptr<biz::AuthenticatedUser> user,
                               GlobalSearchEntitySource source = GlobalSearchEntitySource::Memory);
    void addZorvEntity(const std::shared_ptr<zorv::ZorvVault>& vault, QList<SharedEntry> entries,
                       const appdb::LightApplication& application,
                       std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser,
                       GlobalSearchEntitySource source = GlobalSearchEntitySource::Memory);
    // For the vaults of remote server hits: no entries yet, source Remote.
    void addZorvEntityLight(const std::shared_ptr<zorv::ZorvVault>& vault, const appdb::LightApplication& application,
                            std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser);

    // Work on the caller's list: a new entity (source Locale), or the entries merged into the matching one.
    static void populateGlobalSearchEntity(SearchEntityList& target, const std::shared_ptr<biz::Vault>& vault,
                                           const QList<SharedEntry>& entries,
                                           const appdb::LightApplication& application,
                                           std::shared_ptr<biz::AuthenticatedUser> user,
                                           const std::optional<QList<SharedDecryptedEntry>>& decryptedEntries = {});
    static void populateZorvGlobalSearchEntity(SearchEntityList& target, const std::shared_ptr<zorv::ZorvVault>& vault,
                                               const QList<SharedEntry>& entries,
                                               const appdb::LightApplication& application,
                                               std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser,
                                               std::shared_ptr<zorv::PartialConnectionModel> partialConnectionModel,
                                               const std::optional<QList<SharedDecryptedEntry>>& decryptedEntries = {});

    void addEntriesToVaultIfNotExists(const std::optional<QString>& vaultId, const QList<SharedEntry>& entries,
                                      const std::optional<QString>& applicationId = {});
    void addEntriesToZorvVaultIfNotExists(const std::optional<QString>& vaultId, const QList<SharedEntry>& entries,
                                          const std::optional<QString>& applicationId = {});
    void setGlobalSearchEntityEntriesToVault(const std::optional<QString>& vaultId, QList<SharedEntry> entries,
                                             const std::optional<QString>& applicationId = {});
    void setZorvEntityEntriesToVault(const std::optional<QString>& vaultId, QList<SharedEntry> entries,
                                     const std::optional<QString>& applicationId = {});
    void setPartialConnectionModel(const std::optional<QString>& vaultId,
                                   std::shared_ptr<zorv::PartialConnectionModel> partialConnectionModel,
                                   const std::optional<QString>& applicationId = {});

    // ---- keeping entities in line with the configured data sources ----
    void ensureApplicationVaults(const QList<appdb::BusinessApplication>& cloudApplications,
                                 const QList<appdb::ZorvApplication>& serverApplications,
                                 const QHash<QString, QList<AnyVault>>& vaultsByApplication);
    void removeEntitiesNotInApplications(const QSet<QString>& applicationIds);
    void removeEntitiesForApplication(const std::optional<QString>& applicationId);

    // Merges the given entities into the caller's list: a new key is appended, a known one takes the given decrypted
    // entries (a remote result wins over a stored one that is not remote) and, from a remote result, its vaults and
    // server user.
    static void mergeOrReplaceGivenEntities(SearchEntityList& target, const SearchEntityList& given);

    // ---- current results ----
    // Every surface's list, in the order the surfaces were first stored.
    SearchEntityList currentSearchResults() const;
    // Stores the caller's list object, which the caller keeps filling as results arrive.
    void setCurrentSearchResults(SearchResultsSurface surface, std::shared_ptr<SearchEntityList> results);
    std::shared_ptr<SearchEntityList> searchResultsFor(SearchResultsSurface surface) const;

    // ---- events ----
    void dispatchReloadGlobalSearchEntity() { reloadGlobalSearchEntityStream.add({}); }
    // Reaches the listeners after the current frame, so after any rebuild that the pick caused.
    void dispatchSelectEntry(SharedDecryptedEntry entry);
    void dispatchTrayStreamedResults(const QString& payload) { trayStreamedResultsStream.add(payload); }
    void dispatchTrayStreamedSearchComplete(const QString& searchId) { trayStreamedSearchCompleteStream.add(searchId); }
    void dispatchFocusSearchField(bool force = true) { focusSearchFieldStream.add(force); }
    void dispatchTrayShown() { trayShownStream.add({}); }

    // Entries merged by id: stored ones first, an incoming one replaces the stored one in place, new ids appended.
    static QList<SharedEntry> mergeEntries(const std::optional<QList<SharedEntry>>& stored,
                                           const QList<SharedEntry>& incoming);
    static QList<SharedDecryptedEntry> mergeDecryptedEntries(const std::optional<QList<SharedDecryptedEntry>>& stored,
                                                             const QList<SharedDecryptedEntry>& incoming);

private:
    SharedSearchEntity findByKey(const QString& key) const;
    bool hasApplication(const QString& applicationId) const;
    SharedSearchEntity findCloud(const std::optional<QString>& vaultId,
                                 const std::optional<QString>& applicationId) const;
    // Without an application id: the server vault's id, and its idString too when `matchIdString`.
    SharedSearchEntity findZorv(const std::optional<QString>& vaultId, const std::optional<QString>& applicationId,
                                bool matchIdString) const;

    QList<std::pair<SearchResultsSurface, std::shared_ptr<SearchEntityList>>> searchResultsBySurface_;
};

// The view state of the in-app search overlay.
inline const rx::StateProvider<bool> globalSearchVisibleProvider{"globalSearchVisibleProvider", rx::KeepAlive, false};
inline const rx::StateProvider<double> globalSearchWidthProvider{"globalSearchWidthProvider", rx::KeepAlive, 600.0};
inline const rx::StateProvider<bool> globalSearchSnapToTopProvider{"globalSearchSnapToTopProvider", rx::KeepAlive,
                                                                   false};
inline const rx::StateProvider<QString> globalSearchInitialQueryProvider{"globalSearchInitialQueryProvider",
                                                                         rx::KeepAlive, QString()};

} // namespace strovane
