#include "services/general/files/background_utils.h"
#include "services/general/files/file_service.h"

#include "store/store_notices.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

class FolderContext final : public FileServiceContext {
public:
    std::optional<QString> folder;
    QCoro::Task<std::optional<QString>> chooseFolder() override {
        std::optional<QString> chosen = folder;
        co_return chosen;
    }
    QCoro::Task<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QStringList&,
                                                       const std::optional<QString>&) override {
        co_return std::nullopt;
    }
    void showDialog(const QString&, const QString&) override {}
    void showSuccessNotice(const QString&, int) override {}
    bool canOpenUrl(const QString&) override { return false; }
    void openUrl(const QString&) override {}
    void setBypassLock() override {}
    QString currentCloudUserId() override { return {}; }
    std::optional<QString> downloadsFolder() override { return std::nullopt; }
};

class RecordingNotices final : public StoreNotices {
public:
    void showNotice(const QString& key, NoticeTone tone, bool caution, int durationMs) override {
        notices.append(QStringLiteral("%1/%2/%3/%4").arg(key).arg(int(tone)).arg(caution).arg(durationMs));
    }
    QStringList notices;
};

void touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(BackgroundUtilsTest, FreeNamesCountUpAndStayInTheFolder) {
    QTemporaryDir dir;
    touch(dir.filePath("report.pdf"));
    touch(dir.filePath("report (1).pdf"));
    touch(dir.filePath("notes"));
    struct Case {
        QString name;
        QString expected;
    };
    const QList<Case> cases = {
        {"report.pdf", "report (2).pdf"}, {"notes", "notes (1)"},           {"archive.tar.gz", "archive.tar.gz"},
        {"../../etc/passwd", "passwd"},   {"..\\..\\evil.exe", "evil.exe"}, {"..", "download"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackgroundUtils::getUniqueFilePath(dir.path(), c.name), dir.filePath(c.expected))
            << c.name.toStdString();
    EXPECT_EQ(BackgroundUtils::getUniqueFilePath(std::nullopt, "x"), QString());
    const QString missing = dir.filePath("new/sub");
    EXPECT_EQ(BackgroundUtils::getUniqueFilePath(missing, "x.txt"), missing + "/x.txt");
    EXPECT_TRUE(QDir(missing).exists());
}

TEST(BackgroundUtilsTest, SavingTellsTheUserHowItWent) {
    auto notices = std::make_shared<RecordingNotices>();
    StoreNotices::install(notices);
    QTemporaryDir dir;
    touch(dir.filePath("a.txt"));
    auto context = std::make_shared<FolderContext>();
    BackgroundUtils utils(std::make_shared<FileService>(context), {});

    context->folder = dir.path();
    EXPECT_TRUE(wait(utils.downloadFile("a.txt", "hello")));
    QFile saved(dir.filePath("a (1).txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("hello"));
    EXPECT_EQ(notices->notices, (QStringList{"DownloadStarted/0/1/1000", "lblDownloadCompleted/1/0/2000"}));

    notices->notices.clear();
    context->folder.reset();
    EXPECT_FALSE(wait(utils.downloadFile("a.txt", "hello")));
    EXPECT_EQ(notices->notices, (QStringList{"DownloadStarted/0/1/1000", "ErrorDownloadingFile/2/0/3000"}));
    StoreNotices::install(nullptr);
}

} // namespace
} // namespace strovane::test
