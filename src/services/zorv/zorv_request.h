#pragma once

// The one pattern of every call to a Zorv server: find the data source, build the URL from its address,
// attach the standard headers, send through ZORVHttpRequests, read the envelope or the bare document, and
// turn every failure into a neutral value with one log line. The services state only what differs.

#include "net/transport/zorv_http_requests.h"
#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>

#include <exception>
#include <memory>
#include <optional>

namespace strovane {
class OfflineNotifier;
}

namespace strovane::zorv {

// What the server services read of the rest of the program: the data-source rows and the offline state.
// Start-up installs the real one; tests install their own.
class ZorvServiceEnvironment {
public:
    virtual ~ZorvServiceEnvironment() = default;

    // The row with that id, else the selected data source's, else the first server row, else none.
    virtual QCoro::Task<std::optional<appdb::ZorvApplication>> getZorvApplication(std::optional<QString> id);
    // The plain offline state (device offline or forced offline).
    virtual bool isOffline() const;
    // Offline, forced offline, or that server (none: the current one) marked unreachable.
    virtual bool isZorvOffline(const std::optional<QString>& appId) const;
    // As isZorvOffline, and also while the source is disconnected or reading its cache first.
    virtual bool useCacheForZorvReads(const std::optional<QString>& appId) const;
    // The user's choice to resolve variables when reading entries of that server (the settings keep it).
    virtual bool resolveVariablesForApp(const std::optional<QString>& /*appId*/) const { return true; }
    // The id of the server vault the user has open, if any (the server vault state keeps it).
    virtual std::optional<QString> currentZorvVaultId() const { return std::nullopt; }
    // The search preference: words combined with AND (the default) rather than OR.
    virtual bool searchWordsCombineWithAnd() const { return true; }

    // The offline notifier the default answers come from; none reads as online.
    void setOfflineNotifier(OfflineNotifier* notifier) { offline_ = notifier; }

    static ZorvServiceEnvironment& current();
    static void install(std::shared_ptr<ZorvServiceEnvironment> environment);

private:
    OfflineNotifier* offline_ = nullptr;
};

// A reply turned into what the services read.
struct ZorvReply {
    // None when the transport gave no reply.
    std::optional<ResponseRecord> record;
    // The transport asked for a new sign-in (the failure in either of its two forms).
    bool reauthRequired = false;

    int status() const { return record ? record->statusCode : 0; }
    bool ok() const { return record && record->statusCode == 200; }
    // The body decoded tolerantly (never throws); nothing without a reply.
    QJsonValue body() const;
    // The envelope of a 200 reply whose body is a JSON object; nothing otherwise.
    std::optional<QJsonObject> envelope() const;
    // `data` of an envelope whose `result` is 1 and whose `data` is present and not null.
    std::optional<QJsonValue> data() const;
    // The body for a log line: capped, "null" without a reply.
    QString logBody() const;
};

class ZorvRequest {
public:
    // "content-type": "application/json" and "accept": "application/json" (or the wide accept list).
    static HttpHeaders jsonHeaders(bool wideAccept = false);
    static HttpHeaders octetHeaders();

    // `<serverUrl>/<path>`; the path may start with "/" or not. Never doubles the "/".
    static QString url(const QString& serverUrl, const QString& path);
    static QString url(const appdb::ZorvApplication& app, const QString& path) {
        return url(app.serverUrl.value_or(QString()), path);
    }
    // A value for a URL path or query, percent-encoded (identifiers come out unchanged).
    static QString encode(const QString& value);

    // The argument, else the current data source, else none.
    static QCoro::Task<std::optional<appdb::ZorvApplication>> resolve(std::optional<appdb::ZorvApplication> app);
    static ZorvApplicationInfo info(const appdb::ZorvApplication& app);
    static std::optional<ZorvApplicationInfo> info(const std::optional<appdb::ZorvApplication>& app);

    // Sends, catching the re-sign-in failure (in both forms) into the reply; other failures pass.
    static QCoro::Task<ZorvReply> get(QString uri, HttpHeaders headers, ZorvGetOptions options = {});
    static QCoro::Task<ZorvReply> post(QString uri, QString body, HttpHeaders headers, ZorvPostOptions options = {});
    static QCoro::Task<ZorvReply> put(QString uri, QString body, HttpHeaders headers,
                                      std::optional<ZorvApplicationInfo> app = std::nullopt);
    static QCoro::Task<ZorvReply> patch(QString uri, QString body, HttpHeaders headers,
                                        std::optional<ZorvApplicationInfo> app = std::nullopt);
    static QCoro::Task<ZorvReply> deleteRequest(QString uri, QString body, HttpHeaders headers,
                                                std::optional<ZorvApplicationInfo> app = std::nullopt);

    // Whether a caught failure is the re-sign-in failure, by itself or inside the client's exception.
    static bool isReauth(std::exception_ptr error);

    // Log lines: the default level; bodies are capped so a huge or secret-laden page never fills the log.
    static void log(const QString& line);
    static constexpr int kLoggedBodyLimit = 512;
    static QString capped(const QString& text);
};

} // namespace strovane::zorv
