#include "state/zorv/zorv_vault_model.h"

#include "core/helpers/diacritics.h"
#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "services/zorv/zorv_version_gate.h"
#include "state/zorv/zorv_user_model.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace strovane::zorv {

namespace {
// The release from which the server's System Vault is shown as such.
const QString kSystemVaultVersion = QStringLiteral("2025.3.0.1");

bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

QList<SharedZorvVault> shareAll(QList<ZorvVault> vaults) {
    QList<SharedZorvVault> out;
    out.reserve(vaults.size());
    for (ZorvVault& v : vaults)
        out.append(std::make_shared<ZorvVault>(std::move(v)));
    return out;
}

QList<ZorvVault> valuesOf(const QList<SharedZorvVault>& vaults) {
    QList<ZorvVault> out;
    out.reserve(vaults.size());
    for (const SharedZorvVault& v : vaults)
        out.append(*v);
    return out;
}

QString sortName(const ZorvVault& v) {
    return removeDiacritics(v.name.toLower());
}
} // namespace

ZorvVaultModel::ZorvVaultModel(std::shared_ptr<ZorvStateContext> context, ZorvUserModel* userModel, QObject* parent)
    : rx::ChangeNotifier(parent), context_(std::move(context)), userModel_(userModel) {}

bool ZorvVaultModel::isPasswordProtected(const ZorvVault& vault) {
    return vault.repositorySettings && !vault.repositorySettings->masterPasswordHash.isEmpty();
}

std::optional<QString> ZorvVaultModel::unlockKey(const ZorvVault& vault) {
    return vault.id ? vault.id : std::optional<QString>(vault.idString);
}

void ZorvVaultModel::sortVaults(QList<SharedZorvVault>& vaults, SortOrder order) {
    // Names are folded once per sort rather than once per comparison.
    QList<std::pair<QString, SharedZorvVault>> keyed;
    keyed.reserve(vaults.size());
    for (const SharedZorvVault& v : vaults)
        keyed.append({sortName(*v), v});
    std::stable_sort(keyed.begin(), keyed.end(), [order](const auto& a, const auto& b) {
        if (order == SortOrder::offline && a.second->offlineEntriesLoaded != b.second->offlineEntriesLoaded)
            return a.second->offlineEntriesLoaded;
        if (a.second->sortPriority != b.second->sortPriority)
            return a.second->sortPriority > b.second->sortPriority;
        return a.first < b.first;
    });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        vaults[i] = keyed[i].second;
}

SharedZorvVault ZorvVaultModel::currentVault() const {
    if (currentVault_)
        return currentVault_;
    for (const SharedZorvVault& v : vaults_) {
        if (!v->isPrivate && !v->isSystemVault())
            return v;
    }
    return vaults_.isEmpty() ? nullptr : vaults_.first();
}

SharedZorvVault ZorvVaultModel::userVault() const {
    for (const SharedZorvVault& v : vaults_) {
        if (v->isPrivate)
            return v;
    }
    return nullptr;
}

SharedZorvVault ZorvVaultModel::offlineUserVault() const {
    for (const SharedZorvVault& v : allVaults_) {
        if (v->isPrivate)
            return v;
    }
    return nullptr;
}

SharedZorvVault ZorvVaultModel::systemVault() const {
    for (const SharedZorvVault& v : vaults_) {
        if (v->isSystemVault())
            return v;
    }
    return nullptr;
}

SharedZorvVault ZorvVaultModel::getOne(const std::optional<QString>& vaultId) const {
    for (const SharedZorvVault& v : allVaults_) {
        if (v->id == vaultId)
            return v;
    }
    return nullptr;
}

QCoro::Task<SharedZorvVault> ZorvVaultModel::getOneOffline(std::optional<QString> vaultId) {
    std::shared_ptr<ZorvStateContext> context = context_;
    QCoro::Task<std::optional<ZorvVault>> read = context->getZorvVaultById(std::move(vaultId));
    std::optional<ZorvVault> vault = co_await std::move(read);
    if (!vault)
        co_return SharedZorvVault();
    co_return std::make_shared<ZorvVault>(std::move(*vault));
}

std::optional<UserEntity> ZorvVaultModel::currentUserEntity() const {
    return userModel_ ? userModel_->currentUserEntity() : std::nullopt;
}

