#include "net/http/http_client.h"

#include "core/time/clock.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QThread>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>

namespace strovane {

QCoro::Task<InterceptorOutcome> Interceptor::onRequest(HttpRequest&) {
    co_return InterceptorOutcome::next();
}
QCoro::Task<InterceptorOutcome> Interceptor::onResponse(HttpResponse&) {
    co_return InterceptorOutcome::next();
}
QCoro::Task<InterceptorOutcome> Interceptor::onError(TransportFailure&) {
    co_return InterceptorOutcome::next();
}

namespace {

// Keeps no cookies: the servers must not see state from earlier answers, and the pre-authentication
// proxy flow depends on that.
class NoCookieJar final : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Headers that must not follow a redirect to another origin.
const QStringList kCredentialHeaders = {QStringLiteral("Authorization"),
                                        QStringLiteral("X-ZORV-Authorization"),
                                        QStringLiteral("X-ZORV-ProviderToken"),
                                        QStringLiteral("X-ZORV-TokenId"),
                                        QStringLiteral("TokenId"),
                                        QStringLiteral("Cookie"),
                                        QStringLiteral("vandry-hash")};

int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : 0);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool isJsonMime(const QString& contentType) {
    const QString mime = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return mime == QLatin1String("application/json") || mime == QLatin1String("text/json") ||
           (mime.startsWith(QLatin1String("application/")) && mime.endsWith(QLatin1String("+json")));
}

bool isNetworkLayerError(QNetworkReply::NetworkError e) {
    return e > QNetworkReply::NoError && e < 100;
}

enum class AbortReason { none, connectTimeout, receiveTimeout, cancelled, tooLarge };

struct HopResult {
    std::optional<HttpResponse> response;
    std::optional<TransportFailure> failure;
};

QString secondsText(std::chrono::milliseconds d) {
    return QString::number(std::chrono::duration_cast<std::chrono::duration<double>>(d).count()) + QStringLiteral(" s");
}

// One request on the wire, without following redirects.
QCoro::Task<HopResult> sendOnce(const HttpClientOptions& options, Clock& clock, QNetworkAccessManager* nam,
                                std::shared_ptr<const HttpRequest> request, QUrl url, QByteArray method,
                                std::optional<QByteArray> body, HttpHeaders headers) {
    QNetworkRequest qreq(url);
    for (const auto& [name, value] : headers.entries()) {
        // A null value would remove the header; an empty one is sent as empty.
        QByteArray bytes = value.toUtf8();
        if (bytes.isNull())
            bytes = QByteArray("");
        qreq.setRawHeader(name.toUtf8(), bytes);
    }
    if (!headers.contains(u"Content-Type") && body) {
        // JSON unless the caller says otherwise, as the services expect.
        qreq.setHeader(QNetworkRequest::ContentTypeHeader,
                       request->contentType.value_or(QStringLiteral("application/json")));
    }
    qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qreq.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    qreq.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);

