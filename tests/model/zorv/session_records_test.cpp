#include "model/connection/generated/enums/connection_type.h"
#include "model/zorv/entry_status.h"
#include "model/zorv/entry_template.h"
#include "model/zorv/generated/all_records.h"
#include "model/zorv/next_action.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

using test::keysOf;

template <class T> T read(const char* json) {
    return T::fromJson(QByteArrayView(json));
}

ZorvEntryTemplateModel templateOf(const char* json) {
    return ZorvEntryTemplateModel::fromJson(QByteArrayView(json));
}

TEST(ServerEntryTemplateTest, TypeIsTakenOnlyFromAnIntegerAsSent) {
    const auto credential = static_cast<cm::ConnectionType>(enumMeta(cm::ConnectionType{}).codeAt(26));
    const struct {
        const char* json;
        cm::ConnectionType type;
    } cases[] = {
        {R"({"connectionType":26})", credential},
        {R"({"connectionType":"26"})", credential},
        {R"({"connectionType":" 0x1A "})", credential},
        {R"({"connectionType":"+26"})", credential},
        {R"({"connectionType":26.0})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":2.6e1})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":"26.0"})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":"abc"})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":true})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":[26]})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":null})", cm::ConnectionType::RDPConfigured},
        {R"({})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":99999999999999999999})", cm::ConnectionType::RDPConfigured},
        {R"({"connectionType":167})", cm::ConnectionType::Undefined},
        {R"({"connectionType":-1})", cm::ConnectionType::Undefined},
        {R"({"connectionType":"0"})", cm::ConnectionType::Undefined},
    };
    for (const auto& c : cases)
        EXPECT_EQ(templateOf(c.json).connectionType, c.type) << c.json;
}

TEST(ServerEntryTemplateTest, SubTypeFallsBackAndBadValuesFail) {
    EXPECT_EQ(templateOf(R"({"subType":"","masterSubType":"M"})").subType, "M");
    EXPECT_EQ(templateOf(R"({"subType":"S","masterSubType":"M"})").subType, "S");
    EXPECT_FALSE(templateOf(R"({"id":"i"})").subType);
    const auto t = templateOf(R"({"id":"i","name":"n","repository":"r","dataEntryType":3,"credentialType":-2})");
    EXPECT_EQ(t.id, "i");
    EXPECT_EQ(t.repository, "r");
    EXPECT_EQ(t.dataEntryType, 3);
    EXPECT_EQ(t.credentialType, -2);
    for (const char* bad :
         {R"({"subType":1})", R"({"masterSubType":false})", R"({"id":2})", R"({"webBrowserUrlMain":{}})",
          R"({"dataEntryType":"3"})", R"({"credentialType":2.0})", R"({"credentialType":99999999999999999999})"})
        EXPECT_THROW(templateOf(bad), ReadError) << bad;
}

TEST(ServerEntryTemplateTest, EffectiveSubTypeNamesCredentialAndDataEntryKinds) {
    const cm::EnumMeta& credentials = enumMeta(cm::CredentialResolverConnectionType{});
    const QString secondCredential = QString::fromLatin1(credentials.members[1]);
    const struct {
        const char* json;
        std::optional<QString> expected;
    } cases[] = {
        {R"({"connectionType":26,"credentialType":1})", secondCredential},
        {R"({"connectionType":26,"credentialType":0})", QStringLiteral("Default")},
        {R"({"connectionType":26,"credentialType":0,"subType":"Mine"})", QStringLiteral("Mine")},
        {R"({"connectionType":26,"credentialType":100000})", QStringLiteral("Default")},
        {R"({"connectionType":32,"dataEntryType":100000,"subType":"Own"})", QStringLiteral("Own")},
        {R"({"connectionType":1,"credentialType":1})", std::nullopt},
        {R"({"connectionType":1,"subType":""})", std::nullopt}, // an empty sub-type falls back to masterSubType
    };
    for (const auto& c : cases)
        EXPECT_EQ(templateOf(c.json).effectiveSubType(), c.expected) << c.json;
}

