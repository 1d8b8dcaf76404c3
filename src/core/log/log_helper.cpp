#include "core/log/log_helper.h"

#include "core/app/package_info.h"
#include "core/paths/app_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>
#include <stdexcept>

namespace strovane {
namespace {

const QString kRule = QString(37, QLatin1Char('='));

struct LogState {
    QMutex mutex;
    QFile file;
    bool initialised = false;
    QString directoryOverride;
    std::function<bool()> advancedSource;
};

LogState& state() {
    static LogState s;
    return s;
}

void console(const QString& text) {
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

QString logPath(const LogState& s) {
    const QString dir = s.directoryOverride.isEmpty() ? AppPaths::applicationSupportDirectory() : s.directoryOverride;
    return dir + QLatin1Char('/') + LogHelper::getFileName();
}

bool createLocked(const LogState& s) {
    const QString path = logPath(s);
    if (QFileInfo::exists(path))
        return true;
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) {
        console(QStringLiteral("Could not create the log folder %1").arg(dir));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // Another process may have created it meanwhile; that is fine.
        if (QFileInfo::exists(path))
            return true;
        console(QStringLiteral("Could not create the log file %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QByteArray(LogHelper::header) + '\n');
    return true;
}

void initLocked(LogState& s) {
    if (s.initialised)
        return;
    s.initialised = true;
    createLocked(s);
    s.file.setFileName(logPath(s));
    if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append))
        console(QStringLiteral("Could not open the log file: %1").arg(s.file.errorString()));
}

void disposeLocked(LogState& s) {
    if (s.file.isOpen())
        s.file.close();
    s.initialised = false;
}

} // namespace

QString LogHelper::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("DEBUG");
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        break;
    }
    return QStringLiteral("ERROR");
}

QString LogHelper::formatBlock(const QString& message, LogLevel level, const QString& version,
                               const QString& dateTime) {
    QString block;
    block.reserve(message.size() + 160);
    block += kRule + QLatin1Char('\n');
    block += QStringLiteral("Date: ") + dateTime + QLatin1Char('\n');
    block += QStringLiteral("Level: ") + levelName(level) + QLatin1Char('\n');
    block += QStringLiteral("App Version: ") + version + QLatin1Char('\n');
    block += QStringLiteral("Message:\n");
    block += message + QLatin1Char('\n');
    block += kRule + QLatin1Char('\n');
    return block;
}

bool LogHelper::writeInLog(const QString& message, LogLevel level) {
    if (level == LogLevel::debug && !advancedLoggingEnabled())
        return false;
    const QString block = formatBlock(message, level, PackageInfo::applicationVersion(),
                                      QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    initLocked(s);
    if (!s.file.isOpen()) {
        console(QStringLiteral("Failed to enqueue log entry: the log file is not open"));
        return false;
    }
    // The block and the empty line after it go out in one write, so blocks never interleave.
    const QByteArray bytes = (block + QLatin1Char('\n')).toUtf8();
    if (s.file.write(bytes) != bytes.size()) {
        console(QStringLiteral("Failed to enqueue log entry: %1").arg(s.file.errorString()));
        return false;
    }
    s.file.flush();
    return true;
}

bool LogHelper::writeAdvanced(const QString& message) {
    return advancedLoggingEnabled() && writeInLog(message, LogLevel::info);
}

void LogHelper::init() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    initLocked(s);
}

bool LogHelper::createLogFile() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return createLocked(s);
}

QString LogHelper::getLogFilePath() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    return logPath(s);
}

bool LogHelper::logFileExist() {
    return QFileInfo::exists(getLogFilePath());
}

void LogHelper::dispose() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    disposeLocked(s);
}

bool LogHelper::deleteLogFile() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    disposeLocked(s);
    const QString path = logPath(s);
    const bool existed = QFileInfo::exists(path);
    QFile file(path);
    const bool removed = existed && file.remove();
    initLocked(s);
    // Reporting a file that is still there as deleted would mislead the user who asked.
    if (existed && !removed)
        throw std::runtime_error(
            QStringLiteral("Could not delete the log file: %1").arg(file.errorString()).toStdString());
    return existed;
}

QString LogHelper::copyLogForViewing() {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    const QString path = logPath(s);
    if (!QFileInfo::exists(path))
        return {};
    if (s.file.isOpen())
        s.file.flush();
    const QString copy = QDir::tempPath() + QLatin1Char('/') + getFileName();
    QFile::remove(copy);
    if (!QFile::copy(path, copy))
        return {};
    // The log may hold account names and addresses; the copy stays private to the user.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return copy;
}

void LogHelper::setAdvancedLoggingSource(std::function<bool()> source) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.advancedSource = std::move(source);
}

bool LogHelper::advancedLoggingEnabled() {
    std::function<bool()> source;
    {
        LogState& s = state();
        QMutexLocker lock(&s.mutex);
        source = s.advancedSource;
    }
    if (!source)
        return false;
    try {
        return source();
    } catch (...) {
        return false;
    }
}

void LogHelper::setDirectoryForTesting(const QString& directory) {
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    disposeLocked(s);
    s.directoryOverride = directory;
}

} // namespace strovane
