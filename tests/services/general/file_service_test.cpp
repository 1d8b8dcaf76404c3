#include "services/general/files/file_service.h"
#include "services/general/files/working_folder.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace strovane;

namespace {

class FakeContext final : public FileServiceContext {
public:
    std::optional<QString> savePath;
    QStringList dialogs, notices, opened;
    int bypass = 0;
    bool openable = true;

    QCoro::Task<std::optional<QString>> chooseFolder() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> chooseSavePath(const QString&, const QString&, const QStringList&,
                                                       const std::optional<QString>&) override {
        std::optional<QString> chosen = savePath; // co_return moves from what it is given
        co_return chosen;
    }
    void showDialog(const QString& title, const QString& content) override { dialogs << title + "|" + content; }
    void showSuccessNotice(const QString& text, int) override { notices << text; }
    bool canOpenUrl(const QString&) override { return openable; }
    void openUrl(const QString& url) override { opened << url; }
    void setBypassLock() override { ++bypass; }
    QString currentCloudUserId() override { return QStringLiteral("user-1"); }
    std::optional<QString> downloadsFolder() override { return std::nullopt; }
};

// Runs 7z from p7zip-full; its text output or an empty text when it failed.
QString sevenZip(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("7z"), args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct FileFixture : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
    FileService service{context};
    QString at(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(FileFixture, ZipArchivesReadBackBy7z) {
    writeFile(at("reports/a.txt"), "alpha \"quoted\"\n");
    QDir().mkpath(at("reports/old"));
    writeFile(at("b.csv"), "x,y\n");
    for (const QString& password : QStringList{QString(), QStringLiteral("s3cret pass")}) {
        const QString out = at(password.isEmpty() ? "plain/out.zip" : "locked/out.zip");
        ZipRequest req{{at("reports"), at("b.csv"), at("missing.txt")}, "out.zip", password, 9};
        context->savePath = out;
        EXPECT_EQ(test::wait(service.saveFileViaSaveDialog("out.zip", "zip", {"zip"}, {}, std::nullopt, req)), true);

        const QString listing = sevenZip({"l", "-slt", "-p" + password, out});
        ASSERT_FALSE(listing.isEmpty()) << password.toStdString();
        for (const char* member : {"Path = reports\n", "Path = reports/a.txt", "Path = reports/old\n", "Path = b.csv"})
            EXPECT_TRUE(listing.contains(QLatin1String(member))) << member;
        EXPECT_EQ(listing.contains("AES-256"), !password.isEmpty()) << listing.toStdString();
        EXPECT_EQ(sevenZip({"x", "-so", "-p" + password, out, "reports/a.txt"}), "alpha \"quoted\"\n");
        if (!password.isEmpty()) {
            EXPECT_EQ(sevenZip({"x", "-so", "-pwrong", out, "reports/a.txt"}), QString());
        }
    }
}

TEST_F(FileFixture, SaveOutcomes) {
    // Cancelled: absent, and the download callback never runs.
    bool called = false;
    auto callback = [&]() -> QCoro::Task<std::optional<QByteArray>> {
        called = true;
        co_return std::nullopt;
    };
    context->savePath.reset();
    EXPECT_EQ(test::wait(service.saveFileViaSaveDialog("a.txt", "txt", {}, callback)), std::nullopt);
    EXPECT_FALSE(called);

    // No bytes from anywhere: false.
    context->savePath = at("x/a.txt");
    EXPECT_EQ(test::wait(service.saveFileViaSaveDialog("a.txt", "txt", {}, callback)), false);
    EXPECT_TRUE(called);
    EXPECT_FALSE(QFile::exists(at("x/a.txt")));

    // Bytes, into a folder that does not exist yet, replacing nothing.
    EXPECT_EQ(test::wait(service.saveFileViaSaveDialog("a.txt", "txt", {}, {}, QByteArray("data"))), true);
    QFile saved(at("x/a.txt"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "data");

    // A request whose entries are all gone writes nothing.
    context->savePath = at("gone.zip");
    ZipRequest req{{at("nothing-here")}, "gone.zip", "pw", 9};
    EXPECT_EQ(test::wait(service.saveFileViaSaveDialog("gone.zip", "zip", {}, {}, std::nullopt, req)), false);
    EXPECT_FALSE(QFile::exists(at("gone.zip")));
}

TEST_F(FileFixture, OpenFileAlwaysBypassesTheLock) {
    test::wait(service.openFile(std::nullopt));
    EXPECT_EQ(context->dialogs, QStringList{"lblError|FileIsNotValidToOpen"});
    EXPECT_TRUE(context->opened.isEmpty());
    test::wait(service.openFile(at("a.pdf")));
    EXPECT_EQ(context->opened, QStringList{QUrl::fromLocalFile(at("a.pdf")).toString()});
    context->openable = false;
    test::wait(service.openFile(at("b.xyz")));
    EXPECT_EQ(context->dialogs.last(), "TheFileCannotBeOpenedNoCompatibleApp|");
    EXPECT_EQ(context->bypass, 3);
}

TEST(WorkingFolderTest, PerUserFolderAndCsv) {
    test::TempHome home;
    QTemporaryDir runtime;
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    EXPECT_EQ(WorkingFolder::path(), runtime.filePath("Strovane"));
    const auto folder = WorkingFolder::ensure();
    ASSERT_TRUE(folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(*folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder others can read is refused, and so is a link planted in its place.
    ::chmod(QFile::encodeName(*folder).constData(), 0755);
    EXPECT_FALSE(WorkingFolder::ensure());
    QDir(*folder).removeRecursively();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), *folder));
    EXPECT_FALSE(WorkingFolder::ensure());
    QFile::remove(*folder);

    auto context = std::make_shared<FakeContext>();
    FileService service(context);
    test::wait(service.downloadCsv("export", {{"a,b", "say \"hi\""}, {"", "x"}}, {"Name", "Note"}));
    QFile csv(runtime.filePath("Strovane/user-1/export.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), "\"Name\",\"Note\"\n\"a,b\",\"say \"\"hi\"\"\"\n\"\",\"x\"\n");
    EXPECT_EQ(context->notices, QStringList{"FileDownloadedSuccessfullyX"});

    // The temporary subfolder and the whole folder go on request.
    QDir().mkpath(runtime.filePath("Strovane/Temp/t"));
    test::wait(service.deleteDirectory());
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath("Strovane/Temp")));
    EXPECT_TRUE(QFileInfo::exists(runtime.filePath("Strovane/user-1/export.csv")));
    test::wait(service.deleteStrovaneTempDir());
    EXPECT_FALSE(QFileInfo::exists(runtime.filePath("Strovane")));

    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(WorkingFolder::path(), QDir(QDir::tempPath()).filePath(QStringLiteral("Strovane-%1").arg(::getuid())));
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
}
