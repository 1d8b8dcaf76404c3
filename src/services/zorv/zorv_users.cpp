// The users, roles and account reads of ZORVService.

#include "services/zorv/zorv_local_cache.h"
#include "services/zorv/zorv_service.h"
#include "store/cache/zorv_cache.h"
#include "store/service/local_database_service.h"

#include "core/async/shared_result.h"
#include "core/time/clock.h"
#include "net/net_services.h"

#include <QHash>

namespace strovane::zorv {

namespace {

using UserList = QList<ZorvUserListItem>;

struct CachedUsers {
    QDateTime at;
    UserList users;
};

QHash<QString, CachedUsers>& usersListCache() {
    static QHash<QString, CachedUsers> cache;
    return cache;
}

QHash<QString, SharedResult<UserList>>& usersListInFlight() {
    static QHash<QString, SharedResult<UserList>> inFlight;
    return inFlight;
}

UserList& allUsersList() {
    static UserList users;
    return users;
}

constexpr qint64 kUsersListFreshMs = 5 * 60 * 1000;

QString usersListKey(const std::optional<appdb::ZorvApplication>& app, bool flag,
                     const std::optional<QString>& vaultId) {
    return (app ? app->id.value_or(QString()) : QString()) + QLatin1Char('|') +
           (flag ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + vaultId.value_or(QString());
}

QDateTime now() {
    return NetServices::current().clockOrSystem().now();
}

HttpHeaders wideJsonHeaders() {
    return ZorvRequest::jsonHeaders(true);
}

// Each element of `data` read as a list item; a malformed element ends the list, keeping those before it.
UserList readUserList(const QJsonValue& data, const QString& where) {
    UserList out;
    const QJsonArray items = data.toArray();
    for (const QJsonValue& item : items) {
        try {
            if (!item.isObject()) {
                throw std::runtime_error("element is not an object");
            }
            out.append(ZorvUserListItem::fromJson(item.toObject()));
        } catch (const std::exception& e) {
            ZorvRequest::log(where + QStringLiteral(": unreadable user list element: ") + QString::fromUtf8(e.what()));
            break;
        }
    }
    return out;
}

using Fetch = std::function<QCoro::Task<UserList>()>;

// Five-minute cache with one shared fetch per key; failed and empty lists are not kept.
QCoro::Task<UserList> cachedUsersList(QString key, Fetch fetch) {
    auto& cache = usersListCache();
    if (auto it = cache.constFind(key); it != cache.constEnd() && it->at.msecsTo(now()) < kUsersListFreshMs) {
        co_return UserList(it->users);
    }
    auto& inFlight = usersListInFlight();
    if (auto it = inFlight.constFind(key); it != inFlight.constEnd()) {
        const SharedResult<UserList> pending = *it;
        UserList shared = co_await pending;
        co_return shared;
    }
    SharedResult<UserList> pending;
    inFlight.insert(key, pending);
    std::exception_ptr error;
    UserList users;
    try {
        users = co_await fetch();
    } catch (...) {
        error = std::current_exception();
    }
    if (auto it = usersListInFlight().find(key); it != usersListInFlight().end() && *it == pending) {
        usersListInFlight().erase(it);
    }
    if (error) {
        pending.completeWithError(error);
        std::rethrow_exception(error);
    }
    if (!users.isEmpty()) {
        usersListCache().insert(key, CachedUsers{now(), users});
    }
    pending.complete(users);
    co_return users;
}

QCoro::Task<UserList> fetchUserListItem(std::optional<appdb::ZorvApplication> app, std::optional<QString> vaultId) {
    if (!app) {
        co_return UserList{};
    }
    QString path = QStringLiteral("api/security/users/list?adminOnly=false");
    if (vaultId) {
        path += QStringLiteral("&repositoryId=") + ZorvRequest::encode(*vaultId);
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = ZorvRequest::url(*app, path);
    const HttpHeaders none;
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, none, options);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonObject> env = reply.envelope();
    UserList users =
        env ? readUserList(env->value(QStringLiteral("data")), QStringLiteral("getUserListItem")) : UserList{};
    if (!vaultId) {
        allUsersList() = users;
    }
    co_return users;
}

QCoro::Task<UserList> fetchUsersList() {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app || ZorvServiceEnvironment::current().isZorvOffline(app->id)) {
        co_return UserList{};
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/security/users/list"));
    const HttpHeaders none;
    const ZorvReply reply = co_await ZorvRequest::get(uri, none, options);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getUsersList: ZORV re-auth required"));
        co_return UserList{};
    }
    const std::optional<QJsonObject> env = reply.envelope();
    co_return env ? readUserList(env->value(QStringLiteral("data")), QStringLiteral("getUsersList")) : UserList{};
}

template <typename T> std::optional<T> readRecord(const QJsonValue& data, const QString& where) {
    if (!data.isObject()) {
        return std::nullopt;
    }
    try {
        return T::fromJson(data.toObject());
    } catch (const std::exception& e) {
        ZorvRequest::log(where + QStringLiteral(": unreadable reply: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

} // namespace

const QList<ZorvUserListItem>& ZORVService::allUsers() {
    return allUsersList();
}

void ZORVService::clearUsersListCache() {
    usersListCache().clear();
    usersListInFlight().clear();
}

QCoro::Task<QList<ZorvUserListItem>> ZORVService::getUserListItem(std::optional<appdb::ZorvApplication> app,
                                                                  std::optional<QString> vaultId) {
    const ZorvServiceEnvironment& env = ZorvServiceEnvironment::current();
    if (env.isZorvOffline(app ? app->id : std::nullopt) || env.useCacheForZorvReads(app ? app->id : std::nullopt)) {
        co_return UserList{};
    }
    app = co_await ZorvRequest::resolve(std::move(app));
    const QString key = usersListKey(app, false, vaultId);
    const Fetch fetch = [app, vaultId] {
        return fetchUserListItem(app, vaultId);
    };
    UserList users = co_await cachedUsersList(key, fetch);
    co_return users;
}

QCoro::Task<QList<ZorvUserListItem>> ZORVService::getUsersList() {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    const QString key = usersListKey(app, false, std::nullopt);
    const Fetch fetch = [] {
        return fetchUsersList();
    };
    UserList users = co_await cachedUsersList(key, fetch);
    co_return users;
}

QCoro::Task<std::optional<QList<ZorvUserListItem>>> ZORVService::getRolesList() {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app || ZorvServiceEnvironment::current().isZorvOffline(app->id)) {
        co_return UserList{};
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/security/roles/basic"));
    const HttpHeaders none;
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, none, options);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonObject> env = reply.envelope();
    const QJsonValue data = env ? env->value(QStringLiteral("data")) : QJsonValue();
    if (!data.isArray()) {
        co_return std::nullopt;
    }
    co_return readUserList(data, QStringLiteral("getRolesList"));
}

QCoro::Task<std::optional<QJsonObject>> ZORVService::getAllCultures() {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const QString uri = app->serverUrl.value_or(QString()) + QStringLiteral("/api/cultures");
    const HttpHeaders headers = wideJsonHeaders();
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, headers, options);
    ZorvReply reply;
    reply.record = std::move(record);
    co_return reply.envelope();
}

QCoro::Task<std::optional<ZorvAccountInfoEntity>> ZORVService::getUserAccount(std::optional<appdb::ZorvApplication> app,
                                                                              AccountOptions options) {
    const ZorvServiceEnvironment& env = ZorvServiceEnvironment::current();
    const bool withToken = options.url && options.accessToken;
    const bool offline = withToken ? env.isOffline() : env.isZorvOffline(app ? app->id : std::nullopt);
    std::optional<appdb::ZorvApplication> source = co_await ZorvRequest::resolve(app);
    std::optional<ZorvAccountInfoEntity> cached;
    if (offline || !options.forceHttpCall) {
        const std::optional<QString> userId = source ? source->userID : std::nullopt;
        const std::optional<QString> sourceId = source ? source->id : std::nullopt;
        cached = co_await ZorvLocalCache::current().getZorvUserById(userId, sourceId);
    }
    if ((cached && !options.forceHttpCall) || offline) {
        co_return cached;
    }
    ZorvReply reply;
    if (withToken) {
        ZorvGetOptions get;
        get.authenticated = false;
        get.cancelToken = options.cancelToken;
        const HttpHeaders headers{{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *options.accessToken}};
        const QString uri = ZorvRequest::url(*options.url, QStringLiteral("api/account"));
        reply = co_await ZorvRequest::get(uri, headers, get);
    } else if (source) {
        ZorvGetOptions get;
        get.app = ZorvRequest::info(*source);
        get.cancelToken = options.cancelToken;
        const QString uri = ZorvRequest::url(*source, QStringLiteral("api/account"));
        const HttpHeaders none;
        reply = co_await ZorvRequest::get(uri, none, get);
    }
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getUserAccount: ZORV re-auth required, falling back to cache"));
        co_return cached;
    }
    const std::optional<QJsonValue> data = reply.data();
    if (data) {
        std::optional<ZorvAccountInfoEntity> account =
            readRecord<ZorvAccountInfoEntity>(*data, QStringLiteral("getUserAccount"));
        if (account) {
            co_return account;
        }
    }
    co_return cached;
}

QCoro::Task<std::optional<UserWebSettingsModel>>
ZORVService::getUserWebSettings(std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return std::nullopt;
    }
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/user-web-settings"));
    const HttpHeaders headers = wideJsonHeaders();
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, headers, get);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    co_return readRecord<UserWebSettingsModel>(*data, QStringLiteral("getUserWebSettings"));
}

