#include "model/connection/generated/enums/session_recording_mode.h"
#include "model/zorv/generated/all_records.h"
#include "model/zorv/zorv_json.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

using test::keysOf;

template <class T> T read(const char* json) {
    return T::fromJson(QByteArrayView(json));
}

// The message of the first failure reading `json` as T ("" when it reads).
template <class T> QString failureOf(const char* json) {
    try {
        read<T>(json);
    } catch (const ReadError& e) {
        return e.message();
    }
    return {};
}

TEST(ServerSummaryTest, ReaderGivesZerosWhereCodeLeavesCountsUnset) {
    const SummaryModel read0 = read<SummaryModel>("{}");
    EXPECT_EQ(read0.sessionCount, 0);
    EXPECT_EQ(read0.allEntriesCount, 0);
    EXPECT_TRUE(read0.toJsonText().contains(R"("allEntriesCount":0)"));

    const SummaryModel built;
    EXPECT_FALSE(built.sessionCount.has_value());
    const QByteArray text = built.toJsonText();
    EXPECT_EQ(keysOf(text).size(), 13);
    EXPECT_EQ(text.count("null"), 13);

    EXPECT_EQ(read<SummaryModel>(R"({"folderCount":12.9,"vpnCount":-3.7})").folderCount, 12);
    EXPECT_EQ(read<SummaryModel>(R"({"folderCount":12.9,"vpnCount":-3.7})").vpnCount, -3);
    EXPECT_FALSE(failureOf<SummaryModel>(R"({"folderCount":"12"})").isEmpty());
    EXPECT_FALSE(failureOf<SummaryModel>(R"({"folderCount":1e30})").isEmpty());
}

TEST(ServerCompanionsTest, SensitiveItemMetaInformationAndRecordingSettings) {
    const SensitiveItem item = read<SensitiveItem>(R"({"hasSensitiveData":true})");
    EXPECT_TRUE(item.hasSensitiveData);
    EXPECT_EQ(item.sensitiveData, "");
    EXPECT_EQ(keysOf(item.toJsonText()), (QStringList{"hasSensitiveData", "sensitiveData"}));

    const auto meta = read<PartialConnectionMetaInformationData>(
        R"({"contactPasswordItem":{"sensitiveData":"s3"},"metaInformation":{"Keywords":"k"},"vendorLinkUsername":"v"})");
    ASSERT_TRUE(meta.contactPasswordItem && meta.metaInformation);
    EXPECT_EQ(meta.contactPasswordItem->sensitiveData, "s3");
    EXPECT_EQ(meta.metaInformation->keywords(), "k");
    EXPECT_EQ(keysOf(meta.toJsonText()), (QStringList{"metaInformation", "contactPasswordItem", "vendorLinkUsername"}));
    // A nested record of the wrong type fails the record that holds it.
    EXPECT_FALSE(failureOf<PartialConnectionMetaInformationData>(R"({"contactPasswordItem":"x"})").isEmpty());
    EXPECT_FALSE(failureOf<PartialConnectionMetaInformationData>(R"({"metaInformation":{"Keywords":3}})").isEmpty());
    const PartialConnectionMetaInformationData none = read<PartialConnectionMetaInformationData>("{}");
    EXPECT_FALSE(none.metaInformation || none.contactPasswordItem);
    EXPECT_EQ(none.toJsonText(), R"({"metaInformation":null,"contactPasswordItem":null,"vendorLinkUsername":""})");

    const auto rec = read<ZorvRecordingConnection>("{}");
    EXPECT_EQ(rec.mode, cm::SessionRecordingMode::Default);
    EXPECT_EQ(read<ZorvRecordingConnection>(R"({"mode":2.0})").mode, cm::SessionRecordingMode::Required);
    EXPECT_EQ(failureOf<ZorvRecordingConnection>(R"({"mode":99})"),
              "`99` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6");
    EXPECT_EQ(failureOf<ZorvRecordingConnection>(R"({"mode":"2"})"),
              "`2` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6");
    // Built in code, the enumerations are unset and written as null.
    EXPECT_TRUE(ZorvRecordingConnection().toJsonText().endsWith(
        R"("directoryMode":null,"fileNameMode":null,"mode":null,"sessionRecordingTarget":null})"));
}