TEST(ServerNextActionTest, EveryCodeMapsToItsStep) {
    using S = ZorvOpenSessionNextStep;
    const struct {
        int code;
        std::optional<S> step;
    } cases[] = {
        {0, std::nullopt},
        {1, S::OPEN_SESSION},
        {2, S::CHECKOUT_ENTRY},
        {3, S::CHECKOUT_CREDENTIAL},
        {4, S::CHECKOUT_CREDENTIAL},
        {5, S::CHECKOUT_CREDENTIAL},
        {6, S::CHECKOUT_CREDENTIAL},
        {7, S::TEMPORARY_ACCESS_REQUEST_WAITING_APPROVAL},
        {8, S::TEMPORARY_ACCESS_REQUEST_CREATE},
        {9, S::PAM_MODULE_NOT_AVAILABLE},
        {10, S::PROMPT_CONNECTION},
        {11, S::PROMPT_PASSWORD_LIST},
        {12, S::ENTRY_CONNECTION_TYPE_NOT_AVAILABLE_PAM_BROKERING},
    };
    for (const auto& c : cases) {
        const QByteArray json = QStringLiteral(R"({"nextAction":%1,"credentialID":"cred"})").arg(c.code).toUtf8();
        const auto action = ZorvNextStepSessionAction::entryNextActionToOpenSessionNextStep(
            ZorvNextAction::fromJson(QByteArrayView(json)));
        ASSERT_EQ(action.has_value(), c.step.has_value()) << c.code;
        if (action) {
            EXPECT_EQ(action->nextStep, *c.step) << c.code;
            EXPECT_EQ(action->nextActionData.credentialID, "cred");
        }
    }
    EXPECT_FALSE(ZorvNextStepSessionAction::entryNextActionToOpenSessionNextStep(read<ZorvNextAction>("{}")));
    EXPECT_EQ(toString(S::GOTO_REPOSITORY), "ZorvOpenSessionNextStep.GOTO_REPOSITORY");
}

TEST(ServerNextActionTest, ReadsAndWritesEveryKey) {
    const auto a = read<ZorvNextAction>(R"({"nextAction":1,"checkoutDefaultTime":60.0,
        "approverList":[{"id":"u","fullName":"  ","username":"ann"}]})");
    EXPECT_EQ(a.checkoutDefaultTime, 60);
    EXPECT_EQ(a.approverList->at(0).getNonNullName(), "ann");
    EXPECT_FALSE(a.message || a.checkoutApprovalMode || a.credentialLabel);
    const QByteArray text = a.toJsonText();
    EXPECT_EQ(keysOf(text), (QStringList{"message", "nextAction", "checkoutApprovalMode", "checkoutDefaultTime",
                                         "checkoutReasonMode", "credentialID", "credentialLabel", "approverList"}));
    EXPECT_TRUE(text.contains(R"("nextAction":1,"checkoutApprovalMode":null)"));
    EXPECT_THROW(read<ZorvNextAction>(R"({"nextAction":13})"), ReadError);
    EXPECT_THROW(read<ZorvNextAction>(R"({"checkoutReasonMode":"1"})"), ReadError);
}

