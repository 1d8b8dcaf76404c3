#include "store/zorv/from_ob.h"

#include "model/connection/generated/root_connection.h"
#include "model/connection/generated/shared_setting.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"

#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

class ServerFromOBTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = obstore::Store::open(dir_.filePath("store"), getObjectBoxModel());
    }
    void TearDown() override { store_->close(); }

    // The row as the store gives it back after a put.
    template <class T> T stored(T row) {
        auto box = store_->box<T>();
        const qint64 id = box.put(row);
        return *box.get(id);
    }

    QTemporaryDir dir_;
    std::shared_ptr<obstore::Store> store_;
};

OBPartialConnectionModel nodeRow(const char* id, cm::ConnectionType type) {
    OBPartialConnectionModel row;
    row.connectionId = QString::fromLatin1(id);
    row.idString = row.connectionId;
    row.connectionType = positionOf(type);
    row.name = QStringLiteral("name of ") + row.connectionId;
    return row;
}

// A vault root with a folder holding an entry with two states, as the cache keeps it.
OBPartialConnectionModelCollection treeRow() {
    OBPartialConnectionModelCollection root;
    root.partialConnectionId = QStringLiteral("root");
    root.repositoryId = QStringLiteral("vault");
    root.connectionType = positionOf(cm::ConnectionType::Root);
    root.name = QStringLiteral("Vault");
    root.password = QStringLiteral("secret");
    root.isSensitiveDataLoaded = true;
    root.displayMode = positionOf(cm::ConnectionDisplayMode::Undocked);
    root.templateSearchPathMode = 2;
    root.customField1ValueSensitive = QStringLiteral("hidden");
    root.dataJson = QStringLiteral(R"({"a":[1,{"b":null}],"c":"d"})");
    root.permissionsJson = QStringLiteral(R"({"canView":true,"canEdit":false})");
    root.inheritedTagSourcesJson = QStringLiteral(R"({"tag":"folder"})");
    root.allTags = QStringList{"tag"};
    root.tagConfigurationMode = 2;
    root.offlineCreationDate = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 8));
    OBSummaryModel summary;
    summary.folderCount = 1;
    summary.allEntriesCount = 2;
    root.summaryModel.setTarget(summary);

    OBPartialConnectionModel folder = nodeRow("folder", cm::ConnectionType::Group);
    folder.data = QStringLiteral("null");
    OBPartialConnectionModel entry = nodeRow("entry", cm::ConnectionType::Credential);
    entry.connectionSubType = QStringLiteral("DomainUser");
    entry.attachmentCount = 3;
    entry.url = QStringLiteral("https://example.test");
    entry.iconCacheDomain = QString();
    entry.password = QStringLiteral("entry secret");
    OBConnectionStateInformationDetail checkout;
    checkout.userID = QStringLiteral("u1");
    checkout.connectionID = QStringLiteral("entry");
    checkout.comment = QStringLiteral("taken");
    OBConnectionStateInformationDetail running;
    running.state = 2;
    running.machineName = QStringLiteral("pc");
    entry.connectionStateInformationDetail.add(checkout);
    entry.connectionStateInformationDetail.add(running);
    folder.partialConnections.add(entry);
    root.partialConnections.add(folder);
    root.partialConnections.add(nodeRow("second", cm::ConnectionType::WebBrowser));
    return root;
}

