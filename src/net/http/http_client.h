#pragma once

#include "net/http/interceptor.h"

#include <QSslCertificate>

#include <chrono>
#include <memory>

class QNetworkAccessManager;

namespace strovane {

class Clock;

struct HttpClientOptions {
    // Joined in front of request paths that are not full URLs.
    QString baseUrl;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds receiveTimeout{30000};
    // Which statuses are answers; others become bad-response failures. Empty: every status.
    std::function<bool(int)> validateStatus;
    bool followRedirects = true;
    int maxRedirects = 5;
    // Decides on a certificate that ordinary validation rejected (certificate, host, port).
    // Empty: ordinary validation only.
    std::function<bool(const QSslCertificate&, const QString&, int)> badCertificateCallback;
    // Answers larger than this fail instead of exhausting memory.
    qint64 maxResponseBytes = 256LL * 1024 * 1024;
    // Defaults: the system clock and one shared manager per thread.
    Clock* clock = nullptr;
    QNetworkAccessManager* networkAccessManager = nullptr;
};

// An HTTP client over Qt Network with an ordered interceptor chain. Create with std::make_shared:
// a call keeps its client alive until it ends. Single-threaded: use from the thread that made it.
class HttpClient : public std::enable_shared_from_this<HttpClient> {
public:
    explicit HttpClient(HttpClientOptions options = {});

    void addInterceptor(std::shared_ptr<Interceptor> interceptor) { interceptors_.push_back(std::move(interceptor)); }
    const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return interceptors_; }
    const HttpClientOptions& options() const { return options_; }
    void setBadCertificateCallback(std::function<bool(const QSslCertificate&, const QString&, int)> callback) {
        options_.badCertificateCallback = std::move(callback);
    }
    Clock& clock() const;

    // Runs the request through the chain and the network. Gives the answer or throws TransportFailure.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    // The URL a path gives under this client's base URL.
    QUrl resolveUrl(const QString& path) const;

    // The answer validation of the authenticated kinds: 2xx and 401.
    static bool acceptsSuccessAnd401(int status) { return (status >= 200 && status < 300) || status == 401; }

    // The manager that clients without their own use on this thread (no cookies, no proxy).
    static QNetworkAccessManager* sharedNetworkAccessManager();

private:
    QCoro::Task<HttpResponse> send(std::shared_ptr<const HttpRequest> request);

    HttpClientOptions options_;
    std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

} // namespace strovane
