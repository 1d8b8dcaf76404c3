#include "core/prefs/shared_preferences.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "platform/local_auth/local_auth_facility.h"
#include "services/app/app_utils.h"
#include "support/fake_clock.h"
#include "support/net_fakes.h"
#include "support/temp_home.h"
#include "support/wait.h"

#include <QCoro/QCoroTimer>
#include <QCryptographicHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane {
namespace {

using namespace std::chrono_literals;

struct CountingLockState : AppLockStateSink {
    void setLockApp() override { ++calls; }
    int calls = 0;
};

class AppUtilsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("prefs.json")); }
    LockingOptions stored(const LockingOptions& options) {
        appUtils.setLockingOptions(options);
        return options;
    }

    QTemporaryDir dir;
    SharedPreferences prefs{path()};
    CountingLockState lockState;
    test::FakeClock clock;
    AppUtils appUtils{prefs, &lockState, &clock};
};

TEST_F(AppUtilsTest, TimerCallbackLocksOnlyWhenDueWithAnUnlockMethod) {
    const qint64 now = clock.now().toMSecsSinceEpoch();
    struct Case {
        const char* name;
        bool usePIN;
        bool appIsLocked;
        bool lockWhenInactive;
        qint64 deadline;
        bool disableAppLock;
        bool locks;
    };
    const Case cases[] = {
        {"never armed locks at once", true, false, true, 0, false, true},
        {"deadline reached", true, false, true, now, false, true},
        {"deadline ahead", true, false, true, now + 1, false, false},
        {"no unlock method", false, false, true, 0, false, false},
        {"already locked", true, true, true, 0, false, false},
        {"inactivity lock off", true, false, false, 0, false, false},
        {"developer switch", true, false, true, 0, true, false},
    };
    for (const Case& c : cases) {
        lockState.calls = 0;
        prefs.setBool(QStringLiteral("disableAppLock"), c.disableAppLock);
        LockingOptions options;
        options.usePIN = c.usePIN;
        options.appIsLocked = c.appIsLocked;
        options.lockWhenInactive = c.lockWhenInactive;
        options.lockWhenInactiveTimestamp = c.deadline;
        stored(options);

        appUtils.timerCallback();

        LockingOptions expected = options;
        expected.appIsLocked = options.appIsLocked || c.locks;
        EXPECT_EQ(appUtils.getLockingOptions(), expected) << c.name;
        EXPECT_EQ(lockState.calls, c.locks ? 1 : 0) << c.name;
    }
}

TEST_F(AppUtilsTest, LockDecisionsSeeTheOtherWindowsWrites) {
    SharedPreferences otherWindow{path()};
    AppUtils other{otherWindow, nullptr, &clock};
    LockingOptions options;
    options.useBiometric = true;
    options.lockWhenInactive = true;
    other.setLockingOptions(options);

    appUtils.timerCallback();
    EXPECT_EQ(lockState.calls, 1);
    otherWindow.reload();
    EXPECT_TRUE(other.getLockingOptions().appIsLocked);
}

TEST_F(AppUtilsTest, ArmInactivityDeadlineUsesTheClampedDelay) {
    const qint64 now = clock.now().toMSecsSinceEpoch();
    const std::pair<qint64, qint64> cases[] = {{9, 300000}, {-1, 30000}, {2, 120000}};
    for (const auto& [index, delay] : cases) {
        LockingOptions options;
        options.lockWhenInactive = true;
        options.selectedInactiveTime = index;
        stored(options);
        appUtils.armInactivityDeadline();
        EXPECT_EQ(appUtils.getLockingOptions().lockWhenInactiveTimestamp, now + delay) << index;
    }
    LockingOptions off;
    off.lockWhenInactiveTimestamp = 7;
    stored(off);
    appUtils.armInactivityDeadline();
    EXPECT_EQ(appUtils.getLockingOptions().lockWhenInactiveTimestamp, 7);
}

TEST_F(AppUtilsTest, SearchOptionsMoveFromTheFormerKey) {
    SearchOptions former;
    former.includeUrl = true;
    prefs.setString(QStringLiteral("zorvSearchOptions"), former.toJsonText());
    EXPECT_EQ(appUtils.getSearchOptions(), former);
    EXPECT_EQ(prefs.getString(QStringLiteral("searchOptions")), former.toJsonText());
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("zorvSearchOptions")));

    // The current key wins; the former one is left alone.
    prefs.setString(QStringLiteral("zorvSearchOptions"), QStringLiteral(R"({"includeAll":true})"));
    EXPECT_EQ(appUtils.getSearchOptions(), former);
    EXPECT_TRUE(prefs.containsKey(QStringLiteral("zorvSearchOptions")));

    prefs.setString(QStringLiteral("searchOptions"), QStringLiteral(R"({"includeAll":"yes"})"));
    EXPECT_EQ(appUtils.getSearchOptions(), SearchOptions());
}

