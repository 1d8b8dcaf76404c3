#include "store/cache/cloud_from.h"

#include "store/business/from_ob.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane::cache {
namespace {

using namespace biz;

class CloudFromTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = obstore::Store::open(dir_.filePath("store"), getObjectBoxModel());
    }
    void TearDown() override { store_->close(); }

    // Puts the converted row the way the caches do and reads it back from the store.
    template <class T> T putAndRead(T row) {
        auto box = store_->box<T>();
        const qint64 id = box.put(row);
        return *box.get(id);
    }
    template <class T> qint64 count() { return store_->box<T>().count(); }

    QTemporaryDir dir_;
    std::shared_ptr<obstore::Store> store_;
};

Entry fullEntry() {
    Entry e;
    e.id = QStringLiteral("e1");
    e.vaultId = QStringLiteral("v1");
    e.data = QStringLiteral("cipher");
    e.attachments = QList<QString>{"a1", "a2"};
    e.version = QStringLiteral("3");
    Audit audit;
    audit.createdBy = QStringLiteral("creator");
    audit.modifiedOn = 77;
    e.audit = audit;
    EntryMetaData m;
    m.name = QStringLiteral("Router");
    m.parentId = QStringLiteral("folder");
    m.type = 2;
    EntryPermissions permissions;
    EntryPermissionRole admin;
    admin.roleId = QStringLiteral("admin");
    admin.editEntries = true;
    EntryPermissionRole reader;
    reader.roleId = QStringLiteral("reader");
    reader.viewEntries = true;
    permissions.users = OrderedMap<EntryPermissionRole>();
    permissions.users->insert(QStringLiteral("u2"), admin);
    permissions.users->insert(QStringLiteral("u1"), reader);
    permissions.groups = OrderedMap<EntryPermissionRole>();
    permissions.groups->insert(QStringLiteral("g1"), reader);
    m.permissions = permissions;
    e.metadata = m;
    EntryPermission effective;
    effective.viewPassword = true;
    effective.viewRecordings = true;
    e.aggregatedUserPermissions = effective;
    EntryTemporaryPermission temporary;
    ExpireBool grant;
    grant.expireInMinutes = 9;
    grant.value = true;
    temporary.viewPassword = grant;
    e.aggregatedUserTemporaryPermissions = temporary;
    e.offlineCreationDate = fromQDateTime(QDateTime::fromMSecsSinceEpoch(1'700'000'000'123));
    return e;
}

TEST_F(CloudFromTest, EntryRoundTripsThroughTheStoreWithOneRowPerPart) {
    OBEntry stored = putAndRead(obEntryFrom(fullEntry()));
    const Entry back = entryFromOB(stored);
    EXPECT_EQ(back.id, "e1");
    EXPECT_EQ(back.vaultId, "v1");
    EXPECT_EQ(back.data, "cipher");
    EXPECT_EQ(back.attachments, (QList<QString>{"a1", "a2"}));
    EXPECT_EQ(back.version, "3");
    EXPECT_EQ(back.audit->createdBy, "creator");
    EXPECT_EQ(back.audit->modifiedOn, 77);
    EXPECT_EQ(back.metadata->name, "Router");
    EXPECT_EQ(back.metadata->parentId, "folder");
    EXPECT_EQ(back.aggregatedUserPermissions->viewPassword, true);
    // Not cached: comes back false.
    EXPECT_EQ(back.aggregatedUserPermissions->viewRecordings, false);
    EXPECT_EQ(back.aggregatedUserTemporaryPermissions->viewPassword->expireInMinutes, 9);
    EXPECT_EQ(toUtcMicroseconds(*back.offlineCreationDate), 1'700'000'000'123'000);

    // The role assignments keep their map order and their link to the one container row.
    OBEntryPermissions* container = stored.metadata.target()->permissions.target();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->users.size(), 2);
    EXPECT_EQ(container->users.at(0).key, "u2");
    EXPECT_EQ(container->users.at(0).permissionRole.target()->roleId, "admin");
    EXPECT_TRUE(container->users.at(0).permissionRole.target()->editEntries);
    EXPECT_EQ(container->users.at(0).permissionsUser.targetId(), container->id);
    EXPECT_EQ(container->users.at(0).permissionsGroup.targetId(), 0);
    ASSERT_EQ(container->groups.size(), 1);
    EXPECT_EQ(container->groups.at(0).permissionsGroup.targetId(), container->id);
    EXPECT_EQ(count<OBEntryPermissions>(), 1);
    EXPECT_EQ(count<OBEntryPermissionAssignment>(), 3);
    EXPECT_EQ(count<OBEntryPermissionRole>(), 3);
    // Every one of the nineteen temporary grants gets a row, also those the model left out.
    EXPECT_EQ(count<OBExpireBool>(), 19);
    OBExpireBool* recordings = stored.aggregatedUserTemporaryPermissions.target()->viewRecordings.target();
    ASSERT_NE(recordings, nullptr);
    EXPECT_EQ(recordings->expireInMinutes, 0);
    EXPECT_FALSE(recordings->value);
}

