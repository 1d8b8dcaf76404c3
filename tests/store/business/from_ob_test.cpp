#include "store/business/from_ob.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

class FromOBTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = obstore::Store::open(dir_.filePath("store"), getObjectBoxModel());
    }
    void TearDown() override { store_->close(); }

    template <class T> T roundTrip(T object) {
        auto box = store_->box<T>();
        const qint64 id = box.put(object);
        return *box.get(id);
    }

    QTemporaryDir dir_;
    std::shared_ptr<obstore::Store> store_;
};

TEST_F(FromOBTest, EntryComesBackWithPlaceholdersAndTheEpochDate) {
    OBEntry row;
    row.entryId = QStringLiteral("e1");
    row.attachments = QStringList{"a1"};
    row.metadata.target()->name = QStringLiteral("n");
    row.metadata.target()->type = 4;
    row.aggregatedUserPermissions.target()->viewEntries = true;
    OBExpireBool grant;
    grant.expireInMinutes = 5;
    grant.value = true;
    row.aggregatedUserTemporaryPermissions.target()->editEntries.setTarget(grant);

    OBEntry stored = roundTrip(row);
    const Entry e = entryFromOB(stored);
    EXPECT_EQ(e.id, "e1");
    EXPECT_EQ(e.data, ""); // absent texts come back empty, as the cache stores them
    EXPECT_EQ(e.vaultId, "");
    EXPECT_EQ(e.attachments, (QList<QString>{"a1"}));
    ASSERT_TRUE(e.metadata);
    EXPECT_TRUE(e.isRootEntry());
    EXPECT_EQ(e.metadata->vaultVersion, 0);
    EXPECT_FALSE(e.metadata->permissions);
    ASSERT_TRUE(e.audit);
    EXPECT_FALSE(e.audit->createdBy);
    EXPECT_EQ(e.aggregatedUserPermissions->viewEntries, true);
    EXPECT_EQ(e.aggregatedUserPermissions->viewRecordings, false);
    EXPECT_EQ(e.aggregatedUserPermissions->editSessionRecordingConfiguration, false);
    ASSERT_TRUE(e.aggregatedUserTemporaryPermissions->editEntries);
    EXPECT_EQ(e.aggregatedUserTemporaryPermissions->editEntries->expireInMinutes, 5);
    EXPECT_EQ(e.aggregatedUserTemporaryPermissions->editEntries->value, true);
    EXPECT_EQ(e.aggregatedUserTemporaryPermissions->viewEntries, ExpireBool());
    EXPECT_FALSE(e.aggregatedUserTemporaryPermissions->viewRecordings);
    ASSERT_TRUE(e.offlineCreationDate);
    EXPECT_EQ(toUtcMicroseconds(*e.offlineCreationDate), 0);
}

