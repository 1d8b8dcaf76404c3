#include "services/general/entries/entries_service.h"

#include "core/crypto/crypto_utils.h"
#include "core/helpers/diacritics.h"
#include "core/log/log_helper.h"
#include "model/connection/generated/all_records.h"
#include "services/general/entries/cloud_entries_backend.h"
#include "services/general/entries/entries_utils.h"
#include "services/general/entries/entry_cache_notifier.h"
#include "services/zorv/zorv_entries_parser.h"
#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_local_crypto.h"
#include "store/appdb/app_database.h"
#include "store/service/local_database_service.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"

#include "core/time/clock.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace strovane {

using biz::DecryptedEntry;
using cm::ConnectionType;

namespace {

constexpr qint64 kShortcutType = 2;
constexpr qint64 kRootType = 4;
constexpr qint64 kRootConnectionTypeCode = 92;
const QString kRootName = QStringLiteral("[Root]");

template <class T, class D> T valueOr(const std::optional<T>& value, D fallback) {
    return value ? *value : T(fallback);
}
template <class T, class D> T valueOr(const T& value, D) {
    return value;
}

QDateTime now() {
    return ObjectBoxService::clock().now();
}

bool isZorvRootEntry(const DecryptedEntry& e) {
    if (e.metadata && e.metadata->name == kRootName)
        return true;
    if (!e.connection)
        return false;
    return e.connection->connectionType() == ConnectionType::Root ||
           e.connection->connectionSubType() == QStringLiteral("Root");
}

void setRepositoryIds(QList<DecryptedEntry>& entries, const QString& vaultId) {
    for (DecryptedEntry& e : entries) {
        if (e.connection)
            e.connection->setRepositoryID(vaultId);
    }
}

// A server entry's data: plain JSON as the server and the store give it, else text encrypted with the local key.
std::optional<DecryptedEntry> buildZorvEntry(const biz::Entry& entry, const std::optional<QByteArray>& key) {
    const std::optional<QString>& data = entry.data;
    if (!data || data->trimmed().startsWith(u'{') || data->trimmed().isEmpty())
        return zorv::ZorvEntriesParser::buildDecryptedEntryFromResult(entry, data);
    if (!key)
        return std::nullopt;
    const std::optional<QString> plain = CryptoUtils::decryptData(*data, *key);
    if (!plain)
        return std::nullopt;
    return zorv::ZorvEntriesParser::buildDecryptedEntryFromResult(entry, plain);
}

QString sortKey(const DecryptedEntry& e) {
    const QString name = e.metadata ? e.metadata->name.value_or(QString()) : QString();
    return removeDiacritics(name.toLower());
}

bool startsAside(const QString& key) {
    return key.startsWith(u'_') || key.startsWith(u' ');
}

const DecryptedEntry* vaultRootOf(const QList<DecryptedEntry>& entries) {
    for (const DecryptedEntry& e : entries) {
        if (e.isRoot())
            return &e;
    }
    return nullptr;
}

} // namespace

BusinessEntriesFetchException::BusinessEntriesFetchException(const QString& vaultId)
    : std::runtime_error(("BusinessEntriesFetchException: failed to load entries for vault " + vaultId).toStdString()),
      vaultId_(vaultId) {}

EntriesService::EntriesService(std::shared_ptr<CloudEntriesBackend> cloud,
                               std::shared_ptr<zorv::ZorvEntriesService> zorvEntries)
    : cloud_(std::move(cloud)), zorvEntries_(std::move(zorvEntries)) {
    if (!zorvEntries_)
        zorvEntries_ = std::make_shared<zorv::ZorvEntriesService>();
}

EntriesService::~EntriesService() = default;

CloudEntriesBackend& EntriesService::cloud() const {
    if (!cloud_)
        throw std::logic_error("The cloud entries services are not available");
    return *cloud_;
}

// ---------------------------------------------------------------- lists

