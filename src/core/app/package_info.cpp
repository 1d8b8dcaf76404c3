#include "core/app/package_info.h"

#include <QCoreApplication>
#include <QStringList>

namespace strovane {

const PackageInfo& PackageInfo::current() {
    static const PackageInfo info = [] {
        PackageInfo p;
#ifdef STROVANE_VERSION
        p.version = QStringLiteral(STROVANE_VERSION);
#endif
        return p;
    }();
    return info;
}

QString PackageInfo::applicationVersion(bool onlyMajorVersion, bool stripBuildNumber) {
    const QString version = current().version;
    if (stripBuildNumber)
        return version;
    if (onlyMajorVersion)
        return version.section(QLatin1Char('.'), 0, 1);
    return version + QStringLiteral(" build 14");
}

} // namespace strovane
