#include "cache_fixture.h"

#include "store/cache/cloud_cache.h"
#include "store/cache/entry_cache.h"
#include "store/cache/zorv_cache.h"
#include "store/cache/zorv_from.h"
#include "store/service/local_database_service.h"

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
    // A vault tree as the server sends it: a top-level folder holding one entry with a sensitive custom field.
    zorv::PartialConnectionModelCollection serverTree(const QString& vaultId, const QString& rootId) {
        auto leaf = std::make_shared<zorv::PartialConnectionModel>();
        leaf->id = QStringLiteral("leaf");
        leaf->name = QStringLiteral("Leaf");
        leaf->repositoryId = vaultId;
        leaf->customField1ValueSensitive = QStringLiteral("s3cret");
        leaf->connectionStateInformationDetail = QList<std::shared_ptr<zorv::ConnectionStateInformationDetail>>{
            std::make_shared<zorv::ConnectionStateInformationDetail>()};
        auto folder = std::make_shared<zorv::PartialConnectionModel>();
        folder->id = QStringLiteral("folder");
        folder->name = QStringLiteral("Folder");
        folder->repositoryId = vaultId;
        folder->partialConnections = QList<std::shared_ptr<zorv::PartialConnectionModel>>{leaf};
        zorv::PartialConnectionModelCollection tree;
        tree.id = rootId;
        tree.name = QStringLiteral("Root");
        tree.repositoryId = vaultId;
        tree.partialConnections = QList<std::shared_ptr<zorv::PartialConnectionModel>>{folder};
        tree.summaryModel = std::make_shared<zorv::SummaryModel>();
        tree.summaryModel->folderCount = 1;
        tree.offlineCreationDate = cm::DateTime(nowMs() * 1000, true);
        return tree;
    }
    void cacheSettingsWithExpiration(qint64 days) {
        zorv::DataSourceSettings settings;
        settings.offlineModeExpiration = days;
        wait(ZorvCache::putDataSourceSettings(settings));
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

TEST_F(ZorvCacheTest, UserEntityReadsBackWithItsSecretsDecryptedOnlyWithTheKey) {
    zorv::UserEntity user;
    user.id = QStringLiteral("me");
    user.userAccount->password = QStringLiteral("account-password");
    user.userAccount->securityKey = QStringLiteral("account-key");
    user.userAccount->email = QStringLiteral("me@example.com");
    user.userSecurity->securityKey = QStringLiteral("security-key");
    user.userSecurity->name = QStringLiteral("Me");
    wait(ZorvCache::putUserEntity(user));

    struct Case {
        const char* name;
        bool withKey;
        QString password, accountKey, securityKey;
    };
    const QList<Case> cases = {{"with the key", true, QStringLiteral("account-password"), QStringLiteral("account-key"),
                                QStringLiteral("security-key")},
                               {"without the key", false, QString(), QString(), QString()}};
    const std::optional<QString> key = cacheNotices_->zorvKey;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cacheNotices_->zorvKey = c.withKey ? key : std::nullopt;
        for (auto* read : {&ZorvCache::getUserEntity, &ZorvCache::getUserEntityById}) {
            const std::optional<zorv::UserEntity> back = wait(read(QStringLiteral("me")));
            ASSERT_TRUE(back);
            EXPECT_EQ(back->id, "me");
            EXPECT_EQ(back->userAccount->email, "me@example.com");
            EXPECT_EQ(back->userSecurity->name, "Me");
            EXPECT_EQ(back->userAccount->password, c.password);
            EXPECT_EQ(back->userAccount->securityKey, c.accountKey);
            EXPECT_EQ(back->userSecurity->securityKey, c.securityKey);
        }
        const std::optional<zorv::UserEntity> viaFacade =
            wait(LocalDatabaseService::getUserEntity(QStringLiteral("me")));
        ASSERT_TRUE(viaFacade);
        EXPECT_EQ(viaFacade->userAccount->password, c.password);
    }
    EXPECT_FALSE(wait(ZorvCache::getUserEntity(QStringLiteral("ME"))));
    EXPECT_FALSE(wait(LocalDatabaseService::getUserEntityById(QStringLiteral("other"))));
}

TEST_F(ZorvCacheTest, NullUserIdsLookForTheEmptyIdOrGiveNone) {
    wait(ZorvCache::putUserEntity(zorv::UserEntity())); // a user without an id is cached under the empty id
    zorv::ZorvAccountInfoEntity anonymous;
    wait(ZorvCache::putZorvUser(anonymous));
    EXPECT_TRUE(wait(ZorvCache::getUserEntity(std::nullopt)));
    EXPECT_FALSE(wait(ZorvCache::getUserEntityById(std::nullopt)));
    EXPECT_FALSE(wait(LocalDatabaseService::getUserEntityById(std::nullopt)));
    EXPECT_TRUE(wait(ZorvCache::getZorvUserById(std::nullopt)));
    // The facade asks for the selected context's user ("me") instead, who is not cached.
    EXPECT_FALSE(wait(LocalDatabaseService::getZorvUserById(std::nullopt)));
}

