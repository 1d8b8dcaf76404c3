#include "core/i18n/app_localizations.h"
#include "core/log/log_helper.h"
#include "core/prefs/shared_preferences_provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
#include "ui/helpers/dialog_helper.h"
#include "ui/log/log_file_actions.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace strovane {
namespace {

// QCoro::waitFor never returns for a task that throws, so the error is caught inside.
QCoro::Task<QString> errorOf(QCoro::Task<> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

class LogFileActionsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::shared_ptr<SharedPreferences> preferences;
    std::unique_ptr<rx::ProviderContainer> container;
    QWidget window;
    QList<QUrl> opened;
    bool openerWorks = true;

    QByteArray savedTmpDir = qgetenv("TMPDIR");

    void SetUp() override {
        // The viewing copy goes to the temporary folder under a fixed name; a folder of its own
        // keeps tests that run in parallel off each other's copy.
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tmp"))));
        qputenv("TMPDIR", dir.filePath(QStringLiteral("tmp")).toUtf8());
        LogHelper::setDirectoryForTesting(dir.filePath(QStringLiteral("support")));
        preferences = std::make_shared<SharedPreferences>(dir.filePath(QStringLiteral("prefs.json")));
        container = std::make_unique<rx::ProviderContainer>(
            std::vector<rx::Override>{sharedPreferencesProvider.overrideWithValue(preferences)});
        rx::RefHolder::set(*container);
        LogFileActions::setFileOpener([this](const QUrl& url) {
            opened.append(url);
            return openerWorks;
        });
        AppLocalizations::setCurrent(AppLocalizations::load(Locale(QStringLiteral("en"), QStringLiteral("US"))));
        window.resize(1000, 700);
        window.show();
    }
    void TearDown() override {
        AppLocalizations::setCurrent(nullptr);
        LogFileActions::setFileOpener({});
        container.reset();
        LogHelper::setDirectoryForTesting({});
        if (savedTmpDir.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmpDir);
    }

    void removeLog() {
        LogHelper::init();
        LogHelper::dispose();
        ASSERT_TRUE(QFile::remove(LogHelper::getLogFilePath()));
    }
    QString logText() const {
        QFile f(LogHelper::getLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    StrovaneDialog* dialog() const { return window.findChild<StrovaneDialog*>(); }
    QWidget* toast() const { return window.findChild<QWidget*>(QStringLiteral("strovaneFlushbar")); }
    static QString labelText(QWidget* parent, const char* name) {
        auto* label = parent ? parent->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The missing-log dialog is showing; closes it.
    void expectMissingLogDialogAndClose() {
        StrovaneDialog* shown = dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(labelText(shown, "dialogTitle"), QStringLiteral("Error"));
        EXPECT_EQ(labelText(shown, "dialogContent"), QStringLiteral("Cannot find the log file."));
        QTest::mouseClick(shown->okButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(LogFileActionsTest, GetLogFileGivesThePathOrShowsTheError) {
    LogHelper::writeInLog(QStringLiteral("present"));
    EXPECT_EQ(QCoro::waitFor(LogFileActions::getLogFile(&window)), LogHelper::getLogFilePath());
    EXPECT_EQ(dialog(), nullptr);

    removeLog();
    EXPECT_EQ(QCoro::waitFor(LogFileActions::getLogFile(&window)), std::nullopt);
    expectMissingLogDialogAndClose();
}

TEST_F(LogFileActionsTest, DeleteConfirmsWithAToastAndStartsAFreshLog) {
    LogHelper::writeInLog(QStringLiteral("old entry"));
    QCoro::waitFor(LogFileActions::deleteLogFile(&window));
    ASSERT_NE(toast(), nullptr);
    EXPECT_EQ(labelText(toast(), "flushbarTitle"), QStringLiteral("Success"));
    EXPECT_EQ(labelText(toast(), "flushbarMessage"), QStringLiteral("Logs file deleted!"));
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(logText(), QStringLiteral("TQZ Logs:\n"));
    LogHelper::writeInLog(QStringLiteral("new entry"));
    EXPECT_TRUE(logText().contains(QStringLiteral("new entry")));
}

TEST_F(LogFileActionsTest, DeleteOfAMissingLogShowsTheErrorAndReopens) {
    removeLog();
    QCoro::waitFor(LogFileActions::deleteLogFile(&window));
    EXPECT_EQ(toast(), nullptr);
    expectMissingLogDialogAndClose();
    EXPECT_EQ(logText(), QStringLiteral("TQZ Logs:\n"));
}

TEST_F(LogFileActionsTest, DeleteThatFailsThrowsWithoutAToast) {
    LogHelper::dispose();
    ASSERT_TRUE(QDir().mkpath(LogHelper::getLogFilePath() + QStringLiteral("/inside")));
    EXPECT_FALSE(QCoro::waitFor(errorOf(LogFileActions::deleteLogFile(&window))).isEmpty());
    EXPECT_EQ(toast(), nullptr);
    QDir(LogHelper::getLogFilePath()).removeRecursively();
}

TEST_F(LogFileActionsTest, OpenHandsAPrivateCopyToTheDefaultApplication) {
    LogHelper::writeInLog(QStringLiteral("to read"));
    EXPECT_TRUE(QCoro::waitFor(errorOf(LogFileActions::openLogFile(&window))).isEmpty());
    ASSERT_EQ(opened.size(), 1);
    const QString copy = opened.front().toLocalFile();
    EXPECT_NE(QFileInfo(copy).canonicalFilePath(), QFileInfo(LogHelper::getLogFilePath()).canonicalFilePath());
    EXPECT_EQ(QFileInfo(copy).fileName(), LogHelper::getFileName());
    EXPECT_EQ(QFileInfo(copy).absolutePath(), QDir::tempPath());
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("to read"));
    EXPECT_EQ(preferences->getBool(QStringLiteral("bypassLock")), true);
    EXPECT_EQ(dialog(), nullptr);
    // The log is open again.
    EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("after")));
    EXPECT_TRUE(logText().contains(QStringLiteral("after")));
}

TEST_F(LogFileActionsTest, OpenOfAMissingLogWaitsForTheErrorDialog) {
    removeLog();
    auto task = errorOf(LogFileActions::openLogFile(&window));
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    expectMissingLogDialogAndClose();
    EXPECT_TRUE(QCoro::waitFor(std::move(task)).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(logText(), QStringLiteral("TQZ Logs:\n"));
}

TEST_F(LogFileActionsTest, OpenFailuresPropagateWithTheLogOpenAgain) {
    struct Case {
        const char* name;
        bool openerWorks;
        bool withContainer;
    };
    for (const Case c : {Case{"no application", false, true}, Case{"no preferences", true, false}}) {
        openerWorks = c.openerWorks;
        if (!c.withContainer)
            rx::RefHolder::clear();
        LogHelper::writeInLog(QStringLiteral("entry"));
        EXPECT_FALSE(QCoro::waitFor(errorOf(LogFileActions::openLogFile(&window))).isEmpty()) << c.name;
        EXPECT_TRUE(LogHelper::logFileExist()) << c.name;
        EXPECT_TRUE(LogHelper::writeInLog(QStringLiteral("after %1").arg(QLatin1String(c.name)))) << c.name;
        EXPECT_TRUE(logText().contains(QStringLiteral("after %1").arg(QLatin1String(c.name)))) << c.name;
    }
}

} // namespace
} // namespace strovane
