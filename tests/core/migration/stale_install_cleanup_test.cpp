#include "core/migration/stale_install_cleanup_helper.h"
#include "core/prefs/shared_preferences.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

using Helper = StaleInstallCleanupHelper;

class FakeScanner : public InstallScanner {
public:
    std::optional<QList<QJsonObject>> result;
    std::optional<QList<QJsonObject>> enumerateInstalls() override { return result; }
};

class FakeLauncher : public UninstallLauncher {
public:
    QStringList started;
    QString refuse;
    bool startDetachedUninstall(const QString& code, QString* error) override {
        if (code == refuse) {
            *error = QStringLiteral("refused");
            return false;
        }
        started << code;
        return true;
    }
};

QJsonObject registration(const char* code, const char* version, const char* location) {
    return QJsonObject{{QStringLiteral("ProductCode"), QString::fromUtf8(code)},
                       {QStringLiteral("DisplayName"), QStringLiteral("Quorlen Password Manager")},
                       {QStringLiteral("Version"), QString::fromUtf8(version)},
                       {QStringLiteral("InstallLocation"), QString::fromUtf8(location)},
                       {QStringLiteral("Hive"), QStringLiteral("HKLM")}};
}

class StaleInstallTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("p.json"))};
    std::shared_ptr<FakeScanner> scanner = std::make_shared<FakeScanner>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>();
    QStringList lines;
    Helper helper{scanner, launcher, [this](const QString& l) { lines << l; },
                  QStringLiteral("C:\\Program Files\\Quorlen\\Strovane\\Strovane.exe")};

    QStringList queue() const {
        const QString stored = prefs.getString(QLatin1String(Helper::queuePreference)).value_or(QString());
        QStringList codes;
        for (const QJsonValue& v : QJsonDocument::fromJson(stored.toUtf8()).array())
            codes << v.toString();
        return codes;
    }
    bool done() const { return prefs.getBool(QLatin1String(Helper::donePreference)).value_or(false); }
};

TEST(StaleInstallVersionsTest, CompareVersions) {
    const struct {
        const char* left;
        const char* right;
        int expected;
    } cases[] = {
        {"", "", 0},
        {"", "1", -1},
        {"1", "", 1},
        {"2026.1.1.7", "2026.1.1", 0},
        {"2026.01.1", "2026.1.1", 0},
        {"2026.1", "2026.1.0", 0},
        {"2026.1.2", "2026.1.10", -1},
        {"x.1.1", "0.1.1", 0},
        {"2025.3.4", "2026.1.1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Helper::compareVersions(QString::fromUtf8(c.left), QString::fromUtf8(c.right)), c.expected)
            << c.left << " vs " << c.right;
}

TEST(StaleInstallVersionsTest, InstallLocationMustHoldTheExecutable) {
    const QString exe = QStringLiteral("c:\\program files\\quorlen\\strovane 2\\strovane.exe");
    EXPECT_TRUE(Helper::locationHoldsExecutable(QStringLiteral("C:\\Program Files\\Quorlen\\Strovane 2\\"), exe));
    EXPECT_TRUE(Helper::locationHoldsExecutable(QStringLiteral("C:\\Program Files\\Quorlen\\Strovane 2"), exe));
    // A sibling folder sharing the text is not the running installation.
    EXPECT_FALSE(Helper::locationHoldsExecutable(QStringLiteral("C:\\Program Files\\Quorlen\\Strovane"), exe));
    EXPECT_FALSE(Helper::locationHoldsExecutable(QString(), exe));
}

TEST(StaleInstallVersionsTest, ScanOutput) {
    QStringList lines;
    auto log = [&](const QString& l) {
        lines << l;
    };
    EXPECT_FALSE(Helper::parseScanOutput(1, QStringLiteral("x"), QStringLiteral(" boom "), log).has_value());
    EXPECT_EQ(lines.last(), QStringLiteral("StaleInstallCleanup: registry scan exit=1 stderr='boom' stdout='x'"));
    EXPECT_FALSE(Helper::parseScanOutput(0, QStringLiteral("  "), QString(), log).has_value());
    EXPECT_EQ(lines.last(), QStringLiteral("StaleInstallCleanup: registry scan returned empty stdout"));
    EXPECT_FALSE(Helper::parseScanOutput(0, QStringLiteral("{oops"), QString(), log).has_value());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("StaleInstallCleanup: failed to parse scan output: ")));
    EXPECT_EQ(Helper::parseScanOutput(0, QStringLiteral(R"({"ProductCode":"{A}"})"), QString(), log)->size(), 1);
    EXPECT_EQ(
        Helper::parseScanOutput(0, QStringLiteral(R"([{"ProductCode":"{A}"},{"ProductCode":"{B}"}])"), QString(), log)
            ->size(),
        2);
    EXPECT_TRUE(Helper::parseScanOutput(0, QStringLiteral("42"), QString(), log)->isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("StaleInstallCleanup: unexpected scan output type number: '42'"));
}

