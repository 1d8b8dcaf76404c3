#pragma once

#include "net/net_services.h"
#include "net/transport/response_record.h"

#include <QHash>

namespace strovane {

class HttpClient;

// Which organisation a cloud call is for: the given one, the one with this address, else the current.
struct BusinessTarget {
    std::optional<BusinessApplicationInfo> app;
    std::optional<QString> providedBaseUrl;
};

// The base of every REST client of the Vandry cloud service: picks the organisation, keeps one
// authenticated client per organisation, refuses calls while offline (418), and turns every answer
// and failure into a response record (500 when no answer came or no organisation is selected).
class BusinessRequests {
public:
    virtual ~BusinessRequests() = default;

    using Target = BusinessTarget;

    QCoro::Task<ResponseRecord> get(QString path, HttpHeaders headers, Target target = {});
    QCoro::Task<ResponseRecord> post(QString path, HttpHeaders headers, QByteArray body, Target target = {});
    QCoro::Task<ResponseRecord> put(QString path, HttpHeaders headers, QByteArray body, Target target = {});
    QCoro::Task<ResponseRecord> deleteRequest(QString path, HttpHeaders headers, std::optional<QByteArray> body = {},
                                              std::optional<QString> providedBaseUrl = std::nullopt);
    // A multipart PUT; every status is an answer. Throws a failure that carries no answer.
    QCoro::Task<HttpResponse> putWithData(QString path, QByteArray multipartBody, QString contentType,
                                          std::optional<BusinessApplicationInfo> app = std::nullopt);
    QCoro::Task<ResponseRecord> getWithoutBaseUrl(QString url, HttpHeaders headers);
    QCoro::Task<ResponseRecord> postWithoutBaseUrl(QString url, HttpHeaders headers, QByteArray body);

    static HttpHeaders createHttpRequestHeader(bool isOctetStream = false);
    QCoro::Task<std::optional<QString>> getAccessToken();
    static ResponseRecord handleHttpResponse(const ResponseRecord& record, const QString& url);

    static void invalidateDioClient(const QString& applicationId);
    static bool hasCachedClient(const QString& applicationId);
    static void resetForTesting();

protected:
    QCoro::Task<std::shared_ptr<HttpClient>> getDioClient(std::optional<BusinessApplicationInfo> app,
                                                          std::optional<QString> providedBaseUrl);

private:
    QCoro::Task<ResponseRecord> send(QString operation, QByteArray method, QString path, HttpHeaders headers,
                                     std::optional<QByteArray> body, Target target);
    QCoro::Task<ResponseRecord> sendWithoutBaseUrl(QString operation, QByteArray method, QString url,
                                                   HttpHeaders headers, std::optional<QByteArray> body);
};

// The client of the maker's account and organisation API for one account. Unwraps the account
// re-authentication error: it is thrown itself, not inside a transport failure.
class CloudApiService {
public:
    CloudApiService(const QuorlenAccountInfo& account, std::shared_ptr<HttpClient> client = nullptr);

    QCoro::Task<HttpResponse> get(QString path);
    QCoro::Task<HttpResponse> post(QString path, QJsonValue body);
    static QString getCloudBaseUrl();

private:
    QCoro::Task<HttpResponse> run(HttpRequest request);
    std::shared_ptr<HttpClient> client_;
};

} // namespace strovane
