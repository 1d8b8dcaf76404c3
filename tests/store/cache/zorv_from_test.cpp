#include "store/cache/zorv_from.h"

#include "core/crypto/crypto_utils.h"
#include "model/connection/generated/root_connection.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_query_fields.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace strovane::cache {
namespace {

using namespace zorv;

class ZorvFromTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        store_ = obstore::Store::open(dir_.filePath("store"), getObjectBoxModel());
        key_ = QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
    }
    void TearDown() override { store_->close(); }
    template <class T> qint64 count() { return store_->box<T>().count(); }
    template <class T> T putAndRead(T row) {
        auto box = store_->box<T>();
        const qint64 id = box.put(row);
        return *box.get(id);
    }

    QTemporaryDir dir_;
    std::shared_ptr<obstore::Store> store_;
    ZorvKey key_;
};

std::shared_ptr<PartialConnectionModel> node(const QString& id, QList<std::shared_ptr<PartialConnectionModel>> kids) {
    auto n = std::make_shared<PartialConnectionModel>();
    n->id = id;
    n->name = id;
    n->repositoryId = QStringLiteral("v1");
    if (!kids.isEmpty())
        n->partialConnections = kids;
    return n;
}

TEST_F(ZorvFromTest, TreeNodesLinkToTheirParentsAtEveryLevel) {
    auto leaf = node("leaf", {});
    auto folder = node("folder", {node("child", {leaf})});
    auto top = node("top", {folder});
    auto row = obPartialConnectionModelFrom(*top, key_);
    auto box = store_->box<OBPartialConnectionModel>();
    box.put(*row);

    EXPECT_EQ(count<OBPartialConnectionModel>(), 4);
    EXPECT_EQ(count<OBPartialConnectionMetaInformationData>(), 4); // one per node, also without meta information
    auto byId = [&](const char* id) {
        return *box.query(OBPartialConnectionModel_::connectionId.equals(QString::fromLatin1(id))).build().findFirst();
    };
    OBPartialConnectionModel storedTop = byId("top");
    OBPartialConnectionModel storedFolder = byId("folder");
    OBPartialConnectionModel storedChild = byId("child");
    OBPartialConnectionModel storedLeaf = byId("leaf");
    EXPECT_EQ(storedTop.parent.targetId(), 0);
    EXPECT_EQ(storedFolder.parent.targetId(), storedTop.id);
    EXPECT_EQ(storedChild.parent.targetId(), storedFolder.id);
    EXPECT_EQ(storedLeaf.parent.targetId(), storedChild.id);
    ASSERT_EQ(storedTop.partialConnections.size(), 1);
    EXPECT_EQ(storedTop.partialConnections.at(0).connectionId, "folder");
    EXPECT_FALSE(storedLeaf.metaInformationData.target()->vendorLinkUsername);
    EXPECT_EQ(storedLeaf.idString, "leaf");
}

