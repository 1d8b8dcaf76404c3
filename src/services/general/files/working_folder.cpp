#include "services/general/files/working_folder.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace strovane {

QString WorkingFolder::path() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QDir(QString::fromLocal8Bit(runtime)).filePath(QStringLiteral("Strovane"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("Strovane-%1").arg(::getuid()));
}

bool WorkingFolder::isSafe(const QString& folder) {
    struct stat st {};
    if (::lstat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

std::optional<QString> WorkingFolder::ensure() {
    const QString folder = path();
    const QByteArray native = QFile::encodeName(folder);
    QDir().mkpath(QFileInfo(folder).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    return isSafe(folder) ? std::optional<QString>(folder) : std::nullopt;
}

} // namespace strovane