QCoro::Task<QList<DecryptedEntry>> EntriesService::getAll(QString vaultId, GetAllOptions options) {
    bool isZorv = options.zorvApplication.has_value();
    if (!isZorv && !options.businessApplication)
        isZorv = StoreNotices::current().isZorv();
    if (isZorv) {
        auto task = getAllZorv(std::move(vaultId), std::move(options));
        co_return co_await std::move(task);
    }
    auto task = getAllCloud(std::move(vaultId), std::move(options));
    co_return co_await std::move(task);
}

QCoro::Task<QList<biz::Entry>> EntriesService::fetchZorvEntries(QString vaultId, appdb::ZorvApplication app) {
    auto task = zorvEntries_->getAllEntries(std::move(vaultId), std::move(app));
    co_return co_await std::move(task);
}

QCoro::Task<QList<DecryptedEntry>> EntriesService::getAllZorv(QString vaultId, GetAllOptions options) {
    std::optional<appdb::ZorvApplication> app = options.zorvApplication;
    if (!app) {
        appdb::AppDatabase db;
        auto read = db.getZorvApplication();
        app = co_await std::move(read);
    }
    if (!app)
        throw std::runtime_error("No Zorv server is configured");
    const std::optional<QByteArray> key = zorv::ZorvLocalCrypto::getEncryptionKey();
    const std::optional<QString> givenId =
        options.zorvApplication ? options.zorvApplication->id : std::optional<QString>();
    const bool cacheRead = StoreNotices::current().useCacheForReadsFor(true, givenId);

    std::optional<QList<biz::Entry>> stored;
    QList<biz::Entry> entries;
    bool failed = false;
    try {
        if (!(options.skipCache && !cacheRead)) {
            auto read = LocalDatabaseService::getEntriesFromVaultId(vaultId, std::nullopt, app);
            stored = co_await std::move(read);
        }
        auto readVault = LocalDatabaseService::getZorvVaultById(vaultId, app->id);
        std::optional<zorv::ZorvVault> vault = co_await std::move(readVault);
        if (!vault)
            throw std::runtime_error("The vault is not in the store");
        const std::optional<bool> allowed = vault->isAllowedOffline;
        if ((!stored || stored->isEmpty() || allowed == false) && !cacheRead) {
            auto fetch = fetchZorvEntries(vaultId, *app);
            entries = co_await std::move(fetch);
            if (allowed == true) {
                QList<std::optional<biz::Entry>> toStore(entries.begin(), entries.end());
                auto put = LocalDatabaseService::putEntries(vaultId, std::move(toStore), std::nullopt, app);
                co_await std::move(put);
            }
        } else {
            entries = stored.value_or(QList<biz::Entry>());
            if (cacheRead) {
                auto readSettings = LocalDatabaseService::getDataSourceSettings(app);
                const std::optional<zorv::DataSourceSettings> settings = co_await std::move(readSettings);
                const int days = offlineExpirationDays(
                    settings ? std::optional<qint64>(valueOr(settings->offlineModeExpiration, 7)) : std::nullopt);
                const qsizetype before = entries.size();
                entries.removeIf([&](const biz::Entry& e) { return isOfflineExpired(e, days, now()); });
                if (entries.size() != before) {
                    vault->offlineEntriesLoaded = false;
                    StoreNotices::current().vaultEntriesLoadedChanged(vaultId, true, false);
                    auto put = LocalDatabaseService::putVaults({}, {*vault}, app->id);
                    co_await std::move(put);
                    StoreNotices::current().showWarning(QStringLiteral("lblWarning"),
                                                        QStringLiteral("NotiticationExpiredOffline"));
                }
            }
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("getAll: reading the stored server entries failed: ") +
                              QString::fromUtf8(e.what()));
        failed = true;
    }
    if (failed) {
        if (!cacheRead) {
            auto fetch = fetchZorvEntries(vaultId, *app);
            entries = co_await std::move(fetch);
        } else {
            entries = stored.value_or(QList<biz::Entry>());
        }
    }

    QList<DecryptedEntry> result;
    result.reserve(entries.size());
    for (const biz::Entry& entry : entries) {
        std::optional<DecryptedEntry> built = buildZorvEntry(entry, key);
        if (built)
            result.append(std::move(*built));
    }
    setRepositoryIds(result, vaultId);
    if (!options.getRoot) {
        result.removeIf([](const DecryptedEntry& e) {
            if (!isZorvRootEntry(e))
                return false;
            StoreNotices::current().setZorvVaultRoot(e);
            return true;
        });
    }
    expandZorvShortcuts(result);
    setZorvParentIds(result);
    co_return result;
}