TEST_F(ZorvFromTest, NodeKeepsNoPasswordAndEncryptsSensitiveCustomFields) {
    PartialConnectionModel n;
    n.id = QStringLiteral("n");
    n.password = QStringLiteral("node-password");
    n.customField1Value = QStringLiteral("shown");
    n.customField1ValueSensitive = QStringLiteral("hidden-1");
    n.customField5ValueSensitive = QStringLiteral("hidden-5");

    struct Case {
        const char* name;
        ZorvKey key;
    };
    for (const Case& c : {Case{"with key", key_}, Case{"without key", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        auto row = obPartialConnectionModelFrom(n, c.key);
        EXPECT_EQ(row->password, "");
        EXPECT_EQ(row->customField1Value, "shown");
        EXPECT_NE(row->customField1ValueSensitive, "hidden-1");
        EXPECT_EQ(row->customField2ValueSensitive, ""); // nothing to hide
        const QString back1 = decryptCachedSecret(row->customField1ValueSensitive.value_or(QString()), key_);
        const QString back5 = decryptCachedSecret(row->customField5ValueSensitive.value_or(QString()), key_);
        EXPECT_EQ(back1, c.key ? "hidden-1" : "");
        EXPECT_EQ(back5, c.key ? "hidden-5" : "");
    }
}

TEST_F(ZorvFromTest, NodeStoresEnumerationPositionsAndOptionalTexts) {
    PartialConnectionModel n;
    n.id = QStringLiteral("n");
    auto root = std::make_shared<cm::RootConnection>();
    root->setTagConfigurationMode(cm::TagConfigurationMode::CustomInherited);
    n.root = root;
    auto running = std::make_shared<ConnectionStateInformationDetail>();
    running->state = ConnectionStateType::Running;
    running->comment = QStringLiteral("busy");
    n.connectionStateInformationDetail = QList<std::shared_ptr<ConnectionStateInformationDetail>>{running};
    n.summaryModel = std::make_shared<SummaryModel>();
    n.summaryModel->folderCount = 3;

    auto row = obPartialConnectionModelFrom(n, key_);
    auto box = store_->box<OBPartialConnectionModel>();
    const qint64 id = box.put(*row);
    OBPartialConnectionModel stored = *box.get(id);
    EXPECT_EQ(stored.tagConfigurationMode, 2);
    EXPECT_FALSE(stored.data); // a node without data stores no data text
    ASSERT_EQ(stored.connectionStateInformationDetail.size(), 1);
    EXPECT_EQ(stored.connectionStateInformationDetail.at(0).state, 2);
    EXPECT_EQ(stored.connectionStateInformationDetail.at(0).comment, "busy");
    EXPECT_EQ(stored.summaryModel.target()->folderCount, 3);
    EXPECT_EQ(stored.summaryModel.target()->vpnCount, 0);

    n.root.reset();
    n.summaryModel.reset();
    auto bare = obPartialConnectionModelFrom(n, key_);
    EXPECT_FALSE(bare->tagConfigurationMode);
    EXPECT_FALSE(bare->summaryModel.hasTarget());
}

TEST_F(ZorvFromTest, AbsentServerPartsTakeTheirDefaults) {
    const OBRepositorySettings settings = obRepositorySettingsFrom(nullptr);
    EXPECT_EQ(settings.version, 1);
    EXPECT_TRUE(settings.vaultOwnerUsersAndRoles.isEmpty());
    EXPECT_EQ(settings.sortPriority, 0);

    const OBCustomSecurity custom = obCustomSecurityFrom(nullptr);
    EXPECT_EQ(custom.offlineMode, 3);
    EXPECT_EQ(custom.strovaneOfflineMode, 3);
    EXPECT_TRUE(custom.allowDragAndDrop);
    EXPECT_EQ(custom.timeBasedUsageDays, 1);

    const OBUserSecurityEntity security = obUserSecurityEntityFrom(UserSecurityEntity(), key_);
    for (bool flag :
         {security.hasAccessAndroidYELGO, security.hasAccessCli, security.hasAccessIOSYELGO, security.hasAccessSkiplane,
          security.hasAccessLinuxYELGO, security.hasAccessMacYELGO, security.hasAccessYELGO,
          security.hasAccessScripting, security.hasUserVaultAccess, security.hasAccessWeb, security.hasAccessBrisklet,
          security.hasAccessWindowsYELGO, security.hasAccessStrovane, security.isEnabled})
        EXPECT_TRUE(flag);
    EXPECT_FALSE(security.isAdministrator);

    ZorvVault vault;
    OBZorvVault vaultRow = putAndRead(obZorvVaultFrom(vault));
    EXPECT_EQ(vaultRow.vaultId, "");
    EXPECT_TRUE(vaultRow.isAllowedOffline);
    EXPECT_EQ(vaultRow.repositorySettings.target()->version, 1);
}

TEST_F(ZorvFromTest, AccountAndSecurityKeysAreStoredEncrypted) {
    UserAccountEntity account;
    account.id = QStringLiteral("acc");
    account.password = QStringLiteral("account-password");
    account.securityKey = QStringLiteral("account-key");
    UserSecurityEntity security;
    security.securityKey = QStringLiteral("security-key");

    const OBUserAccountEntity stored = putAndRead(obUserAccountEntityFrom(&account, key_));
    EXPECT_EQ(stored.accountId, "acc");
    EXPECT_FALSE(stored.password.contains("account-password"));
    EXPECT_EQ(decryptCachedSecret(stored.password, key_), "account-password");
    EXPECT_EQ(decryptCachedSecret(stored.securityKey, key_), "account-key");
    const OBUserSecurityEntity securityRow = obUserSecurityEntityFrom(security, key_);
    EXPECT_EQ(decryptCachedSecret(securityRow.securityKey, key_), "security-key");

    const OBUserAccountEntity withoutKey = obUserAccountEntityFrom(&account, std::nullopt);
    EXPECT_EQ(withoutKey.password, "");
    EXPECT_EQ(withoutKey.securityKey, "");
    EXPECT_EQ(obUserSecurityEntityFrom(security, std::nullopt).securityKey, "");
}

TEST_F(ZorvFromTest, ProfileMakesOneSharedSettingRowPerSetting) {
    UserProfileEntity profile;
    profile.id = QStringLiteral("p");
    auto first = std::make_shared<cm::SharedSetting>();
    first->setName(QStringLiteral("theme"));
    first->setValue(QStringLiteral("dark"));
    profile.sharedSettingList = QList<std::shared_ptr<cm::SharedSetting>>{first, std::make_shared<cm::SharedSetting>()};
    OBUserProfileEntity stored = putAndRead(obUserProfileEntityFrom(&profile));
    ASSERT_EQ(stored.sharedSettingEntities.size(), 2);
    EXPECT_EQ(stored.sharedSettingEntities.at(0).value, "dark");
    EXPECT_EQ(stored.sharedSettingEntities.at(1).name, "");
}

TEST_F(ZorvFromTest, DataSourceSettingsDefaultsAndPasswordConfigurations) {
    DataSourceSettings settings;
    settings.dbid = QStringLiteral("db");
    settings.userTemplatesArray = QList<UserInfoTemplate>{UserInfoTemplate(), UserInfoTemplate()};
    OBDataSourceSettings stored = putAndRead(obDataSourceSettingsFrom(settings));
    EXPECT_FALSE(stored.forceClearClipboard);
    EXPECT_EQ(stored.forceClearClipboardDelay, 30);
    EXPECT_EQ(stored.forceDefaultStatus, "");
    EXPECT_FALSE(stored.passwordConfigurationTemplatesJson);
    EXPECT_EQ(stored.userTemplates.size(), 2);

    EXPECT_FALSE(encodePasswordConfigurationTemplates(QList<PasswordConfiguration>()));
    const auto encoded = encodePasswordConfigurationTemplates(QList<PasswordConfiguration>{PasswordConfiguration()});
    ASSERT_TRUE(encoded);
    EXPECT_TRUE(encoded->startsWith('['));
    EXPECT_EQ(decodePasswordConfigurationTemplates(encoded)->size(), 1);

    struct Case {
        const char* text;
        std::optional<int> configurations;
    };
    for (const Case& c :
         {Case{"[1, {}]", 1}, Case{"{}", std::nullopt}, Case{"", std::nullopt}, Case{"not json", std::nullopt}}) {
        const auto decoded = decodePasswordConfigurationTemplates(QString::fromLatin1(c.text));
        EXPECT_EQ(decoded ? std::optional<int>(int(decoded->size())) : std::nullopt, c.configurations) << c.text;
    }
}

} // namespace
} // namespace strovane::cache
