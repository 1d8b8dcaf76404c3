#include "net/transport/zorv_http_requests.h"

#include "core/log/log_helper.h"
#include "net/auth/token_refresh_helper.h"
#include "net/http/http_client.h"
#include "net/transport/deadline.h"
#include "net/transport/dio_client_factory.h"

#include <QJsonDocument>
#include <QUuid>

namespace strovane {
namespace {

using namespace std::chrono_literals;

QHash<QString, std::shared_ptr<HttpClient>>& dioClients() {
    static QHash<QString, std::shared_ptr<HttpClient>> clients;
    return clients;
}

bool wantsBytes(const HttpHeaders& headers) {
    const QString accept = headers.value(u"accept").value_or(QString());
    return accept.contains(QLatin1String("application/octet-stream")) || accept.contains(QLatin1String("image/")) ||
           accept.contains(QLatin1String("application/pdf"));
}

void logError(const QString& line) {
    LogHelper::writeInLog(line, LogLevel::error);
}

} // namespace

QHash<QString, ZORVHttpRequests::Pending>& ZORVHttpRequests::inFlightGets() {
    static QHash<QString, Pending> gets;
    return gets;
}

void ZORVHttpRequests::resetForTesting() {
    dioClients().clear();
    inFlightGets().clear();
}

void ZORVHttpRequests::invalidateDioClient(const QString& applicationId) {
    dioClients().remove(applicationId);
}

QCoro::Task<std::shared_ptr<HttpClient>> ZORVHttpRequests::getDioClient(std::optional<ZorvApplicationInfo> app,
                                                                        bool authenticated) {
    if (authenticated) {
        const NetServices& services = NetServices::current();
        if (!app && services.applications) {
            app = co_await services.applications->getZorvApplication(std::nullopt);
        }
        if (app && app->id) {
            auto& clients = dioClients();
            if (auto it = clients.find(*app->id); it != clients.end()) {
                co_return std::shared_ptr<HttpClient>(*it);
            }
            auto refreshHelper = std::make_shared<TokenRefreshHelper>(services.tokenStore);
            auto client = DioClientFactory::createZorvClient(*app, services.tokenStore, refreshHelper);
            clients.insert(*app->id, client);
            co_return client;
        }
    }
    co_return DioClientFactory::createUnauthenticatedZorvClient();
}

QString ZORVHttpRequests::deduplicationKey(const std::optional<ZorvApplicationInfo>& app, bool authenticated,
                                           const QString& uri, const HttpHeaders& headers) {
    QStringList entries;
    for (const auto& [name, value] : headers.entries()) {
        entries.append(name.toLower() + QLatin1Char('=') + value);
    }
    std::sort(entries.begin(), entries.end());
    return (app && app->id ? *app->id : QString()) + QLatin1Char('|') +
           (authenticated ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('|') + uri +
           QLatin1Char('|') + entries.join(QLatin1Char(','));
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::get(QString uri, HttpHeaders headers, GetOptions options) {
    if (options.cancelToken) {
        co_return co_await performGet(std::move(uri), std::move(headers), std::move(options));
    }
    const QString key = deduplicationKey(options.app, options.authenticated, uri, headers);
    auto& gets = inFlightGets();
    if (auto it = gets.find(key); it != gets.end()) {
        const Pending shared = *it;
        co_return co_await shared;
    }
    Pending pending;
    gets.insert(key, pending);
    runShared(key, std::move(uri), std::move(headers), std::move(options), pending);
    co_return co_await pending;
}

QCoro::Task<void> ZORVHttpRequests::runShared(QString key, QString uri, HttpHeaders headers, GetOptions options,
                                              Pending pending) {
    try {
        std::optional<ResponseRecord> record =
            co_await performGet(std::move(uri), std::move(headers), std::move(options));
        pending.complete(std::move(record));
    } catch (...) {
        pending.completeWithError(std::current_exception());
    }
    auto& gets = inFlightGets();
    if (auto it = gets.find(key); it != gets.end() && *it == pending) {
        gets.erase(it);
    }
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::performGet(QString uri, HttpHeaders headers,
                                                                        GetOptions options) {
    co_return co_await send(QStringLiteral("get"), "GET", std::move(uri), std::nullopt, std::move(headers),
                            std::move(options.app), options.authenticated, 75s, false, std::move(options.cancelToken),
                            false);
}

QCoro::Task<std::optional<ResponseRecord>>
ZORVHttpRequests::send(QString operation, QByteArray method, QString uri, std::optional<QByteArray> body,
                       HttpHeaders headers, std::optional<ZorvApplicationInfo> app, bool authenticated,
                       std::chrono::seconds timeout, bool setReceiveTimeout, std::shared_ptr<CancelToken> cancelToken,
                       bool passAnswers, bool deadlineFails) {
    std::optional<TransportFailure> failure;
    std::optional<QString> otherError;
    try {
        std::shared_ptr<HttpClient> client;
        client = co_await getDioClient(std::move(app), authenticated);
        HttpRequest request;
        request.method = method;
        request.url = QUrl(uri);
        request.cancelToken = std::move(cancelToken);
        if (method == "GET") {
            request.responseType = wantsBytes(headers) ? ResponseType::bytes : ResponseType::text;
        } else {
            request.responseType = ResponseType::text;
            request.contentType = headers.value(u"content-type").value_or(QStringLiteral("application/json"));
            request.body = body.value_or(QByteArray());
        }
        if (setReceiveTimeout) {
            request.receiveTimeout = timeout;
        }
        request.headers = std::move(headers);
        QCoro::Task<HttpResponse> call = client->fetch(std::move(request));
        std::optional<HttpResponse> response;
        response = co_await withDeadline(std::move(call), timeout, client->clock());
        if (!response && deadlineFails) {
            otherError = QStringLiteral("TimeoutException after ") + QString::number(timeout.count()) +
                         QStringLiteral(" seconds: Future not completed");
        } else if (!response) {
            ResponseRecord timedOut = ResponseRecord::synthetic(504);
            timedOut.requestUrl = QUrl(uri);
            co_return timedOut;
        } else {
            co_return ResponseRecord::fromResponse(*response);
        }
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (const ZorvReauthRequiredException&) {
        throw; // the one failure the services handle themselves, also when it comes by itself
    } catch (const std::exception& e) {
        otherError = QString::fromUtf8(e.what());
    }
    const QString prefix = QStringLiteral("ZORVHttpRequests.") + operation;
    if (otherError) {
        logError(prefix + QStringLiteral(" error: ") + *otherError);
        co_return std::nullopt;
    }
    if (!failure) {
        co_return std::nullopt;
    }
    if (failure->kind == FailureKind::cancelled) {
        co_return std::nullopt;
    }
    if (failure->innerAs<ZorvReauthRequiredException>()) {
        throw *failure;
    }
    if (failure->response && passAnswers) {
        logError(prefix + QStringLiteral(" non-2xx: status=") +
                 QString::number(failure->response->statusCode.value_or(0)));
        co_return ResponseRecord::fromResponse(*failure->response);
    }
    logError(prefix + QStringLiteral(" error: ") + failure->toString());
    co_return std::nullopt;
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::post(QString uri, QString body, HttpHeaders headers,
                                                                  PostOptions options) {
    const int seconds = options.timeoutSeconds ? *options.timeoutSeconds : (options.fromAutofill ? 120 : 60);
    co_return co_await send(QStringLiteral("post"), "POST", std::move(uri), body.toUtf8(), std::move(headers),
                            std::move(options.app), true, std::chrono::seconds(seconds), true,
                            std::move(options.cancelToken), true);
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::put(QString uri, QString body, HttpHeaders headers,
                                                                 std::optional<ZorvApplicationInfo> app) {
    co_return co_await send(QStringLiteral("put"), "PUT", std::move(uri), body.toUtf8(), std::move(headers),
                            std::move(app), true, 75s, false, nullptr, false);
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::putWithMapBody(QString uri, QJsonObject body,
                                                                            HttpHeaders headers) {
    co_return co_await send(QStringLiteral("putWithMapBody"), "PUT", std::move(uri),
                            QJsonDocument(body).toJson(QJsonDocument::Compact), std::move(headers), std::nullopt, true,
                            75s, false, nullptr, false);
}

QCoro::Task<std::optional<ResponseRecord>>
ZORVHttpRequests::postWithObjectBody(QString uri, QJsonValue body, HttpHeaders headers, bool authenticated) {
    QByteArray encoded;
    if (body.isString()) {
        encoded = body.toString().toUtf8();
    } else if (body.isObject()) {
        encoded = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        encoded = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // A scalar: its JSON text.
        encoded = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    co_return co_await send(QStringLiteral("postWithObjectBody"), "POST", std::move(uri), encoded, std::move(headers),
                            std::nullopt, authenticated, 75s, false, nullptr, false);
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::postBytes(QString uri, QByteArray body,
                                                                       HttpHeaders headers) {
    co_return co_await send(QStringLiteral("postBytes"), "POST", std::move(uri), std::move(body), std::move(headers),
                            std::nullopt, true, 75s, false, nullptr, false);
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::deleteRequest(QString uri, QString body,
                                                                           HttpHeaders headers,
                                                                           std::optional<ZorvApplicationInfo> app) {
    co_return co_await send(QStringLiteral("delete"), "DELETE", std::move(uri), body.toUtf8(), std::move(headers),
                            std::move(app), true, 75s, false, nullptr, false);
}

QCoro::Task<std::optional<ResponseRecord>> ZORVHttpRequests::patch(QString uri, QString body, HttpHeaders headers,
                                                                   std::optional<ZorvApplicationInfo> app) {
    co_return co_await send(QStringLiteral("patch"), "PATCH", std::move(uri), body.toUtf8(), std::move(headers),
                            std::move(app), true, 75s, false, nullptr, false);
}

std::pair<QByteArray, QString> ZORVHttpRequests::multipartBody(const QList<std::pair<QString, QString>>& fields,
                                                               const std::optional<ZorvFilePart>& file,
                                                               const QByteArray& boundary) {
    // A quote or line break in a name would end the header early; percent-encode them as browsers do.
    auto quoted = [](const QString& name) {
        QByteArray out = name.toUtf8();
        out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
        return out;
    };
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quoted(name) + "\"\r\n\r\n" +
                value.toUtf8() + "\r\n";
    }
    if (file) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"Attachment\"; filename=\"" +
                quoted(file->fileName) + "\"\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                QByteArray::number(file->bytes.size()) + "\r\n\r\n" + file->bytes + "\r\n";
    }
    body += "--" + boundary + "--\r\n";
    return {body, QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(boundary)};
}

QCoro::Task<std::optional<ResponseRecord>>
ZORVHttpRequests::postMultipartRequest(QString uri, HttpHeaders headers, QList<std::pair<QString, QString>> fields,
                                       std::optional<ZorvFilePart> file) {
    const QByteArray boundary =
        "strovane-" + QUuid::createUuid().toByteArray(QUuid::Id128) + QUuid::createUuid().toByteArray(QUuid::Id128);
    auto [body, contentType] = multipartBody(fields, file, boundary);
    // The form's own content type, whatever the caller's map says.
    headers.remove(u"content-type");
    headers.set(QStringLiteral("content-type"), contentType);
    std::optional<ResponseRecord> reply =
        co_await send(QStringLiteral("postMultipartRequest"), "POST", std::move(uri), std::move(body),
                      std::move(headers), std::nullopt, true, 75s, false, nullptr, false, true);
    co_return reply;
}

} // namespace strovane