QCoro::Task<bool> ZORVService::updateUserWebSettings(UserWebSettingsModel settings,
                                                     std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return false;
    }
    const QString uri = ZorvRequest::url(*app, QStringLiteral("api/user-web-settings"));
    const QString body = QString::fromUtf8(settings.toJsonText());
    const HttpHeaders headers = wideJsonHeaders();
    const std::optional<ZorvApplicationInfo> info = ZorvRequest::info(*app);
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::put(uri, body, headers, info);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonObject> env = reply.envelope();
    co_return env && env->value(QStringLiteral("result")).toDouble() == 1.0;
}

namespace {
QString userUrl(const appdb::ZorvApplication& app) {
    return ZorvRequest::url(app, QStringLiteral("api/security/user/") +
                                     ZorvRequest::encode(app.userID.value_or(QString())) +
                                     QStringLiteral("?csFromXml=true"));
}
} // namespace

QCoro::Task<std::optional<UserEntity>> ZORVService::getUserFromId(std::optional<appdb::ZorvApplication> app,
                                                                  bool forceHttpCall) {
    const std::optional<appdb::ZorvApplication> source = co_await ZorvRequest::resolve(std::move(app));
    const std::optional<QString> userId = source ? source->userID : std::nullopt;
    const bool offline = ZorvServiceEnvironment::current().isZorvOffline(source ? source->id : std::nullopt);
    std::optional<UserEntity> cached;
    if (offline || !forceHttpCall) {
        cached = co_await LocalDatabaseService::getUserEntity(userId);
    }
    if (cached || offline || !source || source->status.value_or(0) != 0) {
        co_return cached;
    }
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*source);
    const QString uri = userUrl(*source);
    const HttpHeaders none;
    const ZorvReply reply = co_await ZorvRequest::get(uri, none, get);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getUserFromId: ZORV re-auth required, falling back to cache"));
        co_return cached;
    }
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return cached;
    }
    co_return readRecord<UserEntity>(*data, QStringLiteral("getUserFromId"));
}

