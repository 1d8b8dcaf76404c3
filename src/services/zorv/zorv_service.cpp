#include "services/zorv/zorv_service.h"

#include "core/helpers/string_helper.h"
#include "core/i18n/translate.h"
#include "net/http/transport_failure.h"
#include "net/net_services.h"
#include "services/zorv/zorv_local_cache.h"
#include "store/appdb/app_database.h"
#include "store/service/local_database_service.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QUuid>

#include <sodium.h>

namespace strovane::zorv {

namespace {

QString setting(const QString& key) {
    return NetServices::current().environmentVariable(key).value_or(QString());
}

QString formBody(const QList<std::pair<QString, QString>>& fields) {
    QStringList pairs;
    for (const auto& [name, value] : fields) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return pairs.join(QLatin1Char('&'));
}

HttpHeaders formHeaders() {
    return {{QStringLiteral("content-type"), QStringLiteral("application/x-www-form-urlencoded")},
            {QStringLiteral("accept"), QStringLiteral("*/*")}};
}

QString statusText(const std::optional<ResponseRecord>& reply) {
    return reply ? QString::number(reply->statusCode) : QStringLiteral("null");
}

QString bodyText(const std::optional<ResponseRecord>& reply) {
    return reply ? ZorvRequest::capped(reply->body()) : QStringLiteral("null");
}

QString claim(const QJsonObject& claims, const QString& key) {
    const QJsonValue v = claims.value(key);
    return v.isString() ? v.toString() : QString();
}

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

int versionPart(const QString& version, int index) {
    if (version.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int value = version.split(QLatin1Char('.')).value(index).trimmed().toInt(&ok);
    return ok ? value : 0;
}

QString withoutTrailingSlash(QString url) {
    if (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}

// The row already registered for this address and user, if any.
QCoro::Task<std::optional<appdb::ZorvApplication>> findRow(QString serverUrl, QString userId) {
    appdb::AppDatabase db;
    const QList<appdb::ZorvApplication> rows = co_await db.getAllZorvApplications();
    for (const appdb::ZorvApplication& row : rows) {
        if (withoutTrailingSlash(row.serverUrl.value_or(QString())) == withoutTrailingSlash(serverUrl) &&
            row.userID.value_or(QString()) == userId) {
            co_return row;
        }
    }
    co_return std::nullopt;
}

} // namespace

// ---- device sign-in and registration ----

QCoro::Task<std::optional<QJsonObject>> ZORVService::connectDevice(QString serverUrl) {
    const QString uri = ZorvRequest::url(serverUrl, QStringLiteral("api/connect/device"));
    const QString body = formBody({{QStringLiteral("scope"), setting(QStringLiteral("zorv_scopes"))},
                                   {QStringLiteral("client_id"), setting(QStringLiteral("zorv_client_id"))}});
    const HttpHeaders headers = formHeaders();
    const QJsonValue payload(body);
    std::optional<ResponseRecord> reply = co_await ZORVHttpRequests::postWithObjectBody(uri, payload, headers, false);
    if (!reply || reply->statusCode != 200) {
        ZorvRequest::log(QStringLiteral("Error connect device with ZORV. URL: ") + serverUrl +
                         QStringLiteral(". Code: ") + statusText(reply) + QStringLiteral(" - message: ") +
                         bodyText(reply));
        co_return std::nullopt;
    }
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(reply->body());
    const QJsonValue complete = decoded.toObject().value(QStringLiteral("verification_uri_complete"));
    // The flow opens this address in the browser: only a web address may go there.
    const QUrl verification(complete.toString(), QUrl::StrictMode);
    const bool web =
        verification.isValid() && !verification.host().isEmpty() &&
        (verification.scheme() == QLatin1String("https") || verification.scheme() == QLatin1String("http"));
    if (!decoded.isObject() || !complete.isString() || complete.toString().isEmpty() || !web) {
        ZorvRequest::log(QStringLiteral("Connect device with ZORV returned no verification_uri_complete. URL: ") +
                         serverUrl);
        co_return std::nullopt;
    }
    co_return decoded.toObject();
}

QCoro::Task<ZorvDeviceGrant> ZORVService::verifyGrant(QString serverUrl, QString deviceCode) {
    const QString uri = ZorvRequest::url(serverUrl, QStringLiteral("api/connect/token"));
    const QString body = formBody({{QStringLiteral("grant_type"), setting(QStringLiteral("zorv_grant_type"))},
                                   {QStringLiteral("client_id"), setting(QStringLiteral("zorv_client_id"))},
                                   {QStringLiteral("device_code"), deviceCode}});
    const HttpHeaders headers = formHeaders();
    const QJsonValue payload(body);
    std::optional<ResponseRecord> reply = co_await ZORVHttpRequests::postWithObjectBody(uri, payload, headers, false);
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(reply ? reply->body() : QString());
    ZorvDeviceGrant grant =
        ZorvDeviceGrant::fromTokenResponse(reply ? std::optional(reply->statusCode) : std::nullopt, decoded);
    if (grant.status() == ZorvDeviceGrantStatus::rejected) {
        ZorvRequest::log(QStringLiteral("ZORV device grant rejected. URL: ") + serverUrl + QStringLiteral(". Code: ") +
                         statusText(reply) + QStringLiteral(" - message: ") + bodyText(reply));
    }
    co_return grant;
}

QCoro::Task<bool> ZORVService::connectionSuccessful(std::optional<QString> id, QString accessToken, QString idToken,
                                                    QString refreshToken) {
    if (!id) {
        co_return false;
    }
    const std::shared_ptr<TokenStore> store = NetServices::current().tokenStore;
    if (store) {
        QJsonObject tokens;
        tokens.insert(QStringLiteral("accessToken"), accessToken);
        tokens.insert(QStringLiteral("refreshToken"), refreshToken);
        tokens.insert(QStringLiteral("idToken"), idToken);
        co_await store->saveTokens(*id, tokens);
    }
    ZORVHttpRequests::invalidateDioClient(*id);
    co_return true;
}

QString ZORVService::preservedStrovaneName(const std::optional<appdb::ZorvApplication>& existing,
                                           const QString& serverName) {
    if (!existing) {
        return serverName;
    }
    const QString name = existing->name.value_or(QString()).trimmed();
    if (name.isEmpty() || name == existing->serverName.value_or(QString()).trimmed()) {
        return serverName;
    }
    return name;
}

QJsonObject ZORVService::decodeClaims(const QString& jwt) {
    const QStringList parts = jwt.split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return {};
    }
    const QByteArray payload = QByteArray::fromBase64(parts.at(1).toLatin1(), QByteArray::Base64UrlEncoding);
    return QJsonDocument::fromJson(payload).object();
}

QString ZORVService::generateRandomString(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        out.append(QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]));
    }
    return out;
}

