#include "../../store/cache/cache_fixture.h"

#include "services/zorv/zorv_local_crypto.h"
#include "state/app/app_store_notices.h"
#include "store/cache/zorv_cache.h"
#include "store/service/offline_notifier.h"

namespace strovane::test {
namespace {

class AppStoreNoticesTest : public CacheFixture {};

TEST_F(AppStoreNoticesTest, ServerUserOfflineModeIsReadFromTheCachedUser) {
    AppStoreNotices notices(nullptr, nullptr);
    EXPECT_FALSE(wait(notices.zorvUserOfflineMode()));
    struct Case {
        const char* name;
        bool withCustomSecurity;
        qint64 mode;
        std::optional<qint64> expected;
    };
    for (const Case& c : QList<Case>{{"offline copies forbidden", true, 0, 0},
                                     {"another mode", true, 2, 2},
                                     {"no custom security: cached with the default mode", false, 0, 3}}) {
        SCOPED_TRACE(c.name);
        zorv::UserEntity user;
        user.id = QStringLiteral("me"); // the selected data source's user
        if (c.withCustomSecurity) {
            user.userSecurity->customSecurityEntity = std::make_shared<zorv::CustomSecurity>();
            user.userSecurity->customSecurityEntity->strovaneOfflineMode = c.mode;
        }
        wait(ZorvCache::putUserEntity(user));
        EXPECT_EQ(wait(notices.zorvUserOfflineMode()), c.expected);
    }
}

TEST_F(AppStoreNoticesTest, LocalServerKeyAndOfflineStateComeFromTheirOwners) {
    zorv::ZorvLocalCrypto::setKeySourceForTesting([] { return std::optional<QString>(QStringLiteral("a2V5")); });
    AppStoreNotices withoutModels(nullptr, nullptr);
    EXPECT_EQ(wait(withoutModels.zorvEncryptionKey()), QStringLiteral("a2V5"));
    EXPECT_FALSE(withoutModels.isOfflineFor(false, std::nullopt));
    EXPECT_FALSE(wait(withoutModels.cloudUserCanAccessOffline()));
    zorv::ZorvLocalCrypto::setKeySourceForTesting([] { return std::optional<QString>(); });
    EXPECT_FALSE(wait(withoutModels.zorvEncryptionKey()));
    zorv::ZorvLocalCrypto::setKeySourceForTesting({});

    OfflineNotifier offline(nullptr, []() -> QCoro::Task<bool> { co_return false; });
    AppStoreNotices notices(&offline, nullptr);
    wait(offline.setIsOffline(true));
    EXPECT_TRUE(notices.isOfflineFor(false, std::nullopt));
    wait(offline.setIsOffline(false));
    EXPECT_FALSE(notices.isOfflineFor(false, std::nullopt));
}

} // namespace
} // namespace strovane::test
