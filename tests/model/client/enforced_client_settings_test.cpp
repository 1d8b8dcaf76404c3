#include "core/policy/policy_manager.h"
#include "core/prefs/shared_preferences.h"
#include "model/client/enforced_client_settings.h"
#include "model/client/locking_options.h"
#include "platform/policy_source/policy_source.h"
#include "support/net_fakes.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace strovane {
namespace {

class MachinePolicies : public PolicySource {
public:
    std::map<QString, QString> values;
    std::optional<QString> fetchAppGPOSetting(bool isMachine, const QString& name) override {
        const auto it = values.find(name);
        return isMachine && it != values.end() ? std::optional<QString>(it->second) : std::nullopt;
    }
};

biz::StrovaneSettings cloudSettings(bool biometric, bool autoLock, qint64 duration) {
    biz::StrovaneSettings s;
    s.enforceBiometricLock = biometric;
    s.forceAutoLock = autoLock;
    s.forceAutoLockDuration = duration;
    return s;
}

class EnforcementTest : public ::testing::Test {
protected:
    void setPolicies(std::optional<qint64> idle, std::optional<qint64> clipboard = std::nullopt) {
        auto source = std::make_shared<MachinePolicies>();
        if (idle)
            source->values[policyKey(Policies::forceLockOnIdle)] = QString::number(*idle);
        if (clipboard)
            source->values[policyKey(Policies::enableClipboardTimeLimit)] = QString::number(*clipboard);
        policies.setSource(source);
        policies.loadAllPolicies();
    }
    void setLocking(bool pin, bool lockWhenInactive, qint64 inactiveIndex, bool lockWhenPause = false) {
        LockingOptions options;
        options.usePIN = pin;
        options.lockWhenInactive = lockWhenInactive;
        options.selectedInactiveTime = inactiveIndex;
        options.lockWhenPause = lockWhenPause;
        prefs.setString(QStringLiteral("lockingOptions"), options.toJsonText());
    }
    QList<EnforcementStep> steps(const EnforcedSettingsSource& source) {
        return test::wait(EnforcementEvaluator(policies, prefs).evaluate(source)).steps;
    }
    static QStringList idsOf(const QList<EnforcementStep>& list) {
        QStringList ids;
        for (const EnforcementStep& s : list)
            ids << s.id;
        return ids;
    }

    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("prefs.json"))};
    PolicyManager policies;
};

TEST_F(EnforcementTest, MergesSourceAndPoliciesTheStricterDurationWinning) {
    struct Case {
        const char* name;
        biz::StrovaneSettings source;
        std::optional<qint64> idle;
        bool forceAutoLock;
        qint64 duration;
    };
    const Case cases[] = {
        {"policy stricter", cloudSettings(false, true, 600), 300, true, 300},
        {"no policy", cloudSettings(false, true, 600), std::nullopt, true, 600},
        {"source stricter", cloudSettings(false, true, 120), 300, true, 120},
        {"inactive source duration", cloudSettings(false, false, 10), std::nullopt, false, 30},
        {"zero duration, no policy", cloudSettings(false, true, 0), std::nullopt, true, 30},
        {"zero duration, policy", cloudSettings(false, true, 0), 240, true, 240},
    };
    for (const Case& c : cases) {
        setPolicies(c.idle);
        const EnforcedClientSettings merged = EnforcedSettingsResolver(policies).resolve(CloudEnforcedSource(c.source));
        EXPECT_EQ(merged.forceAutoLock, c.forceAutoLock) << c.name;
        EXPECT_EQ(merged.forceAutoLockDuration, c.duration) << c.name;
    }

    setPolicies(std::nullopt, 90);
    zorv::StrovaneClipboardSettings clipboard;
    clipboard.forceClearClipboard = true;
    clipboard.forceClearClipboardDelay = 200;
    const EnforcedClientSettings server =
        EnforcedSettingsResolver(policies).resolve(ZorvEnforcedSource(std::nullopt, clipboard));
    EXPECT_TRUE(server.forceClearClipboard);
    EXPECT_EQ(server.forceClearClipboardDelay, 90);
    EXPECT_EQ(CloudEnforcedSource(std::nullopt).toEnforced(), EnforcedClientSettings());
    EXPECT_EQ(ZorvEnforcedSource(std::nullopt, std::nullopt).toEnforced(), EnforcedClientSettings());
}

