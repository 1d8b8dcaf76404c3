#include "model/business/cloud_enums.h"
#include "model/business/generated/all_records.h"
#include "model/business/generated/enums/app_actions.h"
#include "model/business/generated/enums/vandry_platform.h"
#include "support/json_keys.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using test::keysOf;

template <class T> T read(const char* json) {
    return T::fromJson(QByteArrayView(json));
}

constexpr qint64 kSecond = 1000000;
const qint64 kNow = QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch() * 1000;

DateTime utcAt(qint64 offsetSeconds) {
    return DateTime(kNow + offsetSeconds * kSecond, true);
}

TEST(CloudVaultTest, DefaultsKeysAndPredicates) {
    const Vault v = read<Vault>("{}");
    EXPECT_EQ(v.name, "");
    EXPECT_EQ(v.type, 1);
    EXPECT_EQ(v.state, 0);
    EXPECT_EQ(v.version, 1);
    EXPECT_EQ(v.vaultContentType, cm::VaultContentType::Default);
    EXPECT_FALSE(v.vaultPermissions || v.audit || v.pamConfigurations || v.vaultTransactionStates);
    EXPECT_TRUE(v.isOfflineEligible());
    const QStringList keys = keysOf(v.toJsonText());
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(keys.first(), "id");
    EXPECT_EQ(keys.last(), "vaultTransactionStates");
    EXPECT_FALSE(keys.contains("isLoading") || keys.contains("offlineEntriesLoaded"));
    EXPECT_TRUE(v.toJsonText().contains(R"("vaultContentType":0)"));

    struct Case {
        const char* json;
        bool eligible;
    };
    const Case cases[] = {
        {R"({"isAllowedOffline":false,"type":1})", false},
        {R"({"isAllowedOffline":true,"vaultContentType":5})", true},
        {R"({"type":2})", false},
        {R"({"vaultContentType":5})", false},
        {R"({"type":0,"vaultContentType":3})", true},
        {R"({"type":3})", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read<Vault>(c.json).isOfflineEligible(), c.eligible) << c.json;
    EXPECT_THROW(read<Vault>(R"({"vaultContentType":6})"), ReadError);
    EXPECT_THROW(read<Vault>(R"({"name":1})"), ReadError);

    User user;
    user.vaultId = QStringLiteral("v1");
    EXPECT_TRUE(read<Vault>(R"({"id":"v1","type":0})").isOwnUserVault(&user));
    EXPECT_FALSE(read<Vault>(R"({"id":"v1","type":1})").isOwnUserVault(&user));
    EXPECT_FALSE(read<Vault>(R"({"id":"v1","type":0})").isOwnUserVault(nullptr));
    EXPECT_TRUE(read<Vault>(R"({"id":"00000000-0000-0000-0000-000000910ba1"})").isSystemVault());
    EXPECT_FALSE(v.isSystemVault());
}

TEST(CloudAccessRequestTest, WritersFollowTheirOwnPolicies) {
    VaultAccessRequest request;
    request.vaultId = QStringLiteral("v");
    request.vaultPermissionRole = VaultPermissionRole();
    request.approverId = QStringLiteral("a");
    request.requesterMessage = QStringLiteral("please");
    EXPECT_EQ(keysOf(request.toJsonText()),
              (QStringList{"approverId", "requesterMessage", "vaultId", "vaultPermissionRole"}));
    VaultAccessRequest bare;
    bare.vaultId = QStringLiteral("v");
    EXPECT_EQ(bare.toJsonText(), R"({"vaultId":"v","vaultPermissionRole":null})");
    EXPECT_EQ(read<VaultAccessRequest>(R"({"status":2.0})").status, 2);

    const auto empty = TemporaryAccessRequest();
    EXPECT_EQ(keysOf(empty.toJsonText()).size(), 19);
    EXPECT_FALSE(empty.toJsonText().contains(":\""));
    const auto pending = read<TemporaryAccessRequest>(
        R"({"temporaryAccessRequestStatus":2,"startTime":"2025-01-01T10:00:00Z","linkedEntriesIds":["a"]})");
    EXPECT_EQ(pending.temporaryAccessRequestStatus, TemporaryAccessRequestStatus::Pending);
    EXPECT_TRUE(pending.toJsonText().contains(R"("startTime":"2025-01-01T10:00:00.000Z")"));
    EXPECT_TRUE(pending.toJsonText().contains(R"("temporaryAccessRequestStatus":2)"));
    try {
        read<TemporaryAccessRequest>(R"({"temporaryAccessRequestStatus":6})");
        FAIL();
    } catch (const ReadError& e) {
        EXPECT_EQ(e.kind(), ReadError::Kind::Argument);
        EXPECT_EQ(e.message(), "`6` is not one of the supported values: 0, 1, 2, 3, 4, 5");
    }
    EXPECT_THROW(read<TemporaryAccessRequest>(R"({"linkedEntriesIds":[1]})"), ReadError);
    const auto history = read<TemporaryAccessStatusHistory>(R"({"auditStamp":{"b":1, "a":[true]}})");
    EXPECT_EQ(history.toJsonText(), R"({"id":null,"status":null,"auditStamp":{"b":1,"a":[true]}})");
}

TEST(CloudUserTest, ReadersDefaultsAndWrittenKeys) {
    const User u = read<User>(R"({"vaultId":"v","gravatarUrl":"g","settings":{},"userKey":"k"})");
    EXPECT_EQ(u.isOrganizationMember, false);
    EXPECT_EQ(u.userVaultState, 0);
    EXPECT_FALSE(u.deleted);
    const QByteArray written = u.toJsonText();
    EXPECT_EQ(keysOf(written).size(), 14);
    EXPECT_FALSE(written.contains("vaultId") || written.contains("gravatarUrl") || written.contains("settings"));

    const auto settings = read<UserSettings>("{}");
    EXPECT_EQ(settings.theme, 0);
    EXPECT_EQ(settings.entryViewMode, 2);
    EXPECT_EQ(settings.lastReleaseNotesVersionSeen, "");
    EXPECT_EQ(settings.firstLogin, false);

    const auto user = read<AuthenticatedUser>(
        R"({"id":"u","groups":[{"id":"g","userIds":["u",null]}],"systemPermission":{"releaseLock":true}})");
    const auto back = AuthenticatedUser::fromJson(QByteArrayView(user.toJsonText()));
    EXPECT_EQ(back.groups, user.groups);
    EXPECT_EQ(back.systemPermission, user.systemPermission);
    EXPECT_THROW(read<AuthenticatedUser>(R"({"groups":[null]})"), ReadError);

    SystemSettings owned = read<SystemSettings>(R"({"audit":{"createdBy":"u"}})");
    EXPECT_TRUE(user.isVandryOwner(owned));
    EXPECT_FALSE(user.isVandryOwner(read<SystemSettings>("{}")));

    const auto provision = read<OpheltUserProvisionResponse>(R"({"userId":"u","pubkey":"p"})");
    EXPECT_EQ(provision.pubKey, "p");
    EXPECT_EQ(provision.toString(), "User id: u pubKey: p");
    EXPECT_EQ(provision.toJsonText(), R"({"userId":"u","pubkey":"p"})");
}

TEST(CloudSystemSettingsTest, DefaultsEnumerationsAndWrittenKeys) {
    const auto s = read<SystemSettings>(R"({"inactivityLogoutTime":12.9,"fix_VY_2755":true})");
    EXPECT_EQ(s.inactivityLogoutTime, 12);
    EXPECT_EQ(s.fixVY2755, true);
    EXPECT_EQ(s.usageProfile, 1);
    EXPECT_EQ(s.tagConfigurationMode, cm::TagConfigurationMode::Default);
    const QStringList keys = keysOf(read<SystemSettings>("{}").toJsonText());
    EXPECT_EQ(keys.size(), 65);
    EXPECT_FALSE(keys.contains("defaultCheckoutMode"));
    EXPECT_EQ(keys.last(), "hasBetaOktaSCIMAccess");
    EXPECT_TRUE(read<SystemSettings>("{}").toJsonText().contains(R"("tagConfigurationMode":0)"));

    EXPECT_EQ(read<SystemSettings>(R"({"defaultCheckoutMode":7})").defaultCheckoutMode, cm::CheckOutMode::Root);
    EXPECT_EQ(read<SystemSettings>(R"({"forbiddenPasswordUsage":3})").forbiddenPasswordUsage,
              cm::ForbiddenPasswordUsage::Inherited);
    struct Failure {
        const char* json;
        ReadError::Kind kind;
    };
    const Failure failures[] = {
        {R"({"defaultCheckoutMode":8})", ReadError::Kind::Argument},
        {R"({"defaultCheckoutCommentMode":-1})", ReadError::Kind::Argument},
        {R"({"forbiddenPasswordUsage":4})", ReadError::Kind::Argument},
        {R"({"tagConfigurationMode":"1"})", ReadError::Kind::Argument},
        {R"({"networkFilters":[{"type":3}]})", ReadError::Kind::Argument},
        {R"({"webhooks":[{"events":[1]}]})", ReadError::Kind::Type},
        {R"({"pamConfigurations":{"pamAllowCheckoutOwnerAsApprover":true}})", ReadError::Kind::Type},
        {R"({"deletedOn":"not a date"})", ReadError::Kind::Format},
    };
    for (const Failure& f : failures) {
        try {
            read<SystemSettings>(f.json);
            ADD_FAILURE() << f.json;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), f.kind) << f.json;
        }
    }
    EXPECT_EQ(read<OfflineSettings>("{}").expirationDays, 7);
    EXPECT_EQ(read<OfflineSettings>(R"({"expirationDays":30.5})").expirationDays, 30);
    const auto filter = read<NetworkFilter>(R"({"type":null})");
    EXPECT_FALSE(filter.type);
    EXPECT_TRUE(filter.toJsonText().endsWith(R"("type":null})"));
    EXPECT_TRUE(PamConfigurations().toJsonText().startsWith(R"({"heartbeat":null,)"));
    const auto strovane = read<StrovaneSettings>(R"({"quorlenSendRegion":1})");
    EXPECT_EQ(strovane.quorlenSendRegion, QuorlenSendRegion::eu);
    EXPECT_EQ(strovane.forceAutoLockDuration, 30);
    EXPECT_THROW(read<StrovaneSettings>(R"({"quorlenSendRegion":3})"), ReadError);
}