TEST_F(AppUtilsTest, SingleOptionKeysReadWithTheirDefaults) {
    EXPECT_EQ(appUtils.getSearchParameter(), SearchParameter::AND);
    prefs.setString(QStringLiteral("searchParameter"), QString());
    EXPECT_EQ(appUtils.getSearchParameter(), SearchParameter::AND);
    EXPECT_TRUE(appUtils.setSearchParameters(SearchParameter::OR));
    EXPECT_EQ(prefs.getString(QStringLiteral("searchParameter")), QStringLiteral("OR"));
    EXPECT_EQ(appUtils.getSearchParameter(), SearchParameter::OR);

    EXPECT_FALSE(appUtils.getIgnorePwnCheck());
    appUtils.setIgnorePwnCheck();
    EXPECT_EQ(prefs.getString(QStringLiteral("ignorePwnCheck")), QStringLiteral("true"));
    EXPECT_TRUE(appUtils.getIgnorePwnCheck());

    EXPECT_FALSE(appUtils.getOfflineOptions().forceOffline);
    appUtils.setOfflineOptions(OfflineOptions{true});
    EXPECT_TRUE(appUtils.getOfflineOptions().forceOffline);

    // An absent vaultSyncing becomes an empty list; an incomplete object reads as the defaults.
    EXPECT_EQ(appUtils.getAutofillOptions().vaultSyncing, QStringList());
    prefs.setString(QStringLiteral("autofillOptions"),
                    QStringLiteral(R"({"autofillEnabled":{"a":true},"autofillSyncing":{},"disabledVaultsId":[]})"));
    const AutofillOptions read = appUtils.getAutofillOptions();
    EXPECT_TRUE(read.autofillEnabled.value(QStringLiteral("a")));
    EXPECT_EQ(read.vaultSyncing, QStringList());
    prefs.setString(QStringLiteral("autofillOptions"), QStringLiteral(R"({"autofillEnabled":{}})"));
    EXPECT_TRUE(appUtils.getAutofillOptions().autofillEnabled.isEmpty());

    EXPECT_TRUE(appUtils.setSkipLocked(true));
    EXPECT_TRUE(appUtils.getLockingOptions().skipLocked);

    EXPECT_FALSE(appUtils.isDevelopmentComputer(QStringLiteral("build-host")));
    EXPECT_TRUE(appUtils.isDevelopmentComputer(QStringLiteral("QUORLEN-dev7")));
    prefs.setBool(QStringLiteral("useDev"), true);
    EXPECT_TRUE(appUtils.isDevelopmentComputer(QStringLiteral("build-host")));
}

TEST_F(AppUtilsTest, StartUpDropsABiometricLockTheDeviceCannotHonour) {
    LockingOptions options;
    options.useBiometric = true;
    options.appIsLocked = true;
    options.lockWhenInactive = true;
    stored(options);
    EXPECT_EQ(dropUnavailableBiometricLock(appUtils, true), options);
    const LockingOptions dropped = dropUnavailableBiometricLock(appUtils, false);
    EXPECT_FALSE(dropped.useBiometric);
    EXPECT_FALSE(dropped.appIsLocked);
    EXPECT_TRUE(dropped.lockWhenInactive);
    EXPECT_EQ(appUtils.getLockingOptions(), dropped);
}

TEST(AppUtilsVersions, VersionTextsAndReleaseNotesBanner) {
    EXPECT_EQ(AppUtils::getApplicationVersion(), QStringLiteral("2025.3.4 build 14"));
    EXPECT_EQ(AppUtils::getApplicationVersion(true), QStringLiteral("2025.3"));
    EXPECT_EQ(AppUtils::getApplicationVersion(false, true), QStringLiteral("2025.3.4"));
    EXPECT_EQ(AppUtils::getApplicationVersion(true, true), QStringLiteral("2025.3.4"));

    QTemporaryDir dir;
    SharedPreferences prefs{dir.filePath(QStringLiteral("prefs.json"))};
    const QString running = QStringLiteral("2025.3.4");
    EXPECT_TRUE(AppUtils::shouldShowReleaseNoteBanner(prefs, running));
    const std::pair<const char*, bool> cases[] = {
        {"2025.3.4", false},       {"2025.3.3", true},  {"2025.10.0", false},
        {"2025.3.4-beta.2", true}, {"2024.12.9", true}, {"garbage", true},
    };
    for (const auto& [storedVersion, shows] : cases) {
        prefs.setString(QStringLiteral("strovaneVersion"), QString::fromUtf8(storedVersion));
        EXPECT_EQ(AppUtils::shouldShowReleaseNoteBanner(prefs, running), shows) << storedVersion;
    }
    AppUtils::resetCurrentStrovaneVersion(prefs);
    EXPECT_FALSE(prefs.containsKey(QStringLiteral("strovaneVersion")));
    EXPECT_EQ(AppUtils::compareSemanticVersions(QStringLiteral("1.0.0-alpha"), QStringLiteral("1.0.0-alpha.1")), -1);
    EXPECT_EQ(AppUtils::compareSemanticVersions(QStringLiteral("1.0.0-beta.11"), QStringLiteral("1.0.0-beta.2")), 1);
}