TEST_F(EnforcementTest, StepsFollowTheRegistryAndTheUsersSettings) {
    setPolicies(std::nullopt);
    EXPECT_TRUE(steps(CloudEnforcedSource(std::nullopt)).isEmpty());

    // The idle policy alone asks for no lock step: those need a required lock credential.
    setPolicies(300);
    setLocking(false, false, 0);
    EXPECT_TRUE(steps(CloudEnforcedSource(std::nullopt)).isEmpty());

    setPolicies(std::nullopt);
    biz::StrovaneSettings org = cloudSettings(true, true, 60);
    org.forceBackgroundLock = true;
    setLocking(false, false, 0);
    const QList<EnforcementStep> all = steps(CloudEnforcedSource(org));
    EXPECT_EQ(idsOf(all), (QStringList{"biometric", "autoLock", "backgroundLock"}));
    EXPECT_EQ(all[0].kind, EnforcementStepKind::setup);
    EXPECT_FALSE(all[0].valueLabel);
    EXPECT_EQ(all[1].valueLabel, QStringLiteral("60 s"));
    EXPECT_EQ(all[2].valueLabel, QStringLiteral("On"));

    org.forceBackgroundLock = false;
    setLocking(true, true, 2); // two minutes
    const QList<EnforcementStep> tooLong = steps(CloudEnforcedSource(org));
    EXPECT_EQ(idsOf(tooLong), QStringList{"autoLock"});
    setLocking(true, true, 1); // one minute
    EXPECT_TRUE(steps(CloudEnforcedSource(org)).isEmpty());
}

TEST_F(EnforcementTest, ARequirementUnderThirtySecondsIsMetByTheShortestChoice) {
    setPolicies(std::nullopt);
    setLocking(true, true, 0);
    EXPECT_TRUE(steps(CloudEnforcedSource(cloudSettings(true, true, 10))).isEmpty());
    setLocking(true, true, 1);
    EXPECT_EQ(idsOf(steps(CloudEnforcedSource(cloudSettings(true, true, 10)))), QStringList{"autoLock"});

    zorv::StrovaneClipboardSettings clipboard;
    clipboard.forceClearClipboard = true;
    clipboard.forceClearClipboardDelay = 5;
    prefs.setBool(QStringLiteral("removeSensitiveFromKeyboard"), true);
    prefs.setInt(QStringLiteral("clipboardTimer"), 0);
    EXPECT_TRUE(steps(ZorvEnforcedSource(std::nullopt, clipboard)).isEmpty());
}

TEST_F(EnforcementTest, ClipboardStepsAndTheirTimerChoice) {
    setPolicies(std::nullopt);
    zorv::StrovaneClipboardSettings clipboard;
    clipboard.forceClearClipboard = true;
    clipboard.forceClearClipboardDelay = 45;
    const ZorvEnforcedSource source(std::nullopt, clipboard);

    struct Case {
        std::optional<bool> remove;
        std::optional<qint64> timer;
        bool compliant;
    };
    const Case cases[] = {
        {true, 6, false},            // Never
        {true, std::nullopt, false}, // absent reads as Never
        {false, 0, false},
        {true, 0, true},
        {true, 1, false},
        {true, -4, true}, // clamped to thirty seconds
    };
    for (const Case& c : cases) {
        prefs.remove(QStringLiteral("removeSensitiveFromKeyboard"));
        prefs.remove(QStringLiteral("clipboardTimer"));
        if (c.remove)
            prefs.setBool(QStringLiteral("removeSensitiveFromKeyboard"), *c.remove);
        if (c.timer)
            prefs.setInt(QStringLiteral("clipboardTimer"), *c.timer);
        EXPECT_EQ(steps(source).isEmpty(), c.compliant) << c.timer.value_or(-1);
    }

    const std::pair<qint64, ClipboardTimer> timers[] = {{45, ClipboardTimer::ThirtySeconds},
                                                        {30, ClipboardTimer::ThirtySeconds},
                                                        {90, ClipboardTimer::ThirtySeconds},
                                                        {120, ClipboardTimer::TwoMinutes},
                                                        {300, ClipboardTimer::FiveMinutes}};
    for (const auto& [delay, timer] : timers)
        EXPECT_EQ(ClipboardTimerHelper::timerForDelay(delay), timer) << delay;
}

