#pragma once

#include <QString>

namespace strovane {

// Per-user folders of the program, in one place. On Linux the roaming folder of the Windows
// layout maps to $XDG_DATA_HOME, the local one to $XDG_STATE_HOME and the shared one to the
// first of $XDG_CONFIG_DIRS; each holds the vendor folder and then the product folder.
// Computing a path creates nothing; ensureDirectory() creates with user-only permissions.
class AppPaths {
public:
    static constexpr const char* vendorFolder = "Quorlen";
    static constexpr const char* productFolder = "Quorlen Password Manager";
    static constexpr const char* legacyProductFolder = "Strovane";

    static QString roamingBase();
    static QString localBase();
    static QString sharedBase();

    // The application-support directory: log, databases, stores and preferences live here.
    static QString applicationSupportDirectory();
    static QString localDirectory();
    static QString sharedDirectory();

    // Folder of the running user's private runtime files (sockets), never world-readable.
    static QString runtimeDirectory();

    // Creates `path` and any missing parents; the leaf gets permissions 0700.
    static bool ensureDirectory(const QString& path);
};

} // namespace strovane
