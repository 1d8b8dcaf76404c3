#include "services/general/files/background_utils.h"

#include "core/crypto/crypto_utils.h"
#include "core/log/log_helper.h"
#include "services/general/files/file_service.h"
#include "store/appdb/app_database.h"
#include "store/store_notices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace strovane {

BackgroundUtils::BackgroundUtils(std::shared_ptr<FileService> files, KeySource organisationKey)
    : files_(std::move(files)), organisationKey_(std::move(organisationKey)) {}

void BackgroundUtils::showDownloadStarted() {
    StoreNotices::current().showNotice(QStringLiteral("DownloadStarted"), NoticeTone::plain, true, 1000);
}

void BackgroundUtils::showDownloadSuccess() {
    StoreNotices::current().showNotice(QStringLiteral("lblDownloadCompleted"), NoticeTone::success, false, 2000);
}

void BackgroundUtils::showDownloadError() {
    StoreNotices::current().showNotice(QStringLiteral("ErrorDownloadingFile"), NoticeTone::error, false, 3000);
}

QCoro::Task<std::optional<QByteArray>> BackgroundUtils::downloadAttachment(QString vaultId, QString entryId,
                                                                           biz::Attachment attachment) {
    std::optional<QByteArray> result;
    bool failed = false;
    try {
        appdb::AppDatabase db;
        auto readApp = db.getBusinessApplication();
        const std::optional<appdb::BusinessApplication> app = co_await std::move(readApp);
        if (!organisationKey_)
            throw std::runtime_error("No organisation key source");
        auto readKey = organisationKey_();
        const QByteArray key = co_await std::move(readKey);
        const std::optional<QString> wrappedKey =
            attachment.metadata ? attachment.metadata->dataKey : std::optional<QString>();
        const std::optional<QByteArray> dataKey = CryptoUtils::decryptDataBytes(wrappedKey, key);
        if (!dataKey)
            throw std::runtime_error("The attachment's data key does not decrypt");
        const QString path = QStringLiteral("/vaults/") + vaultId + QStringLiteral("/entries/") + entryId +
                             QStringLiteral("/attachments/") + attachment.id.value_or(QString()) +
                             QStringLiteral("/file");
        BusinessTarget target;
        if (app)
            target.providedBaseUrl = app->url;
        auto fetch = get(path, createHttpRequestHeader(true), target);
        const ResponseRecord response = co_await std::move(fetch);
        if (response.statusCode == 200) {
            const std::optional<QByteArray> plain = CryptoUtils::decryptDataBytes(response.bodyBytes, *dataKey);
            if (plain && !plain->isEmpty())
                result = plain;
            else
                failed = true;
        } else {
            LogHelper::writeInLog(QStringLiteral("Error downloading attachment: HTTP ") +
                                  QString::number(response.statusCode));
            failed = true;
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Error in downloadAttachment: ") + QString::fromUtf8(e.what()));
        failed = true;
    }
    if (failed)
        showDownloadError();
    co_return result;
}

QCoro::Task<bool> BackgroundUtils::downloadFile(QString fileName, QByteArray bytes) {
    showDownloadStarted();
    auto choose = files_->getApplicationDirectory(true);
    const std::optional<QString> folder = co_await std::move(choose);
    const QString path = getUniqueFilePath(folder, fileName);
    bool saved = false;
    if (!path.isEmpty()) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            saved = file.write(bytes) == bytes.size();
            saved = file.flush() && saved;
            file.close();
        }
        if (!saved && !QFileInfo::exists(path)) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile again(path);
            saved = again.open(QIODevice::WriteOnly | QIODevice::NewOnly) && again.write(bytes) == bytes.size();
        }
    }
    if (saved)
        showDownloadSuccess();
    else
        showDownloadError();
    co_return saved;
}

QString BackgroundUtils::getUniqueFilePath(const std::optional<QString>& folder, const QString& fileName) {
    if (!folder)
        return QString();
    const QDir dir(*folder);
    if (!dir.exists())
        QDir().mkpath(*folder);
    // Only the name itself: "../x" or "a/b" from a server stays inside the folder.
    QString name = QFileInfo(QString(fileName).replace(u'\\', u'/')).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString ext = dot > 0 ? name.mid(dot) : QString();
    QString candidate = dir.filePath(name);
    for (qint64 n = 1; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(base + QStringLiteral(" (") + QString::number(n) + u')' + ext);
    return candidate;
}

} // namespace strovane
