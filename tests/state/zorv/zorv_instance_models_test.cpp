#include "state/zorv/zorv_instance_models.h"

#include "state/zorv/fake_zorv_state.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {
ZorvLoginAccessEntity access(bool pam) {
    ZorvLoginAccessEntity a;
    a.hasAccessPam = pam;
    return a;
}
ZorvPrivateWebInstanceInfo info(const QString& uri) {
    ZorvPrivateWebInstanceInfo i;
    i.accessURI = uri;
    return i;
}
} // namespace

TEST(ZorvLoginAccessModelTest, HeldRightsAnswerUntilForcedAndAreCachedFromTheServer) {
    auto state = std::make_shared<test::FakeZorvState>();
    state->selected = test::zorvApp();
    ZorvLoginAccessModel model(state);
    test::NotifyCounter notified(model);
    state->calls.access = access(true);

    EXPECT_EQ(wait(model.getCurrentLoginAccessEntity())->hasAccessPam, true);
    wait(model.getCurrentLoginAccessEntity());
    EXPECT_EQ(state->calls.accessCalls, 1);
    EXPECT_EQ(state->loginCache.writes, 1);

    // A forced read asks again; a failed one empties the held rights and caches nothing.
    state->calls.access.reset();
    EXPECT_FALSE(wait(model.getCurrentLoginAccessEntity(std::nullopt, true)).has_value());
    EXPECT_EQ(state->calls.accessCalls, 2);
    EXPECT_EQ(state->loginCache.writes, 1);
    EXPECT_EQ(notified.count, 0);
}

TEST(ZorvLoginAccessModelTest, OfflineForcedReadUsesTheCacheOnly) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvLoginAccessModel model(state);
    state->offline = true;
    state->loginCache.cached = access(false);
    EXPECT_EQ(wait(model.getCurrentLoginAccessEntity(test::zorvApp(), true))->hasAccessPam, false);
    EXPECT_EQ(state->calls.accessCalls, 0);
    EXPECT_EQ(state->loginCache.reads, 1);
}

TEST(ZorvPrivateWebInstanceInfoModelTest, KeepOnFailureKeepsTheOldValueAndStillNotifies) {
    auto state = std::make_shared<test::FakeZorvState>();
    ZorvPrivateWebInstanceInfoModel model(state);
    test::NotifyCounter notified(model);
    state->privateInfo = info(QStringLiteral("https://a"));
    wait(model.getZorvPrivateWebInstanceInfo(test::zorvApp()));
    wait(model.getZorvPrivateWebInstanceInfo(test::zorvApp()));
    EXPECT_EQ(state->privateInfoCalls, 1);

    state->privateInfo.reset();
    EXPECT_EQ(wait(model.getZorvPrivateWebInstanceInfo(test::zorvApp(), true, true))->accessURI, "https://a");
    EXPECT_EQ(notified.count, 2);
    EXPECT_FALSE(wait(model.getZorvPrivateWebInstanceInfo(test::zorvApp(), true, false)).has_value());
    EXPECT_EQ(notified.count, 3);

    // Read from the cache there is no copy: what is held stays, without a call.
    state->useCache = true;
    model.setZorvPrivateWebInstanceInfo(info(QStringLiteral("https://b")));
    EXPECT_EQ(wait(model.getZorvPrivateWebInstanceInfo(test::zorvApp(), true))->accessURI, "https://b");
    EXPECT_EQ(state->privateInfoCalls, 3);
}
