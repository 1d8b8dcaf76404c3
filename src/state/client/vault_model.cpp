#include "state/client/vault_model.h"

#include "core/helpers/diacritics.h"
#include "core/i18n/translate.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace strovane {

namespace {

QString foldedName(const biz::Vault& vault) {
    return removeDiacritics(vault.name.value_or(QString())).toLower();
}

} // namespace

VaultModel::VaultModel(std::shared_ptr<CloudVaultService> vaultService, std::shared_ptr<VaultModelContext> context,
                       QObject* parent)
    : rx::ChangeNotifier(parent), vaultService_(std::move(vaultService)), context_(std::move(context)) {}

SharedVault VaultModel::currentVault() {
    if (!currentVault_) {
        for (const SharedVault& vault : vaults_) {
            if (vault && vault->type == 1 && vault->state == 0) {
                currentVault_ = vault;
                break;
            }
        }
    }
    return currentVault_;
}

QCoro::Task<void> VaultModel::setCurrentVault(SharedVault vault, bool setAppState) {
    currentVault_ = vault;
    if (setAppState)
        context_->setAppStateVault(vault);
    notifyListeners();
    co_return;
}

QCoro::Task<void> VaultModel::updateCurrentVaultFromHttp(QString vaultId) {
    QCoro::Task<SharedVault> fetch = getOne(vaultId, true);
    SharedVault vault = co_await std::move(fetch);
    QCoro::Task<void> set = setCurrentVault(std::move(vault));
    co_await std::move(set);
    notifyListeners();
}

void VaultModel::resetVaultModel() {
    vaults_.clear();
    currentVault_.reset();
}

SharedVault VaultModel::getOneAsync(const QString& id) const {
    for (const SharedVault& vault : vaults_) {
        if (vault && vault->id == id)
            return vault;
    }
    return nullptr;
}

QCoro::Task<SharedVault> VaultModel::getOne(QString id, bool forceGet) {
    // While reads come from the cache the service is never asked, not even when forced.
    if (context_->useCacheForReads())
        co_return context_->cachedVault(id);
    if (!forceGet) {
        if (SharedVault cached = context_->cachedVault(id))
            co_return cached;
    }
    QCoro::Task<SharedVault> fetch = vaultService_->getOne(id);
    SharedVault fetched = co_await std::move(fetch);
    co_return fetched;
}

QCoro::Task<SharedVault> VaultModel::getOneOffline(QString id) {
    co_return context_->cachedVault(id);
}

SharedVault VaultModel::userVault() const {
    const std::shared_ptr<biz::AuthenticatedUser> user = context_->currentUser();
    if (!user)
        return nullptr;
    for (const SharedVault& vault : vaults_) {
        if (vault && vault->id == user->vaultId)
            return vault;
    }
    return nullptr;
}

SharedVault VaultModel::systemVault() const {
    for (const SharedVault& vault : vaults_) {
        if (vault && vault->isSystemVault())
            return vault;
    }
    return nullptr;
}

QList<SharedVault> VaultModel::getSharedVaults() const {
    QList<SharedVault> shared;
    for (const SharedVault& vault : vaults_) {
        if (vault && vault->type == 1)
            shared.append(vault);
    }
    return shared;
}

QList<SharedVault> VaultModel::getSelectorVaultsWithViewPermissions() const {
    const std::shared_ptr<biz::AuthenticatedUser> user = context_->currentUser();
    QList<SharedVault> selectable;
    for (const SharedVault& vault : vaults_) {
        if (vault && vault->type == 1 && vault->state == 0 && context_->canViewVault(user.get(), *vault))
            selectable.append(vault);
    }
    return selectable;
}

QCoro::Task<QList<SharedVault>> VaultModel::getPublicVault() {
    QCoro::Task<QList<SharedVault>> fetch = vaultService_->getPublicVaults();
    QList<SharedVault> vaults = co_await std::move(fetch);
    co_return vaults;
}

bool VaultModel::isUserVaultAvailable(const std::optional<biz::SystemSettings>& settings,
                                      const biz::AuthenticatedUser* user) {
    bool available = true;
    if (settings && user) {
        switch (user->userVaultState.value_or(-1)) {
        case 0:
            available = settings->allowUserVault.value_or(false);
            break;
        case 2:
            available = false;
            break;
        default:
            available = true;
            break;
        }
    }
    userVaultAvailable_ = available;
    notifyListeners();
    return available;
}

