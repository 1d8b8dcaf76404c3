#include "support/temp_home.h"

namespace strovane::test {

TempHome::TempHome() {
    const std::pair<const char*, QString> vars[] = {
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_STATE_HOME", stateHome()},
        {"XDG_CONFIG_HOME", dir_.path() + QStringLiteral("/config")},
        {"XDG_CONFIG_DIRS", configDirs()},
        {"XDG_RUNTIME_DIR", dir_.path() + QStringLiteral("/run")},
    };
    for (const auto& [name, value] : vars) {
        saved_[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
        qputenv(name, value.toUtf8());
    }
}

TempHome::~TempHome() {
    for (const auto& [name, previous] : saved_) {
        if (previous.first)
            qputenv(name.constData(), previous.second);
        else
            qunsetenv(name.constData());
    }
}

} // namespace strovane::test
