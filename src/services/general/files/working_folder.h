#pragma once

#include <QString>

#include <optional>

namespace strovane {

// The program's working folder for temporary files. Windows keeps one per user in the user's own
// temporary directory; the shared /tmp of Linux needs the same guarantee made by hand:
// $XDG_RUNTIME_DIR/Strovane when the session has a runtime folder, else "Strovane-<uid>" in the
// system temporary directory, created 0700 and refused when another user owns it or it is a link.
class WorkingFolder {
public:
    WorkingFolder() = delete;

    // The folder's path, whether or not it exists yet.
    static QString path();
    // The folder, created (with missing parents) when missing; absent when it cannot be made safe.
    static std::optional<QString> ensure();
    // Whether an existing folder at `path` is ours to use: a real folder owned by this user with no
    // access for anyone else.
    static bool isSafe(const QString& path);
};

} // namespace strovane
