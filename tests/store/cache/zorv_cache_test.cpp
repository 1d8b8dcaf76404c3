#include "cache_fixture.h"

#include "store/cache/entry_cache.h"
#include "store/cache/zorv_cache.h"
#include "store/cache/zorv_from.h"

namespace strovane::test {
namespace {

class ZorvCacheTest : public CacheFixture {
protected:
    static zorv::ZorvVault vault(const QString& id, std::optional<QString> masterPassword = std::nullopt) {
        zorv::ZorvVault v;
        v.id = id;
        v.masterPassword = masterPassword;
        v.repositorySettings = std::make_shared<zorv::RepositorySettings>();
        return v;
    }
    std::optional<QString> masterPasswordOf(const QString& id) {
        return store_->box<OBZorvVault>().query(OBZorvVault_::vaultId.equals(id)).build().findFirst()->masterPassword;
    }
    // A cached tree of a vault: the root row and two nodes, one with a state detail and a summary.
    void cacheTree(const QString& vaultId) {
        auto child = std::make_shared<zorv::PartialConnectionModel>();
        child->id = vaultId + QStringLiteral("-child");
        child->repositoryId = vaultId;
        child->summaryModel = std::make_shared<zorv::SummaryModel>();
        child->connectionStateInformationDetail = QList<std::shared_ptr<zorv::ConnectionStateInformationDetail>>{
            std::make_shared<zorv::ConnectionStateInformationDetail>()};
        zorv::PartialConnectionModel top;
        top.id = vaultId + QStringLiteral("-top");
        top.repositoryId = vaultId;
        top.partialConnections = QList<std::shared_ptr<zorv::PartialConnectionModel>>{child};
        OBPartialConnectionModelCollection root;
        root.partialConnectionId = vaultId + QStringLiteral("-root");
        root.repositoryId = vaultId;
        root.summaryModel.setTarget(OBSummaryModel());
        root.partialConnections.add(cache::obPartialConnectionModelFrom(top, std::nullopt));
        store_->box<OBPartialConnectionModelCollection>().put(root);
    }
    void expectTreeRows(qint64 roots, qint64 nodes) {
        EXPECT_EQ(count<OBPartialConnectionModelCollection>(), roots);
        EXPECT_EQ(count<OBPartialConnectionModel>(), nodes);
        EXPECT_EQ(count<OBPartialConnectionMetaInformationData>(), nodes);
        EXPECT_EQ(count<OBConnectionStateInformationDetail>(), nodes / 2);
        EXPECT_EQ(count<OBSummaryModel>(), roots + nodes / 2);
    }
};

TEST_F(ZorvCacheTest, VaultListKeepsStoredMasterPasswordsAndReplacesSettingsRows) {
    wait(ZorvCache::putZorvVaults({vault(QStringLiteral("a"), QStringLiteral("cipher-a")), vault(QStringLiteral("b"))},
                                  std::nullopt));
    EXPECT_EQ(masterPasswordOf(QStringLiteral("a")), "cipher-a");
    EXPECT_EQ(masterPasswordOf(QStringLiteral("b")), ""); // a new vault without a value
    wait(ZorvCache::putZorvVaults({vault(QStringLiteral("a"), QStringLiteral("other")), vault(QStringLiteral("b"))},
                                  std::nullopt));
    EXPECT_EQ(masterPasswordOf(QStringLiteral("a")), "cipher-a");
    EXPECT_EQ(count<OBZorvVault>(), 2);
    EXPECT_EQ(count<OBRepositorySettings>(), 2);
}

TEST_F(ZorvCacheTest, UserEntityIsReplacedWholeWithItsSecretsEncrypted) {
    zorv::UserEntity user;
    user.id = QStringLiteral("me");
    user.userAccount->password = QStringLiteral("account-password");
    auto setting = std::make_shared<cm::SharedSetting>();
    user.userProfile->sharedSettingList = QList<std::shared_ptr<cm::SharedSetting>>{setting};
    user.userSecurity->securityKey = QStringLiteral("security-key");
    user.userSecurity->customSecurityEntity = std::make_shared<zorv::CustomSecurity>();
    wait(ZorvCache::putUserEntity(user));
    wait(ZorvCache::putUserEntity(user));
    for (qint64 n : {count<OBUserEntity>(), count<OBUserAccountEntity>(), count<OBUserProfileEntity>(),
                     count<OBSharedSetting>(), count<OBUserSecurityEntity>(), count<OBCustomSecurity>()})
        EXPECT_EQ(n, 1);
    const OBUserAccountEntity account = store_->box<OBUserAccountEntity>().getAll().front();
    EXPECT_EQ(cache::decryptCachedSecret(account.password, cacheNotices_->zorvKey), "account-password");
    const OBUserSecurityEntity security = store_->box<OBUserSecurityEntity>().getAll().front();
    EXPECT_EQ(cache::decryptCachedSecret(security.securityKey, cacheNotices_->zorvKey), "security-key");
}

TEST_F(ZorvCacheTest, DataSourceSettingsFollowTheOfflineGate) {
    zorv::DataSourceSettings settings;
    settings.dbid = QStringLiteral("first");
    settings.userTemplatesArray = QList<zorv::UserInfoTemplate>{zorv::UserInfoTemplate()};
    wait(ZorvCache::putDataSourceSettings(settings));
    settings.dbid = QStringLiteral("second");
    cacheNotices_->offlineMode = 0;
    wait(ZorvCache::putDataSourceSettings(settings));
    EXPECT_EQ(store_->box<OBDataSourceSettings>().getAll().front().dbid, "first");
    cacheNotices_->offlineMode = std::nullopt;
    wait(ZorvCache::putDataSourceSettings(settings));
    EXPECT_EQ(store_->box<OBDataSourceSettings>().getAll().front().dbid, "second");
    EXPECT_EQ(count<OBDataSourceSettings>(), 1);
    EXPECT_EQ(count<OBUserInfoTemplate>(), 1);
}

TEST_F(ZorvCacheTest, WebSettingsRoundTripAndEmptyTextReadsAsNone) {
    EXPECT_FALSE(wait(ZorvCache::getUserWebSettings(std::nullopt)));
    wait(ZorvCache::putUserWebSettings(zorv::UserWebSettingsModel(), std::nullopt));
    wait(ZorvCache::putUserWebSettings(zorv::UserWebSettingsModel(), std::nullopt));
    EXPECT_EQ(count<OBUserWebSettings>(), 1);
    EXPECT_TRUE(wait(ZorvCache::getUserWebSettings(std::nullopt)));
    OBUserWebSettings row = store_->box<OBUserWebSettings>().getAll().front();
    row.settingsJson.clear();
    store_->box<OBUserWebSettings>().put(row);
    EXPECT_FALSE(wait(ZorvCache::getUserWebSettings(std::nullopt)));
}

TEST_F(ZorvCacheTest, TreeRemovalsTakeEveryRowHangingOffTheTree) {
    cacheTree(QStringLiteral("v1"));
    cacheTree(QStringLiteral("v2"));
    expectTreeRows(2, 4);
    EXPECT_FALSE(wait(ZorvCache::deletePartialConnectionTreeByVaultId(QString(), std::nullopt)));
    EXPECT_TRUE(wait(ZorvCache::deletePartialConnectionTreeByVaultId(QStringLiteral("v1"), std::nullopt)));
    expectTreeRows(1, 2);

    // Without its root, a vault's nodes count as no tree and stay.
    EXPECT_TRUE(wait(ZorvCache::deletePartialConnectionById(QStringLiteral("v2-root"), std::nullopt)));
    EXPECT_FALSE(wait(ZorvCache::deletePartialConnectionById(QStringLiteral("v2-root"), std::nullopt)));
    EXPECT_FALSE(wait(ZorvCache::deletePartialConnectionTreeByVaultId(QStringLiteral("v2"), std::nullopt)));
    EXPECT_EQ(count<OBPartialConnectionModel>(), 2);
}

TEST_F(ZorvCacheTest, RemovingAVaultTakesItsEntriesTreeAndRow) {
    EXPECT_TRUE(wait(ZorvCache::removeZorvVaultAndData(QStringLiteral("nothing"), std::nullopt)));
    EXPECT_FALSE(wait(ZorvCache::removeZorvVaultAndData(QString(), std::nullopt)));
    cacheNotices_->zorv = true;
    wait(ZorvCache::putZorvVaults({vault(QStringLiteral("v1"))}, std::nullopt));
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"a", "b"})));
    cacheTree(QStringLiteral("v1"));
    EXPECT_TRUE(wait(ZorvCache::removeZorvVaultAndData(QStringLiteral("v1"), QStringLiteral("app1"))));
    expectDependentsOf(0);
    expectTreeRows(0, 0);
    EXPECT_EQ(count<OBZorvVault>(), 0);
    EXPECT_EQ(count<OBRepositorySettings>(), 0);

    OBZorvAdministrativePermissionsMeta meta;
    store_->box<OBZorvAdministrativePermissionsMeta>().put(meta);
    ZorvCache::removeAdministrativePermissionsForApplication(QStringLiteral("not-open"));
    EXPECT_EQ(count<OBZorvAdministrativePermissionsMeta>(), 1);
    ZorvCache::removeAdministrativePermissionsForApplication(QStringLiteral("app1"));
    EXPECT_EQ(count<OBZorvAdministrativePermissionsMeta>(), 0);
}

} // namespace
} // namespace strovane::test