QList<SharedVault> VaultModel::filterVaults(const QList<SharedVault>& vaults, bool offline,
                                            const std::optional<biz::SystemSettings>& settings,
                                            const std::shared_ptr<biz::AuthenticatedUser>& user) {
    SharedVault own;
    SharedVault system;
    for (const SharedVault& vault : vaults) {
        if (!vault)
            continue;
        if (!own && user && user->vaultId && vault->id == user->vaultId)
            own = vault;
        if (!system && vault->isSystemVault())
            system = vault;
    }
    QList<SharedVault> list;
    if (own && isUserVaultAvailable(settings, user.get())) {
        own->name = Translate(QStringLiteral("lblPrivateVault"));
        list.append(own);
    } else if (!own) {
        isUserVaultAvailable(settings, user.get());
    }
    if (system && user && user->isAdministrator.value_or(false)) {
        system->name = Translate(QStringLiteral("lblSystemVault"));
        list.append(system);
    }
    for (const SharedVault& vault : vaults) {
        if (!vault || vault == own || vault == system)
            continue;
        if ((vault->type == 1 || vault->type == 2) && vault->state == 0)
            list.append(vault);
    }
    if (!offline) {
        QHash<QString, SharedVault> cached;
        for (const SharedVault& vault : context_->allCachedVaults()) {
            if (vault && vault->id)
                cached.insert(*vault->id, vault);
        }
        for (const SharedVault& vault : list) {
            const SharedVault stored = cached.value(vault->id.value_or(QString()));
            vault->offlineEntriesLoaded = stored && stored->offlineEntriesLoaded;
            if (!vault->vaultTransactionStates && stored)
                vault->vaultTransactionStates = stored->vaultTransactionStates;
        }
    }
    return list;
}

void VaultModel::sortVaults(QList<SharedVault>& vaults, VaultSort sort) {
    struct Keyed {
        QString name;
        qint64 priority;
        bool offline;
        SharedVault vault;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(static_cast<size_t>(vaults.size()));
    for (SharedVault& vault : vaults) {
        if (vault)
            keyed.push_back(
                {foldedName(*vault), vault->sortPriority.value_or(0), vault->offlineEntriesLoaded, std::move(vault)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [sort](const Keyed& a, const Keyed& b) {
        if (sort == VaultSort::offline && a.offline != b.offline)
            return a.offline;
        if (sort != VaultSort::name && a.priority != b.priority)
            return a.priority > b.priority;
        return QStringView(a.name) < QStringView(b.name);
    });
    vaults.clear();
    for (Keyed& k : keyed)
        vaults.append(std::move(k.vault));
}

QCoro::Task<void> VaultModel::initCurrentDataSourceVaults(BusinessApplicationInfo application) {
    const bool fromCache = context_->useCacheForReads();
    const bool offline = context_->isOffline();
    QList<SharedVault> loaded;
    bool fetchedAny = false;
    if (!fromCache) {
        QCoro::Task<QList<SharedVault>> fetch = vaultService_->getAll(application);
        loaded = co_await std::move(fetch);
        fetchedAny = !loaded.isEmpty();
    } else if (application.id) {
        loaded = context_->cachedVaultsForApp(*application.id).value_or(QList<SharedVault>());
    }
    if (loaded.isEmpty()) {
        vaults_.clear();
        notifyListeners();
    }
    QList<SharedVault> filtered = filterVaults(loaded, offline, context_->currentSettings(), context_->currentUser());
    if (offline) {
        sortVaults(filtered, VaultSort::offline);
    } else {
        // Name order first, so that equal priorities keep it.
        sortVaults(filtered, VaultSort::name);
        sortVaults(filtered, VaultSort::sortPriority);
        if (fromCache || fetchedAny)
            context_->putVaults(filtered);
    }
    vaults_ = filtered;
    notifyListeners();
}

QCoro::Task<VaultsInformation> VaultModel::getVaultsInformationByApplication(BusinessApplicationInfo application) {
    const bool fromCache = context_->useCacheForReads();
    QCoro::Task<std::shared_ptr<biz::AuthenticatedUser>> userTask = context_->getUser(application, fromCache);
    std::shared_ptr<biz::AuthenticatedUser> user = co_await std::move(userTask);
    QCoro::Task<std::optional<biz::SystemSettings>> settingsTask = context_->getSettings(application, user, fromCache);
    const std::optional<biz::SystemSettings> settings = co_await std::move(settingsTask);
    QList<SharedVault> vaults;
    if (!fromCache) {
        QCoro::Task<QList<SharedVault>> fetch = vaultService_->getAll(application);
        vaults = co_await std::move(fetch);
    } else if (user && user->canAccessOffline.value_or(false)) {
        vaults = context_->allCachedVaults();
    }
    VaultsInformation information;
    information.vaults = filterVaults(vaults, fromCache, settings, user);
    information.user = std::move(user);
    co_return information;
}

} // namespace strovane
