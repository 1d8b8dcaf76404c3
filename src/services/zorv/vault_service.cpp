#include "services/zorv/vault_service.h"

#include "core/helpers/string_helper.h"
#include "services/zorv/zorv_local_cache.h"
#include "services/zorv/zorv_local_crypto.h"
#include "services/zorv/zorv_version_gate.h"

#include <QUrlQuery>

#include <algorithm>

namespace strovane::zorv {

namespace {
QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool succeeded(const ZorvReply& reply) {
    const std::optional<QJsonObject> env = reply.envelope();
    return env && env->value(QStringLiteral("result")).toDouble() == 1.0;
}
} // namespace

QCoro::Task<QList<ZorvVault>> VaultService::readVaults(appdb::ZorvApplication app,
                                                       QList<std::pair<QString, QString>> query,
                                                       std::shared_ptr<CancelToken> cancelToken) {
    QUrlQuery q;
    for (const auto& [key, value] : query) {
        q.addQueryItem(key, value);
    }
    const QString uri = ZorvRequest::url(app, vaultPath_) + QLatin1Char('?') + q.toString(QUrl::FullyEncoded);
    ZorvGetOptions options;
    options.app = ZorvRequest::info(app);
    options.cancelToken = std::move(cancelToken);
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, headers, options);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonObject> env = reply.envelope();
    QList<ZorvVault> vaults;
    if (!env || env->value(QStringLiteral("result")).toDouble() != 1.0) {
        co_return vaults;
    }
    const QJsonValue data = env->value(QStringLiteral("data"));
    if (!data.isArray() && !data.isUndefined() && !data.isNull()) {
        co_return vaults;
    }
    try {
        for (const QJsonValue& item : data.toArray()) {
            if (!item.isObject()) {
                co_return QList<ZorvVault>{};
            }
            ZorvVault vault = ZorvVault::fromJson(item.toObject());
            if (!vault.id) {
                vault.id = vault.idString;
            }
            vaults.append(std::move(vault));
        }
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("VaultService: unreadable vault list: ") + QString::fromUtf8(e.what()));
        co_return QList<ZorvVault>{};
    }
    co_return vaults;
}

void VaultService::applyPamVaultsMergeSupport(QList<ZorvVault>& vaults, const appdb::ZorvApplication& app) {
    const bool merged = ZorvVersionGate::isApplicationAtLeastStrict(app);
    for (ZorvVault& v : vaults) {
        v.pamVaultsMergeSupported = merged;
    }
}

QCoro::Task<QList<ZorvVault>> VaultService::getVaultsByApplication(appdb::ZorvApplication app,
                                                                   std::shared_ptr<CancelToken> cancelToken,
                                                                   bool includeGlobalVault) {
    const QList<std::pair<QString, QString>> query = {{QStringLiteral("includeMyVaults"), flag(true)},
                                                      {QStringLiteral("includePrivateVault"), flag(true)},
                                                      {QStringLiteral("includePublicSharedVaults"), flag(false)},
                                                      {QStringLiteral("includePublicPamVaults"), flag(false)},
                                                      {QStringLiteral("includeGlobalVault"), flag(includeGlobalVault)},
                                                      {QStringLiteral("includePamVaults"), flag(true)},
                                                      {QStringLiteral("includeInfrastructureVault"), flag(false)}};
    QList<ZorvVault> vaults = co_await readVaults(app, query, std::move(cancelToken));
    applyPamVaultsMergeSupport(vaults, app);
    co_return vaults;
}

QCoro::Task<QList<ZorvVault>> VaultService::getRequestableVaults(appdb::ZorvApplication app) {
    const QList<std::pair<QString, QString>> query = {{QStringLiteral("includeMyVaults"), flag(false)},
                                                      {QStringLiteral("includePrivateVault"), flag(false)},
                                                      {QStringLiteral("includePublicSharedVaults"), flag(true)},
                                                      {QStringLiteral("includePublicPamVaults"), flag(true)},
                                                      {QStringLiteral("includeGlobalVault"), flag(false)},
                                                      {QStringLiteral("includePamVaults"), flag(false)},
                                                      {QStringLiteral("includeInfrastructureVault"), flag(false)}};
    QList<ZorvVault> vaults = co_await readVaults(app, query, nullptr);
    applyPamVaultsMergeSupport(vaults, app);
    co_return vaults;
}

QCoro::Task<QList<ZorvVault>> VaultService::getVaultsForPermission(appdb::ZorvApplication app) {
    const QList<std::pair<QString, QString>> query = {{QStringLiteral("includeMyVaults"), flag(true)},
                                                      {QStringLiteral("includePrivateVault"), flag(true)},
                                                      {QStringLiteral("includePublicSharedVaults"), flag(false)},
                                                      {QStringLiteral("includePublicPamVaults"), flag(false)},
                                                      {QStringLiteral("includeGlobalVault"), flag(false)},
                                                      {QStringLiteral("includePamVaults"), flag(false)},
                                                      {QStringLiteral("includeInfrastructureVault"), flag(false)},
                                                      {QStringLiteral("permission"), QStringLiteral("306")}};
    const QList<ZorvVault> vaults = co_await readVaults(app, query, nullptr);
    co_return getSortedVaults(vaults);
}

