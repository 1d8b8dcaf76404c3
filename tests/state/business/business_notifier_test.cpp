#include "state/business/business_notifier.h"

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

class BusinessNotifierTest : public ::testing::Test {
protected:
    void SetUp() override { rx::RefHolder::set(container); }
    void TearDown() override { rx::RefHolder::clear(); }

    rx::ProviderContainer container;
};

TEST_F(BusinessNotifierTest, FollowsTheApplicationMenuIndex) {
    container.notifier(menuIndexesProvider).setState(MenuIndex::reports);
    QList<MenuIndex> recorded;
    BusinessNotifier n([&](MenuIndex i) { recorded << i; });
    EXPECT_EQ(n.menuIndex(), MenuIndex::reports);
    int notified = 0;
    QObject::connect(&n, &rx::ChangeNotifier::changed, [&] { ++notified; });

    container.notifier(menuIndexesProvider).setState(MenuIndex::otps);
    EXPECT_EQ(n.menuIndex(), MenuIndex::otps);
    EXPECT_EQ(notified, 1);

    // Our own change comes back as an echo that is ignored: one notification, not two.
    notified = 0;
    recorded.clear();
    n.navigateToMenuIndex(MenuIndex::vaults);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(recorded, (QList<MenuIndex>{MenuIndex::vaults}));
    EXPECT_FALSE(n.navigating());
    EXPECT_EQ(container.read(menuIndexesProvider), MenuIndex::vaults);

    recorded.clear();
    n.navigateToMenuIndex(MenuIndex::administration, false);
    EXPECT_TRUE(recorded.isEmpty());

    notified = 0;
    n.changeSettings(SystemSettings());
    EXPECT_EQ(notified, 1);
    n.clearNotifier();
    EXPECT_FALSE(n.settings());
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(n.menuIndex(), MenuIndex::administration);

    n.dispose();
    container.notifier(menuIndexesProvider).setState(MenuIndex::vaults);
    EXPECT_EQ(n.menuIndex(), MenuIndex::administration);
}

TEST_F(BusinessNotifierTest, StartsEmptyAndNeedsTheRootContainer) {
    BusinessNotifier n;
    EXPECT_EQ(n.menuIndex(), MenuIndex::empty);
    rx::RefHolder::clear();
    try {
        BusinessNotifier orphan;
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RefHolder not initialized");
    }
}

} // namespace
} // namespace strovane::biz
