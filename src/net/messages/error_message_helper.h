#pragma once

#include "net/http/transport_failure.h"

#include <QCoro/QCoroTask>

#include <variant>

namespace strovane {

// What a caller can hand to httpError: a transport failure, one of its inner errors, or a ready text.
using ErrorObject = std::variant<TransportFailure, InnerError, QString>;

// Turns transport errors into the user's messages and adds the maker's cloud-status notice.
class ErrorMessageHelper {
public:
    // A message key (for Translate), the text itself when the error is a text, or a localised message.
    static QString httpError(const ErrorObject& error);
    static QCoro::Task<QString> cloudConnectionError(std::optional<ErrorObject> error = std::nullopt);
    static QCoro::Task<QString> withCloudOutageNotice(QString text);

private:
    static QCoro::Task<std::optional<QString>> serviceStatusNotice();
};

} // namespace strovane