QCoro::Task<bool> ZORVService::createApplication(std::optional<QJsonObject> publicInfo, QString idToken, QString host,
                                                 int isAdmin, QString displayName, QJsonObject dataSource,
                                                 CreateApplicationOptions options) {
    const QString serverVersion = publicInfo ? publicInfo->value(QStringLiteral("version")).toString() : QString();
    QString accessUri = dataSource.value(QStringLiteral("accessUri")).toString();
    const QString sourceName = dataSource.value(QStringLiteral("name")).toString();
    const QJsonObject claims = decodeClaims(idToken);
    if (!accessUri.contains(host)) {
        accessUri = claim(claims, QStringLiteral("iss"));
    }
    const QString uid = options.uid ? *options.uid : generateRandomString(16);
    appdb::AppDatabase db;
    if (!accessUri.isEmpty() && !sourceName.isEmpty()) {
        appdb::ZorvRecent recent;
        recent.serverUrl = accessUri;
        recent.serverName = sourceName;
        recent.created = QDateTime::currentDateTime();
        co_await db.createZorvRecent(recent);
    }
    co_await db.setAllZorvCurrentNull();
    const QString name = preservedStrovaneName(options.zorvApplication, sourceName);
    if (displayName.isEmpty()) {
        displayName = claim(claims, QStringLiteral("sub"));
    }
    const std::optional<appdb::ZorvApplication>& existing = options.zorvApplication;
    appdb::ZorvApplication row;
    row.serverUrl = accessUri;
    row.serverName = sourceName;
    row.name = name;
    row.display = displayName;
    row.serverVersion = serverVersion;
    row.id = existing && existing->id ? *existing->id : newUuid();
    row.uid = existing && existing->uid ? *existing->uid : uid;
    row.userID = claim(claims, QStringLiteral("Quorlen.UserId"));
    row.tokenId = idToken;
    row.isAdmin = isAdmin == 1 ? 1 : 0;
    row.isCurrent = 1;
    row.status = 0;
    row.priority = 0;
    row.skipSystemMessage = existing && existing->skipSystemMessage ? *existing->skipSystemMessage : 0;
    row.systemMessage = existing ? existing->systemMessage : std::nullopt;
    row.systemMessageHashToHide =
        existing && existing->systemMessageHashToHide ? *existing->systemMessageHashToHide : QString();
    row.sessionKey = QString();
    row.culture = QString();
    row.email = QString();
    row.fullName = QString();
    row.dbId = std::nullopt;

    if (!existing) {
        // Signing in again to a server already registered for this user keeps that row's id: the offline cache,
        // the token set and the selected context are all keyed by it.
        const QString userId = row.userID.value_or(QString());
        const std::optional<appdb::ZorvApplication> same = co_await findRow(accessUri, userId);
        if (same && same->id) {
            row.id = same->id;
            if (same->uid) {
                row.uid = same->uid;
            }
        }
    }
    const QString selectedId = *row.id;
    const QString selectedUser = row.userID.value_or(QString());
    co_await db.setSelectedApplicationContext(selectedId, accessUri, selectedUser, 3);
    if (!existing) {
        const std::optional<QString> storeId = row.id;
        co_await LocalDatabaseService::openBusinessInstance(storeId);
        const bool exists = co_await db.zorvApplicationExists(row);
        if (exists) {
            const bool updated = co_await db.updateZorvApplicationByUserIdAndUrl(row);
            co_return updated;
        }
        const bool created = co_await db.createZorvApplication(row);
        co_return created;
    }
    const bool updated = co_await db.updateZorvApplication(row, options.updateFromPending);
    co_return updated;
}

