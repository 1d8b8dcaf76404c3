#pragma once

#include <QString>

namespace strovane {

// The per-user and shared data folders of the current and the former product name. The Windows
// roaming, local and shared bases map to the XDG folders of AppPaths; the folder names stay:
// "<base>/<vendor>/Strovane" (legacy) and "<base>/<vendor>/Quorlen Password Manager" (current).
// Computing a path creates nothing.
class WindowsAppDataPaths {
public:
    WindowsAppDataPaths(QString roamingBase, QString localBase, QString sharedBase);
    // The bases of this session's environment (AppPaths; an empty variable counts as unset).
    static WindowsAppDataPaths fromEnvironment();

    QString legacyRoamingDirectory() const;
    QString currentRoamingDirectory() const;
    QString legacyLocalDirectory() const;
    QString currentLocalDirectory() const;
    QString legacyProgramDataDirectory() const;
    QString currentProgramDataDirectory() const;

private:
    static QString join(const QString& base, const char* product);

    QString roamingBase_;
    QString localBase_;
    QString sharedBase_;
};

} // namespace strovane
