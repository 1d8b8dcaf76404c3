#include "net/auth/entra/entra_pre_auth_login.h"

#include "core/async/shared_result.h"
#include "core/crypto/base64_text.h"
#include "core/log/log_helper.h"
#include "core/time/clock.h"
#include "net/auth/entra/entra_platform.h"
#include "net/http/http_client.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <openssl/rand.h>

#include <stdexcept>

namespace strovane {
namespace {

void log(const QString& line) {
    LogHelper::writeInLog(line);
}

QString formEncode(const QList<std::pair<QString, QString>>& fields) {
    QStringList parts;
    for (const auto& [name, value] : fields) {
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value)));
    }
    return parts.join(QLatin1Char('&'));
}

// The callback's decision: the authorization code, or none (logged).
std::optional<QString> codeFrom(const QUrlQuery& query, const QString& expectedState) {
    if (query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != expectedState) {
        log(QStringLiteral("EntraPreAuthLogin - invalid OAuth state on the pre-authentication callback"));
        return std::nullopt;
    }
    if (!query.hasQueryItem(QStringLiteral("code"))) {
        QString detail = query.queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        if (!query.hasQueryItem(QStringLiteral("error_description"))) {
            detail = query.hasQueryItem(QStringLiteral("error"))
                         ? query.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded)
                         : QStringLiteral("unknown");
        }
        log(QStringLiteral("EntraPreAuthLogin - callback error: ") + detail);
        return std::nullopt;
    }
    return query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
}

// The redirect target on 127.0.0.1: answers every request with the fixed page and hands on the first
// one that carries a state.
class LoopbackListener : public QObject {
public:
    static constexpr qsizetype maxRequestHead = 32 * 1024;

    explicit LoopbackListener(QString expectedState) : expectedState_(std::move(expectedState)) {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { onConnection(); });
        QObject::connect(&server_, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
            log(QStringLiteral("EntraPreAuthLogin - loopback listener exception: ") + server_.errorString());
            result_.complete(std::nullopt);
        });
    }
    ~LoopbackListener() override { close(); }

    // Binds the first free port of the range; gives the error of the last attempt when none binds.
    std::optional<QString> bind(quint16 first, quint16 last) {
        QString lastError = QStringLiteral("empty range");
        for (quint32 port = first; port <= last; ++port) {
            if (server_.listen(QHostAddress::LocalHost, static_cast<quint16>(port))) {
                return std::nullopt;
            }
            lastError = server_.errorString();
        }
        return lastError;
    }
    quint16 port() const { return server_.serverPort(); }
    SharedResult<std::optional<QString>>& result() { return result_; }

    // Drops open connections too.
    void close() {
        server_.close();
        for (const QPointer<QTcpSocket>& socket : std::exchange(sockets_, {})) {
            if (socket) {
                socket->flush();
                socket->abort();
                socket->deleteLater();
            }
        }
    }

private:
    void onConnection() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            sockets_.append(socket);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void onReadable(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer.size() > maxRequestHead) {
                buffers_.remove(socket);
                socket->abort();
            }
            return;
        }
        const QByteArray requestLine = buffer.left(buffer.indexOf("\r\n"));
        buffers_.remove(socket);
        respond(socket);
        EntraPlatform::current().raise();
        if (result_.isCompleted()) {
            return;
        }
        const QList<QByteArray> parts = requestLine.split(' ');
        const QByteArray target = parts.size() >= 2 ? parts.at(1) : QByteArray();
        const qsizetype mark = target.indexOf('?');
        QByteArray rawQuery = mark >= 0 ? target.mid(mark + 1) : QByteArray();
        const qsizetype fragment = rawQuery.indexOf('#');
        if (fragment >= 0) {
            rawQuery.truncate(fragment);
        }
        // Query components encode a blank as "+".
        rawQuery.replace('+', "%20");
        const QUrlQuery query(QString::fromUtf8(rawQuery));
        if (!query.hasQueryItem(QStringLiteral("state"))) {
            return; // a side request of the browser, such as one for an icon
        }
        server_.close();
        result_.complete(codeFrom(query, expectedState_));
    }

    static void respond(QTcpSocket* socket) {
        const QByteArray page = EntraPreAuthLogin::successPage();
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        socket->flush();
        socket->disconnectFromHost();
    }

    QString expectedState_;
    QTcpServer server_;
    QList<QPointer<QTcpSocket>> sockets_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    SharedResult<std::optional<QString>> result_;
};

} // namespace

QString EntraPreAuthLogin::generateState() {
    QByteArray bytes(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the secure random generator failed");
    }
    return base64_text::encodeUrl(bytes, true);
}

QString EntraPreAuthLogin::codeChallenge(const QString& verifier) {
    return base64_text::encodeUrl(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256), true);
}

QByteArray EntraPreAuthLogin::successPage() {
    return QByteArrayLiteral("<!DOCTYPE html>\n<html>\n<head><meta charset=\"utf-8\">"
                             "<title>Quorlen Password Manager</title></head>\n"
                             "<body style=\"font-family: sans-serif; text-align: center; margin-top: 10%;\">\n"
                             "<h3>Sign-in complete</h3>\n"
                             "<p>You can close this window and return to Quorlen Password Manager.</p>\n"
                             "</body>\n</html>\n");
}

