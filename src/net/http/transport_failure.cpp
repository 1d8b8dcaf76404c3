#include "net/http/transport_failure.h"

namespace strovane {

QString innerErrorText(const InnerError& inner) {
    return std::visit(
        [](const auto& e) -> QString {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<E, ZorvReauthRequiredException> ||
                                 std::is_same_v<E, ZorvServerUnreachableException> ||
                                 std::is_same_v<E, QuorlenAccountReauthRequiredException>) {
                return e.toString();
            } else if constexpr (std::is_same_v<E, TlsHandshakeError>) {
                return QStringLiteral("HandshakeException: ") + e.osMessage;
            } else if constexpr (std::is_same_v<E, SocketError>) {
                return QStringLiteral("SocketException: ") + e.message;
            } else if constexpr (std::is_same_v<E, HttpProtocolError>) {
                return QStringLiteral("HttpException: ") + e.message;
            } else if constexpr (std::is_same_v<E, FormatError>) {
                return QStringLiteral("FormatException: ") + e.message;
            } else {
                return e.message;
            }
        },
        inner);
}

QString failureKindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::connectionTimeout:
        return QStringLiteral("connectionTimeout");
    case FailureKind::sendTimeout:
        return QStringLiteral("sendTimeout");
    case FailureKind::receiveTimeout:
        return QStringLiteral("receiveTimeout");
    case FailureKind::badCertificate:
        return QStringLiteral("badCertificate");
    case FailureKind::badResponse:
        return QStringLiteral("badResponse");
    case FailureKind::cancelled:
        return QStringLiteral("cancel");
    case FailureKind::connectionError:
        return QStringLiteral("connectionError");
    case FailureKind::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

TransportFailure::TransportFailure(std::shared_ptr<const HttpRequest> request, FailureKind kind, InnerError inner,
                                   std::optional<HttpResponse> response, QString message)
    : request(std::move(request)), kind(kind), inner(std::move(inner)), response(std::move(response)),
      message(std::move(message)) {}

QString TransportFailure::toString() const {
    QString out = QStringLiteral("TransportFailure [") + failureKindName(kind) + QStringLiteral("]");
    if (request) {
        // The query may carry codes or tokens: leave it out.
        out += QLatin1Char(' ') + QString::fromLatin1(request->method) + QLatin1Char(' ') +
               request->url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    }
    if (response && response->statusCode) {
        out += QStringLiteral(" status ") + QString::number(*response->statusCode);
    }
    if (!message.isEmpty()) {
        out += QStringLiteral(": ") + message;
    }
    const QString innerText = innerErrorText(inner);
    if (!innerText.isEmpty()) {
        out += QStringLiteral("\nError: ") + innerText;
    }
    return out;
}

const char* TransportFailure::what() const noexcept {
    if (what_.empty()) {
        what_ = toString().toStdString();
    }
    return what_.c_str();
}

} // namespace strovane