struct RecordingController : EnforcementSettingsController {
    QStringList calls;
    QCoro::Task<void> saveAutoLock(bool enabled) override {
        calls << QStringLiteral("saveAutoLock %1").arg(enabled);
        co_return;
    }
    QCoro::Task<void> setInactivityLockTime(QString seconds) override {
        calls << QStringLiteral("setInactivityLockTime ") + seconds;
        co_return;
    }
    QCoro::Task<void> saveBackgroundLock(bool enabled) override {
        calls << QStringLiteral("saveBackgroundLock %1").arg(enabled);
        co_return;
    }
    QCoro::Task<void> changeRemoveSensitiveFromClipboard(bool enabled) override {
        calls << QStringLiteral("changeRemoveSensitiveFromClipboard %1").arg(enabled);
        co_return;
    }
    QCoro::Task<void> changeRemoveSensitiveFromClipboardTime(ClipboardTimer timer) override {
        calls << QStringLiteral("changeRemoveSensitiveFromClipboardTime %1").arg(static_cast<int>(timer));
        co_return;
    }
};

TEST(EnforcementApply, EnforcersCallTheSettingsController) {
    test::LogCapture log;
    EnforcedClientSettings s;
    s.forceAutoLockDuration = 120;
    s.forceClearClipboardDelay = 45;
    RecordingController controller;
    for (const char* id : {"biometric", "autoLock", "backgroundLock", "clearClipboard"})
        test::wait(enforcerById(QString::fromUtf8(id))->apply(s, controller));
    EXPECT_EQ(controller.calls,
              (QStringList{"saveAutoLock 1", "setInactivityLockTime 120", "saveBackgroundLock 1",
                           "changeRemoveSensitiveFromClipboard 1", "changeRemoveSensitiveFromClipboardTime 0"}));
    EXPECT_EQ(log.count(QStringLiteral("Enforced auto-lock applied: 120s")), 1);
    EXPECT_EQ(enforcerById(QStringLiteral("unknown")), nullptr);
}

std::shared_ptr<biz::DecryptedEntry> entryIn(const QString& vaultId, bool isPrivate = false) {
    auto entry = std::make_shared<biz::DecryptedEntry>();
    entry->parentVaultId = vaultId;
    if (isPrivate) {
        entry->connection = cm::Connection::fromJson(QByteArrayView(R"({"IsPrivate":true})"));
    }
    return entry;
}

TEST(UserVaultExport, PoliciesAndTheEntryFilter) {
    biz::SystemSettings settings;
    EXPECT_FALSE(UserVaultExportPolicy::cloud(settings).blocked);
    settings.disableUserVaultExport = true;
    EXPECT_TRUE(UserVaultExportPolicy::cloud(settings).blocked);
    settings.disableUserVaultExport = false;
    settings.allowUserVault = false;
    EXPECT_TRUE(UserVaultExportPolicy::cloud(settings).blocked);
    EXPECT_TRUE(UserVaultExportPolicy::cloud(std::nullopt).blocked);
    zorv::DataSourceSettings server;
    EXPECT_FALSE(UserVaultExportPolicy::zorv(server).blocked);
    server.disablePrivateVault = true;
    EXPECT_TRUE(UserVaultExportPolicy::zorv(server).blocked);
    EXPECT_TRUE(UserVaultExportPolicy::zorv(std::nullopt).blocked);

    const QList<std::shared_ptr<biz::DecryptedEntry>> entries{
        entryIn(QStringLiteral("mine")), entryIn(QStringLiteral("shared"), true), entryIn(QStringLiteral("shared"))};
    EXPECT_EQ(UserVaultExportPolicy{false}.filterEntries(entries, QStringLiteral("mine")), entries);
    EXPECT_EQ(UserVaultExportPolicy{true}.filterEntries(entries, std::nullopt),
              (QList<std::shared_ptr<biz::DecryptedEntry>>{entries[0], entries[2]}));
    EXPECT_EQ(UserVaultExportPolicy{true}.filterEntries(entries, QStringLiteral("mine")),
              QList<std::shared_ptr<biz::DecryptedEntry>>{entries[2]});
}

} // namespace
} // namespace strovane