bool ZorvVaultModel::hasUserVaultAccess(const std::optional<DataSourceSettings>& dataSourceSettings,
                                        const std::optional<UserEntity>& userEntity) const {
    const std::optional<UserEntity> user = userEntity ? userEntity : currentUserEntity();
    cm::DefaultBoolean access = cm::DefaultBoolean::Default;
    if (user && user->userSecurity && user->userSecurity->customSecurityEntity)
        access = user->userSecurity->customSecurityEntity->hasUserVaultAccess;
    if (access == cm::DefaultBoolean::True)
        return true;
    if (access == cm::DefaultBoolean::False)
        return false;
    const std::optional<DataSourceSettings> settings =
        dataSourceSettings ? dataSourceSettings : context_->currentDataSourceSettings();
    return !settings || !settings->disablePrivateVault;
}

QCoro::Task<void> ZorvVaultModel::filterVaults(QList<SharedZorvVault>& vaults, FilterInput input) {
    QPointer<ZorvVaultModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const std::optional<DataSourceSettings> settings =
        input.settings ? input.settings : context->currentDataSourceSettings();
    const std::optional<UserEntity> user = input.userEntity ? input.userEntity : currentUserEntity();
    userVaultAccessible_ = hasUserVaultAccess(settings, user);
    const bool accessible = userVaultAccessible_;

    const auto privateVault = std::find_if(vaults.begin(), vaults.end(), [](const auto& v) { return v->isPrivate; });
    if (privateVault != vaults.end()) {
        if (accessible)
            (*privateVault)->name = Translate(QStringLiteral("lblPrivateVault"));
        else
            vaults.erase(privateVault);
    }
    const auto system = std::find_if(vaults.begin(), vaults.end(), [](const auto& v) { return v->isSystemVault(); });
    if (system != vaults.end()) {
        if (ZorvVersionGate::isApplicationAtLeastVersion(*input.application, kSystemVaultVersion))
            (*system)->name = Translate(QStringLiteral("lblSystemVault"));
        else
            vaults.erase(system);
    }

    const std::optional<QString> appId = input.application->id;
    if (!input.localVaults) {
        QCoro::Task<QList<ZorvVault>> read = context->getAllZorvVaults(appId);
        input.localVaults = co_await std::move(read);
    }
    QHash<QString, ZorvVault> local;
    for (const ZorvVault& v : *input.localVaults)
        local.insert(v.id.value_or(QString()), v);

    QSet<QString> removed;
    std::vector<QCoro::Task<bool>> removals;
    const auto remove = [&](const QString& id) {
        if (removed.contains(id))
            return;
        removed.insert(id);
        removals.push_back(context->removeZorvVaultAndData(id, appId));
    };
    for (const SharedZorvVault& v : vaults) {
        const QString id = v->id.value_or(QString());
        const auto localVault = local.constFind(id);
        const bool hasLocal = v->id && localVault != local.cend();
        if (!input.isOffline && !v->isAllowedOffline && !id.isEmpty() && hasLocal && localVault->offlineEntriesLoaded)
            remove(id);
        if (isPasswordProtected(*v)) {
            v->isLocked = true;
            if (!hasText(v->masterPassword))
                v->masterPassword = hasLocal ? localVault->masterPassword : std::nullopt;
            if (!hasText(v->masterPassword) && !id.isEmpty())
                remove(id);
        }
    }
    // Started together above; wait for all of them.
    for (QCoro::Task<bool>& removal : removals)
        co_await std::move(removal);
    if (!self)
        co_return;

    if (!input.isOffline) {
        for (const SharedZorvVault& v : vaults) {
            const QString id = v->id.value_or(QString());
            const auto localVault = local.constFind(id);
            v->offlineEntriesLoaded =
                !removed.contains(id) && v->id && localVault != local.cend() && localVault->offlineEntriesLoaded;
        }
    }
}

