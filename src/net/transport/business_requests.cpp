#include "net/transport/business_requests.h"

#include "core/log/log_helper.h"
#include "net/auth/token_refresh_helper.h"
#include "net/http/http_client.h"
#include "net/http/log_text.h"
#include "net/transport/dio_client_factory.h"

#include <QJsonDocument>

namespace strovane {
namespace {

QHash<QString, std::shared_ptr<HttpClient>>& dioClients() {
    static QHash<QString, std::shared_ptr<HttpClient>> clients;
    return clients;
}

// No cloud organisation to send to: a 500 record without a log line.
class NoBusinessStrovaneException : public std::exception {
public:
    const char* what() const noexcept override { return "No Quorlen Cloud strovane found for request"; }
};

bool isOffline() {
    try {
        return NetServices::current().shellOrDefault().isOffline();
    } catch (...) {
        return false;
    }
}

} // namespace

void BusinessRequests::invalidateDioClient(const QString& applicationId) {
    dioClients().remove(applicationId);
}

bool BusinessRequests::hasCachedClient(const QString& applicationId) {
    return dioClients().contains(applicationId);
}

void BusinessRequests::resetForTesting() {
    dioClients().clear();
}

HttpHeaders BusinessRequests::createHttpRequestHeader(bool isOctetStream) {
    if (isOctetStream) {
        return HttpHeaders{{QStringLiteral("Accept"), QStringLiteral("application/octet-stream")},
                           {QStringLiteral("TokenId"), QString()},
                           {QStringLiteral("content"), QStringLiteral("application/json")}};
    }
    return HttpHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                       {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")}};
}

QCoro::Task<std::shared_ptr<HttpClient>> BusinessRequests::getDioClient(std::optional<BusinessApplicationInfo> app,
                                                                        std::optional<QString> providedBaseUrl) {
    const NetServices& services = NetServices::current();
    if (!app) {
        try {
            app = services.shellOrDefault().currentMobileCloudApplication();
        } catch (...) {
            app.reset();
        }
    }
    if (!app && services.applications) {
        app = co_await services.applications->getBusinessApplication(std::nullopt);
    }
    if (!app || !app->id) {
        throw NoBusinessStrovaneException();
    }
    if (providedBaseUrl && providedBaseUrl != app->url && services.applications) {
        const QList<BusinessApplicationInfo> all = co_await services.applications->getAllBusinessApplications();
        for (const BusinessApplicationInfo& candidate : all) {
            if (candidate.url == providedBaseUrl && candidate.id) {
                app = candidate;
                break;
            }
        }
    }
    auto& clients = dioClients();
    if (auto it = clients.find(*app->id); it != clients.end()) {
        co_return std::shared_ptr<HttpClient>(*it);
    }
    auto helper = std::make_shared<TokenRefreshHelper>(services.tokenStore);
    auto client = DioClientFactory::createBusinessClient(*app, services.tokenStore, helper);
    clients.insert(*app->id, client);
    co_return client;
}

QCoro::Task<ResponseRecord> BusinessRequests::send(QString operation, QByteArray method, QString path,
                                                   HttpHeaders headers, std::optional<QByteArray> body, Target target) {
    if (isOffline()) {
        co_return ResponseRecord::synthetic(418);
    }
    const QString prefix = QStringLiteral("BusinessRequests.") + operation + QStringLiteral(" error: ");
    std::optional<TransportFailure> failure;
    std::optional<QString> otherError;
    bool noOrganisation = false;
    try {
        std::shared_ptr<HttpClient> client = co_await getDioClient(target.app, target.providedBaseUrl);
        HttpRequest request;
        request.method = method;
        request.path = path;
        request.body = std::move(body);
        request.responseType = ResponseType::text;
        if (method == "GET") {
            const QString accept = headers.value(u"accept").value_or(QString());
            const QString contentType = headers.value(u"content-type").value_or(QString());
            if (accept.contains(QLatin1String("application/octet-stream")) ||
                accept.contains(QLatin1String("image/")) || accept.contains(QLatin1String("application/pdf")) ||
                contentType.contains(QLatin1String("application/octet-stream"))) {
                request.responseType = ResponseType::bytes;
            }
        }
        request.headers = std::move(headers);
        HttpResponse response = co_await client->fetch(std::move(request));
        co_return ResponseRecord::fromResponse(response);
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (const NoBusinessStrovaneException&) {
        noOrganisation = true;
    } catch (const std::exception& e) {
        otherError = QString::fromUtf8(e.what());
    }
    if (noOrganisation) {
        co_return ResponseRecord::synthetic(500);
    }
    if (otherError) {
        LogHelper::writeInLog(prefix + *otherError + QStringLiteral(" (url=") + path + QLatin1Char(')'));
        co_return ResponseRecord::synthetic(500);
    }
    LogHelper::writeInLog(prefix + failure->toString());
    if (failure->response) {
        co_return ResponseRecord::fromResponse(*failure->response);
    }
    co_return ResponseRecord::synthetic(500);
}

QCoro::Task<ResponseRecord> BusinessRequests::get(QString path, HttpHeaders headers, Target target) {
    co_return co_await send(QStringLiteral("get"), "GET", std::move(path), std::move(headers), std::nullopt,
                            std::move(target));
}

QCoro::Task<ResponseRecord> BusinessRequests::post(QString path, HttpHeaders headers, QByteArray body, Target target) {
    co_return co_await send(QStringLiteral("post"), "POST", std::move(path), std::move(headers), std::move(body),
                            std::move(target));
}

QCoro::Task<ResponseRecord> BusinessRequests::put(QString path, HttpHeaders headers, QByteArray body, Target target) {
    co_return co_await send(QStringLiteral("put"), "PUT", std::move(path), std::move(headers), std::move(body),
                            std::move(target));
}

QCoro::Task<ResponseRecord> BusinessRequests::deleteRequest(QString path, HttpHeaders headers,
                                                            std::optional<QByteArray> body,
                                                            std::optional<QString> providedBaseUrl) {
    Target target{std::nullopt, std::move(providedBaseUrl)};
    co_return co_await send(QStringLiteral("delete"), "DELETE", std::move(path), std::move(headers), std::move(body),
                            std::move(target));
}

QCoro::Task<HttpResponse> BusinessRequests::putWithData(QString path, QByteArray multipartBody, QString contentType,
                                                        std::optional<BusinessApplicationInfo> app) {
    std::shared_ptr<HttpClient> client = co_await getDioClient(std::move(app), std::nullopt);
    HttpRequest request;
    request.method = "PUT";
    request.path = path;
    request.body = std::move(multipartBody);
    request.contentType = contentType;
    request.responseType = ResponseType::json;
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/octet-stream"));
    std::optional<TransportFailure> failure;
    try {
        co_return co_await client->fetch(std::move(request));
    } catch (const TransportFailure& f) {
        failure = f;
    }
    LogHelper::writeInLog(QStringLiteral("BusinessRequests.putWithData error: ") + failure->toString());
    if (failure->response) {
        // Every status is an answer here.
        co_return *failure->response;
    }
    throw *failure;
}

QCoro::Task<ResponseRecord> BusinessRequests::sendWithoutBaseUrl(QString operation, QByteArray method, QString url,
                                                                 HttpHeaders headers, std::optional<QByteArray> body) {
    if (isOffline()) {
        co_return ResponseRecord::synthetic(418);
    }
    const QString prefix = QStringLiteral("BusinessRequests.") + operation + QStringLiteral(" error: ");
    std::optional<TransportFailure> failure;
    std::optional<QString> otherError;
    try {
        HttpClientOptions options;
        options.clock = NetServices::current().clock;
        auto client = std::make_shared<HttpClient>(options);
        HttpRequest request;
        request.method = method;
        request.url = QUrl(url);
        request.body = std::move(body);
        request.headers = std::move(headers);
        request.responseType = ResponseType::text;
        HttpResponse response = co_await client->fetch(std::move(request));
        co_return ResponseRecord::fromResponse(response);
    } catch (const TransportFailure& f) {
        failure = f;
    } catch (const std::exception& e) {
        otherError = QString::fromUtf8(e.what());
    }
    if (otherError) {
        LogHelper::writeInLog(prefix + *otherError);
        co_return ResponseRecord::synthetic(500);
    }
    LogHelper::writeInLog(prefix + failure->toString());
    co_return failure->response ? ResponseRecord::fromResponse(*failure->response) : ResponseRecord::synthetic(500);
}

QCoro::Task<ResponseRecord> BusinessRequests::getWithoutBaseUrl(QString url, HttpHeaders headers) {
    co_return co_await sendWithoutBaseUrl(QStringLiteral("getWithoutBaseUrl"), "GET", std::move(url),
                                          std::move(headers), std::nullopt);
}

QCoro::Task<ResponseRecord> BusinessRequests::postWithoutBaseUrl(QString url, HttpHeaders headers, QByteArray body) {
    co_return co_await sendWithoutBaseUrl(QStringLiteral("postWithoutBaseUrl"), "POST", std::move(url),
                                          std::move(headers), std::move(body));
}

QCoro::Task<std::optional<QString>> BusinessRequests::getAccessToken() {
    const NetServices& services = NetServices::current();
    std::optional<BusinessApplicationInfo> app;
    try {
        app = services.shellOrDefault().currentMobileCloudApplication();
    } catch (...) {
        app.reset();
    }
    if (!app && services.applications) {
        app = co_await services.applications->getBusinessApplication(std::nullopt);
    }
    if (!app || !app->id) {
        co_return QString();
    }
    if (!services.tokenStore) {
        co_return std::nullopt;
    }
    const std::optional<QJsonObject> tokens = co_await services.tokenStore->getTokens(*app->id);
    if (!tokens || !tokens->value(QStringLiteral("accessToken")).isString()) {
        co_return std::nullopt;
    }
    co_return tokens->value(QStringLiteral("accessToken")).toString();
}

ResponseRecord BusinessRequests::handleHttpResponse(const ResponseRecord& record, const QString& url) {
    const int status = record.statusCode;
    const QString requestUrl = record.requestUrl.isEmpty() ? url : record.requestUrl.toString(QUrl::RemoveUserInfo);
    if (status == 200 || status == 401) {
        return record;
    }
    if (status >= 200 && status < 300) {
        // A success body may hold data the user's vault is made of: log the status only.
        LogHelper::writeInLog(QStringLiteral("Error handleHttpResponse(). Code: ") + QString::number(status));
        qWarning().noquote() << QStringLiteral("Http request has failed: (%1) %2 - Base request url: %3")
                                    .arg(status)
                                    .arg(record.reasonPhrase, requestUrl);
        return record;
    }
    HttpResponse asResponse;
    asResponse.body = record.bodyBytes.left(4096);
    const QString body = logSafeBody(asResponse);
    if (status == 403) {
        if (!record.bodyBytes.isEmpty()) {
            const QJsonDocument doc = QJsonDocument::fromJson('[' + record.bodyBytes.trimmed() + ']');
            const QJsonValue value = doc.array().size() == 1 ? doc.array().at(0) : QJsonValue();
            if (value.isDouble() && value.toDouble() == 36) {
                LogHelper::writeInLog(QStringLiteral("Invalid hash, please reconnect. Body: ") + body +
                                      QStringLiteral(", From this url: ") + url);
            }
        }
        return record;
    }
    LogHelper::writeInLog(QStringLiteral("Error handleHttpResponse(). Code: ") + QString::number(status) +
                          QStringLiteral(" - message: ") + body);
    qWarning().noquote() << QStringLiteral("Http request has failed: (%1) %2 - Base request url: %3 - message: %4")
                                .arg(status)
                                .arg(record.reasonPhrase, requestUrl, body);
    return record;
}

CloudApiService::CloudApiService(const QuorlenAccountInfo& account, std::shared_ptr<HttpClient> client)
    : client_(std::move(client)) {
    if (!client_) {
        const NetServices& services = NetServices::current();
        client_ = DioClientFactory::createQuorlenAccountClient(
            account, services.tokenStore, std::make_shared<TokenRefreshHelper>(services.tokenStore));
    }
}

QString CloudApiService::getCloudBaseUrl() {
    return NetServices::current().environmentVariable(QStringLiteral("cloud_base_url")).value_or(QString());
}

QCoro::Task<HttpResponse> CloudApiService::run(HttpRequest request) {
    std::optional<TransportFailure> failure;
    try {
        co_return co_await client_->fetch(std::move(request));
    } catch (const TransportFailure& f) {
        failure = f;
    }
    if (const auto* reauth = failure->innerAs<QuorlenAccountReauthRequiredException>()) {
        throw *reauth;
    }
    throw *failure;
}

QCoro::Task<HttpResponse> CloudApiService::get(QString path) {
    HttpRequest request;
    request.path = std::move(path);
    co_return co_await run(std::move(request));
}

QCoro::Task<HttpResponse> CloudApiService::post(QString path, QJsonValue body) {
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.contentType = QStringLiteral("application/json");
    if (body.isObject()) {
        request.body = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        request.body = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else if (body.isString()) {
        request.body = body.toString().toUtf8();
    } else {
        request.body = QByteArray();
    }
    co_return co_await run(std::move(request));
}

} // namespace strovane
