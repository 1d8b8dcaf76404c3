#pragma once

#include <QString>

namespace strovane {

// One log line about configuration input that was skipped.
void logConfigProblem(const QString& message);

} // namespace strovane
