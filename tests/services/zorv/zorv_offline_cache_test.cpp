#include "../../store/cache/cache_fixture.h"

#include "services/zorv/zorv_local_cache.h"
#include "store/cache/entry_cache.h"
#include "store/cache/zorv_cache.h"

namespace strovane::test {
namespace {

// The server services' view of the offline cache, over the selected server's real store.
class ZorvOfflineCacheTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        zorv::DataSourceSettings settings;
        settings.offlineModeExpiration = 2;
        wait(cache_.putDataSourceSettings(QStringLiteral("app1"), settings));
    }
    // A tree as the server entries service reads it: the root node with one child and the reply's summary.
    static std::shared_ptr<zorv::PartialConnectionModel> tree() {
        auto child = std::make_shared<zorv::PartialConnectionModel>();
        child->id = QStringLiteral("child");
        child->name = QStringLiteral("Child");
        child->repositoryId = QStringLiteral("v1");
        auto root = std::make_shared<zorv::PartialConnectionModel>();
        root->id = QStringLiteral("root");
        root->name = QStringLiteral("Root");
        root->repositoryId = QStringLiteral("v1");
        root->partialConnections = QList<std::shared_ptr<zorv::PartialConnectionModel>>{child};
        root->summaryModel = std::make_shared<zorv::SummaryModel>();
        root->summaryModel->sessionCount = 4;
        return root;
    }

    zorv::ZorvOfflineCache cache_;
};

TEST_F(ZorvOfflineCacheTest, TreesAreKeptDatedByTheirWriteAndExpire) {
    EXPECT_TRUE(wait(cache_.getDataSourceSettings(QStringLiteral("app1"))));
    wait(cache_.putPartialConnection(QStringLiteral("v1"), tree(), std::nullopt));
    const std::shared_ptr<zorv::PartialConnectionModel> back =
        wait(cache_.getPartialConnectionTree(QStringLiteral("v1"), QStringLiteral("app1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, "root");
    ASSERT_TRUE(back->summaryModel);
    EXPECT_EQ(back->summaryModel->sessionCount, 4);
    ASSERT_TRUE(back->partialConnections && back->partialConnections->size() == 1);
    EXPECT_EQ(back->partialConnections->front()->name, "Child");
    const OBPartialConnectionModelCollection row = store_->box<OBPartialConnectionModelCollection>().getAll().front();
    ASSERT_TRUE(row.offlineCreationDate);
    EXPECT_EQ(row.offlineCreationDate->toMSecsSinceEpoch(), nowMs());

    clock_.advance(std::chrono::milliseconds(2 * 86400000LL + 1));
    EXPECT_FALSE(wait(cache_.getPartialConnectionTree(QStringLiteral("v1"), std::nullopt)));
    wait(cache_.putPartialConnection(QStringLiteral("v1"), tree(), std::nullopt));
    EXPECT_TRUE(wait(cache_.deletePartialConnectionTree(QStringLiteral("v1"), std::nullopt)));
    EXPECT_FALSE(wait(cache_.deletePartialConnectionTree(QStringLiteral("v1"), std::nullopt)));
}

TEST_F(ZorvOfflineCacheTest, VaultMasterPasswordChangesOnlyWhenAsked) {
    zorv::ZorvVault vault;
    vault.id = QStringLiteral("v1");
    vault.masterPassword = QStringLiteral("cipher-1");
    vault.repositorySettings = std::make_shared<zorv::RepositorySettings>();
    wait(cache_.putVault(vault, std::nullopt, true));
    vault.masterPassword = QStringLiteral("from-a-refresh");
    wait(cache_.putVault(vault, std::nullopt, false));
    std::optional<zorv::ZorvVault> back = wait(cache_.getVaultById(QStringLiteral("v1"), std::nullopt));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->masterPassword, "cipher-1");
    EXPECT_FALSE(wait(cache_.getVaultById(QStringLiteral("V1"), std::nullopt))); // ids compare exactly
}

TEST_F(ZorvOfflineCacheTest, AccountInformationAndEntryRemovalUseTheSelectedStoreWithoutAnId) {
    zorv::ZorvAccountInfoEntity info;
    info.userId = QStringLiteral("me");
    wait(ZorvCache::putZorvUser(info));
    EXPECT_TRUE(wait(cache_.getZorvUserById(QStringLiteral("me"), std::nullopt)));
    EXPECT_TRUE(wait(cache_.getZorvUserById(QStringLiteral("me"), QStringLiteral("app1"))));
    EXPECT_FALSE(wait(cache_.getZorvUserById(QStringLiteral("me"), QStringLiteral("not-open"))));

    cacheNotices_->zorv = true;
    appdb::ZorvApplication server;
    server.id = QStringLiteral("app1");
    wait(EntryCache::putEntries(QStringLiteral("v1"), {entry("a")}, std::nullopt, server));
    ASSERT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"a"});
    wait(cache_.deleteEntriesAndChildren(QStringLiteral("v1"), {QStringLiteral("a")}, std::nullopt));
    EXPECT_TRUE(cachedIds(QStringLiteral("v1")).isEmpty());
}

} // namespace
} // namespace strovane::test