QCoro::Task<bool> ZORVService::createPendingApplication(QString serverUrl, std::optional<QString> name) {
    QString trimmed = name.value_or(QString()).trimmed();
    if (trimmed.isEmpty()) {
        trimmed = QStringLiteral("Quorlen Server");
    }
    appdb::ZorvApplication row;
    row.serverUrl = serverUrl;
    row.serverName = trimmed;
    row.name = trimmed;
    row.display = QStringLiteral("Quorlen Server");
    row.serverVersion = QString();
    row.id = newUuid();
    row.uid = std::nullopt;
    row.userID = QString();
    row.tokenId = QString();
    row.isAdmin = 0;
    row.isCurrent = 1;
    row.status = 1;
    row.priority = 0;
    row.skipSystemMessage = 0;
    row.systemMessage = QString();
    row.systemMessageHashToHide = QString();
    row.sessionKey = QString();
    row.culture = QString();
    row.email = QString();
    row.fullName = QString();
    const std::optional<QString> storeId = row.id;
    co_await LocalDatabaseService::openBusinessInstance(storeId);
    appdb::AppDatabase db;
    const bool created = co_await db.createZorvApplication(row);
    co_return created;
}

QCoro::Task<bool> ZORVService::updateApplication(appdb::ZorvApplication app) {
    appdb::AppDatabase db;
    const bool updated = co_await db.updateZorvApplication(std::move(app));
    co_return updated;
}

QString ZORVService::strovaneDisplayName(const std::optional<appdb::ZorvApplication>& app) {
    if (app) {
        const QString name = app->name.value_or(QString()).trimmed();
        if (!name.isEmpty()) {
            return name;
        }
        const QString serverName = app->serverName.value_or(QString()).trimmed();
        if (!serverName.isEmpty()) {
            return serverName;
        }
    }
    return Translate(QStringLiteral("ZORV"));
}

