#pragma once

#include "core/async/shared_result.h"
#include "net/net_services.h"
#include "net/transport/response_record.h"

#include <QHash>

namespace strovane {

class HttpClient;

struct ZorvGetOptions {
    std::optional<ZorvApplicationInfo> app;
    bool authenticated = true;
    std::shared_ptr<CancelToken> cancelToken;
};

// The file of a multipart request: its bytes go out as the one file field, "Attachment".
struct ZorvFilePart {
    QByteArray bytes;
    QString fileName;
};

struct ZorvPostOptions {
    std::optional<ZorvApplicationInfo> app;
    std::shared_ptr<CancelToken> cancelToken;
    bool fromAutofill = false;
    std::optional<int> timeoutSeconds;
};

// The one door to a Zorv server's REST interface. Keeps one authenticated client per server
// application, shares one pending result between identical concurrent GETs, bounds every call by an
// overall time-out and gives plain response records. Only a failure whose inner error is
// ZorvReauthRequiredException is thrown (as the TransportFailure); other failures give none.
class ZORVHttpRequests {
public:
    using GetOptions = ZorvGetOptions;
    using PostOptions = ZorvPostOptions;

    static QCoro::Task<std::optional<ResponseRecord>> get(QString uri, HttpHeaders headers = {},
                                                          GetOptions options = {});
    static QCoro::Task<std::optional<ResponseRecord>> post(QString uri, QString body, HttpHeaders headers = {},
                                                           PostOptions options = {});
    static QCoro::Task<std::optional<ResponseRecord>> put(QString uri, QString body, HttpHeaders headers = {},
                                                          std::optional<ZorvApplicationInfo> app = std::nullopt);
    static QCoro::Task<std::optional<ResponseRecord>> putWithMapBody(QString uri, QJsonObject body,
                                                                     HttpHeaders headers);
    static QCoro::Task<std::optional<ResponseRecord>>
    postWithObjectBody(QString uri, QJsonValue body, HttpHeaders headers, bool authenticated = true);
    // POST of raw bytes (a file's content), sent as they are.
    static QCoro::Task<std::optional<ResponseRecord>> postBytes(QString uri, QByteArray body, HttpHeaders headers);
    static QCoro::Task<std::optional<ResponseRecord>>
    deleteRequest(QString uri, QString body, HttpHeaders headers = {},
                  std::optional<ZorvApplicationInfo> app = std::nullopt);
    // PATCH with a text body; 75 seconds, then a reply with status 504 (no log line).
    static QCoro::Task<std::optional<ResponseRecord>> patch(QString uri, QString body, HttpHeaders headers = {},
                                                            std::optional<ZorvApplicationInfo> app = std::nullopt);
    // POST of a multipart form through the current server's client: one text field per pair, in order (a name
    // may repeat), then the file as the field "Attachment". 75 seconds, after which the request fails (nothing).
    static QCoro::Task<std::optional<ResponseRecord>>
    postMultipartRequest(QString uri, HttpHeaders headers, QList<std::pair<QString, QString>> fields,
                         std::optional<ZorvFilePart> file = std::nullopt);
    // The multipart body and its content type (with the boundary).
    static std::pair<QByteArray, QString> multipartBody(const QList<std::pair<QString, QString>>& fields,
                                                        const std::optional<ZorvFilePart>& file,
                                                        const QByteArray& boundary);
    static void invalidateDioClient(const QString& applicationId);

    // The client for a call (also for the patch and multipart operations of the server services).
    static QCoro::Task<std::shared_ptr<HttpClient>> getDioClient(std::optional<ZorvApplicationInfo> app = std::nullopt,
                                                                 bool authenticated = true);

    // The key under which identical GETs share one pending result.
    static QString deduplicationKey(const std::optional<ZorvApplicationInfo>& app, bool authenticated,
                                    const QString& uri, const HttpHeaders& headers);

    static int inFlightCount() { return static_cast<int>(inFlightGets().size()); }
    static void resetForTesting();

private:
    using Pending = SharedResult<std::optional<ResponseRecord>>;
    static QHash<QString, Pending>& inFlightGets();
    static QCoro::Task<std::optional<ResponseRecord>> performGet(QString uri, HttpHeaders headers, GetOptions options);
    static QCoro::Task<void> runShared(QString key, QString uri, HttpHeaders headers, GetOptions options,
                                       Pending pending);
    static QCoro::Task<std::optional<ResponseRecord>> send(QString operation, QByteArray method, QString uri,
                                                           std::optional<QByteArray> body, HttpHeaders headers,
                                                           std::optional<ZorvApplicationInfo> app, bool authenticated,
                                                           std::chrono::seconds timeout, bool setReceiveTimeout,
                                                           std::shared_ptr<CancelToken> cancelToken, bool passAnswers,
                                                           bool deadlineFails = false);
};

} // namespace strovane