QCoro::Task<QList<DecryptedEntry>> EntriesService::getAllCloud(QString vaultId, GetAllOptions options) {
    const QDateTime callTime = now();
    std::optional<appdb::BusinessApplication> app = options.businessApplication;
    if (!app) {
        appdb::AppDatabase db;
        auto read = db.getBusinessApplication();
        app = co_await std::move(read);
    }
    if (!app)
        throw std::runtime_error("No cloud organisation is selected");
    auto readKey = cloud().getEncryptionKey(*app);
    const QByteArray key = co_await std::move(readKey);
    const std::optional<QString> appId = app->id;
    const bool cacheRead = StoreNotices::current().useCacheForReadsFor(false, std::nullopt);
    const bool validate = !cacheRead && options.validateWithServer;

    bool skipCache = options.skipCache;
    std::optional<QList<biz::Entry>> entries;
    bool failed = false;
    bool redo = false;
    try {
        auto readVault = LocalDatabaseService::getVaultById(vaultId, appId);
        std::optional<biz::Vault> vault = co_await std::move(readVault);

        if (validate) {
            auto readStates = cloud().getTransactionStates(appId.value_or(QString()));
            const std::optional<biz::TransactionStates> states = co_await std::move(readStates);
            std::optional<biz::VaultTransactionState> picked;
            if (states && states->vaults && vault) {
                for (const auto& [key, state] : *states->vaults) {
                    if (state.vaultId == vault->id) {
                        picked = state;
                        break;
                    }
                }
            }
            const bool unchanged =
                picked && vault && vault->vaultTransactionStates && picked->tick == vault->vaultTransactionStates->tick;
            if (!unchanged) {
                if (vault) {
                    vault->vaultTransactionStates = picked;
                    auto put = LocalDatabaseService::putVault(*vault, appId);
                    co_await std::move(put);
                }
                skipCache = true;
            }
        }

        entries = QList<biz::Entry>();
        if (vault && vault->offlineEntriesLoaded) {
            if (skipCache) {
                entries.reset();
            } else {
                auto read = LocalDatabaseService::getEntriesFromVaultId(vaultId, app);
                entries = co_await std::move(read);
            }
            auto again = LocalDatabaseService::getVaultById(vaultId, appId);
            vault = co_await std::move(again);
        }

        auto readOffline = cloud().canAccessOffline(*app);
        const bool canAccessOffline = co_await std::move(readOffline);

        if ((!entries || entries->isEmpty() || !canAccessOffline) && !cacheRead) {
            CloudEntriesFetchResult fetched;
            if (canAccessOffline) {
                auto fetch = cloud().getOfflineEntriesResult(vaultId, *app);
                fetched = co_await std::move(fetch);
            } else {
                auto fetch = cloud().getAllResult(vaultId, *app, true);
                fetched = co_await std::move(fetch);
            }
            if (fetched.failed && options.throwOnFetchFailure)
                throw BusinessEntriesFetchException(vaultId);
            entries = fetched.entries;
            if (!fetched.failed) {
                QList<std::optional<biz::Entry>> toStore(fetched.entries.begin(), fetched.entries.end());
                auto put = LocalDatabaseService::putEntries(vaultId, std::move(toStore), app);
                co_await std::move(put);
            }
        } else {
            auto readSettings = cloud().getSystemSettings(*app);
            const std::optional<biz::SystemSettings> settings = co_await std::move(readSettings);
            std::optional<qint64> configured;
            if (settings && settings->offlineSettings)
                configured = valueOr(settings->offlineSettings->expirationDays, 7);
            const int days = offlineExpirationDays(configured);
            if (cacheRead) {
                if (entries) {
                    const qsizetype before = entries->size();
                    entries->removeIf([&](const biz::Entry& e) { return isOfflineExpired(e, days, callTime); });
                    if (entries->size() != before) {
                        auto again = LocalDatabaseService::getVaultById(vaultId, appId);
                        std::optional<biz::Vault> current = co_await std::move(again);
                        if (current) {
                            current->offlineEntriesLoaded = false;
                            StoreNotices::current().vaultEntriesLoadedChanged(vaultId, false, false);
                            auto put = LocalDatabaseService::putVault(*current, appId);
                            co_await std::move(put);
                        }
                        StoreNotices::current().showWarning(QStringLiteral("lblWarning"),
                                                            QStringLiteral("NotiticationExpiredOffline"));
                    }
                }
            } else if (entries && std::any_of(entries->cbegin(), entries->cend(), [&](const biz::Entry& e) {
                           return isOfflineExpired(e, days, callTime);
                       })) {
                redo = true;
            }
        }
    } catch (const BusinessEntriesFetchException&) {
        throw;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("getAll: reading the stored cloud entries failed: ") +
                              QString::fromUtf8(e.what()));
        failed = true;
    }
    if (redo) {
        // Part of the stored copy has run out: the whole vault is fetched afresh.
        GetAllOptions fresh;
        fresh.businessApplication = app;
        fresh.skipCache = true;
        auto again = getAllCloud(vaultId, std::move(fresh));
        co_return co_await std::move(again);
    }
    if (failed && !cacheRead) {
        auto fetch = cloud().getAllResult(vaultId, *app, options.getRoot);
        CloudEntriesFetchResult fetched = co_await std::move(fetch);
        if (fetched.failed && options.throwOnFetchFailure)
            throw BusinessEntriesFetchException(vaultId);
        entries = std::move(fetched.entries);
    }

    if (!entries)
        co_return QList<DecryptedEntry>();
    QList<biz::Entry> kept = options.getRoot ? std::move(*entries) : excludeRootEntry(*entries);

    QList<biz::EntryState> entryStates;
    if (validate) {
        auto readStates = cloud().getEntryStates(vaultId, *app);
        entryStates = co_await std::move(readStates);
    }
    auto decrypt = cloud().buildEntriesWithDecryptedData(std::move(kept), key, std::move(entryStates), *app);
    QList<DecryptedEntry> result = co_await std::move(decrypt);
    setRepositoryIds(result, vaultId);
    pruneCloudShortcuts(result);
    if (StoreNotices::current().isSystemVaultShown())
        removeSystemVaultHidden(result);
    co_return result;
}