TEST(CloudSystemSettingsTest, EmergencyKeyRemindersOnAGivenClock) {
    auto settings = [](std::optional<qint64> nextInSeconds, const char* key) {
        SystemSettings s;
        s.encryptedEmergencyKey = QString::fromLatin1(key);
        if (nextInSeconds) {
            VandryNotification n;
            n.nextEmergencyKeyNotification = utcAt(*nextInSeconds);
            s.vandryNotification = n;
        }
        return s;
    };
    const qint64 day = 86400;
    EXPECT_TRUE(settings(10 * day, "temporary").isEncryptedEmergencyKeyTemporaryHalfDueAt(kNow));
    EXPECT_FALSE(settings(16 * day, "temporary").isEncryptedEmergencyKeyTemporaryHalfDueAt(kNow));
    EXPECT_FALSE(settings(-1, "temporary").isEncryptedEmergencyKeyTemporaryHalfDueAt(kNow));
    EXPECT_TRUE(settings(-1, "temporary").isNextEmergencyKeyNotificationDueAt(kNow));
    EXPECT_FALSE(settings(10 * day, "Temporary").isEncryptedEmergencyKeyTemporaryHalfDueAt(kNow));
    EXPECT_FALSE(settings(301, "x").isNextEmergencyKeyNotificationDueAt(kNow));
    EXPECT_TRUE(settings(299, "x").isNextEmergencyKeyNotificationDueAt(kNow));
    EXPECT_TRUE(settings(std::nullopt, "x").isNextEmergencyKeyNotificationDueAt(kNow));
    EXPECT_FALSE(settings(std::nullopt, "temporary").isEncryptedEmergencyKeyTemporaryHalfDueAt(kNow));
}

