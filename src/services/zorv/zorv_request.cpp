#include "services/zorv/zorv_request.h"

#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"
#include "net/http/transport_failure.h"
#include "store/appdb/app_database.h"
#include "store/service/offline_notifier.h"

#include <QUrl>

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvServiceEnvironment>& installed() {
    static std::shared_ptr<ZorvServiceEnvironment> environment = std::make_shared<ZorvServiceEnvironment>();
    return environment;
}
} // namespace

QCoro::Task<std::optional<appdb::ZorvApplication>>
ZorvServiceEnvironment::getZorvApplication(std::optional<QString> id) {
    appdb::AppDatabase db;
    std::optional<appdb::ZorvApplication> app = co_await db.getZorvApplication(std::move(id));
    co_return app;
}

bool ZorvServiceEnvironment::isOffline() const {
    return offline_ && (offline_->isOffline() || offline_->forceOffline());
}

bool ZorvServiceEnvironment::isZorvOffline(const std::optional<QString>& appId) const {
    return offline_ && offline_->isZorvOffline(appId);
}

bool ZorvServiceEnvironment::useCacheForZorvReads(const std::optional<QString>& appId) const {
    return offline_ && offline_->useCacheForZorvReads(appId);
}

ZorvServiceEnvironment& ZorvServiceEnvironment::current() {
    return *installed();
}

void ZorvServiceEnvironment::install(std::shared_ptr<ZorvServiceEnvironment> environment) {
    installed() = environment ? std::move(environment) : std::make_shared<ZorvServiceEnvironment>();
}

QJsonValue ZorvReply::body() const {
    if (!record) {
        return QJsonValue(QString());
    }
    return StringHelper::jsonDecodeSafe(record->body());
}

std::optional<QJsonObject> ZorvReply::envelope() const {
    if (!ok()) {
        return std::nullopt;
    }
    const QJsonValue decoded = body();
    if (!decoded.isObject()) {
        return std::nullopt;
    }
    return decoded.toObject();
}

std::optional<QJsonValue> ZorvReply::data() const {
    const std::optional<QJsonObject> env = envelope();
    if (!env || env->value(QStringLiteral("result")).toDouble() != 1.0) {
        return std::nullopt;
    }
    const QJsonValue value = env->value(QStringLiteral("data"));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value;
}

QString ZorvReply::logBody() const {
    return record ? ZorvRequest::capped(record->body()) : QStringLiteral("null");
}

HttpHeaders ZorvRequest::jsonHeaders(bool wideAccept) {
    return {{QStringLiteral("content-type"), QStringLiteral("application/json")},
            {QStringLiteral("accept"),
             wideAccept ? QStringLiteral("application/json, text/plain, */*") : QStringLiteral("application/json")}};
}

HttpHeaders ZorvRequest::octetHeaders() {
    return {{QStringLiteral("content-type"), QStringLiteral("application/octet-stream")},
            {QStringLiteral("accept"), QStringLiteral("application/octet-stream")}};
}

QString ZorvRequest::url(const QString& serverUrl, const QString& path) {
    QString base = serverUrl;
    while (base.endsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return base + QLatin1Char('/') + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
}

QString ZorvRequest::encode(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QCoro::Task<std::optional<appdb::ZorvApplication>> ZorvRequest::resolve(std::optional<appdb::ZorvApplication> app) {
    if (app) {
        co_return app;
    }
    const std::optional<QString> selected;
    std::optional<appdb::ZorvApplication> current =
        co_await ZorvServiceEnvironment::current().getZorvApplication(selected);
    co_return current;
}

ZorvApplicationInfo ZorvRequest::info(const appdb::ZorvApplication& app) {
    ZorvApplicationInfo info;
    info.id = app.id;
    info.serverUrl = app.serverUrl;
    info.serverVersion = app.serverVersion;
    return info;
}

std::optional<ZorvApplicationInfo> ZorvRequest::info(const std::optional<appdb::ZorvApplication>& app) {
    return app ? std::optional(info(*app)) : std::nullopt;
}

bool ZorvRequest::isReauth(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ZorvReauthRequiredException&) {
        return true;
    } catch (const TransportFailure& failure) {
        return failure.innerAs<ZorvReauthRequiredException>() != nullptr;
    } catch (...) {
        return false;
    }
}

namespace {
// Runs a transport call; the re-sign-in failure becomes a flag, every other failure passes on.
QCoro::Task<ZorvReply> guarded(QCoro::Task<std::optional<ResponseRecord>> call) {
    ZorvReply reply;
    std::exception_ptr error;
    try {
        reply.record = co_await std::move(call);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!ZorvRequest::isReauth(error)) {
            std::rethrow_exception(error);
        }
        reply.reauthRequired = true;
    }
    co_return reply;
}
} // namespace

QCoro::Task<ZorvReply> ZorvRequest::get(QString uri, HttpHeaders headers, ZorvGetOptions options) {
    QCoro::Task<std::optional<ResponseRecord>> call =
        ZORVHttpRequests::get(std::move(uri), std::move(headers), std::move(options));
    ZorvReply reply = co_await guarded(std::move(call));
    co_return reply;
}

QCoro::Task<ZorvReply> ZorvRequest::post(QString uri, QString body, HttpHeaders headers, ZorvPostOptions options) {
    QCoro::Task<std::optional<ResponseRecord>> call =
        ZORVHttpRequests::post(std::move(uri), std::move(body), std::move(headers), std::move(options));
    ZorvReply reply = co_await guarded(std::move(call));
    co_return reply;
}

QCoro::Task<ZorvReply> ZorvRequest::put(QString uri, QString body, HttpHeaders headers,
                                        std::optional<ZorvApplicationInfo> app) {
    QCoro::Task<std::optional<ResponseRecord>> call =
        ZORVHttpRequests::put(std::move(uri), std::move(body), std::move(headers), std::move(app));
    ZorvReply reply = co_await guarded(std::move(call));
    co_return reply;
}

QCoro::Task<ZorvReply> ZorvRequest::patch(QString uri, QString body, HttpHeaders headers,
                                          std::optional<ZorvApplicationInfo> app) {
    QCoro::Task<std::optional<ResponseRecord>> call =
        ZORVHttpRequests::patch(std::move(uri), std::move(body), std::move(headers), std::move(app));
    ZorvReply reply = co_await guarded(std::move(call));
    co_return reply;
}

QCoro::Task<ZorvReply> ZorvRequest::deleteRequest(QString uri, QString body, HttpHeaders headers,
                                                  std::optional<ZorvApplicationInfo> app) {
    QCoro::Task<std::optional<ResponseRecord>> call =
        ZORVHttpRequests::deleteRequest(std::move(uri), std::move(body), std::move(headers), std::move(app));
    ZorvReply reply = co_await guarded(std::move(call));
    co_return reply;
}

void ZorvRequest::log(const QString& line) {
    LogHelper::writeInLog(line);
}

QString ZorvRequest::capped(const QString& text) {
    if (text.size() <= kLoggedBodyLimit) {
        return text;
    }
    return text.left(kLoggedBodyLimit) + QStringLiteral("… (") + QString::number(text.size()) +
           QStringLiteral(" characters)");
}

} // namespace strovane::zorv
