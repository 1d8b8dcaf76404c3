#include "core/config/config_log.h"

#include <QDebug>

namespace strovane {

void logConfigProblem(const QString& message) {
    qWarning().noquote() << message;
}

} // namespace strovane
