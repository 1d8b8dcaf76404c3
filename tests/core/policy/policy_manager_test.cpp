#include "core/log/log_helper.h"
#include "core/policy/policy_manager.h"
#include "platform/policy_source/policy_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace strovane {
namespace {

// Policies as a registry would hold them: per scope, value name to text.
class FakeSource : public PolicySource {
public:
    std::map<QString, QString> machine;
    std::map<QString, QString> user;

    std::optional<QString> fetchAppGPOSetting(bool isMachine, const QString& name) override {
        const auto& scope = isMachine ? machine : user;
        const auto it = scope.find(name);
        return it == scope.end() ? std::nullopt : std::optional<QString>(it->second);
    }
};

QString readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(PolicyManagerTest, NothingBeforeLoadingThenOffAndZeroWithoutPolicies) {
    PolicyManager manager;
    manager.setSource(std::make_shared<FakeSource>());
    EXPECT_FALSE(manager.value(Policies::disableAutoUpdater).has_value());
    EXPECT_FALSE(manager.isEnabled(Policies::disableAutoUpdater));
    manager.loadAllPolicies();
    for (Policies p : allPolicies) {
        ASSERT_TRUE(manager.value(p).has_value()) << policyKey(p).toStdString();
        if (policyMetadata(p).isNumber())
            EXPECT_EQ(*manager.value(p), PolicyValue(qint64(0)));
        else
            EXPECT_EQ(*manager.value(p), PolicyValue(false));
    }
}

TEST(PolicyManagerTest, ValueParsing) {
    struct Case {
        Policies policy;
        const char* text;
        PolicyValue expected;
    };
    const Case cases[] = {
        {Policies::disableAnalytics, "1", true},
        {Policies::disableAnalytics, "true", true},
        {Policies::disableAnalytics, "True", false},
        {Policies::disableAnalytics, "2", false},
        {Policies::disableAnalytics, "yes", false},
        {Policies::disableAnalytics, "", false},
        {Policies::forceLockOnIdle, "120", qint64(120)},
        {Policies::forceLockOnIdle, "abc", qint64(0)},
        {Policies::forceLockOnIdle, "1.5", qint64(0)},
        {Policies::forceLockOnIdle, "-30", qint64(-30)},
        {Policies::forceQuorlenSendRegion, "3", qint64(3)},
        {Policies::forceQuorlenSendRegion, "true", qint64(0)},
    };
    for (const Case& c : cases) {
        auto source = std::make_shared<FakeSource>();
        source->machine[policyKey(c.policy)] = QString::fromUtf8(c.text);
        PolicyManager manager;
        manager.setSource(source);
        EXPECT_EQ(manager.isPolicyEnabled(c.policy), c.expected) << policyKey(c.policy).toStdString() << "=" << c.text;
    }
}

TEST(PolicyManagerTest, MachineWinsOverUser) {
    auto source = std::make_shared<FakeSource>();
    source->machine[QStringLiteral("forceLockOnIdle")] = QStringLiteral("60");
    source->user[QStringLiteral("forceLockOnIdle")] = QStringLiteral("300");
    source->user[QStringLiteral("disableQuorlenSend")] = QStringLiteral("1");
    source->machine[QStringLiteral("disableAnalytics")] = QStringLiteral("0");
    source->user[QStringLiteral("disableAnalytics")] = QStringLiteral("1");
    PolicyManager manager;
    manager.setSource(source);
    manager.loadAllPolicies();
    EXPECT_EQ(manager.intValue(Policies::forceLockOnIdle), 60);
    EXPECT_TRUE(manager.isEnabled(Policies::disableQuorlenSend)); // user value where the machine has none
    EXPECT_FALSE(manager.isEnabled(Policies::disableAnalytics));  // the machine's "0" locks it off
}

TEST(PolicyTemplatesTest, MatchTheGoldenFilesByteForByte) {
    EXPECT_EQ(PolicyManager::generateAdmx(), readFile(QStringLiteral(STROVANE_TEST_DATA_DIR "/policy/Strovane.admx")));
    EXPECT_EQ(PolicyManager::generateAdml(), readFile(QStringLiteral(STROVANE_TEST_DATA_DIR "/policy/Strovane.adml")));
    const QString admx = PolicyManager::generateAdmx();
    EXPECT_TRUE(admx.contains(QStringLiteral("valueName=\"disableAutoUpdater\" >\n")));
    EXPECT_TRUE(admx.contains(QStringLiteral("presentation=\"$(presentation.INPUT_DEC_FORCELOCKONIDLE)\">\n")));
}

TEST(PolicyTemplatesTest, WrittenIntoTheFolderCreatingIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("a/Policies"));
    EXPECT_TRUE(PolicyManager().generateWindowsPoliciesFiles(folder).result());
    EXPECT_EQ(readFile(folder + QStringLiteral("/Strovane.admx")), PolicyManager::generateAdmx());
    EXPECT_EQ(readFile(folder + QStringLiteral("/Strovane.adml")), PolicyManager::generateAdml());
}