TEST(ServerPamCheckoutTest, EffectiveEndTimeAndElevation) {
    auto checkout = read<ZorvPamCheckout>(R"({"checkoutDateTime":"2026-01-01T10:00:00Z","duration":90})");
    EXPECT_EQ(checkout.effectiveEndTime()->toIsoString(), "2026-01-01T11:30:00.000Z");
    checkout.requestEndTime = cm::DateTime::parse(u"2026-02-01T00:00:00Z");
    EXPECT_EQ(checkout.effectiveEndTime(), checkout.requestEndTime);
    EXPECT_FALSE(
        read<ZorvPamCheckout>(R"({"checkoutDateTime":"2026-01-01T10:00:00Z","duration":0})").effectiveEndTime());
    EXPECT_FALSE(read<ZorvPamCheckout>(R"({"checkoutDateTime":"2026-01-01T10:00:00Z"})").effectiveEndTime());

    const struct {
        const char* json;
        bool asks;
    } cases[] = {
        {R"({"credentialType":2,"jitElevationSettings":{"isSudoAccessRequested":true}})", true},
        {R"({"credentialType":2,"jitElevationSettings":{"isSudoAccessRequested":"true"}})", false},
        {R"({"credentialType":3,"jitElevationSettings":{}})", false},
        {R"({"credentialType":3,"jitElevationSettings":{"groupsRequested":[]}})", false},
        {R"({"credentialType":8,"jitElevationSettings":{"groupsRequested":[{"name":"g"}]}})", true},
        {R"({"credentialType":6,"jitElevationSettings":{"groupsRequested":[{"name":"g"}]}})", false},
        {R"({"jitElevationSettings":{"isSudoAccessRequested":true}})", false},
        {R"({"credentialType":2})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read<ZorvPamCheckout>(c.json).hasJitElevationRequested(), c.asks) << c.json;

    // A directory settings record, as the screens store it, answers as its JSON does.
    ZorvPamAdCheckoutJitElevationSettings settings;
    settings.groupsRequested.append(read<PamAdDomainGroup>(R"({"name":"admins","sid":"S-1"})"));
    ZorvPamCheckout withRecord;
    withRecord.credentialType = 3;
    withRecord.jitElevationSettings = cm::RawJson{settings.toJsonText()};
    EXPECT_TRUE(withRecord.hasJitElevationRequested());

    ZorvPamCheckout clone = checkout;
    clone.status = PamCheckoutStatus::Ended;
    EXPECT_NE(checkout.status, clone.status);
}

TEST(ServerPamRecordsTest, DefaultsAndWrittenKeys) {
    const auto extension = read<ZorvPamCheckoutExtension>("{}");
    EXPECT_EQ(extension.approverMessage, "");
    EXPECT_FALSE(extension.status);
    EXPECT_EQ(keysOf(extension.toJsonText()).size(), 19); // mfaToken only when set
    ZorvPamCheckoutExtension built;
    EXPECT_FALSE(built.approverMessage);
    built.mfaToken = QStringLiteral("t");
    EXPECT_EQ(keysOf(built.toJsonText()).size(), 20);

    const auto ad = read<ZorvPamAdCheckoutJitElevationSettings>("{}");
    EXPECT_EQ(ad.toJsonText(), R"({"credentialType":3,"dynamicGroupSid":null,"groupsRequested":[]})");
    const auto summary = read<ZorvPamCheckoutSummary>(R"({"approvers":[{}],"maxCheckoutDefaultTime":30.9})");
    EXPECT_EQ(summary.maxCheckoutDefaultTime, 30);
    EXPECT_EQ(summary.approvers->size(), 1);
    EXPECT_EQ(keysOf(summary.toJsonText()).size(), 6);

    const struct {
        const char* fullName;
        const char* username;
        QString expected;
    } names[] = {{"  ", "ann", "ann"}, {" ", "ann", " "}, {nullptr, nullptr, ""}, {"Ann Lee", "ann", "Ann Lee"}};
    for (const auto& n : names) {
        ZorvPamUserSummary s;
        if (n.fullName)
            s.fullName = QString::fromLatin1(n.fullName);
        if (n.username)
            s.username = QString::fromLatin1(n.username);
        EXPECT_EQ(s.getNonNullName(), n.expected);
    }
}

TEST(ServerSmallRecordsTest, DefaultsCountsAndMessages) {
    const auto summary = read<ExpiringPartialConnectionsSummary>(R"({"expiredEntriesCount":4.0})");
    EXPECT_EQ(summary.expiredEntriesCount, 4);
    EXPECT_EQ(read<ExpiringPartialConnectionsSummary>("{}").toJsonText(),
              R"({"expiredEntriesCount":null,"expiringEntriesCount":null,"expiringPartialConnections":null})");
    ExpiringFilter filter;
    filter.numberOfDays = 30;
    EXPECT_EQ(filter.toJsonText(), R"({"connectionSubType":null,"connectionType":null,"includeExpired":null,)"
                                   R"("includeStatusExpired":null,"numberOfDays":30,"repositoriesId":null,)"
                                   R"("repositoryId":null})");
    EXPECT_EQ(read<BaseConnectionInfo>(R"({"id":"e"})").toJsonText(),
              R"({"id":"e","name":null,"group":null,"connectionType":null})");

    const auto info = read<ConnectionInfoEntity>(R"({"attachmentCount":2.5})");
    EXPECT_EQ(info.attachmentCount, 2);
    EXPECT_FALSE(info.id);
    EXPECT_EQ(info.intelligentCacheAction, cm::IntelligentCacheAction::AddUpdate);
    EXPECT_EQ(keysOf(info.toJsonText()).size(), 19);
    EXPECT_THROW(read<ConnectionInfoEntity>(R"({"splittedGroupMain":["a",null]})"), ReadError);

    EXPECT_EQ(read<ZorvTokenContainer>(R"({"gatewayPort":443.0})").gatewayPort, 443);
    EXPECT_EQ(read<TwoFactorInfoModel>("{}").authenticationType, TwoFactorAuthenticationType::None);
    try {
        read<TwoFactorInfoModel>(R"({"authenticationType":11})");
        ADD_FAILURE() << "code 11 read";
    } catch (const ReadError& e) {
        EXPECT_EQ(e.message(), "`11` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10");
    }
    EXPECT_EQ(keysOf(read<TwoFactorInfoModel>("{}").toJsonText()).size(), 12);
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerAccessRequestTest, DefaultsAndWrittenKeys) {
    const auto r = AccessRequestEntity::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(r.status, AccessRequestStatus::All);
    EXPECT_EQ(r.connectionType, cm::ConnectionType::Undefined);
    EXPECT_EQ(r.requestedAction, 0);
    EXPECT_FALSE(r.authorizedAction || r.creationDate || r.permissionSet);
    EXPECT_EQ(r.requestMessage, "");
    EXPECT_EQ(test::keysOf(r.toJsonText()).size(), 49);
    const auto linked =
        AccessRequestLinkedConnection::fromJson(QByteArrayView(R"({"customImageBytes":[1.0,2.7],"connectionType":1})"));
    EXPECT_EQ(linked.customImageBytes, (QList<qint64>{1, 2}));
    EXPECT_EQ(test::keysOf(linked.toJsonText()).size(), 8);
    EXPECT_THROW(AccessRequestEntity::fromJson(QByteArrayView(R"({"status":6})")), ReadError);
}

TEST(ServerPermissionSetTest, TypeTravelsByNameAndBuiltInsAreKnown) {
    const auto empty = PermissionSet::fromJson(QByteArrayView("{}"));
    EXPECT_FALSE(empty.add || empty.delete_ || empty.permissions || empty.permissionSetType || empty.unknownProperties);
    EXPECT_EQ(test::keysOf(empty.toJsonText()).size(), 30);
    const auto pam = PermissionSet::fromJson(QByteArrayView(R"({"permissionSetType":"PAM","permissions":[0,29]})"));
    EXPECT_EQ(pam.permissionSetType, PermissionSetType::PAM);
    EXPECT_TRUE(pam.toJsonText().contains(R"("permissions":[0,29],"permissionSetType":"PAM")"));
    EXPECT_THROW(PermissionSet::fromJson(QByteArrayView(R"({"permissionSetType":1})")), ReadError);
    EXPECT_THROW(PermissionSet::fromJson(QByteArrayView(R"({"add":"true"})")), ReadError);

    PermissionSet builtIn;
    builtIn.id = QStringLiteral("95aa140f-133a-4dc8-8db0-984d2cf5854a");
    EXPECT_TRUE(builtIn.isBuiltIn());
    builtIn.id = QStringLiteral("95aa140f-133a-4dc8-8db0-984d2cf5854b");
    EXPECT_FALSE(builtIn.isBuiltIn());

    EXPECT_EQ(SecurityPermissionEntity::fromJson(QByteArrayView("{}")).toJsonText(),
              R"({"allowedUsersAndRoles":[],"permission":0,"resolutionMode":0})");
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerEntryStatusTest, StatusKeysMessagesAndTemplates) {
    EXPECT_EQ(connectionStatusTranslationKey(QStringLiteral("{DE4018E0-38E4-416b-AB4E-DEA6B754C711}")), "lblLocked");
    EXPECT_EQ(connectionStatusTranslationKey(QStringLiteral("{de4018e0-38e4-416b-ab4e-dea6b754c711}")), "lblDefault");
    EXPECT_EQ(connectionStatusTranslationKey(std::nullopt), "lblDefault");
    EXPECT_EQ(proposedStatusMessage(ConnectionStatusBehavior::Disabled), "ThisEntryIsDsabledAndCantBeOpened");
    EXPECT_EQ(proposedStatusMessage(ConnectionStatusBehavior::PendingApproval), "");

    StatusParameter warning;
    warning.status = ConnectionStatusBehavior::Warning;
    EXPECT_EQ(warning.toJsonText(), R"({"status":3,"message":null,"expirationDate":null})");

    EXPECT_TRUE(isSupportedTemplate(ZorvEntryTemplateModel::fromJson(QByteArrayView(R"({"connectionType":26})"))));
    EXPECT_FALSE(isSupportedTemplate(
        ZorvEntryTemplateModel::fromJson(QByteArrayView(R"({"connectionType":26,"credentialType":5})"))));
}

TEST(ServerEntryStatusTest, TagChipsAndTerminalMessages) {
    const auto chips = tagChips({QStringLiteral(" \"b tag\" "), QStringLiteral("\" '\""), QStringLiteral("A")});
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].tag, "A");
    EXPECT_EQ(chips[1].tag, "b tag");
    EXPECT_FALSE(chips[1].isInherited);

    EXPECT_EQ(terminalStatusFromMessage(QStringLiteral("log STROVANE:state:1")),
              TerminalSshConnectionStatus::Connected);
    EXPECT_FALSE(terminalStatusFromMessage(QStringLiteral("STROVANE:7")));
    EXPECT_FALSE(terminalStatusFromMessage(QStringLiteral("STROVANE:x")));
    EXPECT_FALSE(terminalStatusFromMessage(QStringLiteral("other:1")));
}