QList<DecryptedEntry>& EntriesService::sortEntries(QList<DecryptedEntry>& entries) {
    struct Keyed {
        bool aside;
        qint64 priority;
        QString key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DecryptedEntry& e = entries.at(i);
        QString key = sortKey(e);
        const qint64 priority = e.connection ? e.connection->sortPriority().value_or(0) : 0;
        keyed.push_back({startsAside(key), priority, std::move(key), i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.aside != b.aside)
            return a.aside;
        if (a.priority != b.priority)
            return a.priority > b.priority;
        // UTF-16 code units, as QString compares.
        return a.key < b.key;
    });
    QList<DecryptedEntry> sorted;
    sorted.reserve(entries.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(entries[k.index]));
    entries = std::move(sorted);
    return entries;
}

QList<biz::Entry> EntriesService::excludeRootEntry(const QList<biz::Entry>& entries) {
    QList<biz::Entry> out;
    out.reserve(entries.size());
    for (const biz::Entry& e : entries) {
        if (!e.isRootEntry())
            out.append(e);
    }
    return out;
}

void EntriesService::setEntryCache(EntryCacheNotifier& cache, const QList<DecryptedEntry>& entries,
                                   const std::optional<DecryptedEntry>& root) {
    QList<DecryptedEntry> all;
    all.reserve(entries.size() + 1);
    if (root)
        all.append(*root);
    all.append(entries);
    cache.replaceAll(all);
}

