#include "core/app/package_info.h"
#include "core/log/log_helper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace strovane {
namespace {

class LogHelperTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::atomic<bool> advanced{false};

    void SetUp() override {
        LogHelper::setDirectoryForTesting(dir.path());
        LogHelper::setAdvancedLoggingSource([this] { return advanced.load(); });
    }
    void TearDown() override {
        LogHelper::setAdvancedLoggingSource({});
        LogHelper::setDirectoryForTesting({});
    }
    QString contents() {
        QFile f(LogHelper::getLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST(LogFormatTest, BlockIsExact) {
    const QString block =
        LogHelper::formatBlock(QStringLiteral("line one\nline two"), LogLevel::warning,
                               QStringLiteral("2025.3.4 build 14"), QStringLiteral("2026-12-17 09:05:01"));
    const QString rule(37, QLatin1Char('='));
    EXPECT_EQ(block, rule +
                         QStringLiteral("\nDate: 2026-12-17 09:05:01\nLevel: WARNING\nApp Version: 2025.3.4 build 14\n"
                                        "Message:\nline one\nline two\n") +
                         rule + QStringLiteral("\n"));
}

TEST(LogFormatTest, VersionText) {
    // The package's build number (10) never shows: the label is always 14.
    ASSERT_EQ(PackageInfo::current().version, QStringLiteral("2025.3.4"));
    EXPECT_EQ(PackageInfo::applicationVersion(), QStringLiteral("2025.3.4 build 14"));
    EXPECT_EQ(PackageInfo::applicationVersion(false, true), QStringLiteral("2025.3.4"));
    EXPECT_EQ(PackageInfo::applicationVersion(true, false), QStringLiteral("2025.3"));
    EXPECT_EQ(PackageInfo::applicationVersion(true, true), QStringLiteral("2025.3.4"));
}

TEST_F(LogHelperTest, NewFileStartsWithHeaderAndBlocksAreSeparatedByAnEmptyLine) {
    EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("first")));
    EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("second"), LogLevel::info));
    const QString text = contents();
    EXPECT_TRUE(text.startsWith(QStringLiteral("TQZ Logs:\n=====")));
    EXPECT_TRUE(text.contains(QStringLiteral("Level: ERROR\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Level: INFO\n")));
    EXPECT_TRUE(text.contains(QString(37, QLatin1Char('=')) + QStringLiteral("\n\n=")));
    EXPECT_TRUE(text.endsWith(QString(37, QLatin1Char('=')) + QStringLiteral("\n\n")));
    EXPECT_FALSE(text.contains(QLatin1Char('\r')));
}

TEST_F(LogHelperTest, DebugAndAdvancedBlocksNeedAdvancedLogging) {
    struct Case {
        bool advanced;
        bool debugWritten;
        bool advancedWritten;
    };
    for (const Case c : {Case{false, false, false}, Case{true, true, true}}) {
        advanced = c.advanced;
        EXPECT_EQ(LogHelper::writeInLog(QStringLiteral("dbg %1").arg(c.advanced), LogLevel::debug), c.debugWritten);
        EXPECT_EQ(LogHelper::writeAdvanced(QStringLiteral("adv %1").arg(c.advanced)), c.advancedWritten);
        const QString text = contents();
        EXPECT_EQ(text.contains(QStringLiteral("dbg %1").arg(c.advanced)), c.debugWritten);
        EXPECT_EQ(text.contains(QStringLiteral("adv %1").arg(c.advanced)), c.advancedWritten);
    }
    EXPECT_TRUE(contents().contains(QStringLiteral("Level: DEBUG\n")));
    // Without a source (before start-up sets one) advanced logging is off.
    LogHelper::setAdvancedLoggingSource({});
    EXPECT_FALSE(LogHelper::writeInLog(QStringLiteral("x"), LogLevel::debug));
    // A source that fails counts as off.
    LogHelper::setAdvancedLoggingSource([]() -> bool { throw std::runtime_error("no prefs"); });
    EXPECT_FALSE(LogHelper::advancedLoggingEnabled());
}

TEST_F(LogHelperTest, DeleteThenWriteStartsAFreshFile) {
    LogHelper::writeInLog(QStringLiteral("old"));
    EXPECT_TRUE(LogHelper::deleteLogFile());
    LogHelper::writeInLog(QStringLiteral("new"));
    const QString text = contents();
    EXPECT_TRUE(text.startsWith(QStringLiteral("TQZ Logs:\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("old")));
    EXPECT_TRUE(text.contains(QStringLiteral("new")));
    // Deleting a missing file reports it and still leaves the log open.
    QFile::remove(LogHelper::getLogFilePath());
    LogHelper::dispose();
    EXPECT_FALSE(LogHelper::deleteLogFile());
    EXPECT_TRUE(LogHelper::logFileExist());
}

TEST_F(LogHelperTest, DeleteThatFailsThrowsAndLeavesTheLogOpen) {
    // A folder in the log's place cannot be removed as a file (whoever runs the test).
    LogHelper::dispose();
    ASSERT_TRUE(QDir(dir.path()).mkpath(LogHelper::getFileName() + QStringLiteral("/inside")));
    EXPECT_THROW(LogHelper::deleteLogFile(), std::runtime_error);
    EXPECT_TRUE(QFileInfo(LogHelper::getLogFilePath()).isDir());
    ASSERT_TRUE(QDir(LogHelper::getLogFilePath()).removeRecursively());
    LogHelper::dispose();
    EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("after")));
    EXPECT_TRUE(contents().startsWith(QStringLiteral("TQZ Logs:\n")));
}

TEST_F(LogHelperTest, WriteAfterDisposeReopens) {
    LogHelper::writeInLog(QStringLiteral("a"));
    LogHelper::dispose();
    EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("b")));
    EXPECT_TRUE(contents().contains(QStringLiteral("Message:\nb\n")));
}

TEST_F(LogHelperTest, BlocksFromManyThreadsNeverInterleave) {
    constexpr int kThreads = 8;
    constexpr int kPerThread = 50;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kPerThread; ++i)
                LogHelper::writeInLog(QStringLiteral("thread %1 message %2\nsecond line").arg(t).arg(i),
                                      LogLevel::info);
        }));
        threads.back()->start();
    }
    for (auto& thread : threads)
        thread->wait();
    const QStringList blocks =
        contents().mid(QStringLiteral("TQZ Logs:\n").size()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(blocks.size(), kThreads * kPerThread);
    for (const QString& block : blocks) {
        const QStringList lines = block.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 8) << block.toStdString();
        EXPECT_TRUE(lines[5].startsWith(QStringLiteral("thread ")));
        EXPECT_EQ(lines[6], QStringLiteral("second line"));
    }
}

TEST_F(LogHelperTest, ViewingCopyIsPrivate) {
    // The copy goes to the temporary folder; keep it out of the shared one.
    QTemporaryDir tmp;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toUtf8());
    const auto restore = qScopeGuard([&] {
        if (savedTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);
    });
    EXPECT_TRUE(LogHelper::copyLogForViewing().isEmpty() || LogHelper::logFileExist());
    LogHelper::writeInLog(QStringLiteral("for viewing"));
    const QString copy = LogHelper::copyLogForViewing();
    ASSERT_FALSE(copy.isEmpty());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("for viewing"));
    EXPECT_FALSE(QFile::permissions(copy) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QFile::remove(copy);
}

} // namespace
} // namespace strovane
