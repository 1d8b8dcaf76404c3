#include "core/i18n/i18n_log.h"

#include <QDebug>

namespace strovane {

void logI18nProblem(const QString& message) {
    qWarning().noquote() << message;
}

} // namespace strovane