TEST(ServerPermissionsTest, ExactKeysAndEveryFlagWritten) {
    const auto empty = read<PartialConnectionPermissions>("{}");
    const QByteArray text = empty.toJsonText();
    const QStringList keys = keysOf(text);
    EXPECT_EQ(keys.size(), 29);
    EXPECT_EQ(keys.first(), "canView");
    EXPECT_EQ(keys.last(), "canEditSessionsRecoding");
    EXPECT_EQ(text.count("false"), 29);

    EXPECT_TRUE(read<PartialConnectionPermissions>(R"({"canEditSessionsRecoding":true})").canEditSessionsRecoding);
    for (const char* json : {R"({"canEditSessionsRecording":true})", R"({"CanEditSessionsRecoding":true})",
                             R"({"caneditsessionsrecoding":true})"})
        EXPECT_FALSE(read<PartialConnectionPermissions>(json).canEditSessionsRecoding) << json;
    // Nothing is coerced to yes/no.
    for (const char* json : {R"({"canView":1})", R"({"canView":"true"})", R"({"canView":[]})"})
        EXPECT_FALSE(failureOf<PartialConnectionPermissions>(json).isEmpty()) << json;
    // Unknown keys are dropped on the way back.
    EXPECT_FALSE(read<PartialConnectionPermissions>(R"({"extra":1})").toJsonText().contains("extra"));
}

TEST(ServerPermissionsTest, MergeTakesEitherRightButNeverCheckout) {
    PartialConnectionPermissions standing;
    standing.canEdit = true;
    standing.canCheckout = true;
    PartialConnectionPermissions temporary;
    temporary.canViewPassword = true;
    temporary.canCheckout = true;
    temporary.canEditSessionsRecoding = true;

    struct Case {
        const char* name;
        const PartialConnectionPermissions* standing;
        const PartialConnectionPermissions* temporary;
        bool canEdit, canViewPassword, canEditSessionsRecoding;
    };
    const Case cases[] = {
        {"neither", nullptr, nullptr, false, false, false},
        {"standing only", &standing, nullptr, true, false, false},
        {"temporary only", nullptr, &temporary, false, true, true},
        {"both", &standing, &temporary, true, true, true},
        {"reversed", &temporary, &standing, true, true, true},
    };
    for (const Case& c : cases) {
        const PartialConnectionPermissions m = PartialConnectionPermissions::merge(c.standing, c.temporary);
        EXPECT_EQ(m.canEdit, c.canEdit) << c.name;
        EXPECT_EQ(m.canViewPassword, c.canViewPassword) << c.name;
        EXPECT_EQ(m.canEditSessionsRecoding, c.canEditSessionsRecoding) << c.name;
        EXPECT_FALSE(m.canCheckout) << c.name;
        EXPECT_FALSE(m.canDelete) << c.name;
    }
    EXPECT_FALSE(standing.canViewPassword); // the arguments stay as they were
}

// The value helpers the generated server readers call, over one JSON value.
template <class F> auto readValue(const char* json, F f) {
    cm::JsonReader r(json, json + qstrlen(json));
    return f(r);
}

