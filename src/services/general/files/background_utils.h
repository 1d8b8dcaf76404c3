#pragma once

// Fetches and saves files without blocking the screen that asked for them, and tells the user how it went with
// short notices: one attachment of a cloud entry, downloaded and decrypted, and given bytes saved into a folder
// the user chooses under a name that overwrites nothing.

#include "model/business/generated/all_records.h"
#include "net/transport/business_requests.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

class FileService;

class BackgroundUtils : public BusinessRequests {
public:
    // The organisation key of the selected cloud organisation; throws when there is none.
    using KeySource = std::function<QCoro::Task<QByteArray>()>;

    BackgroundUtils(std::shared_ptr<FileService> files, KeySource organisationKey);

    // The decrypted bytes of an attachment, or absent after a log line and the error notice.
    QCoro::Task<std::optional<QByteArray>> downloadAttachment(QString vaultId, QString entryId,
                                                              biz::Attachment attachment);
    // Saves into a folder the user chooses; false after the error notice. Only the last path component of
    // `fileName` is used, so a name from a server cannot write outside the chosen folder.
    QCoro::Task<bool> downloadFile(QString fileName, QByteArray bytes);
    // The first of "name.ext", "name (1).ext", "name (2).ext"... that does not exist in the folder (made when
    // missing); the empty text without a folder.
    static QString getUniqueFilePath(const std::optional<QString>& folder, const QString& fileName);

    static void showDownloadStarted();
    static void showDownloadSuccess();
    static void showDownloadError();

private:
    std::shared_ptr<FileService> files_;
    KeySource organisationKey_;
};

} // namespace strovane
