#include "net/messages/error_message_helper.h"

#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "net/net_services.h"

namespace strovane {
namespace {

QString fromInner(const InnerError& inner) {
    if (std::holds_alternative<SocketError>(inner)) {
        return QStringLiteral("PleaseVerifyYourInternetConnection");
    }
    if (std::holds_alternative<HttpProtocolError>(inner)) {
        return QStringLiteral("CouldNotFindTheDataTryAgainLater");
    }
    if (std::holds_alternative<FormatError>(inner)) {
        return QStringLiteral("BadResponseFormatContactSupport");
    }
    if (const auto* tls = std::get_if<TlsHandshakeError>(&inner)) {
        if (tls->osMessage.contains(QLatin1String("CERTIFICATE_VERIFY_FAILED"))) {
            LogHelper::writeInLog(tls->osMessage.trimmed());
            return Translate(QStringLiteral("CertificateValidationFailedCheckWithAdministrator"));
        }
        return Translate(QStringLiteral("SecureConnectionFailedPleaseCheckYourNetworkSettings"));
    }
    return innerErrorText(inner);
}

} // namespace

QString ErrorMessageHelper::httpError(const ErrorObject& error) {
    if (const auto* text = std::get_if<QString>(&error)) {
        return *text;
    }
    if (const auto* inner = std::get_if<InnerError>(&error)) {
        return fromInner(*inner);
    }
    const TransportFailure& failure = std::get<TransportFailure>(error);
    if (!std::holds_alternative<std::monostate>(failure.inner)) {
        return fromInner(failure.inner);
    }
    // A failure without a cause of its own: a time-out or a refused answer means the server could not
    // be reached or gave nothing usable.
    switch (failure.kind) {
    case FailureKind::connectionTimeout:
    case FailureKind::sendTimeout:
    case FailureKind::receiveTimeout:
    case FailureKind::connectionError:
        return QStringLiteral("PleaseVerifyYourInternetConnection");
    default:
        return QStringLiteral("CouldNotFindTheDataTryAgainLater");
    }
}

QCoro::Task<std::optional<QString>> ErrorMessageHelper::serviceStatusNotice() {
    const CloudStatusReport report = co_await NetServices::current().shellOrDefault().checkCloudStatus();
    if (report.status == CloudServiceStatus::outage || report.status == CloudServiceStatus::maintenance) {
        const bool outage = report.status == CloudServiceStatus::outage;
        LogHelper::writeInLog(QStringLiteral("Quorlen Cloud ") +
                              (outage ? QStringLiteral("outage") : QStringLiteral("maintenance")) +
                              QStringLiteral(" detected — ") + report.components.join(QStringLiteral(", ")));
        co_return Translate(outage ? QStringLiteral("CloudServiceOutage") : QStringLiteral("CloudServiceMaintenance"));
    }
    co_return std::nullopt;
}

QCoro::Task<QString> ErrorMessageHelper::cloudConnectionError(std::optional<ErrorObject> error) {
    const std::optional<QString> notice = co_await serviceStatusNotice();
    if (notice) {
        co_return QString(*notice);
    }
    if (!error) {
        co_return Translate(QStringLiteral("lblCouldNotReachCloud"));
    }
    co_return Translate(httpError(*error));
}

QCoro::Task<QString> ErrorMessageHelper::withCloudOutageNotice(QString text) {
    const std::optional<QString> notice = co_await serviceStatusNotice();
    if (notice && !text.contains(*notice)) {
        co_return text + QStringLiteral("\n\n") + *notice;
    }
    co_return text;
}

} // namespace strovane
