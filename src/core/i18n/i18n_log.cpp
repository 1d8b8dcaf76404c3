#include "core/i18n/i18n_log.h"

#include "core/log/log_helper.h"

namespace strovane {

void logI18nProblem(const QString& message) {
    LogHelper::writeInLog(message, LogLevel::warning);
}

} // namespace strovane
