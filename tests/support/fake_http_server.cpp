#include "support/fake_http_server.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace strovane::test {

namespace {
QStringList valuesOf(const QString& encoded, const QString& key) {
    QStringList out;
    for (const QString& pair : encoded.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? pair : pair.left(eq);
        auto decode = [](QString text) {
            return QUrl::fromPercentEncoding(text.replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
        };
        if (decode(name) == key) {
            out.append(eq < 0 ? QString() : decode(pair.mid(eq + 1)));
        }
    }
    return out;
}

QByteArray dispositionValue(const QByteArray& disposition, const QByteArray& key) {
    const QByteArray marker = " " + key + "=\"";
    const qsizetype at = disposition.indexOf(marker);
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + marker.size();
    const qsizetype end = disposition.indexOf('"', start);
    return end < 0 ? QByteArray() : disposition.mid(start, end - start);
}
} // namespace

QList<QByteArray> RecordedRequest::headerNames() const {
    QList<QByteArray> names;
    for (const auto& [name, value] : rawHeaders) {
        names.append(name);
    }
    return names;
}

QStringList RecordedRequest::queryValues(const QString& key) const {
    return valuesOf(query, key);
}

QStringList RecordedRequest::formValues(const QString& key) const {
    return valuesOf(QString::fromUtf8(body), key);
}

QList<RecordedRequest::Part> RecordedRequest::multipartParts() const {
    QList<Part> parts;
    const QByteArray type = headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0) {
        return parts;
    }
    QByteArray boundary = type.mid(at + 9);
    if (boundary.startsWith('"')) {
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    }
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") {
            break;
        }
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (headerEnd < 0 || next < 0) {
            break;
        }
        Part part;
        for (const QByteArray& line : body.mid(pos, headerEnd - pos).split('\n')) {
            if (line.trimmed().toLower().startsWith("content-disposition:")) {
                part.name = QString::fromUtf8(dispositionValue(line, "name"));
                part.fileName = QString::fromUtf8(dispositionValue(line, "filename"));
            }
        }
        part.content = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.append(part);
        pos = next + 2;
    }
    return parts;
}

FakeResponse FakeResponse::json(int status, const QByteArray& body) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json; charset=utf-8"));
    return r;
}

FakeResponse FakeResponse::text(int status, const QByteArray& body, const QByteArray& contentType) {
    FakeResponse r;
    r.status = status;
    r.body = body;
    r.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", contentType));
    return r;
}

FakeResponse FakeResponse::redirect(int status, const QByteArray& location) {
    FakeResponse r;
    r.status = status;
    r.headers.append(std::pair<QByteArray, QByteArray>("Location", location));
    return r;
}

void HeldRequest::respond(const FakeResponse& response) {
    if (socket_ && server_) {
        server_->write(socket_, request_.method, response);
    }
}

void HeldRequest::sendChunk(const QByteArray& bytes) {
    if (socket_) {
        socket_->write(bytes);
        socket_->flush();
    }
}

bool HeldRequest::isOpen() const {
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

SelfSignedCertificate SelfSignedCertificate::generate(const QString& host) {
    SelfSignedCertificate out;
    EVP_PKEY* pkey = EVP_RSA_gen(2048);
    X509* x509 = X509_new();
    X509_set_version(x509, 2);
    // A random serial: two certificates made in one run must differ.
    BIGNUM* serial = BN_new();
    BN_rand(serial, 64, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(x509));
    BN_free(serial);
    X509_gmtime_adj(X509_getm_notBefore(x509), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x509), 24 * 3600);
    X509_set_pubkey(x509, pkey);
    X509_NAME* name = X509_get_subject_name(x509);
    const QByteArray cn = host.toUtf8();
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Strovane Test"), -1, -1,
                               0);
    X509_set_issuer_name(x509, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, x509, x509, nullptr, nullptr, 0);
    const QByteArray san = (QStringLiteral("IP:") + host).toUtf8();
    if (X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.constData())) {
        X509_add_ext(x509, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(x509, pkey, EVP_sha256());

    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x509);
    BUF_MEM* mem = nullptr;
    BIO_get_mem_ptr(certBio, &mem);
    out.certificate = QSslCertificate(QByteArray(mem->data, static_cast<qsizetype>(mem->length)), QSsl::Pem);
    BIO_free(certBio);

    BIO* keyBio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(keyBio, pkey, nullptr, nullptr, 0, nullptr, nullptr);
    BIO_get_mem_ptr(keyBio, &mem);
    out.key = QSslKey(QByteArray(mem->data, static_cast<qsizetype>(mem->length)), QSsl::Rsa, QSsl::Pem);
    BIO_free(keyBio);

    X509_free(x509);
    EVP_PKEY_free(pkey);
    return out;
}

FakeHttpServer::FakeHttpServer() : FakeHttpServer(Options{}) {}