std::optional<DecryptedEntry> EntriesService::buildDecryptedEntryFromEntry(const std::optional<biz::Entry>& entry,
                                                                           const QString& vaultId,
                                                                           const QString& vaultName) {
    if (!entry)
        return std::nullopt;
    DecryptedEntry out;
    out.data = entry->data;
    out.metadata = entry->metadata;
    out.audit = entry->audit;
    out.id = entry->id;
    out.sensitiveKey = entry->sensitiveKey;
    out.passwordKey = entry->passwordKey;
    out.aggregatedUserPermissions = entry->aggregatedUserPermissions;
    out.aggregatedUserTemporaryPermissions = entry->aggregatedUserTemporaryPermissions;
    out.vaultId = entry->vaultId;
    out.offlineCreationDate = entry->offlineCreationDate;
    out.parentVaultId = vaultId;
    out.parentVaultName = vaultName;
    return out;
}

// ---------------------------------------------------------------- listing rules

int EntriesService::offlineExpirationDays(std::optional<qint64> configured) {
    if (!configured)
        return 7;
    return ObjectBoxService::expirationDays(*configured);
}

bool EntriesService::isOfflineExpired(const biz::Entry& entry, int days, const QDateTime& now) {
    if (!entry.offlineCreationDate)
        return false;
    return entry.offlineCreationDate->toQDateTime().addDays(days) < now;
}

void EntriesService::expandZorvShortcuts(QList<DecryptedEntry>& entries) {
    const qsizetype count = entries.size();
    bool any = false;
    for (qsizetype i = 0; i < count; ++i) {
        const DecryptedEntry& e = entries.at(i);
        const QString group = e.connection ? e.connection->group().value_or(QString()) : QString();
        if (!group.contains(u';'))
            continue;
        any = true;
        for (const QString& part : group.split(u';')) {
            DecryptedEntry copy;
            copy.id = entries.at(i).id;
            copy.audit = entries.at(i).audit;
            copy.data = entries.at(i).data;
            copy.attachements = entries.at(i).attachements;
            copy.version = entries.at(i).version;
            // A clone's connection and metadata are fresh objects, so each folder's copy keeps its own parent.
            const DecryptedEntry cloned = entries.at(i).clone();
            copy.connection = cloned.connection;
            copy.metadata = cloned.metadata;
            copy.connection->setGroup(part);
            copy.isShortcutZorv = true;
            entries.append(std::move(copy));
        }
    }
    if (!any)
        return;
    entries.removeIf([](const DecryptedEntry& e) {
        return e.connection && e.connection->group().value_or(QString()).contains(u';');
    });
}

void EntriesService::setZorvParentIds(QList<DecryptedEntry>& entries) {
    const QList<std::optional<qsizetype>> parents = EntriesUtils::getParentsFromGroup(entries);
    QList<std::optional<QString>> ids(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (parents.at(i))
            ids[i] = entries.at(*parents.at(i)).id;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).metadata)
            entries[i].metadata->parentId = ids.at(i);
    }
}