TEST_F(ServerFromOBTest, StoredTreeComesBackWholeWithoutItsSecrets) {
    OBPartialConnectionModelCollection row = stored(treeRow());
    const PartialConnectionModelCollection c = partialConnectionModelCollectionFromOB(row);

    EXPECT_EQ(c.id, "root");
    EXPECT_EQ(c.repositoryId, "vault");
    EXPECT_EQ(c.connectionType, cm::ConnectionType::Root);
    EXPECT_EQ(c.displayMode, cm::ConnectionDisplayMode::Undocked);
    EXPECT_EQ(c.templateSearchPathMode, cm::TemplateSearchPathMode::List);
    EXPECT_EQ(c.customField1ValueSensitive, "hidden");
    ASSERT_EQ(c.data->size(), 2);
    EXPECT_EQ(c.data->begin()->first, "a");
    EXPECT_EQ(c.data->find("a")->text, R"([1,{"b":null}])");
    EXPECT_EQ(c.data->find("c")->text, R"("d")");
    ASSERT_TRUE(c.permissions);
    EXPECT_TRUE(c.permissions->canView);
    EXPECT_EQ(*c.inheritedTagSources->find("tag"), "folder");
    EXPECT_EQ(c.allTags, (QList<QString>{"tag"}));
    ASSERT_TRUE(c.root);
    EXPECT_EQ(c.root->tagConfigurationMode(), cm::TagConfigurationMode::CustomInherited);
    EXPECT_EQ(c.summaryModel->folderCount, 1);
    EXPECT_EQ(c.summaryModel->allEntriesCount, 2);
    EXPECT_EQ(c.offlineCreationDate->toIsoString(), "2026-03-04T05:06:07.008");
    // Kept by the cache, never brought back.
    EXPECT_FALSE(c.password || c.isSensitiveDataLoaded || c.supportSessionRecording || c.templateGroup);
    EXPECT_FALSE(c.connectionStateInformationDetail || c.statusDescriptor || c.customFieldEntities);

    ASSERT_EQ(c.partialConnections->size(), 2);
    const auto& folder = c.partialConnections->at(0);
    EXPECT_EQ(folder->id, "folder");
    EXPECT_EQ(folder->parentId, "root");
    EXPECT_TRUE(folder->isFolder());
    EXPECT_TRUE(folder->data && folder->data->isEmpty());
    EXPECT_EQ(c.partialConnections->at(1)->id, "second");
    ASSERT_EQ(folder->partialConnections->size(), 1);
    const auto& entry = folder->partialConnections->at(0);
    EXPECT_EQ(entry->parentId, "folder");
    EXPECT_EQ(entry->attachmentCount, 3);
    EXPECT_EQ(entry->url, "https://example.test");
    EXPECT_FALSE(entry->iconCacheDomain); // stored empty: no value
    EXPECT_FALSE(entry->password);
    EXPECT_TRUE(entry->partialConnections->isEmpty());
    ASSERT_EQ(entry->connectionStateInformationDetail->size(), 2);
    const auto& states = *entry->connectionStateInformationDetail;
    EXPECT_EQ(states[0]->state, ConnectionStateType::CheckOut); // no stored position: the first member
    EXPECT_EQ(states[0]->comment, "taken");
    EXPECT_EQ(states[1]->state, ConnectionStateType::Running);
    EXPECT_EQ(states[1]->machineName, "pc");
    EXPECT_TRUE(entry->isCheckedOutByCurrentUser("u1"));
    EXPECT_FALSE(entry->summaryModel || entry->metaInformationData || entry->permissions || entry->root);
    EXPECT_TRUE(folder->containsOrIsTypeMinusSubType({}));
}

TEST_F(ServerFromOBTest, BareStoredRootIsExpiredWithZeroSummaryAndNoPermissions) {
    OBPartialConnectionModelCollection bare;
    bare.partialConnectionId = QStringLiteral("r");
    OBPartialConnectionModelCollection row = stored(bare);
    const PartialConnectionModelCollection c = partialConnectionModelCollectionFromOB(row);
    EXPECT_EQ(toUtcMicroseconds(*c.offlineCreationDate), 0);
    EXPECT_FALSE(c.offlineCreationDate->isUtc());
    ASSERT_TRUE(c.summaryModel);
    EXPECT_EQ(c.summaryModel->sessionCount, 0);
    EXPECT_EQ(c.summaryModel->allEntriesCount, 0);
    EXPECT_TRUE(c.data && c.data->isEmpty());
    EXPECT_FALSE(c.permissions || c.inheritedTagSources || c.root || c.allTags);
    EXPECT_TRUE(c.partialConnections && c.partialConnections->isEmpty());
    EXPECT_EQ(c.connectionType, cm::ConnectionType::Undefined);
}

