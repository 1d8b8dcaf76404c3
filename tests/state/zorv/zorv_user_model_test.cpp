#include "state/zorv/zorv_user_model.h"

#include "net/http/transport_failure.h"
#include "state/zorv/fake_zorv_state.h"
#include "support/net_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {
ZorvAccountInfoEntity account(const QString& userId) {
    ZorvAccountInfoEntity a;
    a.userId = userId;
    return a;
}
UserEntity entity(const QString& id) {
    UserEntity e;
    e.id = id;
    return e;
}
UserWebSettingsModel webSettings() {
    UserWebSettingsModel s;
    s.sharedSettings = std::make_shared<UserSharedSettings>();
    return s;
}
} // namespace

TEST(ZorvUserModelTest, HeldUserAnswersUntilForcedOrStale) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    test::NotifyCounter notified(model);
    state->account = account(QStringLiteral("u1"));

    EXPECT_EQ(wait(model.getCurrentUser(test::zorvApp()))->userId, "u1");
    EXPECT_EQ(wait(model.getCurrentUser(test::zorvApp()))->userId, "u1");
    EXPECT_EQ(state->accountCalls, 1);
    EXPECT_EQ(notified.count, 1);
    EXPECT_EQ(state->storedUsers.size(), 1);

    wait(model.getCurrentUser(test::zorvApp(), {}, {}, true));
    EXPECT_EQ(state->accountCalls, 2);
    EXPECT_EQ(notified.count, 1); // the same user again

    // The application names another user: the held one is stale.
    state->account = account(QStringLiteral("u2"));
    EXPECT_EQ(wait(model.getCurrentUser(test::zorvApp({}, QStringLiteral("u2"))))->userId, "u2");
    EXPECT_EQ(notified.count, 2);

    // Offline, the answer is not written back to the store.
    state->offline = true;
    wait(model.getCurrentUser(test::zorvApp(), {}, {}, true));
    EXPECT_EQ(state->storedUsers.size(), 3);
}

TEST(ZorvUserModelTest, EntityIsFetchedOnceForTheSameUserAndAgainForAnother) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    state->calls.userEntity = entity(QStringLiteral("u1"));
    wait(model.getCurrentUserEntity(test::zorvApp()));
    wait(model.getCurrentUserEntity(test::zorvApp()));
    EXPECT_EQ(state->calls.userFromIdCalls, 1);
    wait(model.getCurrentUserEntity(test::zorvApp({}, QStringLiteral("u9"))));
    EXPECT_EQ(state->calls.userFromIdCalls, 2);

    // A service that gives none empties the held entity, so the next call asks again.
    state->calls.userEntity.reset();
    wait(model.getCurrentUserEntity(test::zorvApp(), true));
    EXPECT_FALSE(model.currentUserEntity().has_value());
}

TEST(ZorvUserModelTest, SettersReplaceOnlyAnotherUser) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    test::NotifyCounter notified(model);
    UserEntity first = entity(QStringLiteral("u1"));
    first.display = QStringLiteral("first");
    model.setCurrentUserEntity(first);
    UserEntity again = entity(QStringLiteral("u1"));
    again.display = QStringLiteral("again");
    model.setCurrentUserEntity(again);
    EXPECT_EQ(model.currentUserEntity()->display, "first");
    EXPECT_EQ(notified.count, 1);
    model.setCurrentUserEntity(std::nullopt);
    EXPECT_FALSE(model.currentUserEntity().has_value());
    EXPECT_EQ(notified.count, 2);
}

TEST(ZorvUserModelTest, WebSettingsFirstLoadForcesTheNetworkOncePerServer) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    state->serverWebSettings = webSettings();
    EXPECT_TRUE(wait(model.getUserWebSettingsForFirstLoad(test::zorvApp())).has_value());
    EXPECT_TRUE(wait(model.getUserWebSettingsForFirstLoad(test::zorvApp())).has_value());
    EXPECT_EQ(state->webSettingsCalls, 1);
    EXPECT_EQ(state->webSettingsCacheWrites, 1);
}

TEST(ZorvUserModelTest, WebSettingsComeFromTheCacheWhileTheServerIsUnreachable) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    state->offline = true;
    state->cachedWebSettings = webSettings();
    EXPECT_TRUE(wait(model.getUserWebSettings(test::zorvApp())).has_value());
    EXPECT_EQ(state->webSettingsCacheReads, 1);
    EXPECT_EQ(state->webSettingsCalls, 0);
}

TEST(ZorvUserModelTest, ReauthRequestKeepsTheHeldWebSettingsOtherFailuresPassOn) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel model(state);
    state->serverWebSettings = webSettings();
    wait(model.getUserWebSettings(test::zorvApp()));

    test::LogCapture log;
    state->webSettingsThrow = [] {
        throw ZorvReauthRequiredException();
    };
    EXPECT_TRUE(wait(model.getUserWebSettings(test::zorvApp(), true)).has_value());
    EXPECT_EQ(log.count("getUserWebSettings: ZORV re-auth required, continuing without web settings"), 1);

    state->webSettingsThrow = [] {
        throw std::runtime_error("down");
    };
    EXPECT_THROW(wait(model.getUserWebSettings(test::zorvApp(), true)), std::runtime_error);
}

TEST(ZorvUserModelTest, LandingVaultIsSentAndCached) {
    auto state = std::make_shared<test::FakeZorvState>();
    state->selected = test::zorvApp();
    ZorvUserModel model(state);
    state->serverWebSettings = webSettings();
    wait(model.getUserWebSettings(test::zorvApp()));
    wait(model.setLandingVaultId(QStringLiteral("v7")));
    ASSERT_EQ(state->sentWebSettings.size(), 1);
    EXPECT_EQ(state->sentWebSettings[0].sharedSettings->landingVaultId, "v7");
    EXPECT_EQ(state->cachedWebSettings->sharedSettings->landingVaultId, "v7");
}