FakeHttpServer::FakeHttpServer(Options options) : options_(std::move(options)) {
    if (options_.tls && !options_.silent) {
        auto* ssl = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(options_.tls->certificate);
        config.setPrivateKey(options_.tls->key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        ssl->setSslConfiguration(config);
        server_ = ssl;
    } else {
        server_ = new QTcpServer(this);
    }
    fallback_ = [](const RecordedRequest&) {
        return FakeResponse::text(404, "Not Found");
    };
    connect(server_, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
    // A TLS server hands connections over only once their handshake is done.
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &FakeHttpServer::onNewConnection);
    server_->listen(QHostAddress::LocalHost, 0);
}

FakeHttpServer::~FakeHttpServer() {
    for (auto it = buffers_.keyBegin(); it != buffers_.keyEnd(); ++it) {
        (*it)->disconnect(this);
        (*it)->abort();
    }
}

quint16 FakeHttpServer::port() const {
    return server_->serverPort();
}

QString FakeHttpServer::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(options_.tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port());
}

QUrl FakeHttpServer::url(const QString& path) const {
    return QUrl(baseUrl() + path);
}

void FakeHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    routes_.prepend({{method, path}, std::move(handler)});
}

void FakeHttpServer::script(const QByteArray& method, const QString& path, QList<FakeResponse> responses) {
    auto index = std::make_shared<qsizetype>(0);
    route(method, path,
          [index, responses = std::move(responses)](const RecordedRequest&) -> std::optional<FakeResponse> {
              const qsizetype i = std::min(*index, responses.size() - 1);
              ++*index;
              return responses.at(i);
          });
}

int FakeHttpServer::count(const QString& path) const {
    return static_cast<int>(
        std::count_if(requests_.begin(), requests_.end(), [&](const RecordedRequest& r) { return r.path == path; }));
}

bool FakeHttpServer::waitForHeld(int n, int limitMs) {
    return spinUntil([&] { return held_.size() >= n; }, limitMs);
}

bool FakeHttpServer::waitForRequests(int n, int limitMs) {
    return spinUntil([&] { return requests_.size() >= n; }, limitMs);
}

void FakeHttpServer::clear() {
    requests_.clear();
    held_.clear();
}

quint16 FakeHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

void FakeHttpServer::onNewConnection() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        ++connections_;
        connectionIds_.insert(socket, connections_);
        buffers_.insert(socket, {});
        if (options_.silent) {
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            buffers_.remove(socket);
            socket->deleteLater();
        });
        if (socket->bytesAvailable() > 0) {
            onReadable(socket);
        }
    }
}

void FakeHttpServer::onReadable(QTcpSocket* socket) {
    if (!buffers_.contains(socket)) {
        return;
    }
    // Answering may close the socket (and drop its buffer), so work on a copy.
    QByteArray buffer = buffers_.value(socket) + socket->readAll();
    QPointer<QTcpSocket> alive(socket);
    for (;;) {
        if (!alive || !buffers_.contains(socket)) {
            return;
        }
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            buffers_.insert(socket, buffer);
            return;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0) {
                request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
                request.rawHeaders.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
            }
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < end + 4 + length) {
            buffers_.insert(socket, buffer);
            return;
        }
        request.body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        const QUrl parsed(QString::fromUtf8(request.target));
        request.path = parsed.path();
        request.query = parsed.query(QUrl::FullyEncoded);
        request.connection = connectionIds_.value(socket);
        buffers_.insert(socket, buffer);
        dispatch(socket, std::move(request));
    }
}

void FakeHttpServer::dispatch(QTcpSocket* socket, RecordedRequest request) {
    requests_.append(request);
    Handler handler = fallback_;
    for (const auto& [key, h] : routes_) {
        if ((key.first == "*" || key.first == request.method) && key.second == request.path) {
            handler = h;
            break;
        }
    }
    std::optional<FakeResponse> response = handler(request);
    if (!response) {
        auto held = std::make_shared<HeldRequest>();
        held->request_ = std::move(request);
        held->socket_ = socket;
        held->server_ = this;
        held_.append(held);
        return;
    }
    write(socket, request.method, *response);
}

void FakeHttpServer::write(QTcpSocket* socket, const QByteArray& method, const FakeResponse& response) {
    using Mode = FakeResponse::Mode;
    if (response.mode == Mode::close) {
        socket->disconnectFromHost();
        return;
    }
    if (response.mode == Mode::raw) {
        socket->write(response.body);
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     (response.reason.isEmpty() ? QByteArray("Status") : response.reason) + "\r\n";
    bool hasLength = false;
    for (const auto& [name, value] : response.headers) {
        out += name + ": " + value + "\r\n";
        hasLength = hasLength || name.compare("content-length", Qt::CaseInsensitive) == 0;
    }
    if (!hasLength) {
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    out += "\r\n";
    const bool head = method == "HEAD";
    switch (response.mode) {
    case Mode::normal:
        if (!head) {
            out += response.body;
        }
        socket->write(out);
        break;
    case Mode::headersThenStall:
        socket->write(out);
        break;
    case Mode::truncated:
        out += response.body.left(response.body.size() / 2);
        socket->write(out);
        socket->flush();
        socket->disconnectFromHost();
        return;
    default:
        break;
    }
    socket->flush();
}

} // namespace strovane::test