TEST_F(CloudFromTest, EntryWithoutPermissionsLeavesThoseLinksEmpty) {
    Entry e = fullEntry();
    e.aggregatedUserPermissions = std::nullopt;
    e.aggregatedUserTemporaryPermissions = std::nullopt;
    e.metadata->permissions = std::nullopt;
    const OBEntry row = obEntryFrom(e);
    EXPECT_FALSE(row.aggregatedUserPermissions.hasTarget());
    EXPECT_FALSE(row.aggregatedUserTemporaryPermissions.hasTarget());
    // Metadata always gets a container, without assignments.
    ASSERT_TRUE(row.metadata.targetObject()->permissions.hasTargetObject());
    EXPECT_EQ(OBEntry().aggregatedUserPermissions.hasTarget(), true);
}

TEST_F(CloudFromTest, EntryWithoutAuditOrMetadataCannotBeCached) {
    for (int missing = 0; missing < 2; ++missing) {
        Entry e = fullEntry();
        if (missing == 0)
            e.audit = std::nullopt;
        else
            e.metadata = std::nullopt;
        EXPECT_THROW(obEntryFrom(e), IncompleteEntryError) << missing;
    }
}

TEST_F(CloudFromTest, DecryptedEntryCachesItsOwnVersionNumber) {
    DecryptedEntry d;
    static_cast<Entry&>(d) = fullEntry();
    d.version = 12;
    EXPECT_EQ(obEntryFrom(d).version, "12");
}

TEST_F(CloudFromTest, SecondEntryWithTheSameIdReplacesTheFirst) {
    Entry e = fullEntry();
    putAndRead(obEntryFrom(e));
    e.data = QStringLiteral("second");
    putAndRead(obEntryFrom(e));
    auto all = store_->box<OBEntry>().getAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].data, "second");
}

TEST_F(CloudFromTest, BareVaultGetsDefaultsAndFiveRelatedRows) {
    Vault bare;
    OBVault stored = putAndRead(obVaultFrom(bare));
    EXPECT_EQ(stored.vaultId, "");
    EXPECT_EQ(stored.name, "");
    EXPECT_EQ(stored.type, 1);
    EXPECT_EQ(stored.version, 1);
    EXPECT_EQ(stored.state, 0);
    EXPECT_EQ(stored.sortPriority, 0);
    EXPECT_FALSE(stored.isAllowedOffline);
    for (qint64 n : {count<OBVaultPermissions>(), count<OBVaultPermission>(), count<OBAudit>(),
                     count<OBPAMVaultConfigurations>(), count<OBVaultTransactionState>()})
        EXPECT_EQ(n, 1);
    EXPECT_FALSE(stored.vaultTransactionStates.target()->tick);
    EXPECT_FALSE(stored.pamConfigurations.target()->usePasswordTemplateFromProvider);
    const Vault back = vaultFromOB(stored);
    EXPECT_FALSE(back.isAllowedOffline);
    EXPECT_EQ(back.aggregatedUserPermissions->viewVault, false);
}

