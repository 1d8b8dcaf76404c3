#pragma once

#include "services/general/files/zip_writer.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

// What the file service needs of the screens and stores above it: dialogs, notices, the desktop's
// file opener, the lock bypass and the selected cloud user. The desktop shell supplies it; tests
// fake it.
class FileServiceContext {
public:
    virtual ~FileServiceContext() = default;
    // The chosen folder, or absent when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseFolder() = 0;
    // The chosen path, or absent when cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSavePath(const QString& suggestedName, const QString& fileType,
                                                               const QStringList& allowedExtensions,
                                                               const std::optional<QString>& startFolder) = 0;
    virtual void showDialog(const QString& titleKey, const QString& contentKey) = 0;
    virtual void showSuccessNotice(const QString& text, int durationMs) = 0;
    virtual bool canOpenUrl(const QString& url) = 0;
    virtual void openUrl(const QString& url) = 0;
    virtual void setBypassLock() = 0;
    // Id of the cloud user of the organisation selected in the application database.
    virtual QString currentCloudUserId() = 0;
    // The user's Downloads folder, or absent.
    virtual std::optional<QString> downloadsFolder() = 0;
};

class FileService {
public:
    explicit FileService(std::shared_ptr<FileServiceContext> context);

    QCoro::Task<std::optional<QString>> getApplicationDirectory(bool isDownload = false);
    QCoro::Task<void> deleteDirectory();
    QCoro::Task<void> deleteStrovaneTempDir();
    QCoro::Task<void> openFile(std::optional<QString> file);

    using DownloadCallback = std::function<QCoro::Task<std::optional<QByteArray>>()>;
    // True saved, false failed, absent cancelled.
    QCoro::Task<std::optional<bool>> saveFileViaSaveDialog(QString suggestedName, QString fileType,
                                                           QStringList allowedExtensions = {},
                                                           DownloadCallback downloadFileCallback = {},
                                                           std::optional<QByteArray> fileBytes = std::nullopt,
                                                           std::optional<ZipRequest> req = std::nullopt);
    QCoro::Task<void> downloadCsv(QString baseName, QList<QStringList> rows, QStringList header);

    // One CSV line: every cell quoted, inner quotes doubled (RFC 4180), ended by "\n".
    static QString csvLine(const QStringList& cells);

private:
    std::shared_ptr<FileServiceContext> context_;
};

} // namespace strovane