// The policy files, owned by the test's user standing in for root.
class FilePolicySourceTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QStringList problems;
    uint owner = 0;

    void SetUp() override {
        owner = QFileInfo(dir.path()).ownerId();
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir(dir.path()).mkdir(QStringLiteral("users"));
    }
    void write(const QString& relative, const QByteArray& content) {
        QFile file(dir.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    }
    FilePolicySource source(uint expectedOwner) {
        return FilePolicySource([this](const QString& p) { problems << p; }, dir.path(), QStringLiteral("alice"),
                                expectedOwner);
    }
};

TEST_F(FilePolicySourceTest, ReadsMachineAndUserFiles) {
    write(QStringLiteral("policies.json"), R"({"forceLockOnIdle": 120, "disableAnalytics": true, "a": "1",
                                              "b": 2.5, "c": null, "d": [1], "e": false})");
    write(QStringLiteral("users/alice.json"), R"({"disableQuorlenSend": 1})");
    write(QStringLiteral("users/bob.json"), R"({"disableUpdateMenu": 1})");
    FilePolicySource s = source(owner);
    EXPECT_EQ(s.fetchAppGPOSetting(true, QStringLiteral("forceLockOnIdle")), QStringLiteral("120"));
    EXPECT_EQ(s.fetchAppGPOSetting(true, QStringLiteral("disableAnalytics")), QStringLiteral("true"));
    EXPECT_EQ(s.fetchAppGPOSetting(true, QStringLiteral("e")), QStringLiteral("false"));
    EXPECT_EQ(s.fetchAppGPOSetting(true, QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(s.fetchAppGPOSetting(true, QStringLiteral("b")), QStringLiteral("2.5"));
    EXPECT_FALSE(s.fetchAppGPOSetting(true, QStringLiteral("c")).has_value());
    EXPECT_FALSE(s.fetchAppGPOSetting(true, QStringLiteral("d")).has_value());
    EXPECT_EQ(s.fetchAppGPOSetting(false, QStringLiteral("disableQuorlenSend")), QStringLiteral("1"));
    EXPECT_FALSE(s.fetchAppGPOSetting(false, QStringLiteral("disableUpdateMenu")).has_value());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST_F(FilePolicySourceTest, FilesOthersCanWriteAreIgnoredWithOneLine) {
    write(QStringLiteral("policies.json"), R"({"disableQuorlenSend": 1})");
    write(QStringLiteral("users/alice.json"), R"({"disableAnalytics": 1})");
    // A file the group may write, and a users folder anyone may write.
    QFile::setPermissions(dir.filePath(QStringLiteral("policies.json")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::WriteGroup);
    QFile::setPermissions(dir.filePath(QStringLiteral("users")), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                     QFileDevice::ExeOwner | QFileDevice::WriteOther |
                                                                     QFileDevice::ExeOther);
    FilePolicySource s = source(owner);
    EXPECT_FALSE(s.fetchAppGPOSetting(true, QStringLiteral("disableQuorlenSend")).has_value());
    EXPECT_FALSE(s.fetchAppGPOSetting(false, QStringLiteral("disableAnalytics")).has_value());
    EXPECT_FALSE(s.fetchAppGPOSetting(false, QStringLiteral("other")).has_value());
    ASSERT_EQ(problems.size(), 2) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(problems.at(0).contains(QStringLiteral("policies.json")));
    EXPECT_TRUE(problems.at(1).contains(QStringLiteral("users/alice.json")));
}

TEST_F(FilePolicySourceTest, FilesOfAnotherOwnerAreIgnored) {
    write(QStringLiteral("policies.json"), R"({"disableQuorlenSend": 1})");
    FilePolicySource s = source(owner + 1);
    EXPECT_FALSE(s.fetchAppGPOSetting(true, QStringLiteral("disableQuorlenSend")).has_value());
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("not owned")));
}

TEST_F(FilePolicySourceTest, MalformedFileIsSkippedNamingTheLineAndTheOtherApplies) {
    write(QStringLiteral("policies.json"), "{\n  \"disableQuorlenSend\": 1,\n  oops\n}\n");
    write(QStringLiteral("users/alice.json"), R"({"disableQuorlenSend": "true"})");
    auto file = std::make_shared<FilePolicySource>(source(owner));
    PolicyManager manager;
    manager.setSource(file);
    manager.loadAllPolicies();
    EXPECT_TRUE(manager.isEnabled(Policies::disableQuorlenSend));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().contains(QStringLiteral("policies.json, line 3"))) << problems.first().toStdString();
}

TEST_F(FilePolicySourceTest, MissingFilesAreSilent) {
    FilePolicySource s = source(owner);
    EXPECT_FALSE(s.fetchAppGPOSetting(true, QStringLiteral("x")).has_value());
    EXPECT_FALSE(s.fetchAppGPOSetting(false, QStringLiteral("x")).has_value());
    EXPECT_TRUE(problems.isEmpty());
    // A login that would leave the users folder gives no user file at all.
    EXPECT_TRUE(FilePolicySource({}, dir.path(), QStringLiteral("../x")).userFilePath().isEmpty());
}

} // namespace
} // namespace strovane