TEST_F(CloudFromTest, VaultKeepsRolesContentTypeAndTransactionState) {
    Vault v;
    v.id = QStringLiteral("v1");
    v.vaultContentType = cm::VaultContentType::PAM;
    v.isAllowedOffline = true;
    VaultPermissions permissions;
    permissions.users = OrderedMap<std::optional<VaultPermissionRole>>();
    VaultPermissionRole role;
    role.roleId = QStringLiteral("r");
    role.viewVault = true;
    permissions.users->insert(QStringLiteral("nobody"), std::nullopt);
    permissions.users->insert(QStringLiteral("u1"), role);
    v.vaultPermissions = permissions;
    VaultTransactionState state;
    state.vaultId = QStringLiteral("v1");
    state.id = QStringLiteral("t");
    state.tick = 42;
    v.vaultTransactionStates = state;

    OBVault stored = putAndRead(obVaultFrom(v));
    EXPECT_EQ(stored.vaultContentType, 5);
    OBVaultPermissions* table = stored.vaultPermissions.target();
    ASSERT_EQ(table->users.size(), 1); // the entry without a role makes no assignment
    OBVaultPermissionRole* storedRole = table->users.at(0).role.target();
    EXPECT_EQ(storedRole->manageVault, false); // a converted role never stores none
    EXPECT_EQ(storedRole->viewVault, true);
    const Vault back = vaultFromOB(stored);
    EXPECT_EQ(back.vaultContentType, cm::VaultContentType::PAM);
    EXPECT_EQ(back.isAllowedOffline, true);
    EXPECT_EQ(back.vaultTransactionStates->id, "t");
    EXPECT_EQ(back.vaultTransactionStates->tick, 42);
    ASSERT_TRUE(back.vaultPermissions->users->find("u1"));
    EXPECT_EQ((*back.vaultPermissions->users->find("u1"))->viewVault, true);
}

TEST_F(CloudFromTest, BareSystemSettingsTakeTheCacheDefaults) {
    SystemSettings s;
    s.defaultCheckoutMode = cm::CheckOutMode::Root;
    MaxMindSettings maxMind;
    maxMind.accountId = QStringLiteral("acct");
    maxMind.licenseKey = QStringLiteral("secret-licence");
    maxMind.enabled = true;
    s.maxMindSettings = maxMind;
    s.networkFilters = QList<NetworkFilter>{NetworkFilter()};
    OBSystemSettings stored = putAndRead(obSystemSettingsFrom(s));
    EXPECT_EQ(stored.systemSettingsId, "");
    EXPECT_TRUE(stored.quorlenSendEnabled);
    EXPECT_EQ(stored.defaultCheckoutMode, 7);
    EXPECT_FALSE(stored.defaultCheckoutCommentMode);
    EXPECT_EQ(stored.offlineSettings.target()->expirationDays, 7);
    const OBStrovaneSettings* enforced = stored.strovaneSettings.target();
    EXPECT_EQ(enforced->forceClearClipboard, false);
    EXPECT_EQ(enforced->forceClearClipboardDelay, 30);
    EXPECT_EQ(enforced->forceAutoLockDuration, 30);
    EXPECT_EQ(stored.vandryNotification.target()->lastEmergencyKeyValidation.toMSecsSinceEpoch(), 0);
    EXPECT_EQ(stored.maxMindSettings.target()->accountId, "acct");
    EXPECT_FALSE(stored.maxMindSettings.target()->licenseKey);
    EXPECT_EQ(stored.pamConfigurations.target()->heartbeat.target()->mode, 0);

    const SystemSettings back = systemSettingsFromOB(stored);
    EXPECT_EQ(back.defaultCheckoutMode, cm::CheckOutMode::Root);
    EXPECT_FALSE(back.networkFilters);
    EXPECT_FALSE(back.webhooks);
    EXPECT_FALSE(back.maxMindSettings->licenseKey);
    EXPECT_EQ(back.maxMindSettings->enabled, true);
    EXPECT_EQ(back.offlineSettings->expirationDays, 7);
}