struct FixedKey : OrganisationKeySource {
    QByteArray getEncryptionKey() override { return key; }
    QByteArray key;
};

TEST(AppUtilsVandryHash, HashesOnlyA32ByteKey) {
    FixedKey keys;
    keys.key = QByteArray(16, 'k');
    EXPECT_FALSE(AppUtils::getVandryHash(keys));
    keys.key.clear();
    EXPECT_FALSE(AppUtils::getVandryHash(keys));
    keys.key = QByteArray(32, '\x01');
    // SHA-256 of 32 bytes 0x01 ends in ...; its last 5 bytes in Base64.
    const QByteArray digest = QCryptographicHash::hash(keys.key, QCryptographicHash::Sha256);
    const std::optional<QString> hash = AppUtils::getVandryHash(keys);
    ASSERT_TRUE(hash);
    EXPECT_EQ(hash->size(), 8);
    EXPECT_TRUE(hash->endsWith(QLatin1Char('=')));
    EXPECT_EQ(QByteArray::fromBase64(hash->toLatin1()), digest.right(5));
}

struct RecordingLauncher : UrlLauncher {
    bool canLaunch(const QUrl& url) override { return url.scheme() == QLatin1String("https"); }
    bool launch(const QUrl& url) override {
        opened.append(url.toString());
        return true;
    }
    QStringList opened;
};

TEST(AppUtilsOrganisationKeys, KeysComeFromTheSecureStorageOfTheCurrentDataSource) {
    test::TempHome home;
    const QByteArray key(32, 'k');
    StrovaneSecureStorage().write(QStringLiteral("company-key-org1"), QString::fromLatin1(key.toBase64()));
    StrovaneSecureStorage().write(QStringLiteral("company-key-emptied"), QString());
    struct Case {
        const char* name;
        std::optional<QString> current;
        bool found;
    };
    for (const Case& c : QList<Case>{{"the current organisation's key", QStringLiteral("org1"), true},
                                     {"a key that was discarded", QStringLiteral("emptied"), false},
                                     {"an organisation without key", QStringLiteral("org2"), false},
                                     {"no current organisation", std::nullopt, false}}) {
        SCOPED_TRACE(c.name);
        StoredOrganisationKeys keys([&c] { return c.current; });
        if (c.found) {
            EXPECT_EQ(keys.getEncryptionKey(), key);
            EXPECT_TRUE(AppUtils::getVandryHash(keys));
        } else {
            EXPECT_THROW(keys.getEncryptionKey(), MissingBusinessContextException);
        }
    }
}

// A local authentication prompt with a chosen outcome.
class ScriptedLocalAuth : public LocalAuthFacility {
public:
    QList<BiometricType> availableBiometrics() override { return {}; }
    bool isDeviceSupported() override { return supported; }
    QFuture<bool> authenticate(const QString& reason) override {
        ++prompts;
        lastReason = reason;
        if (fails)
            return QtFuture::makeExceptionalFuture<bool>(std::make_exception_ptr(LocalAuthError("prompt broke")));
        return QtFuture::makeReadyFuture(passes);
    }
    void stopAuthentication() override {}
    bool supported = true;
    bool passes = true;
    bool fails = false;
    int prompts = 0;
    QString lastReason;
};

TEST(AppUtilsLocalAuth, BiometricLockIsValidatedOnlyWhenRequestedAndPassed) {
    struct Case {
        const char* name;
        std::optional<bool> requested;
        bool supported, passes, fails;
        bool expected;
        int prompts;
    };
    for (const Case& c : QList<Case>{{"not requested", false, true, true, false, false, 0},
                                     {"requested as none", std::nullopt, true, true, false, false, 0},
                                     {"passed", true, true, true, false, true, 1},
                                     {"cancelled", true, true, false, false, false, 1},
                                     {"the prompt fails", true, true, true, true, false, 1},
                                     {"no device support", true, false, true, false, false, 0}}) {
        SCOPED_TRACE(c.name);
        ScriptedLocalAuth auth;
        auth.supported = c.supported;
        auth.passes = c.passes;
        auth.fails = c.fails;
        EXPECT_EQ(test::wait(AppUtils::validateBiometricLock(c.requested, auth)), c.expected);
        EXPECT_EQ(auth.prompts, c.prompts);
        EXPECT_EQ(test::wait(AppUtils::isDesktopLocalAuthEnabled(auth)), c.supported);
    }
}