TEST(ServerJsonValuesTest, ListsMapsAndEnumerationForms) {
    const auto any = readValue("[1,null,{\"a\":[2]}]", [](cm::JsonReader& r) { return readAnyList(r, "k"); });
    ASSERT_TRUE(any);
    ASSERT_EQ(any->size(), 3);
    EXPECT_EQ((*any)[1].text, "null");
    EXPECT_EQ((*any)[2].text, R"({"a":[2]})");

    const auto map = readValue(R"({"b":"1","a":"2"})", [](cm::JsonReader& r) { return readTextMap(r, "k"); });
    ASSERT_TRUE(map);
    EXPECT_EQ(map->begin()->first, "b");
    EXPECT_EQ(*map->find("a"), "2");

    const auto codes =
        readValue("[1,2.0]", [](cm::JsonReader& r) { return readEnumCodeList<cm::SessionRecordingMode>(r, "k"); });
    ASSERT_TRUE(codes);
    EXPECT_EQ(codes->last(), cm::SessionRecordingMode::Required);

    const auto byName =
        readValue(R"("Never")", [](cm::JsonReader& r) { return readEnumName<cm::SessionRecordingMode>(r, "k"); });
    EXPECT_EQ(byName, cm::SessionRecordingMode::Never);

    struct Bad {
        const char* json;
        int reader;          // 0 text map, 1 integer list, 2 enumeration list, 3 enumeration name
        const char* message; // "" when any message will do
    };
    const Bad bad[] = {
        {R"({"a":null})", 0, ""},
        {R"({"a":1})", 0, ""},
        {"[1,null]", 1, ""},
        {"[1,\"2\"]", 1, ""},
        {"[1,null]", 2, "A value must be provided. Supported values: 0, 1, 2, 3, 4, 5, 6"},
        {"[7]", 2, "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6"},
        {R"("never")", 3, ""},
        {"4", 3, ""},
    };
    for (const Bad& b : bad) {
        QString message;
        try {
            readValue(b.json, [&](cm::JsonReader& r) {
                switch (b.reader) {
                case 0:
                    readTextMap(r, "k");
                    break;
                case 1:
                    readIntList(r, "k");
                    break;
                case 2:
                    readEnumCodeList<cm::SessionRecordingMode>(r, "k");
                    break;
                default:
                    readEnumName<cm::SessionRecordingMode>(r, "k");
                }
                return 0;
            });
        } catch (const ReadError& e) {
            message = e.message();
        }
        EXPECT_FALSE(message.isEmpty()) << b.json;
        if (*b.message) {
            EXPECT_EQ(message, b.message) << b.json;
        }
    }
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerVaultTest, DefaultsKeysAndBuiltInVaults) {
    const ZorvVault v = ZorvVault::fromJson(QByteArrayView("{}"));
    EXPECT_FALSE(v.id.has_value());
    EXPECT_EQ(v.name, "");
    EXPECT_TRUE(v.isAllowedOffline);
    EXPECT_FALSE(v.repositorySettings);
    EXPECT_FALSE(v.isSystemVault() || v.isPamVault() || v.hasPamContentBadge());
    const QByteArray text = v.toJsonText();
    const QStringList keys = keysOf(text);
    EXPECT_EQ(keys.size(), 20);
    EXPECT_EQ(keys.first(), "id");
    EXPECT_EQ(keys.last(), "sortPriority");
    EXPECT_FALSE(keys.contains("masterPassword") || keys.contains("isLoading") ||
                 keys.contains("offlineEntriesLoaded"));
    for (const char* null :
         {R"("id":null)", R"("repositorySettings":null)", R"("creationDate":null)", R"("modifiedDate":null)"})
        EXPECT_TRUE(text.contains(null)) << null;

    EXPECT_EQ(ZorvVault::fromJson(QByteArrayView(R"({"sortPriority":3.9})")).sortPriority, 3);
    EXPECT_THROW(ZorvVault::fromJson(QByteArrayView(R"({"sortPriority":"3"})")), ReadError);
    // Program-only keys are not read from the server's JSON.
    EXPECT_FALSE(ZorvVault::fromJson(QByteArrayView(R"({"masterPassword":"x"})")).masterPassword);

    EXPECT_TRUE(ZorvVault::systemVault().isSystemVault());
    EXPECT_EQ(ZorvVault::systemVault().name, "System Vault");
    EXPECT_TRUE(ZorvVault::systemVault().isAllowedOffline);
    EXPECT_FALSE(ZorvVault::empty().isSystemVault());
    EXPECT_FALSE(
        ZorvVault::fromJson(QByteArrayView(R"({"id":"00000000-0000-0000-0000-000000910BA1"})")).isSystemVault());
}

TEST(ServerVaultTest, PamVaultAndBadge) {
    struct Case {
        const char* json;
        bool merged, pamVault, badge;
    };
    const Case cases[] = {
        {R"({"repositorySettings":{"vaultType":2}})", false, true, true},
        {R"({"repositorySettings":{"vaultType":2}})", true, false, true},
        {R"({"repositorySettings":{"vaultType":0,"vaultContentType":5}})", false, true, true},
        {R"({"repositorySettings":{"vaultType":1}})", false, false, false},
        {R"({})", false, false, false},
    };
    for (const Case& c : cases) {
        ZorvVault v = ZorvVault::fromJson(QByteArrayView(c.json));
        v.pamVaultsMergeSupported = c.merged;
        EXPECT_EQ(v.isPamVault(), c.pamVault) << c.json << c.merged;
        EXPECT_EQ(v.hasPamContentBadge(), c.badge) << c.json << c.merged;
    }
}