QCoro::Task<void> ZorvVaultModel::initCurrentDataSourceVaults(appdb::ZorvApplication application,
                                                              bool skipFinalNotify) {
    QPointer<ZorvVaultModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const std::optional<QString> appId = application.id;
    const bool isOffline = context->isZorvOffline(appId);
    bool useCache = isOffline || context->useCacheForZorvReads(appId);

    QList<SharedZorvVault> list;
    if (!useCache) {
        try {
            QCoro::Task<QList<ZorvVault>> call = context->getVaultsByApplication(application, nullptr, true);
            QList<ZorvVault> fetched = co_await std::move(call);
            list = shareAll(std::move(fetched));
        } catch (...) {
            if (!ZorvRequest::isReauth(std::current_exception()))
                throw;
            LogHelper::writeInLog(
                QStringLiteral("initCurrentDataSourceVaults: ZORV re-auth required, falling back to cache"));
            useCache = true;
        }
        if (!self)
            co_return;
    }
    if (useCache) {
        QCoro::Task<QList<ZorvVault>> read = context->getAllZorvVaults(appId);
        QList<ZorvVault> cached = co_await std::move(read);
        if (!self)
            co_return;
        list = shareAll(std::move(cached));
    }

    if (list.isEmpty()) {
        vaults_ = {};
        pamVaults_ = {};
        notifyListeners();
    }

    const bool merged = ZorvVersionGate::isApplicationAtLeastStrict(application);
    for (const SharedZorvVault& v : list)
        v->pamVaultsMergeSupported = merged;

    QList<SharedZorvVault> ordinary;
    QList<SharedZorvVault> pam;
    for (const SharedZorvVault& v : list)
        (v->isPamVault() ? pam : ordinary).append(v);

    std::optional<QList<ZorvVault>> localVaults;
    if (useCache) {
        localVaults = valuesOf(list);
    } else {
        QCoro::Task<QList<ZorvVault>> read = context->getAllZorvVaults(appId);
        localVaults = co_await std::move(read);
        if (!self)
            co_return;
    }

    FilterInput input{&application, isOffline, std::move(localVaults), std::nullopt, std::nullopt};
    const QList<ZorvVault> localCopy = *input.localVaults;
    QCoro::Task<void> filter = filterVaults(ordinary, std::move(input));
    co_await std::move(filter);
    if (!self)
        co_return;

    if (isOffline || useCache) {
        sortVaults(list, SortOrder::offline);
        sortVaults(ordinary, SortOrder::offline);
        sortVaults(pam, SortOrder::offline);
    } else {
        sortVaults(list, SortOrder::online);
        sortVaults(ordinary, SortOrder::online);
        sortVaults(pam, SortOrder::online);
        QCoro::Task<void> put = context->putVaults(valuesOf(ordinary), appId);
        co_await std::move(put);
        if (!list.isEmpty()) {
            QSet<QString> listed;
            for (const SharedZorvVault& v : list)
                listed.insert(v->id.value_or(QString()));
            for (const ZorvVault& stale : localCopy) {
                const QString id = stale.id.value_or(QString());
                if (id.isEmpty() || listed.contains(id))
                    continue;
                QCoro::Task<bool> removal = context->removeZorvVaultAndData(id, appId);
                co_await std::move(removal);
            }
        }
        if (!self)
            co_return;
    }

    allVaults_ = list;
    vaults_ = ordinary;
    pamVaults_ = pam;
    if (!skipFinalNotify)
        notifyListeners();
}

QCoro::Task<VaultsInformation>
ZorvVaultModel::getVaultsInformationByApplication(appdb::ZorvApplication application,
                                                  std::shared_ptr<CancelToken> cancelToken) {
    QPointer<ZorvVaultModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    const bool isOffline = context->isZorvOffline(application.id);

    // Both requests run at once.
    QCoro::Task<std::optional<UserEntity>> userCall =
        context->serverCalls().getUserEntity(application, cancelToken, isOffline);
    QCoro::Task<std::optional<DataSourceSettings>> settingsCall =
        context->getDatasourceInformations(application, cancelToken, isOffline);
    std::optional<UserEntity> user = co_await std::move(userCall);
    std::optional<DataSourceSettings> settings = co_await std::move(settingsCall);

    QList<SharedZorvVault> list;
    if (isOffline) {
        const bool forbidden = user && user->userSecurity && user->userSecurity->customSecurityEntity &&
                               user->userSecurity->customSecurityEntity->strovaneOfflineMode == 0;
        if (!forbidden) {
            QCoro::Task<QList<ZorvVault>> read = context->getAllZorvVaults(application.id);
            QList<ZorvVault> cached = co_await std::move(read);
            list = shareAll(std::move(cached));
        }
    } else {
        QCoro::Task<QList<ZorvVault>> call = context->getVaultsByApplication(application, cancelToken, true);
        QList<ZorvVault> fetched = co_await std::move(call);
        list = shareAll(std::move(fetched));
    }
    if (!self)
        co_return VaultsInformation{user, list};

    FilterInput input{&application, isOffline, std::nullopt, settings, user};
    QCoro::Task<void> filter = filterVaults(list, std::move(input));
    co_await std::move(filter);
    VaultsInformation info{std::move(user), std::move(list)};
    co_return info;
}

bool ZorvVaultModel::lockStateOf(const SharedZorvVault& vault) const {
    return vault && isPasswordProtected(*vault) && !isVaultUnlocked(vault);
}

void ZorvVaultModel::setCurrentVault(SharedZorvVault vault, bool setAppState) {
    currentVault_ = std::move(vault);
    context_->clearCachedFolders();
    if (setAppState) {
        context_->setCurrentAppStateVault(currentVault_);
        context_->clearCurrentAppStateEntry();
    }
    isCurrentVaultLocked_ = lockStateOf(currentVault_);
    notifyListeners();
}