TEST_F(CloudFromTest, SystemPermissionsKeepUsersAndGroupsInMapOrder) {
    SystemSettings s;
    s.id = QStringLiteral("org");
    SystemPermissions permissions;
    SystemPermission admin;
    admin.addVaults = true;
    permissions.users = OrderedMap<SystemPermission>();
    permissions.users->insert(QStringLiteral("u2"), admin);
    permissions.users->insert(QStringLiteral("u1"), SystemPermission());
    permissions.groups = OrderedMap<SystemPermission>();
    permissions.groups->insert(QStringLiteral("g"), admin);
    s.systemPermissions = permissions;
    OBSystemSettings stored = putAndRead(obSystemSettingsFrom(s));
    EXPECT_EQ(count<OBSystemPermissions>(), 1);
    EXPECT_EQ(count<OBSystemPermissionAssignment>(), 3);
    const SystemSettings back = systemSettingsFromOB(stored);
    ASSERT_EQ(back.systemPermissions->users->size(), 2);
    EXPECT_EQ(back.systemPermissions->users->begin()->first, "u2");
    EXPECT_TRUE(back.systemPermissions->users->begin()->second.addVaults);
    EXPECT_TRUE(back.systemPermissions->groups->find("g")->addVaults);
}

TEST_F(CloudFromTest, BareUserStoresEmptyTextsAllFalsePermissionAndNoSettings) {
    AuthenticatedUser u;
    OBAuthenticatedUser stored = putAndRead(obAuthenticatedUserFrom(u));
    for (const QString& text :
         {stored.userId, stored.name, stored.email, stored.gravatarUrl, stored.locale, stored.vaultId, stored.userKey})
        EXPECT_EQ(text, "");
    EXPECT_EQ(stored.settings.targetId(), 0);
    const AuthenticatedUser back = authenticatedUserFromOB(stored);
    ASSERT_TRUE(back.systemPermission);
    EXPECT_EQ(*back.systemPermission, SystemPermission());
    EXPECT_FALSE(back.settings);
}

TEST_F(CloudFromTest, UserKeepsGroupOrderAndDropsAbsentFavouriteIds) {
    AuthenticatedUser u;
    u.id = QStringLiteral("me");
    u.canAccessOffline = true;
    QList<Group> groups;
    for (const char* id : {"A", "B", "C"}) {
        Group g;
        g.id = QString::fromLatin1(id);
        g.userIds = cm::TextList{QStringLiteral("me"), std::nullopt};
        groups.append(g);
    }
    u.groups = groups;
    UserSettings settings;
    settings.favoriteVaultIds = cm::TextList{QStringLiteral("v1"), std::nullopt, QStringLiteral("v2")};
    u.settings = settings;
    OBAuthenticatedUser stored = putAndRead(obAuthenticatedUserFrom(u));
    const AuthenticatedUser back = authenticatedUserFromOB(stored);
    ASSERT_EQ(back.groups->size(), 3);
    EXPECT_EQ((*back.groups)[0].id, "A");
    EXPECT_EQ((*back.groups)[2].id, "C");
    EXPECT_EQ((*back.groups)[0].userIds, (cm::TextList{QStringLiteral("me")}));
    EXPECT_EQ(back.settings->favoriteVaultIds, (cm::TextList{QStringLiteral("v1"), QStringLiteral("v2")}));
    EXPECT_EQ(back.canAccessOffline, true);
}

TEST_F(CloudFromTest, SecondGroupWithTheSameIdReplacesTheFirst) {
    Group g;
    g.id = QStringLiteral("g");
    g.name = QStringLiteral("first");
    putAndRead(obGroupFrom(g));
    g.name = QStringLiteral("second");
    putAndRead(obGroupFrom(g));
    auto all = store_->box<OBGroup>().getAll();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].name, "second");
}

} // namespace
} // namespace strovane::cache
