#pragma once

#include <QString>

namespace strovane {

// One log line about unreadable localisation input.
void logI18nProblem(const QString& message);

} // namespace strovane
