#include "services/general/files/file_service.h"

#include "core/i18n/translate.h"
#include "core/log/log_helper.h"
#include "services/general/files/working_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <stdexcept>

namespace strovane {

FileService::FileService(std::shared_ptr<FileServiceContext> context) : context_(std::move(context)) {}

QCoro::Task<std::optional<QString>> FileService::getApplicationDirectory(bool isDownload) {
    if (isDownload) {
        try {
            QCoro::Task<std::optional<QString>> chosen = context_->chooseFolder();
            std::optional<QString> folder = co_await std::move(chosen);
            co_return folder;
        } catch (const std::exception& e) {
            LogHelper::writeInLog(QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
            co_return std::nullopt;
        }
    }
    co_return WorkingFolder::ensure();
}

QCoro::Task<void> FileService::deleteDirectory() {
    const QString temp = QDir(WorkingFolder::path()).filePath(QStringLiteral("Temp"));
    if (QFileInfo(temp).isDir() && !QDir(temp).removeRecursively())
        throw std::runtime_error("Unable to delete the temporary folder");
    co_return;
}

QCoro::Task<void> FileService::deleteStrovaneTempDir() {
    const QString folder = WorkingFolder::path();
    // Only a folder that is ours: never follow a planted link or clear another user's folder.
    if (WorkingFolder::isSafe(folder))
        QDir(folder).removeRecursively();
    co_return;
}

QCoro::Task<void> FileService::openFile(std::optional<QString> file) {
    context_->setBypassLock();
    if (!file) {
        context_->showDialog(QStringLiteral("lblError"), QStringLiteral("FileIsNotValidToOpen"));
        co_return;
    }
    const QString url = QUrl::fromLocalFile(*file).toString();
    if (context_->canOpenUrl(url))
        context_->openUrl(url);
    else
        context_->showDialog(QStringLiteral("TheFileCannotBeOpenedNoCompatibleApp"), QString());
    co_return;
}

QCoro::Task<std::optional<bool>> FileService::saveFileViaSaveDialog(QString suggestedName, QString fileType,
                                                                    QStringList allowedExtensions,
                                                                    DownloadCallback downloadFileCallback,
                                                                    std::optional<QByteArray> fileBytes,
                                                                    std::optional<ZipRequest> req) {
    const std::optional<QString> start = context_->downloadsFolder();
    QCoro::Task<std::optional<QString>> dialog =
        context_->chooseSavePath(suggestedName, fileType, allowedExtensions, start);
    const std::optional<QString> path = co_await std::move(dialog);
    if (!path)
        co_return std::nullopt;
    try {
        if (req)
            co_return writeEncryptedZip(*req, *path);
        std::optional<QByteArray> bytes = std::move(fileBytes);
        if (!bytes && downloadFileCallback) {
            QCoro::Task<std::optional<QByteArray>> download = downloadFileCallback();
            bytes = co_await std::move(download);
        }
        if (!bytes)
            throw std::runtime_error("No file source provided (fileBytes, downloadFileCallback or req)");
        QDir().mkpath(QFileInfo(*path).absolutePath());
        QSaveFile out(*path);
        if (!out.open(QIODevice::WriteOnly) || out.write(*bytes) != bytes->size() || !out.commit())
            throw std::runtime_error(("Unable to write " + QFileInfo(*path).fileName()).toStdString());
        co_return true;
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error saving file: ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QString FileService::csvLine(const QStringList& cells) {
    QStringList quoted;
    quoted.reserve(cells.size());
    for (const QString& cell : cells)
        quoted.append(u'"' + QString(cell).replace(u'"', QStringLiteral("\"\"")) + u'"');
    return quoted.join(u',') + u'\n';
}

QCoro::Task<void> FileService::downloadCsv(QString baseName, QList<QStringList> rows, QStringList header) {
    const std::optional<QString> folder = WorkingFolder::ensure();
    if (!folder)
        throw std::runtime_error("The working folder is not usable");
    // The user id and base name name a file inside the working folder, never a path elsewhere.
    const QString userId = context_->currentCloudUserId();
    const QString fileName = baseName + QStringLiteral(".csv");
    if (userId.isEmpty() || userId.contains(u'/') || userId.startsWith(u'.') || fileName.contains(u'/'))
        throw std::invalid_argument("Invalid CSV file name");
    const QString dir = *folder + u'/' + userId;
    QDir().mkpath(dir);
    QString text = csvLine(header);
    for (const QStringList& row : rows)
        text += csvLine(row);
    QFile file(dir + u'/' + fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("Unable to write the CSV file");
    file.close();
    context_->showSuccessNotice(Translate(QStringLiteral("FileDownloadedSuccessfullyX"), fileName), 3000);
    co_return;
}

} // namespace strovane