TEST_F(StaleInstallTest, OnlySelfRegisteredMarksDone) {
    scanner->result = QList<QJsonObject>{registration("{SELF}", "2026.1.1", "C:\\Program Files\\Quorlen\\Strovane")};
    helper.queueGhostsForExit(prefs);
    EXPECT_TRUE(done());
    EXPECT_TRUE(
        lines.contains(QStringLiteral("StaleInstallCleanup: identified self as {SELF} (v2026.1.1) via path-match")));
    EXPECT_EQ(lines.last(), QStringLiteral("StaleInstallCleanup: no ghosts to queue - marking done"));
}

TEST_F(StaleInstallTest, GhostsOfBrokenVersionsAreQueuedAndUninstalledAtExit) {
    scanner->result = QList<QJsonObject>{
        registration("{OLD}", "2026.1.1.7", "C:\\Old"),
        registration("{SELF}", "2026.2.0", "C:\\Program Files\\Quorlen\\Strovane\\"),
        registration("{B2}", " 2026.01.2 ", ""),
        registration("{OTHER}", "2025.3.4", "D:\\Elsewhere"),
        registration("{NOVERSION}", "", ""),
        registration("", "2026.1.1", ""),
    };
    helper.queueGhostsForExit(prefs);
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("{OLD}"), QStringLiteral("{B2}")}));
    EXPECT_FALSE(done());
    EXPECT_TRUE(
        lines.contains(QStringLiteral("StaleInstallCleanup: queueing ghost {B2} (v2026.01.2) for exit cleanup")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("StaleInstallCleanup: skipping {NOVERSION} (v) - not in known-broken list, leaving alone")));

    launcher->refuse = QStringLiteral("{OLD}");
    helper.runExitCleanup(prefs);
    EXPECT_EQ(launcher->started, QStringList{QStringLiteral("{B2}")});
    EXPECT_TRUE(lines.contains(QStringLiteral("StaleInstallCleanup: failed to spawn exit cleanup for {OLD}: refused")));
    EXPECT_FALSE(prefs.containsKey(QLatin1String(Helper::queuePreference)));
    EXPECT_FALSE(done());
}

TEST_F(StaleInstallTest, SelfByPathMatchIsTheHighestVersionAndSiblingsDoNotMatch) {
    // The running install at "...\Strovane"; "...\Strovane Old" only shares the text.
    scanner->result = QList<QJsonObject>{
        registration("{SIBLING}", "2026.1.1", "C:\\Program Files\\Quorlen\\Strovane Old"),
        registration("{A}", "2026.1.1", "C:\\Program Files"),
        registration("{B}", "2026.1.2", "C:\\Program Files\\Quorlen"),
    };
    helper.queueGhostsForExit(prefs);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("StaleInstallCleanup: identified self as {B} (v2026.1.2) via path-match")));
    EXPECT_EQ(queue(), (QStringList{QStringLiteral("{SIBLING}"), QStringLiteral("{A}")}));
}

TEST_F(StaleInstallTest, HighestVersionFallbackAndFailures) {
    scanner->result =
        QList<QJsonObject>{registration("{X}", "2026.1.1", "E:\\x"), registration("{Y}", "2026.3", "E:\\y")};
    helper.queueGhostsForExit(prefs);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("StaleInstallCleanup: no path-match; falling back to highest-version as self")));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("{X}")});

    lines.clear();
    scanner->result.reset();
    helper.queueGhostsForExit(prefs);
    EXPECT_EQ(lines.last(), QStringLiteral("StaleInstallCleanup: registry scan failed - will retry next launch"));
    EXPECT_EQ(queue(), QStringList{QStringLiteral("{X}")});

    // A queue that does not decode to an array stays and is ignored at exit.
    prefs.setString(QLatin1String(Helper::queuePreference), QStringLiteral("{\"a\":1}"));
    helper.runExitCleanup(prefs);
    EXPECT_TRUE(prefs.containsKey(QLatin1String(Helper::queuePreference)));
    EXPECT_TRUE(launcher->started.isEmpty());
    prefs.setString(QLatin1String(Helper::queuePreference), QStringLiteral("[1,\"{Z}\",null]"));
    helper.runExitCleanup(prefs);
    EXPECT_EQ(launcher->started, QStringList{QStringLiteral("{Z}")});
}

TEST_F(StaleInstallTest, ThisPlatformFindsNoForeignInstallationsAndIsDone) {
    QStringList log;
    Helper onThisPlatform(
        std::make_shared<NoForeignInstallScanner>([&](const QString& l) { log << l; }),
        std::make_shared<UnsupportedUninstallLauncher>(), [&](const QString& l) { log << l; },
        QStringLiteral("/usr/bin/strovane"));
    onThisPlatform.queueGhostsForExit(prefs);
    EXPECT_TRUE(done());
    EXPECT_TRUE(log.join(QLatin1Char('\n')).contains(QStringLiteral("no foreign installations found")));
    EXPECT_EQ(log.last(),
              QStringLiteral("StaleInstallCleanup: no known TQZ products in HKLM Uninstall - marking done"));
    // Once done, no scan runs again.
    log.clear();
    onThisPlatform.queueGhostsForExit(prefs);
    EXPECT_TRUE(log.isEmpty());
}

} // namespace
} // namespace strovane