TEST_F(ServerFromOBTest, BadStoredValuesFailTheWholeTree) {
    using Spoil = std::function<void(OBPartialConnectionModelCollection&)>;
    const struct {
        const char* what;
        Spoil spoil;
    } cases[] = {
        {"root type past the end",
         [](auto& r) {
             r.connectionType = 9999;
         }},
        {"negative position",
         [](auto& r) {
             r.sealState = -1;
         }},
        {"tag mode 3",
         [](auto& r) {
             r.tagConfigurationMode = 3;
         }},
        {"data not an object",
         [](auto& r) {
             r.dataJson = QStringLiteral("[1]");
         }},
        {"data not JSON",
         [](auto& r) {
             r.dataJson = QStringLiteral("{oops");
         }},
        {"permissions not an object",
         [](auto& r) {
             r.permissionsJson = QStringLiteral("5");
         }},
        {"permission of the wrong type",
         [](auto& r) {
             r.permissionsJson = QStringLiteral(R"({"canView":1})");
         }},
        {"tag source not text",
         [](auto& r) {
             r.inheritedTagSourcesJson = QStringLiteral(R"({"t":1})");
         }},
        {"grandchild display mode",
         [](auto& r) {
             r.partialConnections.at(0).partialConnections.at(0).displayMode = 5;
         }},
        {"grandchild data",
         [](auto& r) {
             r.partialConnections.at(0).partialConnections.at(0).data = QStringLiteral("\"text\"");
         }},
        {"state position",
         [](auto& r) {
             r.partialConnections.at(0).partialConnections.at(0).connectionStateInformationDetail.at(1).state = 3;
         }},
    };
    for (const auto& c : cases) {
        OBPartialConnectionModelCollection row = stored(treeRow());
        c.spoil(row);
        EXPECT_THROW(partialConnectionModelCollectionFromOB(row), ReadError) << c.what;
    }
}

TEST_F(ServerFromOBTest, VaultComesBackWithItsSettings) {
    OBZorvVault row;
    row.vaultId = QStringLiteral("v1");
    row.name = QStringLiteral("Ops");
    row.isAllowedOffline = false;
    row.sortPriority = 4;
    row.masterPassword = QStringLiteral("mp");
    row.recentlyViewedDate = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
    OBRepositorySettings settings;
    settings.vaultType = 2;
    settings.vaultContentType = positionOf(cm::VaultContentType::PAM);
    settings.vaultOwnerUsersAndRolesIDs = QStringList{"me"};
    settings.version = 3;
    row.repositorySettings.setTarget(settings);
    OBZorvVault back = stored(row);
    const auto v = zorvVaultFromOB(back);
    EXPECT_EQ(v->id, "v1");
    EXPECT_EQ(v->name, "Ops");
    EXPECT_FALSE(v->isAllowedOffline);
    EXPECT_EQ(v->sortPriority, 4);
    EXPECT_EQ(v->masterPassword, "mp");
    EXPECT_EQ(v->creationDate, ""); // the cache's empty text stays empty text
    EXPECT_FALSE(v->offlineEntriesLoaded);
    EXPECT_EQ(v->recentlyViewedDate->toIsoString(), "2026-01-02T03:04:05.000Z");
    ASSERT_TRUE(v->repositorySettings);
    EXPECT_EQ(v->repositorySettings->vaultContentType, cm::VaultContentType::PAM);
    EXPECT_EQ(v->repositorySettings->vaultOwnerUsersAndRolesIDs, (QList<QString>{"me"}));
    EXPECT_EQ(v->repositorySettings->version, 3);
    EXPECT_FALSE(v->repositorySettings->quickAddEntries);
    EXPECT_TRUE(v->isPamVault());

    OBZorvVault plain;
    plain.vaultId = QStringLiteral("v2");
    OBZorvVault plainBack = stored(plain);
    EXPECT_FALSE(zorvVaultFromOB(plainBack)->repositorySettings);

    OBRepositorySettings bad;
    bad.vaultContentType = 6;
    EXPECT_THROW(repositorySettingsFromOB(bad), ReadError);
}