std::optional<QUrl> ZORVService::getCleanUrl(const QString& baseUrl, const QString& path) {
    QString text = baseUrl;
    if (!text.endsWith(QLatin1Char('/'))) {
        text += QLatin1Char('/');
    }
    text += path;
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

// ---- instance and data-source information ----

QCoro::Task<std::optional<QJsonObject>> ZORVService::getServerInformation(QString serverUrl) {
    if (ZorvServiceEnvironment::current().isOffline()) {
        co_return std::nullopt;
    }
    const std::optional<QUrl> url = getCleanUrl(serverUrl, QStringLiteral("api/public-instance-information"));
    if (!url) {
        co_return std::nullopt;
    }
    ZorvGetOptions options;
    options.authenticated = false;
    const QString uri = url->toString();
    const HttpHeaders none;
    const ZorvReply reply = co_await ZorvRequest::get(uri, none, options);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isObject()) {
        co_return std::nullopt;
    }
    co_return data->toObject();
}

QCoro::Task<std::optional<QJsonObject>>
ZORVService::getPrivateServerInformation(std::optional<appdb::ZorvApplication> app) {
    if (ZorvServiceEnvironment::current().isZorvOffline(app ? app->id : std::nullopt)) {
        co_return std::nullopt;
    }
    app = co_await ZorvRequest::resolve(std::move(app));
    const std::optional<QUrl> url = getCleanUrl(app ? app->serverUrl.value_or(QString()) : QString(),
                                                QStringLiteral("api/private-instance-information"));
    if (!app || !url) {
        co_return std::nullopt;
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    const HttpHeaders headers{{QStringLiteral("content-type"), QStringLiteral("application/json")},
                              {QStringLiteral("accept"), QStringLiteral("*/*")}};
    const QString uri = url->toString();
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, options);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isObject()) {
        co_return std::nullopt;
    }
    co_return data->toObject();
}