TEST_F(ZorvCacheTest, AccountInformationRoundTripsAndTheFacadeFallsBackToTheSelectedUser) {
    zorv::ZorvAccountInfoEntity info;
    info.userId = QStringLiteral("me");
    info.authenticationType = 2;
    wait(ZorvCache::putZorvUser(info));
    const std::optional<zorv::ZorvAccountInfoEntity> back = wait(ZorvCache::getZorvUserById(QStringLiteral("me")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->authenticationType, 2);
    EXPECT_FALSE(wait(ZorvCache::getZorvUserById(QStringLiteral("someone"))));
    const std::optional<zorv::ZorvAccountInfoEntity> selected =
        wait(LocalDatabaseService::getZorvUserById(std::nullopt));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->userId, "me");
}

TEST_F(ZorvCacheTest, ServerVaultsReadBackByExactIdAndPerStore) {
    EXPECT_TRUE(wait(ZorvCache::getAllZorvVaults(std::nullopt)).isEmpty());
    zorv::ZorvVault a = vault(QStringLiteral("a"), QStringLiteral("cipher-a"));
    a.name = QStringLiteral("Alpha");
    a.isAllowedOffline = true;
    wait(ZorvCache::putZorvVaults({a, vault(QStringLiteral("b"))}, std::nullopt));

    const std::optional<zorv::ZorvVault> back = wait(LocalDatabaseService::getZorvVaultById(QStringLiteral("a")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Alpha");
    EXPECT_EQ(back->isAllowedOffline, true);
    EXPECT_EQ(back->masterPassword, "cipher-a"); // as the vault sign-in stored it
    EXPECT_FALSE(wait(ZorvCache::getZorvVault(QStringLiteral("A"), std::nullopt)));
    EXPECT_FALSE(wait(LocalDatabaseService::getZorvVaultById(std::nullopt)));
    EXPECT_FALSE(wait(ZorvCache::getZorvVault(QStringLiteral("a"), QStringLiteral("not-open"))));
    EXPECT_TRUE(wait(ZorvCache::getAllZorvVaults(QStringLiteral("not-open"))).isEmpty());

    QStringList ids;
    for (const zorv::ZorvVault& v : wait(LocalDatabaseService::getAllZorvVaults(QStringLiteral("app1"))))
        ids.append(v.id.value_or(QString()));
    EXPECT_EQ(ids, QStringList({"a", "b"}));

    biz::Vault cloud;
    cloud.id = QStringLiteral("c");
    wait(CloudCache::putVault(cloud, std::nullopt));
    wait(ObjectBoxService::openObjectBoxStore(QStringLiteral("app2")));
    const QList<CachedVaults> all = wait(LocalDatabaseService::getAllVaultsByApplication());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].appId, "app1");
    ASSERT_EQ(all[0].cloudVaults.size(), 1);
    EXPECT_EQ(all[0].cloudVaults[0].id, "c");
    EXPECT_EQ(all[0].serverVaults.size(), 2);
    EXPECT_EQ(all[1].appId, "app2");
    EXPECT_TRUE(all[1].cloudVaults.isEmpty() && all[1].serverVaults.isEmpty());
}