QCoro::Task<QList<biz::DropdownValue>> VaultService::getVaultDropdownItemsForPermission(appdb::ZorvApplication app) {
    const QList<ZorvVault> vaults = co_await getVaultsForPermission(std::move(app));
    QList<biz::DropdownValue> items;
    for (const ZorvVault& vault : vaults) {
        biz::DropdownValue item;
        item.name = vault.isPrivate ? QStringLiteral("lblPrivateVault") : vault.name;
        item.value = vault.id.value_or(QString());
        item.data = vault.toJson();
        items.append(item);
    }
    co_return items;
}

QList<ZorvVault> VaultService::getSortedVaults(const QList<ZorvVault>& vaults) {
    auto before = [](const ZorvVault& a, const ZorvVault& b) {
        if (a.sortPriority != b.sortPriority) {
            return a.sortPriority > b.sortPriority;
        }
        return a.name.toLower() < b.name.toLower();
    };
    QList<ZorvVault> privates;
    QList<ZorvVault> others;
    for (const ZorvVault& v : vaults) {
        (v.isPrivate ? privates : others).append(v);
    }
    std::stable_sort(privates.begin(), privates.end(), before);
    std::stable_sort(others.begin(), others.end(), before);
    return privates + others;
}

QString VaultService::favoritesUrl(const appdb::ZorvApplication& app) const {
    return ZorvRequest::url(app, connectionPath_ + QStringLiteral("/favorite-repositories"));
}

QCoro::Task<QStringList> VaultService::getFavorites() {
    if (ZorvServiceEnvironment::current().isZorvOffline(std::nullopt)) {
        co_return QStringList{};
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return QStringList{};
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = favoritesUrl(*app);
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, options);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getFavorites: ZORV re-auth required, treating as no favorites"));
        co_return QStringList{};
    }
    const std::optional<QJsonValue> data = reply.data();
    QStringList ids;
    if (data && data->isObject()) {
        for (const QJsonValue& id : data->toObject().value(QStringLiteral("favoriteRepositories")).toArray()) {
            if (id.isString()) {
                ids.append(id.toString());
            }
        }
    }
    co_return ids;
}

QCoro::Task<bool> VaultService::addFavoriteVault(QString vaultId) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return false;
    }
    const QString uri = favoritesUrl(*app) + QLatin1Char('/') + ZorvRequest::encode(vaultId);
    const QString body;
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::put(uri, body, headers, info);
    co_return succeeded(ZorvReply{std::move(record), false});
}

QCoro::Task<bool> VaultService::removeFavoriteVault(QString vaultId) {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return false;
    }
    const QString uri = favoritesUrl(*app) + QLatin1Char('/') + ZorvRequest::encode(vaultId);
    const QString body;
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::deleteRequest(uri, body, headers, info);
    co_return succeeded(ZorvReply{std::move(record), false});
}

QCoro::Task<bool> VaultService::login(QString vaultId, QString masterPassword) {
    if (ZorvServiceEnvironment::current().useCacheForZorvReads(std::nullopt)) {
        const std::optional<QString> anyApp;
        const std::optional<ZorvVault> cached = co_await ZorvLocalCache::current().getVaultById(vaultId, anyApp);
        co_return ZorvLocalCrypto::verifyCachedMasterPassword(masterPassword,
                                                              cached ? cached->masterPassword : std::nullopt);
    }
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return false;
    }
    ZorvPostOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri =
        ZorvRequest::url(*app, vaultPath_ + QLatin1Char('/') + ZorvRequest::encode(vaultId) + QStringLiteral("/login"));
    const QString body = StringHelper::jsonEncodeSafe(QJsonValue(masterPassword));
    const HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::post(uri, body, headers, options);
    if (!succeeded(ZorvReply{std::move(record), false})) {
        co_return false;
    }
    const std::optional<QString> appId = app->id;
    co_await cacheMasterPassword(vaultId, masterPassword, appId);
    co_return true;
}

QCoro::Task<void> VaultService::cacheMasterPassword(QString vaultId, QString masterPassword,
                                                    std::optional<QString> appId) {
    std::optional<ZorvVault> cached = co_await ZorvLocalCache::current().getVaultById(vaultId, appId);
    if (!cached) {
        co_return;
    }
    const QString cipher = ZorvLocalCrypto::encryptEntryData(masterPassword);
    if (cipher.isEmpty()) {
        co_return; // never keep the password in the clear
    }
    cached->masterPassword = cipher;
    const ZorvVault updated = *cached;
    co_await ZorvLocalCache::current().putVault(updated, appId, true);
}

} // namespace strovane::zorv