QCoro::Task<std::optional<EntraTokens>>
EntraPreAuthLogin::authorize(EntraPreAuthConfig config, std::optional<QString> loginHint, EntraSignInOptions options) {
    std::shared_ptr<LoopbackListener> listener;
    std::shared_ptr<ScheduledCall> timeout;
    std::optional<EntraTokens> tokens;
    try {
        const QString state = generateState();
        const QString verifier = generateState();
        listener = std::make_shared<LoopbackListener>(state);
        if (const std::optional<QString> error = listener->bind(options.firstPort, options.lastPort)) {
            log(QStringLiteral(
                    "EntraPreAuthLogin.authorize - no free loopback port: No available port in range %1-%2: ")
                    .arg(options.firstPort)
                    .arg(options.lastPort) +
                *error);
            co_return std::nullopt;
        }
        const QString redirectUri = QStringLiteral("http://localhost:%1").arg(listener->port());
        const QString scope = config.joinedScopes();
        QList<std::pair<QString, QString>> query = {
            {QStringLiteral("response_type"), QStringLiteral("code")},
            {QStringLiteral("client_id"), config.clientId},
            {QStringLiteral("redirect_uri"), redirectUri},
            {QStringLiteral("scope"), scope},
            {QStringLiteral("state"), state},
            {QStringLiteral("code_challenge"), codeChallenge(verifier)},
            {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        };
        if (loginHint && !loginHint->isEmpty()) {
            query.append({QStringLiteral("login_hint"), *loginHint});
        }
        const QUrl authorizeUri(config.authorizeEndpoint().toString(QUrl::FullyEncoded) + QLatin1Char('?') +
                                    formEncode(query),
                                QUrl::StrictMode);
        // The listener already accepts: it was bound before the browser opens.
        if (!EntraPlatform::current().open(authorizeUri)) {
            log(QStringLiteral("EntraPreAuthLogin.authorize - could not open the Microsoft sign-in page"));
            co_return std::nullopt;
        }
        SharedResult<std::optional<QString>> result = listener->result();
        timeout = EntraPlatform::current().clockOrDefault().schedule(options.timeout, [result]() mutable {
            if (result.complete(std::nullopt)) {
                log(QStringLiteral("EntraPreAuthLogin - the Microsoft sign-in was not completed within 3 minutes"));
            }
        });
        const std::optional<QString> code = co_await result;
        timeout.reset();
        listener->close();
        if (!code) {
            co_return std::nullopt;
        }
        QList<std::pair<QString, QString>> form = {
            {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
            {QStringLiteral("client_id"), config.clientId},
            {QStringLiteral("code"), *code},
            {QStringLiteral("redirect_uri"), redirectUri},
            {QStringLiteral("code_verifier"), verifier},
            {QStringLiteral("scope"), scope},
        };
        const std::optional<EntraTokens> noPrevious;
        tokens = co_await exchange(config, std::move(form), noPrevious);
    } catch (const std::exception& error) {
        log(QStringLiteral("EntraPreAuthLogin.authorize - exception: ") + QString::fromUtf8(error.what()));
        tokens.reset();
    }
    if (listener) {
        listener->close();
    }
    co_return tokens;
}

QCoro::Task<std::optional<EntraTokens>> EntraPreAuthLogin::refresh(EntraPreAuthConfig config, EntraTokens current) {
    if (!current.refreshToken || current.refreshToken->isEmpty()) {
        co_return std::nullopt;
    }
    QList<std::pair<QString, QString>> form = {
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
        {QStringLiteral("client_id"), config.clientId},
        {QStringLiteral("refresh_token"), *current.refreshToken},
        {QStringLiteral("scope"), config.joinedScopes()},
    };
    const std::optional<EntraTokens> previous = current;
    std::optional<EntraTokens> tokens = co_await exchange(config, std::move(form), previous);
    co_return tokens;
}

QCoro::Task<std::optional<EntraTokens>> EntraPreAuthLogin::exchange(EntraPreAuthConfig config,
                                                                    QList<std::pair<QString, QString>> form,
                                                                    std::optional<EntraTokens> previous) {
    try {
        const EntraPlatform& platform = EntraPlatform::current();
        std::shared_ptr<HttpClient> client = platform.newTokenClient();
        HttpRequest request;
        request.method = "POST";
        request.path = config.tokenEndpoint().toString(QUrl::FullyEncoded);
        request.body = formEncode(form).toLatin1();
        request.contentType = QStringLiteral("application/x-www-form-urlencoded");
        request.responseType = ResponseType::bytes;
        const HttpResponse response = co_await client->fetch(std::move(request));
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        if (response.statusCode == 200 && doc.isObject()) {
            co_return EntraTokens::fromTokenResponse(doc.object(), previous, platform.clockOrDefault().now());
        }
        QString detail;
        if (doc.isObject()) {
            const QJsonObject body = doc.object();
            detail = (body.value(QStringLiteral("error")).toVariant().toString() + QLatin1Char(' ') +
                      body.value(QStringLiteral("error_description")).toVariant().toString())
                         .trimmed();
        } else if (!response.body.isEmpty()) {
            detail = QString::fromUtf8(response.body);
        } else {
            detail = QStringLiteral("no body");
        }
        // A reply that echoes the request must not carry its secrets into the log.
        for (const auto& [name, value] : form) {
            if (!value.isEmpty() && (name == QLatin1String("code") || name == QLatin1String("code_verifier") ||
                                     name == QLatin1String("refresh_token"))) {
                detail.replace(value, QStringLiteral("***"));
            }
        }
        const QString status = response.statusCode ? QString::number(*response.statusCode) : QStringLiteral("null");
        log(QStringLiteral("EntraPreAuthLogin - token endpoint answered ") + status + QStringLiteral(": ") + detail);
    } catch (const std::exception& error) {
        log(QStringLiteral("EntraPreAuthLogin - token exchange failed: ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

} // namespace strovane