TEST(ServerVaultTest, SettingsKeepNullQuickAddEntries) {
    const auto s = RepositorySettings::fromJson(QByteArrayView(R"({"quickAddEntries":[null,{"name":"n"}]})"));
    ASSERT_EQ(s.quickAddEntries->size(), 2);
    EXPECT_FALSE(s.quickAddEntries->at(0).has_value());
    EXPECT_EQ(s.quickAddEntries->at(1)->connectionType, 0);
    EXPECT_FALSE(s.quickAddEntries->at(1)->subConnectionType.has_value());
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.vaultContentType, cm::VaultContentType::Default);
    EXPECT_TRUE(s.toJsonText().contains(R"("quickAddEntries":[null,{"id":"","connectionType":0)"));
    // Elsewhere a null element of a list of text fails.
    EXPECT_THROW(RepositorySettings::fromJson(QByteArrayView(R"({"vaultOwnerUsersAndRoles":[null]})")), ReadError);
    // Any value comes back as it was sent.
    const auto q = QuickAddEntry::fromJson(QByteArrayView(R"({"unknownProperties":[1,{"a":null}]})"));
    EXPECT_TRUE(q.toJsonText().endsWith(R"("unknownProperties":[1,{"a":null}]})"));
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerVaultTest, OwnUserVault) {
    ZorvAccountInfoEntity me = ZorvAccountInfoEntity::fromJson(QByteArrayView(R"({"id":"me"})"));
    struct Case {
        const char* json;
        bool withAccount, own;
    };
    const Case cases[] = {
        {R"({"isPrivate":true})", false, false},
        {R"({"isPrivate":true})", true, true},
        {R"({"repositorySettings":{"vaultOwnerUsersAndRolesIDs":["x","me"]}})", true, true},
        {R"({"repositorySettings":{"vaultOwnerUsersAndRolesIDs":["x","Me"]}})", true, false},
        {R"({})", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZorvVault::fromJson(QByteArrayView(c.json)).isOwnUserVault(c.withAccount ? &me : nullptr), c.own)
            << c.json;
    EXPECT_EQ(keysOf(me.toJsonText()).size(), 31);
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerUserListItemTest, NamesAndExactKeys) {
    struct Case {
        const char* json;
        const char* shown;
        QStringList searchable;
    };
    const Case cases[] = {
        {"{}", "", {"", ""}},
        {R"({"fullName":"  ","name":"jdoe"})", "jdoe", {"  ", "jdoe"}},
        {R"({"fullName":" ","name":"jdoe"})", " ", {" ", "jdoe"}},
        {R"({"fullName":"","name":"jdoe"})", "jdoe", {"", "jdoe"}},
        {R"({"fullName":"John DOE"})", "John DOE", {"john doe", ""}},
    };
    for (const Case& c : cases) {
        const auto u = ZorvUserListItem::fromJson(QByteArrayView(c.json));
        EXPECT_EQ(u.getNonNullName(), c.shown) << c.json;
        EXPECT_EQ(u.getSearchableNames(), c.searchable) << c.json;
    }
    const auto u = ZorvUserListItem::fromJson(QByteArrayView(R"({"lastLoginDate":"x","lastLogindate":"y"})"));
    EXPECT_EQ(u.lastLogindate, "y");
    const QByteArray text = ZorvUserListItem().toJsonText();
    EXPECT_EQ(keysOf(text).size(), 17);
    EXPECT_EQ(text.count("null"), 17);
}

TEST(ServerWebSettingsTest, RequiredKeysDefaultsAndTheme) {
    const auto s = UserWebSettingsModel::fromJson(QByteArrayView(R"({"cacheID":"c","theme":"dark"})"));
    EXPECT_EQ(s.defaultPageSize, 10);
    EXPECT_EQ(s.navigationPage, 1);
    EXPECT_EQ(s.userInterfaceProfile, 0);
    EXPECT_FALSE(s.sharedSettings);
    EXPECT_EQ(s.theme(), "dark");
    const QByteArray text = s.toJsonText();
    EXPECT_EQ(keysOf(text).size(), 11);
    EXPECT_TRUE(text.contains(R"("sharedSettings":null)"));

    for (const char* theme : {"Dark", "blue", ""}) {
        const QByteArray json = QByteArray(R"({"cacheID":"c","theme":")") + theme + "\"}";
        const auto t = UserWebSettingsModel::fromJson(QByteArrayView(json));
        EXPECT_EQ(t.theme(), "default") << theme;
        EXPECT_TRUE(t.toJsonText().contains(R"("theme":"default")")) << theme;
    }
    UserWebSettingsModel built;
    EXPECT_EQ(built.theme(), "default");
    EXPECT_EQ(built.setTheme(QStringLiteral("light")), "light");
    EXPECT_EQ(built.setTheme(QStringLiteral("LIGHT")), "default");

    for (const char* json : {R"({"theme":"dark"})", R"({"cacheID":"c","theme":null})", R"({"cacheID":"c"})",
                             R"({"cacheID":1,"theme":"dark"})"})
        EXPECT_THROW(UserWebSettingsModel::fromJson(QByteArrayView(json)), ReadError) << json;

    const auto shared = UserWebSettingsModel::fromJson(
        QByteArrayView(R"({"cacheID":"c","theme":"light","sharedSettings":{"favoriteConnectionTypes":{}}})"));
    ASSERT_TRUE(shared.sharedSettings && shared.sharedSettings->favoriteConnectionTypes);
    EXPECT_TRUE(shared.sharedSettings->favoriteConnectionTypes->typeNames.isEmpty());
    EXPECT_FALSE(UserSharedSettings::fromJson(QByteArrayView("{}")).favoriteConnectionTypes);
}

TEST(ServerWebSettingsTest, FavouritesIgnoreCase) {
    FavoriteConnectionTypes f;
    f.addFavorite(QStringLiteral("RDPConfigured"));
    EXPECT_EQ(f.typeNames, QStringList{"RDPConfigured"});
    f.addFavorite(QStringLiteral("rdpconfigured"));
    EXPECT_EQ(f.typeNames, QStringList{"RDPConfigured"});
    f.typeNames = {"a", "SSH", "b", "ssh", "c"};
    f.removeFavorite(QStringLiteral("Ssh"));
    EXPECT_EQ(f.typeNames, (QStringList{"a", "b", "c"}));
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerUserTest, NestedRecordsAlwaysPresentButUnsetWhenAbsent) {
    const auto u = UserEntity::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(u.display, "");
    EXPECT_TRUE(u.roleGroups.isEmpty() && u.roles.isEmpty());
    EXPECT_FALSE(u.allRepositoryIds.has_value());
    ASSERT_TRUE(u.userAccount && u.userProfile && u.userSecurity);
    EXPECT_FALSE(u.userSecurity->isEnabled.has_value());
    EXPECT_FALSE(u.userProfile->fullName.has_value());
    const QByteArray text = u.toJsonText();
    EXPECT_EQ(keysOf(text).size(), 12);
    const QByteArray security = UserSecurityEntity().toJsonText();
    EXPECT_EQ(keysOf(security).size(), 50);
    EXPECT_EQ(security.count("null"), 50);
    EXPECT_TRUE(text.contains(security));

    // Sent as an empty object, the security record takes the reader's defaults.
    const auto withSecurity = UserEntity::fromJson(QByteArrayView(R"({"userSecurity":{}})"));
    EXPECT_EQ(withSecurity.userSecurity->isEnabled, true);
    EXPECT_EQ(withSecurity.userSecurity->hasAccessStrovane, true);
    EXPECT_EQ(withSecurity.userSecurity->isAdministrator, false);
    EXPECT_EQ(withSecurity.userSecurity->userType, 0);
    EXPECT_FALSE(withSecurity.userSecurity->customSecurityEntity);
    EXPECT_EQ(UserEntity().userAccount->password, std::nullopt);
}

TEST(ServerUserTest, SecurityEnumerationsAndCustomPolicy) {
    const auto c = CustomSecurity::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(c.offlineMode, 3);
    EXPECT_EQ(c.strovaneOfflineMode, 3);
    EXPECT_EQ(c.timeBasedUsageDays, 1);
    EXPECT_EQ(c.timeBasedUsageHours, 1);
    EXPECT_TRUE(c.allowDragAndDrop);
    EXPECT_EQ(c.hasUserVaultAccess, cm::DefaultBoolean::Default);
    EXPECT_FALSE(c.allowPersonalConnection.has_value());
    EXPECT_EQ(keysOf(c.toJsonText()).size(), 15);
    EXPECT_EQ(CustomSecurity::fromJson(QByteArrayView(R"({"hasUserVaultAccess":2})")).hasUserVaultAccess,
              cm::DefaultBoolean::False);
    QString message;
    try {
        CustomSecurity::fromJson(QByteArrayView(R"({"hasUserVaultAccess":3})"));
    } catch (const ReadError& e) {
        message = e.message();
    }
    EXPECT_EQ(message, "`3` is not one of the supported values: 0, 1, 2");

    const auto s = UserSecurityEntity::fromJson(QByteArrayView(R"({"deleteSQLLogin":1})"));
    EXPECT_TRUE(s.toJsonText().startsWith(R"({"customSecurityEntity":null,"deleteSQLLogin":1,)"));
    EXPECT_TRUE(UserSecurityEntity::fromJson(QByteArrayView("{}")).toJsonText().contains(R"("deleteSQLLogin":null)"));
}

TEST(ServerUserTest, ProfileDisplayName) {
    struct Case {
        const char* json;
        const char* shown;
    };
    const Case cases[] = {
        {R"({"fullName":"  ","firstName":"Ann","lastName":"Lee"})", "Ann Lee"},
        {R"({"fullName":"Ann Lee","firstName":"X","lastName":"Y"})", "Ann Lee"},
        {"{}", " "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UserProfileEntity::fromJson(QByteArrayView(c.json)).getNonNullName(), c.shown) << c.json;
    EXPECT_EQ(UserProfileEntity().getNonNullName(), " ");
    EXPECT_TRUE(UserProfileEntity::fromJson(QByteArrayView(R"({"workphone":"1","workPhone":"2"})"))
                    .toJsonText()
                    .endsWith(R"("workphone":"1"})"));
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerPasswordPolicyTest, ReaderAndConstructorDefaults) {
    const auto c = PasswordConfiguration::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(c.length, 12);
    EXPECT_EQ(c.mode, biz::PasswordGeneratorMode::SpecifiedSettings);
    EXPECT_TRUE(c.includeLowerCase && c.includeUpperCase && c.includeDigits && c.includeSpecialChar);
    EXPECT_FALSE(c.includeBrackets || c.includeHighAnsi || c.includeMinus || c.includeSpace || c.includeUnderline);
    EXPECT_EQ(c.numerics, 1);
    EXPECT_EQ(c.syllables, 1);
    EXPECT_EQ(c.symbols, 1);
    EXPECT_EQ(c.passphraseLength, 5);
    EXPECT_EQ(c.previewPasswordCount, 30);
    EXPECT_EQ(c.wordSeperator, "-");
    EXPECT_TRUE(c.patternShuffleCharacters);
    EXPECT_EQ(c.pronounceableCaseMode, PronounceableCaseMode::MixedCase);
    EXPECT_EQ(c.linkedPassphraseDictionary, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(c.passphraseDictionaryId, "00000000-0000-0000-0000-000000000000");
    EXPECT_FALSE(c.complexity || c.passphraseDictionaryPreloadedContent);
    EXPECT_EQ(keysOf(c.toJsonText()).size(), 64);

    const PasswordConfiguration built;
    EXPECT_FALSE(built.pronounceableCaseMode.has_value());
    EXPECT_TRUE(built.toJsonText().contains(R"("pronounceableCaseMode":null)"));
    EXPECT_EQ(built.length, 12);

    const auto g = GeneratedPassword::fromJson(QByteArrayView(R"({"password":"p"})"));
    EXPECT_EQ(g.phonetic, "");
    EXPECT_EQ(g.strength, 0);
    EXPECT_EQ(keysOf(PasswordComplexity().toJsonText()).size(), 11);
}

TEST(ServerPasswordPolicyTest, NormalizeMinValuesAndClone) {
    PasswordConfiguration c;
    c.includeDigits = false;
    c.digitsMin = 4;
    c.includeUpperCase = true;
    c.upperCaseMin = 3;
    c.includeHighAnsi = false;
    c.highAnsiMin = 2;
    c.customCharactersMin = 5;
    c.lowerCaseMin = 20; // more than the length: left as it is
    c.normalizeMinValues();
    EXPECT_EQ(c.digitsMin, 0);
    EXPECT_EQ(c.upperCaseMin, 3);
    EXPECT_EQ(c.highAnsiMin, 0);
    EXPECT_EQ(c.customCharactersMin, 5);
    EXPECT_EQ(c.lowerCaseMin, 20);

    c.complexity = std::make_shared<PasswordComplexity>();
    c.mruPattern = {"a"};
    PasswordConfiguration copy = PasswordConfiguration::clone(c);
    copy.mruPattern.append("b");
    EXPECT_EQ(c.mruPattern, QStringList{"a"});
    EXPECT_EQ(copy.complexity.get(), c.complexity.get());
    EXPECT_EQ(copy.toJsonText().replace(R"(["a","b"])", R"(["a"])"), c.toJsonText());
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerDataSourceSettingsTest, DefaultsAndNestedPolicies) {
    const auto s = DataSourceSettings::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(s.offlineModeExpiration, 7);
    EXPECT_TRUE(s.allowConnectionStates);
    EXPECT_TRUE(s.excludedTypes.isEmpty());
    EXPECT_FALSE(s.disablePrivateVault || s.disableUserVaultExport || s.quorlenSendRequirePassphrase);
    EXPECT_FALSE(s.webBrowserExtensionMode || s.forbiddenPasswordUsage || s.passwordConfigurationTemplates ||
                 s.quorlenSendRegion || s.maxFileSizeByte || s.strovaneClipboardSettings);
    const QByteArray text = s.toJsonText();
    EXPECT_EQ(keysOf(text).size(), 23);
    EXPECT_TRUE(text.contains(R"("strovaneClipboardSettings":null)"));

    const auto withPolicies = DataSourceSettings::fromJson(QByteArrayView(
        R"({"strovaneClipboardSettings":{},"passwordConfigurationTemplates":[{"length":20}],"userTemplatesArray":[{}]})"));
    ASSERT_TRUE(withPolicies.strovaneClipboardSettings);
    EXPECT_FALSE(withPolicies.strovaneClipboardSettings->forceClearClipboard);
    EXPECT_EQ(withPolicies.strovaneClipboardSettings->forceClearClipboardDelay, 30);
    EXPECT_EQ(withPolicies.passwordConfigurationTemplates->at(0).length, 20);
    EXPECT_TRUE(withPolicies.userTemplatesArray->at(0).hasUserVaultAccess);
    // A bad template fails the whole settings record.
    EXPECT_THROW(DataSourceSettings::fromJson(QByteArrayView(R"({"passwordConfigurationTemplates":[{"mode":9}]})")),
                 ReadError);
    EXPECT_EQ(StrovaneBiometricSettings::fromJson(QByteArrayView("{}")).forceAutoLockDuration, 30);
}

} // namespace
} // namespace strovane::zorv

namespace strovane::zorv {
namespace {

TEST(ServerTreeNodeDataTest, TwoUserNameKeysAndNullPasswords) {
    const auto d = PartialConnectionData::fromJson(QByteArrayView(
        R"({"username":"jdoe","passwords":[null,{"Name":"n"}],"passwordItem":{"hasSensitiveData":true}})"));
    EXPECT_EQ(d.userName, "");
    EXPECT_EQ(d.username, "jdoe");
    ASSERT_EQ(d.passwords->size(), 2);
    EXPECT_FALSE(d.passwords->at(0));
    EXPECT_EQ(d.passwords->at(1)->name(), "n");
    EXPECT_TRUE(d.passwordItem && d.passwordItem->hasSensitiveData);
    const QByteArray text = d.toJsonText();
    EXPECT_TRUE(text.startsWith(R"({"passwords":[null,{)"));
    EXPECT_TRUE(text.endsWith(R"("userName":"","username":"jdoe"})"));
    const auto none = PartialConnectionData::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(none.toJsonText(), R"({"passwords":null,"passwordItem":null,"userName":"","username":""})");
    EXPECT_THROW(PartialConnectionData::fromJson(QByteArrayView(R"({"passwords":[{"Name":1}]})")), ReadError);
}

} // namespace
} // namespace strovane::zorv