TEST(CloudEntryRecordsTest, CheckoutsLogsMessagesAndRequests) {
    CheckoutRecord c;
    EXPECT_FALSE(c.isExpiredAt(kNow));
    c.expirationDate = utcAt(0);
    EXPECT_TRUE(c.isExpiredAt(kNow));
    c.expirationDate = utcAt(1);
    EXPECT_FALSE(c.isExpiredAt(kNow));

    CopyRequest copy;
    EXPECT_TRUE(copy.isSameVault());
    copy.sourceVaultId = QStringLiteral("a");
    EXPECT_FALSE(copy.isSameVault());
    copy.destinationVaultId = QStringLiteral("a");
    EXPECT_TRUE(copy.isSameVault());
    EXPECT_EQ(keysOf(MoveRequest().toJsonText()).size(), 4);

    const Log log = read<Log>(R"({"arguments":[null,"x"],"sessionId":"{0000-1234567890ab}"})");
    EXPECT_EQ(log.arguments->size(), 2);
    EXPECT_FALSE(log.arguments->at(0));
    EXPECT_TRUE(log.toJsonText().startsWith(R"({"arguments":[null,"x"],)"));
    EXPECT_EQ(log.sessionIdFormatted(), "#7890ab");
    EXPECT_EQ(Log().sessionIdFormatted(), "");
    EXPECT_THROW(read<Log>(R"({"arguments":[1]})"), ReadError);

    EXPECT_EQ(PortableEntry().toJsonText(), R"({"entry":null,"sourceEntryId":null,"sourceVaultId":null})");

    const Message m = read<Message>("{}");
    EXPECT_EQ(keysOf(m.toJsonText()).size(), 16);
    const Message withEntries = read<Message>(R"({"entries":[null,{"sourceEntryId":"s"}]})");
    EXPECT_EQ(withEntries.entries->size(), 2);
    EXPECT_TRUE(withEntries.toJsonText().contains(R"("entries":[null,{"entry":null,"sourceEntryId":"s")"));
    EXPECT_THROW(read<Message>(R"({"toUserIdsInfo":["a",2]})"), ReadError);

    EmergencyKey key;
    key.encryptedEmergencyKey = QStringLiteral("e");
    key.isTemporary = true;
    key.clearValue = QStringLiteral("c");
    EXPECT_EQ(keysOf(key.toJsonText()), (QStringList{"encryptedEmergencyKey", "isTemporary", "clearValue"}));
    EXPECT_EQ(EmergencyKeyDownloadRequest().toJsonText(), "{}");

    const auto t = read<PasswordTemplate>("{}");
    EXPECT_EQ(t.minPasswordLength, 0);
    EXPECT_EQ(t.digitCharUsage, false);
    EXPECT_FALSE(t.isTrusted);
    EXPECT_EQ(keysOf(t.toJsonText()).size(), 20);
    const auto p = read<PassphraseGeneratorConfiguration>(R"({"passphraseLength":7.9})");
    EXPECT_EQ(p.passphraseLength, 7);
    EXPECT_EQ(read<PassphraseGeneratorConfiguration>("{}").toJsonText(),
              R"({"passphraseAppendNumber":0,"passphraseCapitalizeFirstLetter":0,"passphraseDictionary":0,)"
              R"("linkedDictionaryId":"5ec83fd8-3e08-443d-bd95-b4f5edf123c2","passphraseAppendNumberFrequency":0,)"
              R"("passphraseLength":5,"passphraseMaxLength":0,"wordSeperator":"-","passphraseAppendSpecialChar":0,)"
              R"("passphraseAppendSpecialCharFrequency":0,"passphraseSpecialChar":""})");
}