TEST_F(FromOBTest, VaultTablesKeepRolesAndSkipEmptyAssignments) {
    OBVault row;
    row.vaultId = QStringLiteral("v");
    row.vaultContentType = 5;
    row.offlineEntriesLoaded = true;
    OBVaultPermissions table;
    OBVaultPermissionAssignment withRole;
    withRole.key = QStringLiteral("u1");
    OBVaultPermissionRole role;
    role.roleId = QStringLiteral("r");
    role.forceCheckin = true;
    role.approveCheckout = true;
    role.viewEntries = true;
    withRole.role.setTarget(role);
    OBVaultPermissionAssignment empty;
    empty.key = QStringLiteral("u2");
    table.users.add(withRole);
    table.users.add(empty);
    row.vaultPermissions.setTarget(table);
    row.aggregatedUserPermissions.setTarget(OBVaultPermission());
    row.audit.setTarget(OBAudit());
    row.pamConfigurations.setTarget(OBPAMVaultConfigurations());
    row.vaultTransactionStates.setTarget(OBVaultTransactionState());

    OBVault stored = roundTrip(row);
    const Vault v = vaultFromOB(stored);
    EXPECT_EQ(v.vaultContentType, cm::VaultContentType::PAM);
    EXPECT_TRUE(v.offlineEntriesLoaded);
    EXPECT_FALSE(v.isLoading);
    ASSERT_TRUE(v.vaultPermissions && v.vaultPermissions->users && v.vaultPermissions->groups);
    EXPECT_EQ(v.vaultPermissions->users->size(), 1);
    EXPECT_TRUE(v.vaultPermissions->groups->isEmpty());
    const auto& r = **v.vaultPermissions->users->find("u1");
    EXPECT_TRUE(r.forceCheckin && r.approveCheckout && r.viewEntries);
    EXPECT_FALSE(r.viewVault);
    EXPECT_EQ(v.aggregatedUserPermissions, VaultPermission::empty());
    EXPECT_EQ(v.pamConfigurations->usePasswordTemplateFromProvider, false);
    EXPECT_TRUE(v.audit && v.vaultTransactionStates);

    // A stored position outside the enumeration fails this conversion only.
    OBVault bad;
    bad.vaultContentType = 9;
    EXPECT_THROW(vaultFromOB(bad), ReadError);
}

TEST_F(FromOBTest, SystemSettingsAndUsers) {
    OBSystemSettings row;
    row.systemSettingsId = QStringLiteral("s");
    row.usageProfile = 3;
    row.fixZT2755 = true;
    row.forbiddenPasswordUsage = 3;
    OBStrovaneSettings strovane;
    strovane.forceClearClipboard = true;
    strovane.forceClearClipboardDelay = 45;
    row.strovaneSettings.setTarget(strovane);
    OBSystemPermissions permissions;
    OBSystemPermissionAssignment noTarget;
    noTarget.key = QStringLiteral("g");
    permissions.groups.add(noTarget);
    row.systemPermissions.setTarget(permissions);

    OBSystemSettings stored = roundTrip(row);
    const SystemSettings s = systemSettingsFromOB(stored);
    EXPECT_EQ(s.id, "s");
    EXPECT_EQ(s.usageProfile, 3);
    EXPECT_EQ(s.fixVY2755, true);
    EXPECT_EQ(s.forbiddenPasswordUsage, cm::ForbiddenPasswordUsage::Inherited);
    EXPECT_FALSE(s.defaultCheckoutMode);
    EXPECT_EQ(s.tagConfigurationMode, cm::TagConfigurationMode::Default);
    EXPECT_FALSE(s.networkFilters || s.webhooks);
    ASSERT_TRUE(s.strovaneSettings && s.strovaneSettings->clipboardSettings);
    EXPECT_EQ(s.strovaneSettings->clipboardSettings->forceClearClipboardDelay, 45);
    EXPECT_FALSE(s.strovaneSettings->quorlenSendRegion);
    ASSERT_TRUE(s.systemPermissions && s.systemPermissions->users);
    EXPECT_TRUE(s.systemPermissions->users->isEmpty());
    EXPECT_EQ(*s.systemPermissions->groups->find("g"), SystemPermission());

    OBAuthenticatedUser user;
    user.userId = QStringLiteral("u");
    user.vaultId = QStringLiteral("v");
    OBGroup group;
    group.groupId = QStringLiteral("g");
    group.userIds = QStringList{"u"};
    user.groups.add(group);
    OBSystemPermission admin;
    admin.releaseLock = true;
    user.systemPermission.setTarget(admin);
    OBAuthenticatedUser storedUser = roundTrip(user);
    const AuthenticatedUser u = authenticatedUserFromOB(storedUser);
    EXPECT_EQ(u.id, "u");
    ASSERT_EQ(u.groups->size(), 1);
    EXPECT_EQ(u.groups->at(0).id, "g");
    EXPECT_TRUE(u.systemPermission->releaseLock);
    EXPECT_FALSE(u.settings);
}

} // namespace
} // namespace strovane::biz
