#pragma once

#include <QString>
#include <QStringList>

namespace strovane {

// What the export hands over to archive: files and folders, the archive's name, its password
// (empty: no encryption) and a compression level.
struct ZipRequest {
    QStringList entries;
    QString fileName;
    QString password;
    int compressionLevel = 9;
};

// Writes a ZIP archive of the request's entries to `outputPath`. With a password every member is
// encrypted with WinZip AES-256. False when no entry exists or anything fails while writing.
bool writeEncryptedZip(const ZipRequest& request, const QString& outputPath);

} // namespace strovane
