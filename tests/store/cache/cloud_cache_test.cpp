#include "cache_fixture.h"

#include "store/cache/cloud_cache.h"

namespace strovane::test {
namespace {

class CloudCacheTest : public CacheFixture {
protected:
    static biz::Vault vault(const QString& id, bool withPermissions = true) {
        biz::Vault v;
        v.id = id;
        v.name = id;
        v.audit = biz::Audit();
        biz::VaultPermissions permissions;
        permissions.users = biz::OrderedMap<std::optional<biz::VaultPermissionRole>>();
        permissions.users->insert(QStringLiteral("u1"), biz::VaultPermissionRole());
        permissions.groups = biz::OrderedMap<std::optional<biz::VaultPermissionRole>>();
        permissions.groups->insert(QStringLiteral("g1"), biz::VaultPermissionRole());
        v.vaultPermissions = permissions;
        if (withPermissions)
            v.aggregatedUserPermissions = biz::VaultPermission();
        return v;
    }
    // Rows of every box a cloud vault owns: no orphans when these match.
    void expectVaultRows(qint64 vaults, qint64 aggregated) {
        EXPECT_EQ(count<OBVault>(), vaults);
        EXPECT_EQ(count<OBVaultPermissions>(), vaults);
        EXPECT_EQ(count<OBVaultPermissionAssignment>(), 2 * vaults);
        EXPECT_EQ(count<OBVaultPermissionRole>(), 2 * vaults);
        EXPECT_EQ(count<OBVaultPermission>(), aggregated);
        EXPECT_EQ(count<OBAudit>(), vaults);
        EXPECT_EQ(count<OBPAMVaultConfigurations>(), vaults);
        EXPECT_EQ(count<OBVaultTransactionState>(), vaults);
    }
};

TEST_F(CloudCacheTest, PuttingAVaultAgainReplacesItWithItsRows) {
    wait(CloudCache::putVault(vault(QStringLiteral("v1")), std::nullopt));
    biz::Vault renamed = vault(QStringLiteral("v1"));
    renamed.name = QStringLiteral("renamed");
    wait(CloudCache::putVault(renamed, QStringLiteral("app1")));
    expectVaultRows(1, 1);
    const auto back = wait(CloudCache::getVault(QStringLiteral("v1"), std::nullopt));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "renamed");
    EXPECT_FALSE(wait(CloudCache::getVault(QStringLiteral("v2"), std::nullopt)));
    EXPECT_FALSE(wait(CloudCache::getVault(QStringLiteral("v1"), QStringLiteral("not-open"))));
}

TEST_F(CloudCacheTest, VaultListReplacesTheWholeListWithoutOrphans) {
    wait(CloudCache::putBusinessVaults({vault(QStringLiteral("a")), vault(QStringLiteral("b"))}));
    expectVaultRows(2, 2);
    wait(CloudCache::putBusinessVaults({}));
    expectVaultRows(2, 2);

    wait(CloudCache::putBusinessVaults({vault(QStringLiteral("c"), false)}));
    expectVaultRows(1, 0);
    const QList<biz::Vault> listed = wait(CloudCache::getAllVaults(std::nullopt));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].id, "c");
    // The list keeps no aggregated permissions it was not given; a single put stores all flags false.
    EXPECT_FALSE(listed[0].aggregatedUserPermissions);
    wait(CloudCache::putVault(vault(QStringLiteral("c"), false), std::nullopt));
    const auto single = wait(CloudCache::getVault(QStringLiteral("c"), std::nullopt));
    ASSERT_TRUE(single->aggregatedUserPermissions);
    EXPECT_EQ(single->aggregatedUserPermissions->viewVault, false);
    EXPECT_FALSE(wait(CloudCache::getBusinessVaultsForApp(QStringLiteral("not-open"))));
}

TEST_F(CloudCacheTest, ServerVaultKeepsItsMasterPasswordUnlessAsked) {
    zorv::ZorvVault v;
    v.id = QStringLiteral("z");
    v.masterPassword = QStringLiteral("stored-cipher");
    wait(CloudCache::putZorvVault(v, std::nullopt, true));
    v.masterPassword = QStringLiteral("other");
    wait(CloudCache::putZorvVault(v, std::nullopt));
    auto row = [&] {
        return store_->box<OBZorvVault>().getAll().front();
    };
    EXPECT_EQ(row().masterPassword, "stored-cipher");
    v.masterPassword = std::nullopt;
    wait(CloudCache::putZorvVault(v, std::nullopt, true));
    EXPECT_FALSE(row().masterPassword);
    EXPECT_EQ(count<OBZorvVault>(), 1);
    EXPECT_EQ(count<OBRepositorySettings>(), 1);
}

TEST_F(CloudCacheTest, UserIsReplacedWithItsGroupsAndFoundThroughTheSelectedContext) {
    biz::AuthenticatedUser user;
    user.id = QStringLiteral("me");
    user.groups = QList<biz::Group>{biz::Group(), biz::Group()};
    (*user.groups)[0].id = QStringLiteral("g1");
    (*user.groups)[1].id = QStringLiteral("g2");
    user.settings = biz::UserSettings();
    wait(CloudCache::putUser(user));
    user.groups->removeLast();
    wait(CloudCache::putUser(user));
    EXPECT_EQ(count<OBAuthenticatedUser>(), 1);
    EXPECT_EQ(count<OBGroup>(), 1);
    EXPECT_EQ(count<OBAudit>(), 2); // the user's and the group's
    EXPECT_EQ(count<OBSystemPermission>(), 1);
    EXPECT_EQ(count<OBUserSettings>(), 1);
    const auto found = wait(CloudCache::getUserById(std::nullopt, std::nullopt));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, "me");
    EXPECT_FALSE(wait(CloudCache::getUserById(QStringLiteral("someone"), std::nullopt)));
}

TEST_F(CloudCacheTest, SystemSettingsAreReplacedWithTheirNineParts) {
    biz::SystemSettings settings;
    settings.id = QStringLiteral("org");
    biz::SystemPermissions permissions;
    permissions.users = biz::OrderedMap<biz::SystemPermission>();
    permissions.users->insert(QStringLiteral("u"), biz::SystemPermission());
    settings.systemPermissions = permissions;
    wait(CloudCache::putSystemSettings(settings, std::nullopt));
    settings.isEnabled = true;
    wait(CloudCache::putSystemSettings(settings, std::nullopt));
    for (qint64 n :
         {count<OBSystemSettings>(), count<OBAudit>(), count<OBDefaultStatus>(), count<OBVandryNotification>(),
          count<OBOfflineSettings>(), count<OBPamConfigurations>(), count<OBPamHeartbeat>(),
          count<OBSystemPermissions>(), count<OBSystemPermissionAssignment>(), count<OBSystemPermission>(),
          count<OBVaultPermissions>(), count<OBStrovaneSettings>(), count<OBMaxMindSettings>()})
        EXPECT_EQ(n, 1);
    const auto back = wait(CloudCache::getSystemSettings(std::nullopt));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->isEnabled, true);
}

} // namespace
} // namespace strovane::test