TEST(AppUtilsOpenUrl, OpensWhatTheSystemCanAndFailsOtherwise) {
    test::LogCapture log;
    RecordingLauncher launcher;
    AppUtils::openUrl(QStringLiteral("https://example.test/a"), launcher);
    EXPECT_EQ(launcher.opened, QStringList{QStringLiteral("https://example.test/a")});
    try {
        AppUtils::openUrl(QStringLiteral("nope:x"), launcher);
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not launch nope:x");
    }
    EXPECT_EQ(log.count(QStringLiteral("Error launching login page.")), 1);
}

class AppExitTest : public ::testing::Test {
protected:
    AppExitSteps steps() {
        AppExitSteps s;
        s.hideWindow = [this] {
            order.append(QStringLiteral("hide"));
        };
        s.staleInstallCleanup = [this] {
            order.append(QStringLiteral("cleanup"));
        };
        s.closeObjectStores = [this]() -> QCoro::Task<void> {
            order.append(QStringLiteral("stores"));
            co_return;
        };
        s.disposeWorkerPool = [this]() -> QCoro::Task<void> {
            order.append(QStringLiteral("pool"));
            co_return;
        };
        s.terminateProcess = [this] {
            throw std::runtime_error("no host");
        };
        s.exit = [this](int code) {
            exitCodes.append(code);
        };
        return s;
    }

    test::LogCapture log;
    test::FakeClock clock;
    QStringList order;
    QList<int> exitCodes;
};

TEST_F(AppExitTest, RunsTheStepsInOrderOnceAndFallsBackToExitZero) {
    AppExit exit(steps(), clock);
    test::wait(exit.exitApp());
    EXPECT_EQ(order, (QStringList{"hide", "cleanup", "stores", "pool"}));
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(log.count(QStringLiteral("exitApp: terminateProcess channel failed, falling back to exit(0): no host")),
              1);

    test::wait(exit.exitApp());
    EXPECT_EQ(order.size(), 4);
    EXPECT_EQ(exitCodes.size(), 1);
}

TEST_F(AppExitTest, FailingStepsAreLoggedAndTheExitGoesOn) {
    AppExitSteps s = steps();
    s.hideWindow = [] {
        throw std::runtime_error("gone");
    };
    s.closeObjectStores = []() -> QCoro::Task<void> {
        throw std::runtime_error("disk");
        co_return;
    };
    bool terminated = false;
    s.terminateProcess = [&terminated] {
        terminated = true;
    };
    AppExit exit(s, clock);
    test::wait(exit.exitApp());
    EXPECT_TRUE(terminated);
    EXPECT_TRUE(exitCodes.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral("exitApp: windowManager.hide failed: gone")), 1);
    EXPECT_EQ(log.count(QStringLiteral("exitApp: ObjectBoxService.closeAll failed or timed out: disk")), 1);
    EXPECT_TRUE(order.contains(QStringLiteral("pool")));
}

TEST_F(AppExitTest, AStepThatNeverEndsDelaysTheExitByTwoSeconds) {
    AppExitSteps s = steps();
    s.closeObjectStores = []() -> QCoro::Task<void> {
        QTimer never;
        never.start(std::chrono::hours(1));
        co_await never;
    };
    AppExit exit(s, clock);
    bool finished = false;
    // The lambda outlives its coroutine: a coroutine lambda's captures live in the lambda object.
    auto body = [&]() -> QCoro::Task<void> {
        co_await exit.exitApp();
        finished = true;
    };
    auto run = body();
    test::settle();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(exitCodes.isEmpty());
    // A second call while the first runs returns at once and ends nothing by itself.
    test::wait(exit.exitApp());
    EXPECT_TRUE(exitCodes.isEmpty());

    clock.advance(1999ms);
    test::settle();
    EXPECT_FALSE(finished);
    clock.advance(1ms);
    EXPECT_TRUE(test::spinUntil([&] { return finished; }));
    EXPECT_EQ(exitCodes, QList<int>{0});
    EXPECT_EQ(log.count(QStringLiteral("exitApp: ObjectBoxService.closeAll failed or timed out")), 1);
}

} // namespace
} // namespace strovane
