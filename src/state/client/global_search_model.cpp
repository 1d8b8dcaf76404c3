#include "state/client/global_search_model.h"

#include <QTimer>

namespace strovane {

namespace {

std::optional<QString> zorvVaultId(const zorv::ZorvVault& vault) {
    if (vault.id)
        return vault.id;
    if (!vault.idString.isEmpty())
        return vault.idString;
    return std::nullopt;
}

std::optional<QString> applicationIdOf(const SharedSearchEntity& entity) {
    return entity->application ? entity->application->applicationId : std::nullopt;
}

// Values kept in a map by key in insertion order: a later value replaces the earlier one in its place.
template <class T, class KeyOf> QList<T> mergeById(const QList<T>& first, const QList<T>& second, KeyOf keyOf) {
    QList<T> merged;
    merged.reserve(first.size() + second.size());
    QHash<QString, qsizetype> positions;
    positions.reserve(first.size() + second.size());
    auto put = [&](const T& value) {
        const QString key = keyOf(value);
        const auto it = positions.constFind(key);
        if (it != positions.cend()) {
            merged[*it] = value;
        } else {
            positions.insert(key, merged.size());
            merged.append(value);
        }
    };
    for (const T& value : first)
        put(value);
    for (const T& value : second)
        put(value);
    return merged;
}

QString entryKey(const SharedEntry& entry) {
    return entry && entry->id ? *entry->id : QString();
}

QString decryptedKey(const SharedDecryptedEntry& entry) {
    return entry->id.value_or(QString());
}

} // namespace

QList<SharedEntry> GlobalSearchModel::mergeEntries(const std::optional<QList<SharedEntry>>& stored,
                                                   const QList<SharedEntry>& incoming) {
    return mergeById(stored.value_or(QList<SharedEntry>()), incoming, entryKey);
}

QList<SharedDecryptedEntry>
GlobalSearchModel::mergeDecryptedEntries(const std::optional<QList<SharedDecryptedEntry>>& stored,
                                         const QList<SharedDecryptedEntry>& incoming) {
    QList<SharedDecryptedEntry> present;
    for (const SharedDecryptedEntry& entry : stored.value_or(QList<SharedDecryptedEntry>())) {
        if (entry)
            present.append(entry);
    }
    QList<SharedDecryptedEntry> arriving;
    for (const SharedDecryptedEntry& entry : incoming) {
        if (entry)
            arriving.append(entry);
    }
    return mergeById(present, arriving, decryptedKey);
}

SharedSearchEntity GlobalSearchModel::findByKey(const QString& key) const {
    for (const SharedSearchEntity& entity : searchEntities) {
        if (entity && entity->compositeKey() == key)
            return entity;
    }
    return nullptr;
}

bool GlobalSearchModel::hasApplication(const QString& applicationId) const {
    for (const SharedSearchEntity& entity : searchEntities) {
        if (entity && applicationIdOf(entity) == applicationId)
            return true;
    }
    return false;
}

SharedSearchEntity GlobalSearchModel::findCloud(const std::optional<QString>& vaultId,
                                                const std::optional<QString>& applicationId) const {
    if (applicationId)
        return findByKey(searchEntityKey(applicationId, vaultId));
    for (const SharedSearchEntity& entity : searchEntities) {
        if (entity && entity->vault && entity->vault->id == vaultId)
            return entity;
    }
    return nullptr;
}

SharedSearchEntity GlobalSearchModel::findZorv(const std::optional<QString>& vaultId,
                                               const std::optional<QString>& applicationId, bool matchIdString) const {
    if (applicationId)
        return findByKey(searchEntityKey(applicationId, vaultId));
    for (const SharedSearchEntity& entity : searchEntities) {
        if (!entity || !entity->zorvVault)
            continue;
        const zorv::ZorvVault& vault = *entity->zorvVault;
        if (vault.id ? vault.id == vaultId : (matchIdString && vault.idString == vaultId))
            return entity;
    }
    return nullptr;
}

void GlobalSearchModel::addGlobalSearchEntity(const std::shared_ptr<biz::Vault>& vault, QList<SharedEntry> entries,
                                              const appdb::LightApplication& application,
                                              std::shared_ptr<biz::AuthenticatedUser> user,
                                              GlobalSearchEntitySource source) {
    if (!vault)
        return;
    if (findByKey(searchEntityKey(application.applicationId, vault->id.value_or(QString()))))
        return;
    auto entity = std::make_shared<GlobalSearchEntity>();
    entity->entries = std::move(entries);
    entity->vault = vault;
    entity->source = source;
    entity->application = application;
    entity->user = std::move(user);
    searchEntities.append(std::move(entity));
}

void GlobalSearchModel::addZorvEntity(const std::shared_ptr<zorv::ZorvVault>& vault, QList<SharedEntry> entries,
                                      const appdb::LightApplication& application,
                                      std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser,
                                      GlobalSearchEntitySource source) {
    if (!vault)
        return;
    if (findByKey(searchEntityKey(application.applicationId, zorvVaultId(*vault).value_or(QString()))))
        return;
    auto entity = std::make_shared<GlobalSearchEntity>();
    entity->zorvVault = vault;
    entity->entries = std::move(entries);
    entity->source = source;
    entity->application = application;
    entity->zorvUser = std::move(zorvUser);
    searchEntities.append(std::move(entity));
}

void GlobalSearchModel::addZorvEntityLight(const std::shared_ptr<zorv::ZorvVault>& vault,
                                           const appdb::LightApplication& application,
                                           std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser) {
    addZorvEntity(vault, {}, application, std::move(zorvUser), GlobalSearchEntitySource::Remote);
}

namespace {

SharedSearchEntity findIn(const SearchEntityList& list, const QString& key) {
    for (const SharedSearchEntity& entity : list) {
        if (entity && entity->compositeKey() == key)
            return entity;
    }
    return nullptr;
}

} // namespace

void GlobalSearchModel::populateGlobalSearchEntity(SearchEntityList& target, const std::shared_ptr<biz::Vault>& vault,
                                                   const QList<SharedEntry>& entries,
                                                   const appdb::LightApplication& application,
                                                   std::shared_ptr<biz::AuthenticatedUser> user,
                                                   const std::optional<QList<SharedDecryptedEntry>>& decryptedEntries) {
    if (!vault)
        return;
    const SharedSearchEntity existing =
        findIn(target, searchEntityKey(application.applicationId, vault->id.value_or(QString())));
    if (!existing) {
        auto entity = std::make_shared<GlobalSearchEntity>();
        entity->entries = entries;
        entity->decryptedEntries = decryptedEntries;
        entity->vault = vault;
        entity->source = GlobalSearchEntitySource::Locale;
        entity->application = application;
        entity->user = std::move(user);
        target.append(std::move(entity));
        return;
    }
    existing->entries = mergeEntries(existing->entries, entries);
    if (decryptedEntries)
        existing->decryptedEntries = mergeDecryptedEntries(existing->decryptedEntries, *decryptedEntries);
}

void GlobalSearchModel::populateZorvGlobalSearchEntity(
    SearchEntityList& target, const std::shared_ptr<zorv::ZorvVault>& vault, const QList<SharedEntry>& entries,
    const appdb::LightApplication& application, std::shared_ptr<zorv::ZorvAccountInfoEntity> zorvUser,
    std::shared_ptr<zorv::PartialConnectionModel> partialConnectionModel,
    const std::optional<QList<SharedDecryptedEntry>>& decryptedEntries) {
    if (!vault)
        return;
    const SharedSearchEntity existing =
        findIn(target, searchEntityKey(application.applicationId, zorvVaultId(*vault).value_or(QString())));
    if (!existing) {
        auto entity = std::make_shared<GlobalSearchEntity>();
        entity->entries = entries;
        entity->decryptedEntries = decryptedEntries;
        entity->zorvVault = vault;
        entity->source = GlobalSearchEntitySource::Locale;
        entity->application = application;
        entity->zorvUser = std::move(zorvUser);
        entity->partialConnectionModel = std::move(partialConnectionModel);
        target.append(std::move(entity));
        return;
    }
    existing->entries = mergeEntries(existing->entries, entries);
    if (decryptedEntries)
        existing->decryptedEntries = mergeDecryptedEntries(existing->decryptedEntries, *decryptedEntries);
}

void GlobalSearchModel::addEntriesToVaultIfNotExists(const std::optional<QString>& vaultId,
                                                     const QList<SharedEntry>& entries,
                                                     const std::optional<QString>& applicationId) {
    if (!vaultId || entries.isEmpty())
        return;
    if (const SharedSearchEntity entity = findCloud(vaultId, applicationId))
        entity->entries = mergeEntries(entity->entries, entries);
}

void GlobalSearchModel::addEntriesToZorvVaultIfNotExists(const std::optional<QString>& vaultId,
                                                         const QList<SharedEntry>& entries,
                                                         const std::optional<QString>& applicationId) {
    if (!vaultId || entries.isEmpty())
        return;
    if (const SharedSearchEntity entity = findZorv(vaultId, applicationId, false))
        entity->entries = mergeEntries(entity->entries, entries);
}

void GlobalSearchModel::setGlobalSearchEntityEntriesToVault(const std::optional<QString>& vaultId,
                                                            QList<SharedEntry> entries,
                                                            const std::optional<QString>& applicationId) {
    if (!vaultId)
        return;
    if (const SharedSearchEntity entity = findCloud(vaultId, applicationId))
        entity->entries = std::move(entries);
}

void GlobalSearchModel::setZorvEntityEntriesToVault(const std::optional<QString>& vaultId, QList<SharedEntry> entries,
                                                    const std::optional<QString>& applicationId) {
    if (!vaultId)
        return;
    if (const SharedSearchEntity entity = findZorv(vaultId, applicationId, true))
        entity->entries = std::move(entries);
}

void GlobalSearchModel::setPartialConnectionModel(const std::optional<QString>& vaultId,
                                                  std::shared_ptr<zorv::PartialConnectionModel> partialConnectionModel,
                                                  const std::optional<QString>& applicationId) {
    if (!vaultId)
        return;
    if (const SharedSearchEntity entity = findZorv(vaultId, applicationId, true))
        entity->partialConnectionModel = std::move(partialConnectionModel);
}

void GlobalSearchModel::ensureApplicationVaults(const QList<appdb::BusinessApplication>& cloudApplications,
                                                const QList<appdb::ZorvApplication>& serverApplications,
                                                const QHash<QString, QList<AnyVault>>& vaultsByApplication) {
    auto placeholder = [this](const appdb::LightApplication& application) {
        if (application.applicationId && hasApplication(*application.applicationId))
            return;
        auto entity = std::make_shared<GlobalSearchEntity>();
        entity->application = application;
        searchEntities.append(std::move(entity));
    };
    for (const appdb::BusinessApplication& row : cloudApplications) {
        appdb::LightApplication application;
        application.applicationId = row.id;
        application.applicationName = row.name;
        application.applicationType = appdb::LightApplicationType::PasswordVandry;
        application.connectedUserDisplay = row.userFullName ? row.userFullName : row.email;
        const QList<AnyVault> vaults = vaultsByApplication.value(row.id.value_or(QString()));
        if (vaults.isEmpty()) {
            placeholder(application);
            continue;
        }
        for (const AnyVault& element : vaults) {
            const auto* vault = std::get_if<std::shared_ptr<biz::Vault>>(&element);
            if (!vault || !*vault)
                continue;
            if (findByKey(searchEntityKey(row.id, (*vault)->id.value_or(QString()))))
                continue;
            auto entity = std::make_shared<GlobalSearchEntity>();
            entity->vault = *vault;
            entity->application = application;
            searchEntities.append(std::move(entity));
        }
    }
    for (const appdb::ZorvApplication& row : serverApplications) {
        appdb::LightApplication application;
        application.applicationId = row.id;
        application.applicationName = row.serverName;
        application.applicationType = appdb::LightApplicationType::Zorv;
        if (row.fullName && !row.fullName->isEmpty())
            application.connectedUserDisplay = row.fullName;
        else if (row.display)
            application.connectedUserDisplay = row.display;
        else
            application.connectedUserDisplay = row.name;
        const QList<AnyVault> vaults = vaultsByApplication.value(row.id.value_or(QString()));
        if (vaults.isEmpty()) {
            placeholder(application);
            continue;
        }
        for (const AnyVault& element : vaults) {
            const auto* vault = std::get_if<std::shared_ptr<zorv::ZorvVault>>(&element);
            if (!vault || !*vault)
                continue;
            if (findByKey(searchEntityKey(row.id, zorvVaultId(**vault).value_or(QString()))))
                continue;
            auto entity = std::make_shared<GlobalSearchEntity>();
            entity->zorvVault = *vault;
            entity->application = application;
            searchEntities.append(std::move(entity));
        }
    }
}

void GlobalSearchModel::removeEntitiesNotInApplications(const QSet<QString>& applicationIds) {
    searchEntities.removeIf([&applicationIds](const SharedSearchEntity& entity) {
        const std::optional<QString> id = entity ? applicationIdOf(entity) : std::nullopt;
        return id && !applicationIds.contains(*id);
    });
}

void GlobalSearchModel::removeEntitiesForApplication(const std::optional<QString>& applicationId) {
    if (!applicationId)
        return;
    searchEntities.removeIf([&applicationId](const SharedSearchEntity& entity) {
        return entity && applicationIdOf(entity) == applicationId;
    });
}

void GlobalSearchModel::mergeOrReplaceGivenEntities(SearchEntityList& target, const SearchEntityList& given) {
    for (const SharedSearchEntity& g : given) {
        if (!g)
            continue;
        const QString key = g->compositeKey();
        if (key.isEmpty())
            continue;
        const SharedSearchEntity t = findIn(target, key);
        if (!t) {
            target.append(g);
            continue;
        }
        const bool remoteWins =
            g->source == GlobalSearchEntitySource::Remote && t->source != GlobalSearchEntitySource::Remote;
        QList<SharedDecryptedEntry> merged;
        const QList<SharedDecryptedEntry> stored = t->decryptedEntries.value_or(QList<SharedDecryptedEntry>());
        const QList<SharedDecryptedEntry> incoming = g->decryptedEntries.value_or(QList<SharedDecryptedEntry>());
        merged.reserve(stored.size() + incoming.size());
        QHash<QString, qsizetype> positions;
        positions.reserve(stored.size() + incoming.size());
        for (const SharedDecryptedEntry& entry : stored) {
            if (!entry)
                continue;
            const QString id = decryptedKey(entry);
            const auto it = positions.constFind(id);
            if (it != positions.cend()) {
                merged[*it] = entry;
            } else {
                positions.insert(id, merged.size());
                merged.append(entry);
            }
        }
        for (const SharedDecryptedEntry& entry : incoming) {
            if (!entry)
                continue;
            const QString id = decryptedKey(entry);
            const auto it = positions.constFind(id);
            if (it == positions.cend()) {
                positions.insert(id, merged.size());
                merged.append(entry);
            } else if (remoteWins) {
                merged[*it] = entry;
            }
        }
        t->decryptedEntries = std::move(merged);
        if (g->source == GlobalSearchEntitySource::Remote) {
            if (g->vault)
                t->vault = g->vault;
            if (g->zorvVault)
                t->zorvVault = g->zorvVault;
            if (g->zorvUser)
                t->zorvUser = g->zorvUser;
        }
    }
}

SearchEntityList GlobalSearchModel::currentSearchResults() const {
    SearchEntityList all;
    for (const auto& [surface, results] : searchResultsBySurface_) {
        if (results)
            all.append(*results);
    }
    return all;
}

void GlobalSearchModel::setCurrentSearchResults(SearchResultsSurface surface,
                                                std::shared_ptr<SearchEntityList> results) {
    for (auto& [stored, list] : searchResultsBySurface_) {
        if (stored == surface) {
            list = std::move(results);
            return;
        }
    }
    searchResultsBySurface_.append({surface, std::move(results)});
}

std::shared_ptr<SearchEntityList> GlobalSearchModel::searchResultsFor(SearchResultsSurface surface) const {
    for (const auto& [stored, list] : searchResultsBySurface_) {
        if (stored == surface)
            return list;
    }
    return nullptr;
}

void GlobalSearchModel::dispatchSelectEntry(SharedDecryptedEntry entry) {
    // The frame being drawn finishes first; the event then goes to the listeners subscribed at that moment.
    QTimer::singleShot(0, this, [this, entry = std::move(entry)] { selectEntryStream.add(entry); });
}

} // namespace strovane