TEST(CloudEntryStateTest, CheckoutPredicates) {
    const EntryState read0 = read<EntryState>("{}");
    ASSERT_TRUE(read0.activeCheckouts);
    EXPECT_TRUE(read0.activeCheckouts->isEmpty());
    EXPECT_EQ(keysOf(read0.toJsonText()).size(), 17);
    EXPECT_TRUE(read0.toJsonText().endsWith(R"("activeCheckouts":[]})"));
    EXPECT_FALSE(EntryState().activeCheckouts);

    EntryState s;
    s.isCheckedOut = true;
    EXPECT_TRUE(s.isExpiredCheckoutAt(kNow));
    CheckoutRecord open;
    open.userId = QStringLiteral("u1");
    CheckoutRecord expired;
    expired.userId = QStringLiteral("u2");
    expired.expirationDate = utcAt(-1);
    s.activeCheckouts = QList<CheckoutRecord>{open, expired};
    s.checkoutAudit = Audit();
    s.checkoutAudit->modifiedBy = QStringLiteral("u2");
    EXPECT_FALSE(s.isExpiredCheckoutAt(kNow));
    EXPECT_TRUE(s.isCheckedOutByUserAt(QStringLiteral("u1"), kNow));
    EXPECT_FALSE(s.isCheckedOutByUserAt(QStringLiteral("u2"), kNow));
    EXPECT_FALSE(s.isCheckedOutByUserAt(std::nullopt, kNow));
    s.activeCheckouts = QList<CheckoutRecord>{};
    EXPECT_TRUE(s.isCheckedOutByUserAt(QStringLiteral("u2"), kNow));
    s.expirationDate = utcAt(60);
    EXPECT_FALSE(s.isExpiredCheckoutAt(kNow));
    EXPECT_THROW(read<EntryState>(R"({"activeCheckouts":[5]})"), ReadError);
}