TEST_F(ServerFromOBTest, UserComesBackWithItsRowsAndWithoutUncachedValues) {
    OBUserEntity row;
    row.userId = QStringLiteral("u1");
    row.display = QStringLiteral("Ann");
    row.roles = QStringList{"r"};
    OBUserAccountEntity account;
    account.accountId = QStringLiteral("a1");
    account.email = QStringLiteral("ann@example.test");
    account.hasPrivateVault = true;
    row.userAccount.setTarget(account);
    OBUserProfileEntity profile;
    profile.userProfileId = QStringLiteral("p1");
    profile.fullName = QStringLiteral("  ");
    profile.firstName = QStringLiteral("Ann");
    profile.lastName = QStringLiteral("Lee");
    OBSharedSetting s1;
    s1.name = QStringLiteral("n1");
    s1.value = QStringLiteral("v1");
    OBSharedSetting s2;
    s2.name = QStringLiteral("n2");
    profile.sharedSettingEntities.add(s1);
    profile.sharedSettingEntities.add(s2);
    row.userProfile.setTarget(profile);
    OBUserSecurityEntity security;
    security.userSecurityEntityId = QStringLiteral("s1");
    security.isAdministrator = true;
    security.hasUserVaultAccess = true;
    OBCustomSecurity custom;
    custom.strovaneOfflineMode = 0;
    custom.offlineMode = 2;
    security.customSecurity.setTarget(custom);
    row.userSecurity.setTarget(security);

    OBUserEntity back = stored(row);
    const auto u = userEntityFromOB(back);
    EXPECT_EQ(u->id, "u1");
    EXPECT_EQ(u->display, "Ann");
    EXPECT_EQ(u->roles, (QList<QString>{"r"}));
    EXPECT_EQ(u->allRepositoryIds, QList<QString>());
    EXPECT_FALSE(u->unknownProperties);
    EXPECT_EQ(u->userAccount->id, "a1");
    EXPECT_EQ(u->userAccount->email, "ann@example.test");
    EXPECT_EQ(u->userAccount->hasPrivateVault, true);
    EXPECT_FALSE(u->userAccount->passwordFormat || u->userAccount->twoFactorInfo);
    EXPECT_EQ(u->userProfile->getNonNullName(), "Ann Lee");
    EXPECT_FALSE(u->userProfile->sharedSettings);
    ASSERT_EQ(u->userProfile->sharedSettingList->size(), 2);
    EXPECT_EQ(u->userProfile->sharedSettingList->at(0)->name(), "n1");
    EXPECT_EQ(u->userProfile->sharedSettingList->at(0)->value(), "v1");
    EXPECT_EQ(u->userProfile->sharedSettingList->at(1)->name(), "n2");
    EXPECT_EQ(u->userSecurity->id, "s1");
    EXPECT_EQ(u->userSecurity->isAdministrator, true);
    EXPECT_FALSE(u->userSecurity->deleteSQLLogin || u->userSecurity->customSecurity || u->userSecurity->tags);
    ASSERT_TRUE(u->userSecurity->customSecurityEntity);
    const CustomSecurity& cs = *u->userSecurity->customSecurityEntity;
    EXPECT_EQ(cs.strovaneOfflineMode, 0);
    EXPECT_EQ(cs.offlineMode, 2);
    EXPECT_EQ(cs.hasUserVaultAccess, cm::DefaultBoolean::Default);
    EXPECT_FALSE(cs.tlsOption);

    // A user row whose related rows are missing keeps records without values.
    OBUserEntity lone;
    lone.userId = QStringLiteral("u2");
    OBUserEntity loneBack = stored(lone);
    const auto l = userEntityFromOB(loneBack);
    ASSERT_TRUE(l->userAccount && l->userProfile && l->userSecurity);
    EXPECT_FALSE(l->userSecurity->isEnabled);
}

