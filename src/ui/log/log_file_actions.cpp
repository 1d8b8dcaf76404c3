#include "ui/log/log_file_actions.h"

#include "core/log/log_helper.h"
#include "core/prefs/preference_service.h"
#include "ui/helpers/dialog_helper.h"
#include "ui/helpers/flushbar_helper.h"
#include "ui/helpers/ui_theme.h"

#include <QDesktopServices>
#include <QUrl>

#include <exception>
#include <stdexcept>

namespace strovane {
namespace {

LogFileActions::FileOpener& fileOpener() {
    static LogFileActions::FileOpener opener;
    return opener;
}

bool openWithDefaultApplication(const QUrl& url) {
    const LogFileActions::FileOpener& opener = fileOpener();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

// Not awaited by getLogFile and deleteLogFile: the answer changes nothing there.
QCoro::Task<bool> showMissingLogDialog(QWidget* context) {
    return DialogHelper::showStrovaneDialog(context, QStringLiteral("lblError"),
                                            QStringLiteral("CannotFindTheLogFile"));
}

} // namespace

void LogFileActions::setFileOpener(FileOpener opener) {
    fileOpener() = std::move(opener);
}

QCoro::Task<std::optional<QString>> LogFileActions::getLogFile(QWidget* context) {
    try {
        const QString path = LogHelper::getLogFilePath();
        if (LogHelper::logFileExist())
            co_return path;
        showMissingLogDialog(context);
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Could not get the log file: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<> LogFileActions::deleteLogFile(QWidget* context) {
    // Closes, deletes and re-opens in one step, so no write from another thread lands in between.
    // It throws (with the log open again) when the file is there but cannot be deleted.
    if (LogHelper::deleteLogFile()) {
        FlushbarOptions options;
        options.duration = std::chrono::seconds(1);
        options.toastType = ToastType::success;
        FlushbarHelper::showFlushbar(context, QStringLiteral("Logs file deleted!"),
                                     ThemeHelper::getSuccessColor(brightnessOf(context)), options);
    } else {
        showMissingLogDialog(context);
    }
    co_return;
}

QCoro::Task<> LogFileActions::openLogFile(QWidget* context) {
    LogHelper::dispose();
    std::exception_ptr failure;
    try {
        // Handing the file to another program moves the focus away; that must not lock.
        PreferenceService::setValue(PreferencesServiceValues::bypassLock, true);
        if (LogHelper::logFileExist()) {
            const QString copy = LogHelper::copyLogForViewing();
            if (copy.isEmpty())
                throw std::runtime_error("Could not copy the log file for viewing");
            if (!openWithDefaultApplication(QUrl::fromLocalFile(copy)))
                throw std::runtime_error("No application opened the copy of the log file");
        } else {
            co_await showMissingLogDialog(context);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    LogHelper::init();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace strovane
