#include "core/migration/windows_app_data_paths.h"

#include "core/paths/app_paths.h"

namespace strovane {

WindowsAppDataPaths::WindowsAppDataPaths(QString roamingBase, QString localBase, QString sharedBase)
    : roamingBase_(std::move(roamingBase)), localBase_(std::move(localBase)), sharedBase_(std::move(sharedBase)) {}

WindowsAppDataPaths WindowsAppDataPaths::fromEnvironment() {
    return WindowsAppDataPaths(AppPaths::roamingBase(), AppPaths::localBase(), AppPaths::sharedBase());
}

QString WindowsAppDataPaths::join(const QString& base, const char* product) {
    return base + QLatin1Char('/') + QLatin1String(AppPaths::vendorFolder) + QLatin1Char('/') + QLatin1String(product);
}

QString WindowsAppDataPaths::legacyRoamingDirectory() const {
    return join(roamingBase_, AppPaths::legacyProductFolder);
}
QString WindowsAppDataPaths::currentRoamingDirectory() const {
    return join(roamingBase_, AppPaths::productFolder);
}
QString WindowsAppDataPaths::legacyLocalDirectory() const {
    return join(localBase_, AppPaths::legacyProductFolder);
}
QString WindowsAppDataPaths::currentLocalDirectory() const {
    return join(localBase_, AppPaths::productFolder);
}
QString WindowsAppDataPaths::legacyProgramDataDirectory() const {
    return join(sharedBase_, AppPaths::legacyProductFolder);
}
QString WindowsAppDataPaths::currentProgramDataDirectory() const {
    return join(sharedBase_, AppPaths::productFolder);
}

} // namespace strovane
