#include "core/migration/windows_app_data_migration_helper.h"

#include "core/log/log_helper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <filesystem>
#include <stdexcept>

namespace strovane {
namespace fs = std::filesystem;
namespace {

fs::path toPath(const QString& path) {
    return fs::path(path.toStdString());
}

QString errorText(const std::error_code& error) {
    return QString::fromStdString(error.message());
}

// A failure of the folder operations, carrying the file-system error's text.
class MigrationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& what, const std::error_code& error) {
    throw MigrationError((what + QStringLiteral(": ") + errorText(error)).toStdString());
}

void removeTree(const QString& path) {
    std::error_code error;
    fs::remove_all(toPath(path), error);
    if (error)
        fail(QStringLiteral("Cannot delete %1").arg(path), error);
}

void createDirectories(const QString& path) {
    std::error_code error;
    fs::create_directories(toPath(path), error);
    if (error)
        fail(QStringLiteral("Cannot create %1").arg(path), error);
}

bool isDirectory(const QString& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(toPath(path), error));
}

bool exists(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(toPath(path), error));
}

// Copies the tree below `source` into `target`; links and special files are left out.
void copyDirectory(const fs::path& source, const fs::path& target) {
    std::error_code error;
    fs::create_directories(target, error);
    if (error)
        fail(QStringLiteral("Cannot create %1").arg(QString::fromStdString(target.string())), error);
    fs::directory_iterator it(source, error);
    if (error)
        fail(QStringLiteral("Cannot list %1").arg(QString::fromStdString(source.string())), error);
    for (const fs::directory_entry& entry : it) {
        const fs::file_status status = entry.symlink_status(error);
        if (error)
            fail(QStringLiteral("Cannot read %1").arg(QString::fromStdString(entry.path().string())), error);
        const fs::path destination = target / entry.path().filename();
        if (fs::is_directory(status)) {
            copyDirectory(entry.path(), destination);
        } else if (fs::is_regular_file(status)) {
            fs::create_directories(destination.parent_path(), error);
            if (!error)
                fs::copy_file(entry.path(), destination, fs::copy_options::overwrite_existing, error);
            if (error)
                fail(QStringLiteral("Cannot copy %1").arg(QString::fromStdString(entry.path().string())), error);
        }
    }
}

QString jsonString(const QString& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

std::error_code renameFolder(const QString& from, const QString& to) {
    std::error_code error;
    fs::rename(toPath(from), toPath(to), error);
    return error;
}

} // namespace

WindowsAppDataMigrationHelper::WindowsAppDataMigrationHelper(WindowsAppDataPaths paths)
    : paths_(std::move(paths)), clock_([] { return std::chrono::system_clock::now(); }), rename_(renameFolder),
      logWriter_([](const QString& message) { return LogHelper::writeInLog(message); }) {}

