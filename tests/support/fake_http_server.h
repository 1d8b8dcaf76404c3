#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace strovane::test {

// A request as the fake server received it.
struct RecordedRequest {
    QByteArray method;
    // Path with query, as on the request line.
    QByteArray target;
    QString path;                         // without query
    QString query;                        // without "?"
    QMap<QByteArray, QByteArray> headers; // lower-case names
    // Every header line as it came, names in their exact letter case, in order.
    QList<std::pair<QByteArray, QByteArray>> rawHeaders;
    QByteArray body;
    int connection = 0;

    QString header(const QByteArray& lowerName) const { return QString::fromUtf8(headers.value(lowerName)); }
    bool hasHeader(const QByteArray& lowerName) const { return headers.contains(lowerName); }
    // The header names exactly as sent ("x-Request-Name" and "X-Request-Name" differ here).
    QList<QByteArray> headerNames() const;
    bool hasExactHeader(const QByteArray& name) const { return headerNames().contains(name); }
    // Every value of a query key, in order, decoded (a key may repeat).
    QStringList queryValues(const QString& key) const;
    // Every value of a field of an application/x-www-form-urlencoded body, decoded.
    QStringList formValues(const QString& key) const;
    // The parts of a multipart/form-data body: field name, file name (empty for a text field), content.
    struct Part {
        QString name;
        QString fileName;
        QByteArray content;
    };
    QList<Part> multipartParts() const;
};

// What the fake server does with a request.
struct FakeResponse {
    enum class Mode {
        normal,           // status line, headers, Content-Length, body
        headersThenStall, // headers announcing the body, then silence until released or closed
        truncated,        // headers announcing the body, half of it, then close
        close,            // close the connection without answering
        raw,              // write `body` as it is, then close
    };
    int status = 200;
    QByteArray reason;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    Mode mode = Mode::normal;

    static FakeResponse json(int status, const QByteArray& body);
    static FakeResponse text(int status, const QByteArray& body, const QByteArray& contentType = "text/plain");
    static FakeResponse redirect(int status, const QByteArray& location);
    FakeResponse& header(const QByteArray& name, const QByteArray& value) {
        headers.append({name, value});
        return *this;
    }
};

// A request the handler chose not to answer yet.
class HeldRequest {
public:
    const RecordedRequest& request() const { return request_; }
    void respond(const FakeResponse& response);
    // Sends more body bytes on a headersThenStall answer.
    void sendChunk(const QByteArray& bytes);
    bool isOpen() const;

private:
    friend class FakeHttpServer;
    RecordedRequest request_;
    QPointer<QTcpSocket> socket_;
    class FakeHttpServer* server_ = nullptr;
};

struct SelfSignedCertificate {
    QSslCertificate certificate;
    QSslKey key;
    // A fresh RSA key and a certificate for the given host, valid for a day.
    static SelfSignedCertificate generate(const QString& host = QStringLiteral("127.0.0.1"));
};

// An HTTP/1.1 server on 127.0.0.1 that runs on the test's own event loop: per-path handlers,
// request recording, held answers, stalls and broken replies, and TLS with a self-signed
// certificate. Drive the client with QCoro::waitFor or the event loop; the server answers from
// the same loop.
class FakeHttpServer : public QObject {
public:
    // Returns an answer, or nothing to hold the request (see held()).
    using Handler = std::function<std::optional<FakeResponse>(const RecordedRequest&)>;

    struct Options {
        // Serve HTTPS with this certificate.
        std::optional<SelfSignedCertificate> tls;
        // Accept connections and never read or write: TLS never completes, HTTP never answers.
        bool silent = false;
    };

    FakeHttpServer();
    explicit FakeHttpServer(Options options);
    ~FakeHttpServer() override;

    quint16 port() const;
    // The server's URL for a path ("/api/x"): http(s)://127.0.0.1:port + path.
    QUrl url(const QString& path = {}) const;
    QString baseUrl() const;

    // Exact path match (query ignored); method "*" matches any. Later routes win over earlier ones.
    void route(const QByteArray& method, const QString& path, Handler handler);
    // Scripted answers for a path: each request takes the next; the last one repeats.
    void script(const QByteArray& method, const QString& path, QList<FakeResponse> responses);
    // Answer for paths without a route (default 404).
    void setFallback(Handler handler) { fallback_ = std::move(handler); }

    const QList<RecordedRequest>& requests() const { return requests_; }
    int count(const QString& path) const;
    int count() const { return static_cast<int>(requests_.size()); }
    QList<std::shared_ptr<HeldRequest>> held() const { return held_; }
    // Runs the event loop until `n` requests are held (received), for at most `limitMs` of real time.
    bool waitForHeld(int n, int limitMs = 10000);
    bool waitForRequests(int n, int limitMs = 10000);
    int connectionCount() const { return connections_; }
    void clear();

    const std::optional<SelfSignedCertificate>& tls() const { return options_.tls; }

    // A loopback port that nothing listens on.
    static quint16 closedPort();

private:
    friend class HeldRequest;
    struct Connection;
    void onNewConnection();
    void onReadable(QTcpSocket* socket);
    void dispatch(QTcpSocket* socket, RecordedRequest request);
    void write(QTcpSocket* socket, const QByteArray& method, const FakeResponse& response);

    Options options_;
    QTcpServer* server_ = nullptr;
    QList<std::pair<std::pair<QByteArray, QString>, Handler>> routes_;
    Handler fallback_;
    QList<RecordedRequest> requests_;
    QList<std::shared_ptr<HeldRequest>> held_;
    QMap<QTcpSocket*, QByteArray> buffers_;
    QMap<QTcpSocket*, int> connectionIds_;
    int connections_ = 0;
};

} // namespace strovane::test
