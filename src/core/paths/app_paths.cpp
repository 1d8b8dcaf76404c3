#include "core/paths/app_paths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace strovane {
namespace {

QString environmentPath(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? fallback : value;
}

QString join(const QString& base, const char* product) {
    return base + QLatin1Char('/') + QLatin1String(AppPaths::vendorFolder) + QLatin1Char('/') + QLatin1String(product);
}

} // namespace

QString AppPaths::roamingBase() {
    return environmentPath("XDG_DATA_HOME", QDir::homePath() + QStringLiteral("/.local/share"));
}

QString AppPaths::localBase() {
    return environmentPath("XDG_STATE_HOME", QDir::homePath() + QStringLiteral("/.local/state"));
}

QString AppPaths::sharedBase() {
    const QString dirs = environmentPath("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    const QString first = dirs.section(QLatin1Char(':'), 0, 0);
    return first.isEmpty() ? QStringLiteral("/etc/xdg") : first;
}

QString AppPaths::applicationSupportDirectory() {
    return join(roamingBase(), productFolder);
}

QString AppPaths::localDirectory() {
    return join(localBase(), productFolder);
}

QString AppPaths::sharedDirectory() {
    return join(sharedBase(), productFolder);
}

QString AppPaths::runtimeDirectory() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    return localDirectory() + QStringLiteral("/run");
}

bool AppPaths::ensureDirectory(const QString& path) {
    QDir dir(path);
    if (!dir.exists() && !QDir().mkpath(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace strovane