void EntriesService::pruneCloudShortcuts(QList<DecryptedEntry>& entries) {
    QHash<QString, qsizetype> present;
    present.reserve(entries.size());
    for (const DecryptedEntry& e : entries) {
        if (e.id)
            ++present[*e.id];
    }
    // In list order: a removed shortcut's id is gone for the shortcuts that follow it.
    QSet<QString> removed;
    for (const DecryptedEntry& e : entries) {
        if (!e.metadata || e.metadata->type != kShortcutType)
            continue;
        const QString target = e.metadata->targetEntryId.value_or(QString());
        const bool targetPresent = e.metadata->targetEntryId && present.value(target) > 0 && !removed.contains(target);
        if (targetPresent)
            continue;
        const QString id = e.id.value_or(QString());
        if (e.id)
            removed.insert(id);
    }
    if (removed.isEmpty())
        return;
    entries.removeIf([&](const DecryptedEntry& e) { return e.id && removed.contains(*e.id); });
}

void EntriesService::removeSystemVaultHidden(QList<DecryptedEntry>& entries) {
    entries.removeIf([](const DecryptedEntry& e) {
        if (!e.connection)
            return false;
        return e.connection->sharedTemplate().value_or(false) ||
               e.connection->connectionType() == ConnectionType::CustomImage;
    });
}

// ---------------------------------------------------------------- ordering and ancestry

QList<DecryptedEntry> EntriesService::getAncestors(const DecryptedEntry* entry, const QList<DecryptedEntry>& entries) {
    return getAncestors(entry, entries, StoreNotices::current().isZorv());
}

QList<DecryptedEntry> EntriesService::getAncestors(const DecryptedEntry* entry, const QList<DecryptedEntry>& entries,
                                                   bool isZorv) {
    QList<DecryptedEntry> result;
    if (const DecryptedEntry* root = vaultRootOf(entries))
        result.append(*root);
    // Entries are told apart by identity: a server shortcut's copies share their id.
    QSet<const DecryptedEntry*> visited;
    if (entry)
        visited.insert(entry);
    const DecryptedEntry* current = entry;
    while (current) {
        if (!current->connection || current->connection->group().value_or(QString()).isEmpty())
            break;
        const DecryptedEntry* parent = nullptr;
        if (isZorv) {
            for (const DecryptedEntry& candidate : entries) {
                if (EntriesUtils::isChildFromGroup(&candidate, current)) {
                    parent = &candidate;
                    break;
                }
            }
        } else {
            const std::optional<QString> parentId = current->metadata ? current->metadata->parentId : std::nullopt;
            if (parentId) {
                for (const DecryptedEntry& candidate : entries) {
                    if (candidate.id == parentId) {
                        parent = &candidate;
                        break;
                    }
                }
            }
        }
        if (!parent)
            break;
        if (visited.contains(parent)) {
            const QString id = parent->connection ? parent->connection->id().value_or(QString()) : QString();
            LogHelper::writeInLog(QStringLiteral("getAncestors: parent-chain cycle detected, stopping (entry id: ") +
                                  id + u')');
            break;
        }
        visited.insert(parent);
        result.append(*parent);
        current = parent;
    }
    return result;
}

QList<DecryptedEntry>& EntriesService::orderEntries(QList<DecryptedEntry>& entries) {
    QHash<QString, const DecryptedEntry*> byId;
    byId.reserve(entries.size());
    for (const DecryptedEntry& e : entries)
        byId.insert(e.id.value_or(QString()), &e);
    std::vector<std::pair<qsizetype, qsizetype>> depthOf; // (depth, index)
    depthOf.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QSet<const DecryptedEntry*> chain;
        const DecryptedEntry* current = &entries.at(i);
        while (current && !chain.contains(current)) {
            chain.insert(current);
            const std::optional<QString> parentId = current->metadata ? current->metadata->parentId : std::nullopt;
            current = parentId ? byId.value(*parentId, nullptr) : nullptr;
        }
        depthOf.push_back({chain.size(), i});
    }
    const auto isRootType = [&](qsizetype i) {
        const DecryptedEntry& e = entries.at(i);
        return e.connection && e.connection->connectionType() == ConnectionType::Root;
    };
    std::stable_sort(depthOf.begin(), depthOf.end(), [&](const auto& a, const auto& b) {
        const bool aRoot = isRootType(a.second);
        const bool bRoot = isRootType(b.second);
        if (aRoot != bRoot)
            return bRoot;
        if (aRoot)
            return false;
        return a.first > b.first;
    });
    QList<DecryptedEntry> sorted;
    sorted.reserve(entries.size());
    for (const auto& [depth, index] : depthOf)
        sorted.append(std::move(entries[index]));
    entries = std::move(sorted);
    return entries;
}