QString WindowsAppDataMigrationHelper::isoTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    auto micros = sinceEpoch.count() % 1000000;
    auto seconds = sinceEpoch.count() / 1000000;
    if (micros < 0) {
        micros += 1000000;
        --seconds;
    }
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    text += QStringLiteral(".%1").arg(micros / 1000, 3, 10, QLatin1Char('0'));
    if (micros % 1000 != 0)
        text += QStringLiteral("%1").arg(micros % 1000, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

QString WindowsAppDataMigrationHelper::now() const {
    return isoTimestamp(clock_());
}

bool WindowsAppDataMigrationHelper::containsUserData(const QString& folder) {
    std::error_code error;
    for (fs::directory_iterator it(toPath(folder), error), end; !error && it != end; it.increment(error)) {
        const QString name = QString::fromStdString(it->path().filename().string());
        if (name != QLatin1String(markerFileName) && name != QLatin1String(pendingLogFileName))
            return true;
    }
    return false;
}

void WindowsAppDataMigrationHelper::migrateIfNeeded() {
    migrateDirectory(paths_.currentRoamingDirectory(), paths_.legacyRoamingDirectory(), QStringLiteral("roaming"));
    migrateDirectory(paths_.currentLocalDirectory(), paths_.legacyLocalDirectory(), QStringLiteral("local"));
}

void WindowsAppDataMigrationHelper::migrateDirectory(const QString& current, const QString& legacy,
                                                     const QString& storage) {
    try {
        if (!isDirectory(legacy)) {
            // Something other than a folder under the legacy name is not ours to move.
            if (exists(legacy))
                writeLog(current, QStringLiteral("Migration skipped for ") + storage + QStringLiteral(": ") + legacy +
                                      QStringLiteral(" is not a folder; left untouched."));
            return;
        }
        if (exists(current)) {
            if (containsUserData(current)) {
                writeLog(current, QStringLiteral("Migration skipped for ") + storage +
                                      QStringLiteral(": current data directory already exists at ") + current +
                                      QStringLiteral("; legacy data left untouched at ") + legacy +
                                      QStringLiteral("."));
                return;
            }
            removeTree(current);
        }
        createDirectories(QString::fromStdString(toPath(current).parent_path().string()));
        const std::error_code renameError = rename_(legacy, current);
        if (!renameError) {
            writeMarker(current, legacy, storage, QStringLiteral("rename"));
            return;
        }
        copyDirectoryIntoPlace(current, legacy, errorText(renameError), storage);
    } catch (const std::exception& e) {
        writeLog(current, QStringLiteral("Migration failed for ") + storage + QStringLiteral(": ") +
                              QString::fromStdString(e.what()));
    }
}

void WindowsAppDataMigrationHelper::copyDirectoryIntoPlace(const QString& current, const QString& legacy,
                                                           const QString& renameError, const QString& storage) {
    const QString temporary = current + QLatin1String(temporarySuffix);
    try {
        if (exists(temporary))
            removeTree(temporary);
        copyDirectory(toPath(legacy), toPath(temporary));
        if (exists(current)) {
            if (containsUserData(current)) {
                removeTree(temporary);
                writeLog(current, QStringLiteral("Migration skipped for ") + storage +
                                      QStringLiteral(" after rename failed: current data directory became "
                                                     "non-empty at ") +
                                      current + QStringLiteral("; legacy data left untouched at ") + legacy +
                                      QStringLiteral(". Rename error: ") + renameError);
                return;
            }
            removeTree(current);
        }
        if (const std::error_code error = rename_(temporary, current))
            fail(QStringLiteral("Cannot move %1 into place").arg(temporary), error);
        writeMarker(current, legacy, storage, QStringLiteral("copy"));
        writeLog(current, QStringLiteral("Migration copied ") + storage + QStringLiteral(" data from ") + legacy +
                              QStringLiteral(" after rename failed. Rename error: ") + renameError);
    } catch (const std::exception& e) {
        std::error_code ignored;
        fs::remove_all(toPath(temporary), ignored);
        writeLog(current, QStringLiteral("Migration failed for ") + storage +
                              QStringLiteral(" during copy fallback; legacy data left untouched at ") + legacy +
                              QStringLiteral(". Rename error: ") + renameError + QStringLiteral(". Copy error: ") +
                              QString::fromStdString(e.what()));
    }
}

void WindowsAppDataMigrationHelper::writeMarker(const QString& current, const QString& legacy, const QString& storage,
                                                const QString& strategy) {
    // Compact, keys in this order; QJsonObject would sort them.
    const QString json = QStringLiteral("{\"migratedAt\":") + jsonString(now()) + QStringLiteral(",\"storageName\":") +
                         jsonString(storage) + QStringLiteral(",\"sourcePath\":") + jsonString(legacy) +
                         QStringLiteral(",\"destinationPath\":") + jsonString(current) +
                         QStringLiteral(",\"strategy\":") + jsonString(strategy) + QStringLiteral("}\n");
    QSaveFile file(current + QLatin1Char('/') + QLatin1String(markerFileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(json.toUtf8()) < 0 || !file.commit())
        throw MigrationError(QStringLiteral("Cannot write the migration marker in %1: %2")
                                 .arg(current, file.errorString())
                                 .toStdString());
}

void WindowsAppDataMigrationHelper::writeLog(const QString& folder, const QString& message) {
    std::error_code error;
    fs::create_directories(toPath(folder), error);
    QFile file(folder + QLatin1Char('/') + QLatin1String(pendingLogFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return; // nowhere to note it; the migration itself already did what it could
    file.write((QLatin1Char('[') + now() + QStringLiteral("] ") + message + QLatin1Char('\n')).toUtf8());
}

void WindowsAppDataMigrationHelper::replayPendingLogs() {
    replayLog(paths_.currentRoamingDirectory());
    replayLog(paths_.currentLocalDirectory());
}

void WindowsAppDataMigrationHelper::replayLog(const QString& folder) {
    const QString path = folder + QLatin1Char('/') + QLatin1String(pendingLogFileName);
    if (!QFile::exists(path))
        return;
    const QString prefix = QLatin1String(replayPrefix);
    QString failure;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        failure = file.errorString();
    } else {
        // Lines end with LF, CR LF or a lone CR (a log edited or copied on Windows).
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(lineBreak);
        file.close();
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            if (!logWriter_(prefix + line)) {
                failure = QStringLiteral("the program log could not be written");
                break;
            }
        }
        if (failure.isEmpty() && !QFile::remove(path))
            failure = QStringLiteral("the file could not be deleted");
    }
    if (!failure.isEmpty())
        logWriter_(prefix + QStringLiteral("failed to replay pending migration log at ") + path + QStringLiteral(": ") +
                   failure);
}

} // namespace strovane