QCoro::Task<std::optional<UserEntity>>
ZORVService::getUserEntity(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken, bool fromCache) {
    if (fromCache) {
        std::optional<UserEntity> cached = co_await LocalDatabaseService::getUserEntityById(app.userID);
        co_return cached;
    }
    ZorvGetOptions get;
    get.app = ZorvRequest::info(app);
    get.cancelToken = std::move(cancelToken);
    const QString uri = userUrl(app);
    const HttpHeaders none;
    std::optional<UserEntity> user;
    try {
        const ZorvReply reply = co_await ZorvRequest::get(uri, none, get);
        const std::optional<QJsonValue> data = reply.data();
        if (data) {
            user = readRecord<UserEntity>(*data, QStringLiteral("getUserEntity"));
        }
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("getUserEntity: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (user) {
        co_await ZorvCache::putUserEntity(*user);
    }
    co_return user;
}

QCoro::Task<std::optional<QList<PermissionSet>>> ZORVService::getPermissionSetsByType() {
    const std::optional<appdb::ZorvApplication> app = co_await ZorvRequest::resolve(std::nullopt);
    if (!app) {
        co_return std::nullopt;
    }
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/data-source-settings/permission-set?permissionSetType=0"));
    const HttpHeaders headers = wideJsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isArray()) {
        co_return std::nullopt;
    }
    QList<PermissionSet> sets;
    for (const QJsonValue& item : data->toArray()) {
        std::optional<PermissionSet> set = readRecord<PermissionSet>(item, QStringLiteral("getPermissionSetsByType"));
        if (!set) {
            co_return std::nullopt;
        }
        sets.append(std::move(*set));
    }
    co_return sets;
}

QCoro::Task<std::optional<ZorvPagedResult>> ZORVService::getCustomImages(int pageNumber,
                                                                         std::optional<appdb::ZorvApplication> app) {
    app = co_await ZorvRequest::resolve(std::move(app));
    if (!app) {
        co_return std::nullopt;
    }
    ZorvGetOptions get;
    get.app = ZorvRequest::info(*app);
    const QString uri =
        ZorvRequest::url(*app, QStringLiteral("api/custom-images?pageNumber=") + QString::number(pageNumber) +
                                   QStringLiteral("&pageSize=") + QString::number(kCustomImagePageSize) +
                                   QStringLiteral("&sortOrder=") + QString::number(kCustomImageSortOrder));
    const HttpHeaders headers = wideJsonHeaders();
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, get);
    if (!reply.ok() || !reply.body().isObject()) {
        co_return std::nullopt;
    }
    try {
        co_return ZorvPagedResult::fromReplyBody(reply.body().toObject());
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("getCustomImages: unreadable reply: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

} // namespace strovane::zorv