TEST(CloudAccountRecordsTest, RegionsAccessesAndConfigurations) {
    EXPECT_EQ(read<Region>(R"({"vandryServerUrl":"https://vandryv3eu.example.net"})").regionCode(), "eu");
    EXPECT_FALSE(read<Region>("{}").getButlerCreateUrl(false));
    const auto url = read<Region>(R"({"vandryServerUrl":"https://vandryv3eu.example.net"})").getButlerCreateUrl(true);
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->startsWith("https://eu."));
    EXPECT_TRUE(url->endsWith("/api/butler/create"));

    const auto access = read<VandryAccess>(R"({"createdOn":null,"version":3.0})");
    EXPECT_FALSE(access.createdOn);
    EXPECT_EQ(access.version, 3);
    EXPECT_TRUE(access.toJsonText().contains(R"("createdOn":"")"));
    EXPECT_EQ(read<VandryAccess>("{}").version, 2);
    const auto dated = read<VandryAccess>(R"({"createdOn":"/Date(1700000000000)/"})");
    EXPECT_TRUE(dated.toJsonText().contains(R"("createdOn":"2023-11-14 22:13:20.000Z")"));

    const auto config = read<ServerConfigurations>("{}");
    EXPECT_FALSE(config.forcePromptLogin || config.forceSSOLogin || config.showShowMigrationSuccessDialog);
    EXPECT_FALSE(config.integration || config.oidc || config.strovane || config.inactivityLogoutTime);
    EXPECT_EQ(keysOf(config.toJsonText()).size(), 18);

    const auto created = read<VandryButlerCreateResponse>("{}");
    EXPECT_FALSE(created.isRestore || created.isSubdomainLess);
    EXPECT_EQ(keysOf(created.toJsonText()).size(), 13);
    EXPECT_TRUE(created.toString().startsWith("VandryButlerCreateResponse(vandryId: null, administratorEmail: "));

    const auto states = read<TransactionStates>(R"({"vaults":{"a":{"tick":12.0},"b":{}}})");
    EXPECT_EQ(states.vaults->size(), 2);
    EXPECT_EQ(states.vaults->find("a")->tick, 12);
    EXPECT_EQ(read<TransactionStates>("{}").toJsonText(), R"({"vaults":null,"system":null})");
    EXPECT_THROW(read<DomainQualityScore>(R"({"name":"a","qualityScore":1})"), ReadError);
    EXPECT_EQ(read<DomainQualityScore>(R"({"name":"a","brandName":"b","qualityScore":0.5})").qualityScore, 0.5);
    PayloadOptions options;
    EXPECT_TRUE(options.toJsonText().contains(R"("viewLimit":null)"));
}

TEST(CloudEnumerationsTest, NamesHelpersAndDropDown) {
    EXPECT_FALSE(quorlenSendRegionFromName("EU"));
    EXPECT_EQ(quorlenSendRegionFromName("eu"), QuorlenSendRegion::eu);
    EXPECT_EQ(cm::text(static_cast<VandryPlatform>(2)), "VandryPlatform.Yelgoline");
    EXPECT_EQ(cm::text(AppActions::delete_), "AppActions.delete");
    const QList<DropdownValue> hooks = KeyboardHookHelper::getDropdownValues();
    ASSERT_EQ(hooks.size(), 3);
    EXPECT_EQ(hooks[0].name, "lblOnTheLocalComputer");
    EXPECT_EQ(hooks[2].value, "2");
    EXPECT_EQ(PasswordQualityEstimatorHelper::getIntValue(PasswordQualityEstimator::none), 0);
    EXPECT_EQ(PasswordQualityEstimatorHelper::getIntValue(PasswordQualityEstimator::perfect), 8);
    EXPECT_EQ(PasswordQualityEstimatorHelper::getStringValue(PasswordQualityEstimator::none), "");
    EXPECT_EQ(PasswordQualityEstimatorHelper::getStringValue(PasswordQualityEstimator::good), "lblGood");
}

} // namespace
} // namespace strovane::biz