TEST_F(ServerFromOBTest, AccountInfoTakesItsIdsFromTheirOwnColumns) {
    OBZorvAccountInfoEntity row;
    row.accountInfoId = QStringLiteral("acc");
    row.userId = QStringLiteral("user");
    row.workPhone = QStringLiteral("123");
    row.authenticationType = 2;
    row.usageProfile = 1;
    row.isAdmin = true;
    OBZorvAccountInfoEntity back = stored(row);
    const ZorvAccountInfoEntity a = zorvAccountInfoEntityFromOB(back);
    EXPECT_EQ(a.id, "acc");
    EXPECT_EQ(a.userId, "user");
    EXPECT_EQ(a.workPhone, "123");
    EXPECT_EQ(a.authenticationType, 2);
    EXPECT_EQ(a.usageProfile, 1);
    EXPECT_TRUE(a.isAdmin);
}

TEST_F(ServerFromOBTest, DataSourceSettingsAlwaysCarryTheClipboardRecord) {
    OBDataSourceSettings row;
    row.dbid = QStringLiteral("db");
    row.offlineModeExpiration = 0;
    row.excludedTypes = QStringList{"t"};
    row.forceClearClipboard = true;
    row.forceClearClipboardDelay = 12;
    row.forbiddenPasswordUsage = 3;
    row.passwordComplexityUsage = std::nullopt;
    row.passwordConfigurationTemplatesJson = QStringLiteral(R"([{"name":"a","length":20},7,{"name":"b"}])");
    OBUserInfoTemplate t;
    t.usageProfile = 4;
    t.hasUserVaultAccess = false;
    row.userTemplates.add(t);
    OBDataSourceSettings back = stored(row);
    const DataSourceSettings s = dataSourceSettingsFromOB(back);
    EXPECT_EQ(s.dbid, "db");
    EXPECT_EQ(s.offlineModeExpiration, 0);
    EXPECT_EQ(s.excludedTypes, (QList<QString>{"t"}));
    ASSERT_TRUE(s.strovaneClipboardSettings);
    EXPECT_TRUE(s.strovaneClipboardSettings->forceClearClipboard);
    EXPECT_EQ(s.strovaneClipboardSettings->forceClearClipboardDelay, 12);
    EXPECT_EQ(s.forbiddenPasswordUsage, cm::ForbiddenPasswordUsage::Inherited);
    EXPECT_FALSE(s.passwordComplexityUsage || s.dashboardConfigurationMode);
    EXPECT_EQ(s.webBrowserExtensionMode, 0);
    EXPECT_FALSE(s.quorlenSendRegion || s.maxFileSizeByte);
    ASSERT_EQ(s.userTemplatesArray->size(), 1);
    EXPECT_EQ(s.userTemplatesArray->at(0).usageProfile, 4);
    EXPECT_FALSE(s.userTemplatesArray->at(0).hasUserVaultAccess);
    ASSERT_EQ(s.passwordConfigurationTemplates->size(), 2);
    EXPECT_EQ(s.passwordConfigurationTemplates->at(0).length, 20);
    EXPECT_EQ(s.passwordConfigurationTemplates->at(1).name, "b");

    row.dashboardConfigurationMode = 3;
    EXPECT_THROW(dataSourceSettingsFromOB(row), ReadError);
}

TEST(ServerPasswordTemplatesTest, OnlyAStoredListGivesTemplates) {
    EXPECT_FALSE(decodePasswordConfigurationTemplates(std::nullopt));
    EXPECT_FALSE(decodePasswordConfigurationTemplates(QString()));
    EXPECT_FALSE(decodePasswordConfigurationTemplates(QStringLiteral("{}")));
    EXPECT_FALSE(decodePasswordConfigurationTemplates(QStringLiteral("not json")));
    EXPECT_EQ(decodePasswordConfigurationTemplates(QStringLiteral("[]"))->size(), 0);
}

} // namespace
} // namespace strovane::zorv
