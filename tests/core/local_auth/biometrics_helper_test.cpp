#include "core/local_auth/biometrics_helper.h"
#include "core/prefs/shared_preferences.h"
#include "support/temp_home.h"

#include <QPromise>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace strovane {
namespace {

class FakeFacility : public LocalAuthFacility {
public:
    QList<BiometricType> availableBiometrics() override { return kinds; }
    bool isDeviceSupported() override { return supported; }
    QFuture<bool> authenticate(const QString& reason) override {
        ++prompts;
        lastReason = reason;
        promise = std::make_shared<QPromise<bool>>();
        promise->start();
        return promise->future();
    }
    void stopAuthentication() override { ++stops; }

    void answer(bool passed) {
        promise->addResult(passed);
        promise->finish();
    }
    void fail() {
        promise->setException(std::make_exception_ptr(LocalAuthError("lockout")));
        promise->finish();
    }

    QList<BiometricType> kinds{BiometricType::fingerprint, BiometricType::face};
    bool supported = true;
    int prompts = 0;
    int stops = 0;
    QString lastReason;
    std::shared_ptr<QPromise<bool>> promise;
};

class BiometricsHelperTest : public ::testing::Test {
protected:
    BiometricsHelper helper(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return BiometricsHelper(
            facility, &prefs, [this](bool v) { skipLocked.append(v); }, [this] { return now; }, limit);
    }
    // Runs a prompt, answering it from the event loop.
    bool promptAnswering(BiometricsHelper& h, std::function<void()> answer, bool timeBased = false) {
        QTimer::singleShot(0, [answer] { answer(); });
        return QCoro::waitFor(h.promptBiometricSimple(QStringLiteral("Unlock the app"), timeBased));
    }

    test::TempHome home;
    SharedPreferences prefs{home.path() + QStringLiteral("/prefs.json")};
    std::shared_ptr<FakeFacility> facility = std::make_shared<FakeFacility>();
    QList<bool> skipLocked;
    qint64 now = 1'000'000;
};

TEST_F(BiometricsHelperTest, AvailabilityAndPreferredKind) {
    auto h = helper();
    EXPECT_EQ(h.getBiometricAvailable(), BiometricType::face);
    EXPECT_TRUE(h.canUseBiometric());
    facility->kinds.clear();
    EXPECT_TRUE(h.canUseBiometric());
    EXPECT_EQ(h.getBiometricAvailable(), std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(h.promptBiometricSimple()));
    EXPECT_EQ(facility->prompts, 0);
    facility->supported = false;
    EXPECT_EQ(h.getBiometricStatus(), BiometricUnavailableReason::deviceNotSupported);
}

TEST_F(BiometricsHelperTest, OverlappingCallsShareOnePrompt) {
    auto h = helper();
    auto first = h.promptBiometricSimple();
    auto second = h.promptBiometricSimple();
    QTimer::singleShot(0, [this] { facility->answer(true); });
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_TRUE(QCoro::waitFor(std::move(second)));
    EXPECT_EQ(facility->prompts, 1);
    EXPECT_EQ(skipLocked.last(), false);
}

TEST_F(BiometricsHelperTest, TimeBasedSkipWindow) {
    auto h = helper();
    EXPECT_TRUE(promptAnswering(h, [this] { facility->answer(true); }));
    EXPECT_EQ(prefs.getInt("lastBiometricPrompt"), now + 30000);
    now += 10'000;
    EXPECT_TRUE(QCoro::waitFor(h.promptBiometricSimple(QStringLiteral("r"), true)));
    EXPECT_EQ(facility->prompts, 1);
    now += 25'000;
    EXPECT_FALSE(promptAnswering(
        h, [this] { facility->answer(false); }, true));
    EXPECT_EQ(facility->prompts, 2);
    EXPECT_EQ(skipLocked, (QList<bool>{true, false, true, false, true, false}));
}

TEST_F(BiometricsHelperTest, CancelErrorAndTimeOutGiveFalse) {
    auto h = helper();
    EXPECT_FALSE(promptAnswering(h, [this] { facility->answer(false); }));
    EXPECT_FALSE(promptAnswering(h, [this] { facility->fail(); }));
    auto quick = helper(std::chrono::milliseconds(20));
    EXPECT_FALSE(QCoro::waitFor(quick.promptBiometricSimple()));
    EXPECT_EQ(facility->stops, 1);
    EXPECT_EQ(skipLocked.last(), false);
}

TEST_F(BiometricsHelperTest, LinuxFacilityReportsUnavailable) {
    BiometricsHelper h(std::make_shared<UnsupportedLocalAuth>(), &prefs, [this](bool v) { skipLocked.append(v); });
    EXPECT_FALSE(h.canUseBiometric());
    EXPECT_EQ(h.getBiometricAvailable(), std::nullopt);
    EXPECT_FALSE(QCoro::waitFor(h.promptBiometricSimple()));
    EXPECT_EQ(skipLocked, (QList<bool>{true, false}));
}

} // namespace
} // namespace strovane
