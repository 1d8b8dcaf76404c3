#include "state/client/business_user_services.h"

#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "services/business/user_history_service.h"
#include "store/service/local_database_service.h"
#include "store/store_notices.h"

#include <QJsonArray>
#include <QUrl>

namespace strovane {

namespace {

// The cloud answers lists either bare or as the "data" member of an envelope.
QJsonArray listOf(const ResponseRecord& response) {
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
    if (decoded.isArray())
        return decoded.toArray();
    return decoded.toObject().value(QLatin1String("data")).toArray();
}

template <class T> std::optional<T> readOne(const QJsonValue& value, const char* what) {
    if (!value.isObject())
        return std::nullopt;
    try {
        return T::fromJson(value.toObject());
    } catch (const std::exception& e) {
        LogHelper::writeInLog(
            QStringLiteral("%1: unreadable record: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

bool cloudReadsOffline() {
    return StoreNotices::current().isOfflineFor(false, std::nullopt);
}

QCoro::Task<void> writeUserInBackground(biz::AuthenticatedUser user) {
    try {
        auto put = LocalDatabaseService::putUser(std::move(user));
        co_await std::move(put);
    } catch (const std::exception&) {
    }
}

} // namespace

bool CachedUserModelStore::isOffline() const {
    return cloudReadsOffline();
}

void CachedUserModelStore::putUser(const biz::AuthenticatedUser& user) {
    writeUserInBackground(user);
}

QCoro::Task<SharedAuthenticatedUser>
BusinessUserService::getCurrentUser(std::optional<QString> userId, bool forceGetUser,
                                    std::optional<BusinessApplicationInfo> businessApp) {
    if (remembered_ && !forceGetUser && !userId) {
        // A copy: a returned member would be moved out of.
        SharedAuthenticatedUser remembered = remembered_;
        co_return remembered;
    }
    const bool offline = cloudReadsOffline();
    if (offline || !forceGetUser) {
        auto read = LocalDatabaseService::getUserById(userId);
        const std::optional<biz::AuthenticatedUser> cached = co_await std::move(read);
        remembered_ = cached ? std::make_shared<biz::AuthenticatedUser>(*cached) : nullptr;
        if (cached || !businessApp || offline) {
            SharedAuthenticatedUser answer = remembered_;
            co_return answer;
        }
    }
    Target target;
    target.app = businessApp;
    const QString path = QLatin1String(kBasePath) + QStringLiteral("/current");
    const ResponseRecord response = co_await get(path, createHttpRequestHeader(), target);
    if (response.statusCode != 200)
        co_return {};
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
    const QJsonValue body =
        decoded.toObject().contains(QLatin1String("data")) ? decoded.toObject().value(QLatin1String("data")) : decoded;
    const std::optional<biz::AuthenticatedUser> user = readOne<biz::AuthenticatedUser>(body, "users/current");
    if (!user)
        co_return {};
    SharedAuthenticatedUser fetched = std::make_shared<biz::AuthenticatedUser>(*user);
    remembered_ = fetched;
    co_return fetched;
}

QCoro::Task<QList<SharedUser>> BusinessUserService::getAll() {
    const ResponseRecord response = co_await get(QLatin1String(kBasePath), createHttpRequestHeader());
    QList<SharedUser> users;
    if (response.statusCode != 200) {
        if (response.body().trimmed() == QLatin1String("3"))
            users.append(nullptr);
        co_return users;
    }
    for (const QJsonValue& item : listOf(response)) {
        if (std::optional<biz::User> user = readOne<biz::User>(item, "users"))
            users.append(std::make_shared<biz::User>(std::move(*user)));
    }
    co_return users;
}

QCoro::Task<QList<biz::UserHistory>> BusinessUserService::getUserHistory() {
    biz::UserHistoryV3 history;
    QCoro::Task<QList<biz::UserHistory>> fetch = history.getUserHistory();
    co_return co_await std::move(fetch);
}

QCoro::Task<QList<biz::Group>> BusinessGroupService::getAll() {
    const ResponseRecord response = co_await get(QLatin1String(kBasePath), createHttpRequestHeader());
    QList<biz::Group> groups;
    if (response.statusCode != 200)
        co_return groups;
    for (const QJsonValue& item : listOf(response)) {
        if (std::optional<biz::Group> group = readOne<biz::Group>(item, "groups"))
            groups.append(std::move(*group));
    }
    co_return groups;
}

namespace {

QList<SharedVault> vaultsOf(const ResponseRecord& response, const char* what) {
    QList<SharedVault> vaults;
    if (response.statusCode != 200)
        return vaults;
    for (const QJsonValue& item : listOf(response)) {
        if (std::optional<biz::Vault> vault = readOne<biz::Vault>(item, what))
            vaults.append(std::make_shared<biz::Vault>(std::move(*vault)));
    }
    return vaults;
}

} // namespace

QCoro::Task<QList<SharedVault>> BusinessVaultService::getAll(BusinessApplicationInfo application) {
    Target target;
    target.app = application;
    const ResponseRecord response = co_await get(QLatin1String(kBasePath), createHttpRequestHeader(), target);
    co_return vaultsOf(response, "Error VaultServiceV3.getAll");
}

QCoro::Task<SharedVault> BusinessVaultService::getOne(QString id) {
    if (id.isEmpty())
        co_return {};
    // The id is one path segment: characters such as "/" or "?" must not reach another resource.
    const QString path = QLatin1String(kBasePath) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
    const ResponseRecord response = co_await get(path, createHttpRequestHeader());
    if (response.statusCode != 200)
        co_return {};
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(QString::fromUtf8(response.bodyBytes));
    const std::optional<biz::Vault> vault = readOne<biz::Vault>(decoded, "vaults");
    co_return vault ? std::make_shared<biz::Vault>(*vault) : nullptr;
}

QCoro::Task<QList<SharedVault>> BusinessVaultService::getPublicVaults() {
    const QString path = QLatin1String(kBasePath) + QStringLiteral("/public");
    const ResponseRecord response = co_await get(path, createHttpRequestHeader());
    co_return vaultsOf(response, "Error VaultServiceV3.getPublicVault");
}

} // namespace strovane
