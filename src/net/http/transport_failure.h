#pragma once

#include "net/http/http_types.h"

#include <exception>
#include <string>
#include <variant>

namespace strovane {

// The server application needs a new sign-in.
class ZorvReauthRequiredException : public std::exception {
public:
    explicit ZorvReauthRequiredException(QString id = {}) : id(std::move(id)) {}
    QString toString() const {
        return QStringLiteral("ZorvReauthRequiredException: ZORV application ") + id +
               QStringLiteral(" requires re-authentication");
    }
    const char* what() const noexcept override { return "ZorvReauthRequiredException"; }
    QString id;
};

// A request refused locally because the server is known to be down.
class ZorvServerUnreachableException : public std::exception {
public:
    explicit ZorvServerUnreachableException(QString id = {}) : id(std::move(id)) {}
    QString toString() const { return QStringLiteral("ZorvServerUnreachableException(") + id + QLatin1Char(')'); }
    const char* what() const noexcept override { return "ZorvServerUnreachableException"; }
    QString id;
};

// A maker account needs a new sign-in.
class QuorlenAccountReauthRequiredException : public std::exception {
public:
    explicit QuorlenAccountReauthRequiredException(QString email = {}) : email(std::move(email)) {}
    QString toString() const {
        return QStringLiteral("QuorlenAccountReauthRequiredException: Account ") + email +
               QStringLiteral(" requires re-authentication");
    }
    const char* what() const noexcept override { return "QuorlenAccountReauthRequiredException"; }
    QString email;
};

// The TLS handshake failed; osMessage holds "CERTIFICATE_VERIFY_FAILED" when a certificate caused it.
struct TlsHandshakeError {
    QString osMessage;
};
// The connection could not be made or broke (refused, no such host, closed before an answer).
struct SocketError {
    QString message;
};
// The peer broke the HTTP protocol (malformed answer, too many redirects, unsafe redirect).
struct HttpProtocolError {
    QString message;
};
// The body could not be decoded (malformed JSON).
struct FormatError {
    QString message;
};
// Any other error, by its text form.
struct OtherError {
    QString message;
};

using InnerError = std::variant<std::monostate, ZorvReauthRequiredException, ZorvServerUnreachableException,
                                QuorlenAccountReauthRequiredException, TlsHandshakeError, SocketError,
                                HttpProtocolError, FormatError, OtherError>;

QString innerErrorText(const InnerError& inner);

enum class FailureKind {
    connectionTimeout,
    sendTimeout,
    receiveTimeout,
    badCertificate,
    badResponse,
    cancelled,
    connectionError,
    unknown
};

QString failureKindName(FailureKind kind);

// The HTTP client's error: what failed, how, the answer when one arrived, and the cause.
class TransportFailure : public std::exception {
public:
    TransportFailure(std::shared_ptr<const HttpRequest> request, FailureKind kind, InnerError inner = {},
                     std::optional<HttpResponse> response = std::nullopt, QString message = {});

    std::shared_ptr<const HttpRequest> request;
    FailureKind kind;
    InnerError inner;
    std::optional<HttpResponse> response;
    QString message;

    template <typename E> const E* innerAs() const { return std::get_if<E>(&inner); }
    std::optional<int> status() const { return response ? response->statusCode : std::nullopt; }

    // For log lines: kind, method, URL without query, status and cause. Never headers or bodies.
    QString toString() const;
    const char* what() const noexcept override;

private:
    mutable std::string what_;
};

} // namespace strovane
