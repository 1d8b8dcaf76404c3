#include "../../store/cache/cache_fixture.h"

#include "state/client/business_user_services.h"
#include "store/cache/cloud_cache.h"

namespace strovane::test {
namespace {

// The current-user read consults the cloud user cache before the organisation; these cases never reach the
// network (no organisation is given, or the reads are offline).
class CachedCurrentUserTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        biz::AuthenticatedUser me;
        me.id = QStringLiteral("me");
        me.name = QStringLiteral("Cached me");
        wait(CloudCache::putUser(me));
    }
};

TEST_F(CachedCurrentUserTest, CachedUserIsAnsweredWithoutAskingTheOrganisation) {
    struct Case {
        const char* name;
        bool offline;
        bool forced;
        std::optional<QString> userId;
        std::optional<QString> expected;
    };
    for (const Case& c : QList<Case>{
             {"unforced, the selected data source's user", false, false, std::nullopt, QStringLiteral("Cached me")},
             {"unforced, a given cached user", false, false, QStringLiteral("me"), QStringLiteral("Cached me")},
             {"unforced, an uncached user is none", false, false, QStringLiteral("someone"), std::nullopt},
             {"offline and forced", true, true, std::nullopt, QStringLiteral("Cached me")},
             {"offline, an uncached user is none", true, true, QStringLiteral("someone"), std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        cacheNotices_->offline = c.offline;
        BusinessUserService service;
        const SharedAuthenticatedUser user = wait(service.getCurrentUser(c.userId, c.forced, std::nullopt));
        ASSERT_EQ(bool(user), c.expected.has_value());
        if (!user)
            continue;
        EXPECT_EQ(user->name, c.expected);
        // A user read from the cache is remembered.
        EXPECT_EQ(wait(service.getCurrentUser(std::nullopt, false, std::nullopt)), user);
    }
}

TEST_F(CachedCurrentUserTest, StoreOfTheUserModelWritesToTheCacheAndFollowsTheOfflineState) {
    CachedUserModelStore store;
    cacheNotices_->offline = true;
    EXPECT_TRUE(store.isOffline());
    cacheNotices_->offline = false;
    EXPECT_FALSE(store.isOffline());
    biz::AuthenticatedUser other;
    other.id = QStringLiteral("other");
    store.putUser(other);
    EXPECT_TRUE(
        spinUntil([] { return bool(wait(CloudCache::getUserById(QStringLiteral("other"), std::nullopt))); }, 2000));
}

} // namespace
} // namespace strovane::test
