#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QUrl;
class QWidget;

namespace strovane {

// What the user does with the application log from the settings: send it, delete it, read it.
// A missing log shows the standard error dialog; the log is open again when each ends.
class LogFileActions {
public:
    // The log file's path, for attaching it; nothing (and the error dialog) when it is missing.
    static QCoro::Task<std::optional<QString>> getLogFile(QWidget* context);

    // Deletes the log and confirms it with a short toast; the log then starts afresh with its
    // header. Throws when the file is there but cannot be deleted (after re-opening the log).
    static QCoro::Task<> deleteLogFile(QWidget* context);

    // Opens a private copy of the log with the desktop's application for text files, so the
    // viewer never holds the log itself. Waits for the error dialog when the log is missing.
    // Throws when the copy cannot be made or opened (after re-opening the log).
    static QCoro::Task<> openLogFile(QWidget* context);

    // How a file is handed to the desktop's default application (QDesktopServices::openUrl
    // unless replaced); answers whether that worked. Tests replace it; empty restores it.
    using FileOpener = std::function<bool(const QUrl&)>;
    static void setFileOpener(FileOpener opener);
};

} // namespace strovane