    if (request->cancelToken && request->cancelToken->isCancelled()) {
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::cancelled, {}, std::nullopt,
                                                           QStringLiteral("The request was cancelled."))};
    }

    QNetworkReply* raw = nullptr;
    if (method == "GET" && !body) {
        raw = nam->get(qreq);
    } else if (method == "HEAD") {
        raw = nam->head(qreq);
    } else if (method == "POST") {
        raw = nam->post(qreq, body.value_or(QByteArray()));
    } else if (method == "PUT") {
        raw = nam->put(qreq, body.value_or(QByteArray()));
    } else if (method == "DELETE" && !body) {
        raw = nam->deleteResource(qreq);
    } else {
        raw = nam->sendCustomRequest(qreq, method, body.value_or(QByteArray()));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    auto reason = std::make_shared<AbortReason>(AbortReason::none);
    bool certificateRejected = false;
    QPointer<QNetworkReply> guard(raw);
    auto abortWith = [reason, guard](AbortReason r) {
        if (*reason == AbortReason::none) {
            *reason = r;
        }
        if (guard) {
            guard->abort();
        }
    };

    std::shared_ptr<ScheduledCall> connectTimer =
        clock.schedule(options.connectTimeout, [abortWith] { abortWith(AbortReason::connectTimeout); });
    // One receive timer per request: activity only moves a time stamp, and the timer, when it fires
    // early, waits for the rest. Cheaper than a new timer for every chunk that arrives.
    const auto receiveTimeout = request->receiveTimeout.value_or(options.receiveTimeout);
    auto lastActivity = std::make_shared<QDateTime>();
    std::shared_ptr<ScheduledCall> receiveTimer;
    std::function<void(std::chrono::milliseconds)> armReceive = [&, lastActivity,
                                                                 abortWith](std::chrono::milliseconds delay) {
        receiveTimer = clock.schedule(delay, [&, lastActivity, abortWith] {
            const qint64 idle = lastActivity->msecsTo(clock.now());
            if (idle >= receiveTimeout.count()) {
                abortWith(AbortReason::receiveTimeout);
            } else {
                armReceive(std::chrono::milliseconds(receiveTimeout.count() - idle));
            }
        });
    };
    bool sent = false;
    auto activity = [&] {
        *lastActivity = clock.now();
        if (!sent) {
            sent = true;
            connectTimer.reset();
            if (receiveTimeout.count() > 0) {
                armReceive(receiveTimeout);
            }
        }
    };
    QObject::connect(raw, &QNetworkReply::requestSent, raw, activity);
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, activity);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [&] {
        activity();
        if (guard && guard->bytesAvailable() > options.maxResponseBytes) {
            abortWith(AbortReason::tooLarge);
        }
    });
    QObject::connect(raw, &QNetworkReply::sslErrors, raw, [&, guard](const QList<QSslError>& errors) {
        if (!guard) {
            return;
        }
        const QSslCertificate cert = guard->sslConfiguration().peerCertificate();
        if (options.badCertificateCallback && !cert.isNull() &&
            options.badCertificateCallback(cert, url.host(), effectivePort(url))) {
            guard->ignoreSslErrors(errors);
        } else {
            certificateRejected = true;
        }
    });
    int cancelId = -1;
    if (request->cancelToken) {
        cancelId = request->cancelToken->onCancel([abortWith] { abortWith(AbortReason::cancelled); });
    }

    if (!raw->isFinished()) {
        co_await qCoro(raw, &QNetworkReply::finished);
    }
    connectTimer.reset();
    receiveTimer.reset();
    if (request->cancelToken) {
        request->cancelToken->removeCallback(cancelId);
    }
    QObject::disconnect(raw, nullptr, raw, nullptr);

    switch (*reason) {
    case AbortReason::connectTimeout:
        co_return HopResult{std::nullopt,
                            TransportFailure(request, FailureKind::connectionTimeout, {}, std::nullopt,
                                             QStringLiteral("The connection took longer than ") +
                                                 secondsText(options.connectTimeout) + QStringLiteral("."))};
    case AbortReason::receiveTimeout:
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::receiveTimeout, {}, std::nullopt,
                                                           QStringLiteral("No data was received for ") +
                                                               secondsText(receiveTimeout) + QStringLiteral("."))};
    case AbortReason::cancelled:
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::cancelled, {}, std::nullopt,
                                                           QStringLiteral("The request was cancelled."))};
    case AbortReason::tooLarge:
        co_return HopResult{std::nullopt,
                            TransportFailure(request, FailureKind::unknown,
                                             HttpProtocolError{QStringLiteral("Response body too large")})};
    case AbortReason::none:
        break;
    }

    const auto error = raw->error();
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !isNetworkLayerError(error) && error != QNetworkReply::ProtocolFailure) {
        HttpResponse response;
        response.statusCode = status.toInt();
        response.reasonPhrase = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        for (const auto& [name, value] : raw->rawHeaderPairs()) {
            const QString key = QString::fromLatin1(name).toLower();
            const QString v = QString::fromUtf8(value);
            auto it = response.headers.find(key);
            if (it == response.headers.end()) {
                response.headers.insert(key, v);
            } else {
                *it += QStringLiteral(", ") + v;
            }
        }
        response.body = raw->readAll();
        response.realUrl = url;
        response.request = request;
        if (response.body.size() > options.maxResponseBytes) {
            co_return HopResult{std::nullopt,
                                TransportFailure(request, FailureKind::unknown,
                                                 HttpProtocolError{QStringLiteral("Response body too large")})};
        }
        if (request->responseType == ResponseType::json) {
            if (isJsonMime(response.header(QStringLiteral("content-type"))) && !response.body.trimmed().isEmpty()) {
                // Wrapped in an array so that a bare number, text or literal parses too.
                QJsonParseError parseError;
                const QJsonDocument doc = QJsonDocument::fromJson('[' + response.body + ']', &parseError);
                if (parseError.error != QJsonParseError::NoError) {
                    // The message names the position only: the body may hold secrets.
                    co_return HopResult{
                        std::nullopt,
                        TransportFailure(request, FailureKind::unknown,
                                         FormatError{parseError.errorString() + QStringLiteral(" at offset ") +
                                                     QString::number(std::max(0, parseError.offset - 1))},
                                         std::move(response))};
                }
                response.data = doc.array().size() == 1 ? doc.array().at(0) : QJsonValue();
                if (doc.array().size() != 1) {
                    co_return HopResult{std::nullopt,
                                        TransportFailure(request, FailureKind::unknown,
                                                         FormatError{QStringLiteral("Unexpected data after the value")},
                                                         std::move(response))};
                }
            } else {
                response.data = response.text();
            }
        } else if (request->responseType == ResponseType::text) {
            response.data = response.text();
        }
        co_return HopResult{std::move(response), std::nullopt};
    }

    const QString message = raw->errorString();
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError: {
        QString os = message;
        if (certificateRejected) {
            os = QStringLiteral("CERTIFICATE_VERIFY_FAILED: ") + message;
        }
        co_return HopResult{std::nullopt,
                            TransportFailure(request, FailureKind::unknown, TlsHandshakeError{os}, std::nullopt, os)};
    }
    case QNetworkReply::OperationCanceledError:
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::cancelled, {}, std::nullopt, message)};
    case QNetworkReply::RemoteHostClosedError:
        if (status.isValid()) {
            // Closed while the body was still coming.
            co_return HopResult{
                std::nullopt,
                TransportFailure(request, FailureKind::unknown,
                                 HttpProtocolError{QStringLiteral("Connection closed while receiving data")},
                                 std::nullopt, message)};
        }
        [[fallthrough]];
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::connectionError, SocketError{message},
                                                           std::nullopt, message)};
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolUnknownError:
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::unknown, HttpProtocolError{message},
                                                           std::nullopt, message)};
    default:
        break;
    }
    if (isNetworkLayerError(error)) {
        co_return HopResult{std::nullopt, TransportFailure(request, FailureKind::connectionError, SocketError{message},
                                                           std::nullopt, message)};
    }
    co_return HopResult{std::nullopt,
                        TransportFailure(request, FailureKind::unknown, OtherError{message}, std::nullopt, message)};
}

bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpClient::HttpClient(HttpClientOptions options) : options_(std::move(options)) {}

Clock& HttpClient::clock() const {
    return options_.clock ? *options_.clock : Clock::system();
}

QNetworkAccessManager* HttpClient::sharedNetworkAccessManager() {
    thread_local QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        // On the main thread it belongs to the application, so it goes before Qt shuts down.
        QCoreApplication* app = QCoreApplication::instance();
        manager = new QNetworkAccessManager(app && app->thread() == QThread::currentThread() ? app : nullptr);
        manager->setCookieJar(new NoCookieJar(manager));
        manager->setProxy(QNetworkProxy::NoProxy);
        manager->setAutoDeleteReplies(false);
    }
    return manager;
}

QUrl HttpClient::resolveUrl(const QString& path) const {
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) || options_.baseUrl.isEmpty()) {
        return QUrl(path);
    }
    QString base = options_.baseUrl;
    if (!base.endsWith(QLatin1Char('/')) && !path.startsWith(QLatin1Char('/')) && !path.isEmpty()) {
        base += QLatin1Char('/');
    } else if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/'))) {
        base.chop(1);
    }
    return QUrl(base + path);
}

QCoro::Task<HttpResponse> HttpClient::send(std::shared_ptr<const HttpRequest> request) {
    QNetworkAccessManager* nam =
        options_.networkAccessManager ? options_.networkAccessManager : sharedNetworkAccessManager();
    QUrl url = request->url;
    QByteArray method = request->method;
    std::optional<QByteArray> body = request->body;
    HttpHeaders headers = request->headers;
    for (int hop = 0;; ++hop) {
        HopResult hopResult = co_await sendOnce(options_, clock(), nam, request, url, method, body, headers);
        if (hopResult.failure) {
            throw std::move(*hopResult.failure);
        }
        HttpResponse& response = *hopResult.response;
        const int status = response.statusCode.value_or(200);
        const QString location = response.header(QStringLiteral("location"));
        if (!options_.followRedirects || !isRedirectStatus(status) || location.isEmpty()) {
            co_return std::move(response);
        }
        if (hop >= options_.maxRedirects) {
            throw TransportFailure(request, FailureKind::unknown,
                                   HttpProtocolError{QStringLiteral("Redirect loop detected")}, std::nullopt,
                                   QStringLiteral("Too many redirects"));
        }
        const QUrl next = url.resolved(QUrl(location));
        const QString scheme = next.scheme().toLower();
        if (!next.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
            (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
             scheme != QLatin1String("https"))) {
            // Never downgrade from TLS nor leave HTTP for another scheme.
            throw TransportFailure(request, FailureKind::unknown,
                                   HttpProtocolError{QStringLiteral("Unsafe redirect refused")}, std::nullopt,
                                   QStringLiteral("Unsafe redirect refused"));
        }
        if (!sameOrigin(url, next)) {
            // Credentials are meant for the origin the caller chose, not wherever it points us.
            for (const QString& name : kCredentialHeaders) {
                headers.remove(name);
            }
        }
        if (status == 303 || ((status == 301 || status == 302) && method == "POST")) {
            method = "GET";
            body.reset();
            headers.remove(u"Content-Type");
            headers.remove(u"Content-Length");
        }
        url = next;
    }
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
    auto self = shared_from_this();
    if (request.url.isEmpty()) {
        request.url = resolveUrl(request.path);
    }

    for (const auto& interceptor : interceptors_) {
        if (!interceptor->handlesRequest()) {
            continue;
        }
        std::optional<TransportFailure> thrown;
        InterceptorOutcome outcome;
        try {
            outcome = co_await interceptor->onRequest(request);
        } catch (const TransportFailure& f) {
            thrown = f;
        } catch (const std::exception& e) {
            thrown = TransportFailure(std::make_shared<const HttpRequest>(request), FailureKind::unknown,
                                      OtherError{QString::fromUtf8(e.what())});
        }
        if (thrown) {
            throw std::move(*thrown);
        }
        if (outcome.action == InterceptorOutcome::Action::resolve) {
            co_return std::move(*outcome.response);
        }
        if (outcome.action == InterceptorOutcome::Action::reject) {
            throw std::move(*outcome.failure);
        }
    }

    auto sent = std::make_shared<const HttpRequest>(request);
    std::optional<HttpResponse> response;
    std::optional<TransportFailure> failure;
    try {
        response = co_await send(sent);
    } catch (const TransportFailure& f) {
        failure = f;
    }
    if (response && response->statusCode && options_.validateStatus &&
        !options_.validateStatus(*response->statusCode)) {
        const QString message = QStringLiteral("The request returned an invalid status code of ") +
                                QString::number(*response->statusCode) + QLatin1Char('.');
        failure = TransportFailure(sent, FailureKind::badResponse, {}, std::move(response), message);
        response.reset();
    }

    if (response) {
        for (const auto& interceptor : interceptors_) {
            if (!interceptor->handlesResponse()) {
                continue;
            }
            std::optional<TransportFailure> thrown;
            InterceptorOutcome outcome;
            try {
                outcome = co_await interceptor->onResponse(*response);
            } catch (const TransportFailure& f) {
                thrown = f;
            } catch (const std::exception& e) {
                thrown =
                    TransportFailure(sent, FailureKind::unknown, OtherError{QString::fromUtf8(e.what())}, response);
            }
            if (thrown) {
                throw std::move(*thrown);
            }
            switch (outcome.action) {
            case InterceptorOutcome::Action::resolve:
                co_return std::move(*outcome.response);
            case InterceptorOutcome::Action::reject:
                throw std::move(*outcome.failure);
            case InterceptorOutcome::Action::next:
                if (outcome.response) {
                    response = std::move(outcome.response);
                }
                break;
            }
        }
        co_return std::move(*response);
    }

    for (const auto& interceptor : interceptors_) {
        if (!interceptor->handlesError()) {
            continue;
        }
        std::optional<TransportFailure> thrown;
        InterceptorOutcome outcome;
        try {
            outcome = co_await interceptor->onError(*failure);
        } catch (const TransportFailure& f) {
            thrown = f;
        } catch (const std::exception& e) {
            thrown = TransportFailure(sent, FailureKind::unknown, OtherError{QString::fromUtf8(e.what())});
        }
        if (thrown) {
            throw std::move(*thrown);
        }
        switch (outcome.action) {
        case InterceptorOutcome::Action::resolve:
            co_return std::move(*outcome.response);
        case InterceptorOutcome::Action::reject:
            throw std::move(*outcome.failure);
        case InterceptorOutcome::Action::next:
            if (outcome.failure) {
                failure = std::move(outcome.failure);
            }
            break;
        }
    }
    throw std::move(*failure);
}

} // namespace strovane