void ZorvVaultModel::navigateToVault(SharedZorvVault vault) {
    if (!vault)
        return;
    MenuIndex index = MenuIndex::vaults;
    if (vault->isPrivate)
        index = MenuIndex::userVault;
    else if (vault->isSystemVault())
        index = MenuIndex::systemVault;
    else if (vault->isPamVault())
        index = MenuIndex::pamVaults;
    context_->navigateToMenuIndex(index, true);
    setCurrentVault(std::move(vault), true);
    refreshVaultPermissions();
}

void ZorvVaultModel::setCurrentZorvAppId(std::optional<QString> appId) {
    context_->setReachabilityApplicationId(appId);
    if (appId == currentZorvAppId_)
        return;
    currentZorvAppId_ = std::move(appId);
    recomputeCurrentVaultLockState();
}

void ZorvVaultModel::recomputeCurrentVaultLockState() {
    const bool locked = lockStateOf(currentVault_);
    if (locked == isCurrentVaultLocked_)
        return;
    isCurrentVaultLocked_ = locked;
    notifyListeners();
}

void ZorvVaultModel::setIsCurrentVaultLocked(bool locked) {
    isCurrentVaultLocked_ = locked;
    notifyListeners();
}

bool ZorvVaultModel::isVaultUnlocked(const SharedZorvVault& vault) const {
    if (!vault || !currentZorvAppId_)
        return false;
    const std::optional<QString> key = unlockKey(*vault);
    if (!hasText(key))
        return false;
    const auto set = unlockedVaultIds_.constFind(*currentZorvAppId_);
    return set != unlockedVaultIds_.cend() && set->contains(*key);
}

QCoro::Task<bool> ZorvVaultModel::unlock(SharedZorvVault vault, QString password) {
    if (!vault)
        co_return false;
    QPointer<ZorvVaultModel> self(this);
    std::shared_ptr<ZorvStateContext> context = context_;
    QCoro::Task<bool> login = context->vaultLogin(unlockKey(*vault).value_or(QString()), std::move(password));
    const bool ok = co_await std::move(login);
    if (ok && self)
        markVaultUnlocked(vault);
    co_return ok;
}

void ZorvVaultModel::markVaultUnlocked(const SharedZorvVault& vault) {
    if (!vault || !currentZorvAppId_)
        return;
    const std::optional<QString> key = unlockKey(*vault);
    if (!hasText(key))
        return;
    QSet<QString>& set = unlockedVaultIds_[*currentZorvAppId_];
    const bool wasUnlocked = set.contains(*key);
    set.insert(*key);
    if (currentVault_ && currentVault_->id == vault->id && isCurrentVaultLocked_) {
        isCurrentVaultLocked_ = false;
        notifyListeners();
    } else if (!wasUnlocked) {
        notifyListeners();
    }
}

QCoro::Task<bool> ZorvVaultModel::ensureVaultUnlocked(SharedZorvVault vault,
                                                      std::function<void(const SharedZorvVault&)> onUnlock, bool prompt,
                                                      std::optional<QString> title) {
    SharedZorvVault target = vault ? vault : currentVault();
    if (!target || !isPasswordProtected(*target) || isVaultUnlocked(target))
        co_return true;
    if (!prompt)
        co_return false;
    std::shared_ptr<ZorvStateContext> context = context_;
    QCoro::Task<bool> form = context->showVaultPasswordForm(std::move(title), target);
    const bool ok = co_await std::move(form);
    if (ok && onUnlock)
        onUnlock(target);
    co_return ok;
}

void ZorvVaultModel::clearUnlockedVaultsFor(const std::optional<QString>& appId) {
    if (!appId)
        return;
    if (unlockedVaultIds_.remove(*appId) == 0)
        return;
    recomputeCurrentVaultLockState();
    notifyListeners();
}

QCoro::Task<QSet<QString>> ZorvVaultModel::getFavoriteVaultsStrings() {
    std::shared_ptr<ZorvStateContext> context = context_;
    QCoro::Task<QStringList> call = context->getFavoriteVaults();
    const QStringList favorites = co_await std::move(call);
    QSet<QString> out(favorites.cbegin(), favorites.cend());
    co_return out;
}

void ZorvVaultModel::resetVaultModel() {
    vaults_ = {};
    pamVaults_ = {};
    allVaults_ = {};
    currentVault_.reset();
    isCurrentVaultLocked_ = false;
}

} // namespace strovane::zorv
