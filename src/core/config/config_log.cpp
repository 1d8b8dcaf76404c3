#include "core/config/config_log.h"

#include "core/log/log_helper.h"

namespace strovane {

void logConfigProblem(const QString& message) {
    LogHelper::writeInLog(message, LogLevel::warning);
}

} // namespace strovane