std::optional<DecryptedEntry> EntriesService::getInheritedVPNModeEntry(const DecryptedEntry& entry,
                                                                       const QList<DecryptedEntry>& entries) {
    for (const DecryptedEntry& ancestor : getAncestors(&entry, entries)) {
        if (!ancestor.connection)
            continue;
        const cm::VPNConnection* vpn = ancestor.connection->vpn();
        if (!vpn)
            continue;
        if (vpn->mode() != cm::VPNMode::Inherited)
            return ancestor;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------- new entries

cm::Connection EntriesService::getEmptyConnection(int connectionTypeIndex, std::optional<int> dataEntryKind) {
    const std::optional<ConnectionType> type = cm::fromCode<ConnectionType>(connectionTypeIndex);
    if (!type)
        throw std::out_of_range("No connection type at that index");
    cm::Connection c;
    c.setConnectionType(*type);
    c.setHostDetails(cm::HostConnection());
    c.setOtp(cm::ConnectionOTP());
    cm::DocumentConnection document;
    document.setDocumentType(cm::DocumentConnectionType::Default);
    c.setDocument(document);
    c.setCredentials(cm::CredentialsConnection());
    c.setMetaInformation(cm::ConnectionMetaInformation());
    cm::DataEntryConnection dataEntry;
    switch (*type) {
    case ConnectionType::DataEntry: {
        const std::optional<cm::DataEntryConnectionType> kind =
            dataEntryKind ? cm::fromCode<cm::DataEntryConnectionType>(*dataEntryKind) : std::nullopt;
        if (!kind)
            throw std::out_of_range("No data-entry kind at that index");
        const QString name = cm::shortName(*kind);
        c.setConnectionSubType(name);
        dataEntry.setAlarms(cm::RecordList());
        cm::DataEntryConnectionTypeInfo info;
        info.setData(name);
        info.setDataEntryConnectionType(*kind);
        info.setSubConnectionType(QString());
        cm::RecordList infos;
        infos.append(info);
        dataEntry.setConnectionTypeInfos(std::move(infos));
        break;
    }
    case ConnectionType::Group:
    case ConnectionType::Credential:
    case ConnectionType::Contact:
    case ConnectionType::Document:
        break;
    default:
        c.setConnectionSubType(QString());
        break;
    }
    c.setDataEntry(dataEntry);
    return c;
}

// ---------------------------------------------------------------- one-time-password entries

bool EntriesService::entryHasOtpKey(const DecryptedEntry* entry) {
    if (!entry || !entry->connection)
        return false;
    const cm::Connection& c = *entry->connection;
    if (c.connectionType() != ConnectionType::Credential)
        return false;
    const cm::CredentialsConnection* credentials = c.credentials();
    const bool otpKind = c.connectionSubType() == QStringLiteral("OTP") ||
                         (credentials && credentials->credentialType() == cm::CredentialResolverConnectionType::OTP);
    if (!otpKind)
        return false;
    const bool hasKey = credentials && !credentials->safeOTPKey().value_or(QString()).isEmpty();
    const cm::ConnectionOTP* otp = c.otp();
    return hasKey || (otp && !otp->safeKey().value_or(QString()).isEmpty());
}

} // namespace strovane