TEST_F(ZorvCacheTest, DataSourceSettingsReadBackFromTheGivenServersStore) {
    EXPECT_FALSE(wait(ZorvCache::getDataSourceSettings(std::nullopt)));
    zorv::DataSourceSettings settings;
    settings.dbid = QStringLiteral("db");
    settings.offlineModeExpiration = 30;
    wait(ZorvCache::putDataSourceSettings(settings));

    appdb::ZorvApplication server;
    server.id = QStringLiteral("app1");
    appdb::ZorvApplication closed;
    closed.id = QStringLiteral("not-open");
    struct Case {
        const char* name;
        std::optional<appdb::ZorvApplication> app;
        bool found;
    };
    for (const Case& c : QList<Case>{{"the server", server, true},
                                     {"no server: the selected one", std::nullopt, true},
                                     {"a server without open store", closed, false}}) {
        SCOPED_TRACE(c.name);
        const std::optional<zorv::DataSourceSettings> back = wait(LocalDatabaseService::getDataSourceSettings(c.app));
        ASSERT_EQ(back.has_value(), c.found);
        if (back) {
            EXPECT_EQ(back->dbid, "db");
            EXPECT_EQ(back->offlineModeExpiration, 30);
        }
    }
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

TEST_F(ZorvCacheTest, CachedTreeReadsBackWithParentsSecretsAndSummary) {
    cacheSettingsWithExpiration(7);
    EXPECT_FALSE(wait(ZorvCache::getPartialConnectionTree(QStringLiteral("v1"), std::nullopt)));
    wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
    const std::shared_ptr<zorv::PartialConnectionModel> root =
        wait(ZorvCache::getPartialConnectionTree(QStringLiteral("v1"), std::nullopt));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, "root");
    EXPECT_EQ(root->name, "Root");
    EXPECT_EQ(root->repositoryId, "v1");
    ASSERT_TRUE(root->summaryModel);
    EXPECT_EQ(root->summaryModel->folderCount, 1);
    ASSERT_TRUE(root->partialConnections && root->partialConnections->size() == 1);
    const auto& folder = root->partialConnections->front();
    EXPECT_EQ(folder->id, "folder");
    EXPECT_EQ(folder->parentId, "root");
    ASSERT_TRUE(folder->partialConnections && folder->partialConnections->size() == 1);
    const auto& leaf = folder->partialConnections->front();
    EXPECT_EQ(leaf->parentId, "folder");
    // Kept encrypted in the store, read back in the clear.
    const OBPartialConnectionModel stored =
        store_->box<OBPartialConnectionModel>()
            .query(OBPartialConnectionModel_::connectionId.equals(QStringLiteral("leaf")))
            .build()
            .findFirst()
            .value();
    EXPECT_NE(stored.customField1ValueSensitive, "s3cret");
    EXPECT_FALSE(stored.customField1ValueSensitive.value_or(QString()).isEmpty());
    EXPECT_EQ(leaf->customField1ValueSensitive, "s3cret");
}

TEST_F(ZorvCacheTest, PuttingATreeAgainReplacesItsRowsWithoutOrphans) {
    cacheSettingsWithExpiration(7);
    wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
    wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
    EXPECT_EQ(count<OBPartialConnectionModelCollection>(), 1);
    EXPECT_EQ(count<OBPartialConnectionModel>(), 2);
    EXPECT_EQ(count<OBPartialConnectionMetaInformationData>(), 2);
    EXPECT_EQ(count<OBConnectionStateInformationDetail>(), 1);
    EXPECT_EQ(count<OBSummaryModel>(), 1);
}

TEST_F(ZorvCacheTest, TreeCachingFollowsTheOfflineGate) {
    cacheSettingsWithExpiration(7);
    struct Case {
        const char* name;
        std::optional<qint64> offlineMode;
        bool stored;
    };
    for (const Case& c : QList<Case>{{"offline copies forbidden", 0, false},
                                     {"another mode", 2, true},
                                     {"no custom security", std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        store_->write([&] { ZorvCache::removePartialConnectionsForVault(*store_, QStringLiteral("v1")); });
        cacheNotices_->offlineMode = c.offlineMode;
        wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
        EXPECT_EQ(count<OBPartialConnectionModelCollection>(), c.stored ? 1 : 0);
    }
}

TEST_F(ZorvCacheTest, TreeExpiresAfterTheDataSourcesOfflinePeriod) {
    struct Case {
        const char* name;
        qint64 expirationDays;
        qint64 ageMs;
        bool returned;
    };
    const qint64 day = 86400000LL;
    for (const Case& c : QList<Case>{{"exactly at the limit", 7, 7 * day, true},
                                     {"a millisecond past it", 7, 7 * day + 1, false},
                                     {"zero keeps a year", 0, 365 * day, true},
                                     {"zero, a year and a millisecond", 0, 365 * day + 1, false}}) {
        SCOPED_TRACE(c.name);
        cacheSettingsWithExpiration(c.expirationDays);
        wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
        clock_.advance(std::chrono::milliseconds(c.ageMs));
        EXPECT_EQ(bool(wait(ZorvCache::getPartialConnectionTree(QStringLiteral("v1"), std::nullopt))), c.returned);
        // A stale root is removed by the read.
        EXPECT_EQ(count<OBPartialConnectionModelCollection>(), c.returned ? 1 : 0);
        store_->write([&] { ZorvCache::removePartialConnectionsForVault(*store_, QStringLiteral("v1")); });
    }
}

TEST_F(ZorvCacheTest, TreeIsNotReadWithoutCachedSettings) {
    wait(ZorvCache::putPartialConnection(serverTree(QStringLiteral("v1"), QStringLiteral("root")), std::nullopt));
    EXPECT_EQ(count<OBPartialConnectionModelCollection>(), 1);
    EXPECT_FALSE(wait(ZorvCache::getPartialConnectionTree(QStringLiteral("v1"), std::nullopt)));
}

} // namespace
} // namespace strovane::test
