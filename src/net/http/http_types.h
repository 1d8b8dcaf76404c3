#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace strovane {

// Request headers in the order they were set; names compare without regard to case.
class HttpHeaders {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries);

    std::optional<QString> value(QStringView name) const;
    bool contains(QStringView name) const { return value(name).has_value(); }
    // Replaces every entry of that name; keeps the position of the first one.
    void set(const QString& name, const QString& value);
    void remove(QStringView name);
    const QList<std::pair<QString, QString>>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<std::pair<QString, QString>> entries_;
};

enum class ResponseType { text, bytes, json };

// Lets a caller abort a request it started. Cancelling before the request goes out fails it at once.
class CancelToken {
public:
    void cancel();
    bool isCancelled() const { return cancelled_; }
    // Called once on cancel; returns an id for removal.
    int onCancel(std::function<void()> callback);
    void removeCallback(int id);

private:
    bool cancelled_ = false;
    int nextId_ = 0;
    std::vector<std::pair<int, std::function<void()>>> callbacks_;
};

struct HttpRequest {
    QByteArray method = "GET";
    // A full URL, or a path joined to the client's base URL.
    QString path;
    // Filled by the client from `path` and its base URL before the first interceptor runs.
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body;
    // Sent as Content-Type unless the headers already carry one; a body without either goes as JSON.
    std::optional<QString> contentType;
    ResponseType responseType = ResponseType::json;
    // Named values that travel with the request through the chain and through re-sends.
    QVariantMap extra;
    // Overrides the client's receive time-out for this request.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::shared_ptr<CancelToken> cancelToken;
};

struct HttpResponse {
    // None when the answer carried no status line (never from a real HTTP/1.1 peer).
    std::optional<int> statusCode;
    QString reasonPhrase;
    // Lower-case names; several values of one name joined with ", ".
    QMap<QString, QString> headers;
    QByteArray body;
    // The body as the response type gives it: decoded JSON (or the text when the answer was no JSON),
    // the text for the text type, nothing for bytes.
    QJsonValue data;
    // The URL the answer finally came from (after redirects).
    QUrl realUrl;
    // The request as it went out (after the request steps).
    std::shared_ptr<const HttpRequest> request;

    QString header(const QString& lowerName) const { return headers.value(lowerName); }
    QString text() const { return QString::fromUtf8(body); }
};

} // namespace strovane