TEST(ServerSearchRecordsTest, RowsReadAndRequestsWriteTheirFixedKeys) {
    const auto row = SearchResultConnection::fromJson(QByteArrayView(R"({"sortPriority":3.9,"hasOTP":true,
        "states":[{"state":0,"userID":"u"}],"passkey":{}})"));
    EXPECT_EQ(row.sortPriority, 3);
    EXPECT_FALSE(row.repositoryId || row.sealState);
    ASSERT_TRUE(row.passkey);
    EXPECT_FALSE(row.passkey->passkeyOtherUI || row.passkey->passkeyPrivateKey);
    EXPECT_EQ(test::keysOf(row.toJsonText()).size(), 54);
    EXPECT_THROW(SearchResultConnection::fromJson(QByteArrayView(R"({"inheritedTagSources":{"a":1}})")), ReadError);

    SearchEngineParameters params;
    auto group = std::make_shared<SearchEngineConditionGroup>();
    group->simpleCondition = std::make_shared<MultiVaultSearchItemData>();
    group->simpleCondition->searchItemType = 12;
    params.data = group;
    const QByteArray text = params.toJsonText();
    EXPECT_TRUE(text.contains(R"("exportType":null)"));
    EXPECT_TRUE(text.contains(R"("includePrivateVault":true)"));
    EXPECT_TRUE(text.contains(R"("subConnectionMode":null)"));
    EXPECT_TRUE(text.contains(R"("subConditions":null)"));
    EXPECT_TRUE(text.contains(R"("expirationOptions":null)"));
    EXPECT_TRUE(text.contains(R"("searchItemType":12,"value":"")"));

    const auto item = ZorvPasswordListItem::fromJson(QByteArrayView(R"({"otpTimeStep":45.9})"));
    EXPECT_EQ(item.otpTimeStep, 45);
    EXPECT_EQ(ZorvPasswordListItem::fromJson(QByteArrayView("{}")).otpTimeStep, 30);
    EXPECT_EQ(test::keysOf(item.toJsonText()).size(), 25);
    EXPECT_EQ(ZorvOtpInfo::fromJson(QByteArrayView("{}")).toJsonText().count("null"), 9);
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerPamCredentialTest, ReaderLeavesMissingListsUnsetWhereCodeStartsThemEmpty) {
    const auto read0 = PamCredentialEntry::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(read0.scheduleFrequency, 7);
    EXPECT_EQ(read0.scheduleFrequencyUnit, 3);
    EXPECT_EQ(read0.pamConnectionType, 0);
    EXPECT_FALSE(read0.dependantComputers || read0.propagationScriptConfigIds || read0.propagationScriptData);
    EXPECT_FALSE(read0.passwordItem || read0.username || read0.otpSourceMode);
    EXPECT_EQ(test::keysOf(read0.toJsonText()).size(), 37);
    const PamCredentialEntry built;
    EXPECT_TRUE(built.dependantComputers && built.dependantComputers->isEmpty());
    EXPECT_TRUE(built.propagationScriptConfigIds && built.propagationScriptConfigIds->isEmpty());

    const auto withNull = PamCredentialEntry::fromJson(
        QByteArrayView(R"({"dependantComputers":[null],"propagationScriptConfigIds":["a",null],"otpSourceMode":4})"));
    EXPECT_TRUE(withNull.toJsonText().contains(R"("dependantComputers":[null])"));
    EXPECT_TRUE(withNull.toJsonText().contains(R"("propagationScriptConfigIds":["a",null])"));
    EXPECT_THROW(PamCredentialEntry::fromJson(QByteArrayView(R"({"otpSourceMode":3})")), ReadError);

    EXPECT_EQ(ProviderViewModel::fromJson(QByteArrayView("{}")).type, cm::PamConnectionType::Unknown);
    EXPECT_THROW(ProviderViewModel::fromJson(QByteArrayView(R"({"type":999})")), ReadError);
    EXPECT_THROW(ProviderViewModel::fromJson(QByteArrayView(R"({"domainList":[1]})")), ReadError);

    const auto config = ZorvPamConfigurationEntity::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(config.pamAllowCheckoutOwnerAsApprover, cm::AllowCheckoutOwnerAsApproverOptions::Yes);
    EXPECT_EQ(config.pamDefaultCheckoutApprovalMode, cm::CheckoutApprovalMode::None);
    EXPECT_EQ(config.pamDefaultCheckoutTime, 240);
    EXPECT_EQ(config.pamHeartbeatScheduleXMinutes, 360);
    EXPECT_EQ(config.pamIncludeManagersAsApprovers, cm::ApproverOptions::Yes);
    ASSERT_TRUE(config.pamDefaultAccessRight);
    EXPECT_EQ(config.pamDefaultAccessRight->permission, cm::SecurityRoleRight::View);
    EXPECT_TRUE(config.pamVaultPermissions.isEmpty());
}

} // namespace
} // namespace strovane::zorv
