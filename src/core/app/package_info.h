#pragma once

#include <QString>

namespace strovane {

// What the program knows about its own package. Read once; the built-in record stands in when the
// platform gives nothing.
struct PackageInfo {
    QString appName = QStringLiteral("Quorlen Password Manager");
    QString packageName = QStringLiteral("com.quorlen.strovane");
    QString version = QStringLiteral("2025.3.4");
    QString buildNumber = QStringLiteral("10");
    QString buildSignature;

    static const PackageInfo& current();

    // "2025.3.4 build 14"; onlyMajorVersion gives "2025.3"; stripBuildNumber gives "2025.3.4" and wins
    // over onlyMajorVersion. The build label is fixed, whatever the package's build number.
    static QString applicationVersion(bool onlyMajorVersion = false, bool stripBuildNumber = false);
};

} // namespace strovane