#include "model/business/shell_records.h"

namespace strovane::biz {
namespace {

class FakeAttachmentEditor : public AttachmentEditorState {
public:
    explicit FakeAttachmentEditor(int v) : v_(v) {}
    bool equals(const EditorState& o) const override {
        auto* other = dynamic_cast<const FakeAttachmentEditor*>(&o);
        return other && other->v_ == v_;
    }
    size_t hash() const override { return size_t(v_); }
    QString toString() const override { return QStringLiteral("Editor(%1)").arg(v_); }

private:
    int v_;
};

TEST(ShellRecordsTest, FlowDataAndTabsCompareAsValues) {
    EXPECT_EQ(ZorvFlowData().toString(),
              "ZorvFlowData(serverUrl: null, enteredUrl: null, useWindowsAuthentication: null)");
    EXPECT_EQ(ZorvFlowData(), ZorvFlowData());
    EXPECT_EQ(qHash(ZorvFlowData()), qHash(ZorvFlowData()));
    ZorvFlowData no{QStringLiteral("u"), QStringLiteral("u"), false};
    ZorvFlowData yes = no;
    yes.useWindowsAuthentication = true;
    ZorvFlowData unset = no;
    unset.useWindowsAuthentication = std::nullopt;
    EXPECT_NE(no, yes);
    EXPECT_NE(no, unset);

    auto item = std::make_shared<TabBarItem>(TabBarItem{QStringLiteral("Vault"), QStringLiteral("t"), false});
    SpaceTab a{QStringLiteral("t"),
               TabType::Attachment,
               item,
               1,
               std::nullopt,
               std::make_shared<FakeAttachmentEditor>(3),
               nullptr};
    SpaceTab b = a;
    b.attachmentEditor = std::make_shared<FakeAttachmentEditor>(3);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.tabData = std::make_shared<TabBarItem>(*item);
    EXPECT_NE(a, b); // a distinct item with the same content
    SpaceTab none = a;
    none.attachmentEditor = nullptr;
    EXPECT_NE(a, none);
    EXPECT_TRUE(a.toString().contains(", closable: null, "));
    EXPECT_TRUE(a.toString().startsWith("SpaceTab(id: t, type: TabType.Attachment, "));
}

} // namespace
} // namespace strovane::biz