namespace {
std::optional<DataSourceSettings> readSettings(const QJsonValue& data, const QString& where) {
    if (!data.isObject()) {
        ZorvRequest::log(where + QStringLiteral(": data-source settings are not an object"));
        return std::nullopt;
    }
    try {
        return DataSourceSettings::fromJson(data.toObject());
    } catch (const std::exception& e) {
        ZorvRequest::log(where + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

HttpHeaders settingsHeaders() {
    return {{QStringLiteral("content-type"), QStringLiteral("application/json")},
            {QStringLiteral("accept"), QStringLiteral("*/*")}};
}
} // namespace

QCoro::Task<std::optional<DataSourceSettings>> ZORVService::cachedDatasourceSettings(appdb::ZorvApplication app) {
    std::optional<DataSourceSettings> cached;
    try {
        const QString appId = app.id.value_or(QString());
        cached = co_await ZorvLocalCache::current().getDataSourceSettings(appId);
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("_cachedDatasourceSettings: ") + QString::fromUtf8(e.what()));
        cached.reset();
    }
    co_return cached;
}

QCoro::Task<std::optional<DataSourceSettings>>
ZORVService::getDatasourceInformation(QString serverUrl, appdb::ZorvApplication app, bool completeInfo) {
    const ZorvServiceEnvironment& env = ZorvServiceEnvironment::current();
    if (env.isZorvOffline(app.id) || env.useCacheForZorvReads(app.id)) {
        std::optional<DataSourceSettings> cached = co_await cachedDatasourceSettings(app);
        co_return cached;
    }
    const std::optional<QUrl> url =
        getCleanUrl(serverUrl, QStringLiteral("api/data-source-settings?completeInfo=") +
                                   (completeInfo ? QStringLiteral("true") : QStringLiteral("false")));
    if (!url) {
        co_return std::nullopt;
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(app);
    const QString uri = url->toString();
    const HttpHeaders headers = settingsHeaders();
    std::optional<ResponseRecord> record = co_await ZORVHttpRequests::get(uri, headers, options);
    ZorvReply reply;
    reply.record = std::move(record);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    std::optional<DataSourceSettings> settings = readSettings(*data, QStringLiteral("getDatasourceInformation"));
    if (settings) {
        const QString appId = app.id.value_or(QString());
        const DataSourceSettings copy = *settings;
        co_await ZorvLocalCache::current().putDataSourceSettings(appId, copy);
    }
    co_return settings;
}

QCoro::Task<std::optional<DataSourceSettings>>
ZORVService::getDatasourceInformations(appdb::ZorvApplication app, std::shared_ptr<CancelToken> cancelToken,
                                       std::optional<bool> isOffline) {
    const ZorvServiceEnvironment& env = ZorvServiceEnvironment::current();
    const bool offline = isOffline ? *isOffline : env.isZorvOffline(app.id);
    if (offline || env.useCacheForZorvReads(app.id)) {
        std::optional<DataSourceSettings> cached = co_await cachedDatasourceSettings(app);
        co_return cached;
    }
    const std::optional<QUrl> url =
        getCleanUrl(app.serverUrl.value_or(QString()), QStringLiteral("api/data-source-settings?completeInfo=false"));
    ZorvReply reply;
    std::optional<int> failedStatus;
    bool threw = false;
    try {
        ZorvGetOptions options;
        options.app = ZorvRequest::info(app);
        options.cancelToken = std::move(cancelToken);
        const QString uri = url ? url->toString() : QString();
        const HttpHeaders headers = settingsHeaders();
        reply.record = co_await ZORVHttpRequests::get(uri, headers, options);
    } catch (const TransportFailure& failure) {
        threw = true;
        failedStatus = failure.status();
    } catch (const std::exception&) {
        threw = true;
    }
    if (!threw) {
        if (const std::optional<QJsonValue> data = reply.data()) {
            std::optional<DataSourceSettings> settings =
                readSettings(*data, QStringLiteral("getDatasourceInformations"));
            if (settings) {
                const QString appId = app.id.value_or(QString());
                const DataSourceSettings copy = *settings;
                co_await ZorvLocalCache::current().putDataSourceSettings(appId, copy);
                co_return settings;
            }
        }
        failedStatus = reply.record ? std::optional(reply.record->statusCode) : std::nullopt;
    }
    // A refused sign-in must not be papered over with the cached copy.
    if (failedStatus == 401 || failedStatus == 403) {
        co_return std::nullopt;
    }
    std::optional<DataSourceSettings> cached = co_await cachedDatasourceSettings(app);
    co_return cached;
}

QCoro::Task<std::optional<QJsonObject>> ZORVService::getDatasourceInfo(QString serverUrl, QString accessToken) {
    const QString uri = ZorvRequest::url(serverUrl, QStringLiteral("api/connection/datasourceinfo"));
    HttpHeaders headers = ZorvRequest::jsonHeaders(true);
    headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken);
    ZorvGetOptions options;
    options.authenticated = false;
    const ZorvReply reply = co_await ZorvRequest::get(uri, headers, options);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("getDatasourceInfo failed with status ") + statusText(reply.record) +
                         QStringLiteral(": ") + reply.logBody());
        co_return std::nullopt;
    }
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env || env->value(QStringLiteral("result")).toDouble() != 1.0) {
        co_return std::nullopt;
    }
    co_return env->value(QStringLiteral("data")).toObject();
}

// ---- version support ----

int ZORVService::getYearVersion(const QString& version) {
    return versionPart(version, 0);
}

int ZORVService::getMajorVersion(const QString& version) {
    return versionPart(version, 1);
}

int ZORVService::getMinorVersion(const QString& version) {
    return versionPart(version, 2);
}

bool ZORVService::isVersionSupported(const QString& version) {
    const int year = getYearVersion(version);
    if (year < 2022) {
        return false;
    }
    if (year >= 2023) {
        return true;
    }
    return getMajorVersion(version) >= 2 || getMinorVersion(version) >= 13;
}

} // namespace strovane::zorv
