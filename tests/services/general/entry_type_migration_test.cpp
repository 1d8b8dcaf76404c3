#include "model/connection/generated/all_records.h"
#include "services/general/entries/entry_type_migration_helper.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;

TEST(EntryTypeMigrationTest, RevealedSecretsMoveToPlainFields) {
    biz::DecryptedEntry entry;
    entry.connection = cm::Connection::fromJson(QByteArrayView(R"({"ConnectionType":26,
        "Credentials":{"SafePassword":"s","PasswordList":[{"SafePassword":"p"},{"SafePassword":"[#XX#]"}]},
        "Web":{"SafePassword":"[#XX#]"},
        "MetaInformation":{"CustomFieldEntities":[{"SafeCustomFieldValueSensitive":"c"}]},
        "BeyondTrustPasswordSafeConsole":{"SafePassword":"b"}})"));
    EntryTypeMigrationHelper::mapSafeFieldsToPlainText(entry);
    const QJsonObject json = QJsonDocument::fromJson(entry.connection->toJsonText()).object();
    const QJsonObject credentials = json["Credentials"].toObject();
    EXPECT_EQ(credentials["Password"], "s");
    EXPECT_TRUE(credentials["SafePassword"].isNull() || credentials["SafePassword"].isUndefined());
    const QJsonArray list = credentials["PasswordList"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["Password"], "p");
    EXPECT_TRUE(list[0].toObject()["SafePassword"].isNull() || list[0].toObject()["SafePassword"].isUndefined());
    EXPECT_EQ(list[1].toObject()["SafePassword"], "[#XX#]");
    // A masked value never moves.
    EXPECT_EQ(json["Web"].toObject()["SafePassword"], "[#XX#]");
    EXPECT_TRUE(json["Web"].toObject()["Password"].isNull() || json["Web"].toObject()["Password"].isUndefined());
    const QJsonObject field = json["MetaInformation"].toObject()["CustomFieldEntities"].toArray()[0].toObject();
    EXPECT_EQ(field["CustomFieldValue"], "c");
    EXPECT_EQ(field["CustomFieldValueSensitive"], "c");
    // The rule would rename this payload; the value stays in a member the model knows.
    EXPECT_EQ(json["BeyondTrustPasswordSafeConsole"].toObject()["Password"], "b");
    EXPECT_FALSE(entry.connection->toJsonText().contains("BeyondTrustPasswordConsole"));

    EXPECT_EQ(EntryTypeMigrationHelper::plainPathKeepingPayload("$.BeyondTrustPasswordSafeConsole.SafePassword",
                                                                "$.BeyondTrustPasswordConsole.Password"),
              "$.BeyondTrustPasswordSafeConsole.Password");
    EXPECT_EQ(
        EntryTypeMigrationHelper::plainPathKeepingPayload("DataEntry.SafeCreditCard", "DataEntry.CreditCardNumber"),
        "DataEntry.CreditCardNumber");
    biz::DecryptedEntry empty;
    EntryTypeMigrationHelper::mapSafeFieldsToPlainText(empty);
    EXPECT_FALSE(empty.connection);
}

namespace {

biz::DecryptedEntry legacyWebsite(const QByteArray& dataEntryMembers, const QByteArray& connectionMembers = {}) {
    biz::DecryptedEntry entry;
    entry.connection = cm::Connection::fromJson(QByteArrayView(
        R"({"ConnectionType":32,)" + connectionMembers +
        R"("DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":11}],"PrivateSessionMode":1,)" +
        dataEntryMembers + "}}"));
    biz::EntryMetaData meta;
    meta.connectionType = 32;
    entry.metadata = meta;
    return entry;
}

} // namespace

TEST(EntryTypeMigrationTest, LegacyWebsiteBecomesAWebBrowserEntry) {
    biz::DecryptedEntry entry = legacyWebsite(
        R"("Url":"https://a.example","WebUserName":"u","SafeWebPassword":"sp","BrowserApplication":1,
           "WebEnableWebBrowserExtension":false,"WebBrowserExtensionMode":1,"CredentialConnectionID":"c1",
           "PrivateVaultSearchString":"s","WebFormIdHtmlElementName":"f","SafeWebOTPKey":"k",
           "EquivalentUrlItems":[{"CompareType":1,"Url":"https://b.example","UnknownProperties":[]},null])");
    ASSERT_TRUE(EntryTypeMigrationHelper::isLegacyWebEntry(&entry));
    EntryTypeMigrationHelper::convertWebToWebBrowser(entry);
    const cm::Connection& c = *entry.connection;
    EXPECT_EQ(c.connectionType(), cm::ConnectionType::WebBrowser);
    EXPECT_EQ(entry.metadata->connectionType, 5);
    EXPECT_EQ(c.webBrowserUrl(), QStringLiteral("https://a.example"));
    EXPECT_EQ(c.connectionSubType(), cm::shortName(cm::WebBrowserApplication(1)));
    EXPECT_EQ(c.credentialConnectionID(), QStringLiteral("c1"));
    EXPECT_EQ(c.credentialPrivateVaultSearchString(), QStringLiteral("s"));
    ASSERT_TRUE(c.web());
    EXPECT_EQ(c.web()->userName(), QStringLiteral("u"));
    EXPECT_EQ(c.web()->safePassword(), QStringLiteral("sp"));
    EXPECT_EQ(c.web()->formId(), QStringLiteral("f"));
    EXPECT_EQ(c.web()->webBrowserExtensionMode(), cm::WebBrowserExtensionMode::Disabled);
    ASSERT_EQ(c.web()->equivalentUrlItems()->size(), 2u);
    EXPECT_EQ(c.web()->equivalentUrlItems()->at<cm::EquivalentUrlItem>(0)->url(), QStringLiteral("https://b.example"));
    EXPECT_FALSE(c.web()->equivalentUrlItems()->at<cm::EquivalentUrlItem>(0)->unknownProperties());
    EXPECT_FALSE(c.web()->equivalentUrlItems()->at<cm::EquivalentUrlItem>(1));
    // The key alone gives a session-specific code with the defaults.
    ASSERT_TRUE(c.otp());
    EXPECT_EQ(c.otp()->sourceMode(), cm::CredentialSourceMode::SessionSpecific);
    EXPECT_EQ(c.otp()->safeKey(), QStringLiteral("k"));
    EXPECT_EQ(c.otp()->timeStep(), 30);
    EXPECT_EQ(c.otp()->combineMode(), cm::OTPCombineMode::SessionSpecific);
    // The old fields are gone; the payload and its private-session mode stay.
    const cm::DataEntryConnection* d = c.dataEntry();
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->connectionTypeInfos());
    EXPECT_FALSE(d->url());
    EXPECT_FALSE(d->safeWebPassword());
    EXPECT_FALSE(d->safeWebOTPKey());
    EXPECT_FALSE(d->credentialConnectionID());
    EXPECT_TRUE(d->privateSessionMode());
    EXPECT_FALSE(EntryTypeMigrationHelper::isLegacyWebEntry(&entry));
}

TEST(EntryTypeMigrationTest, LegacyWebsiteOneTimePasswordSources) {
    struct Case {
        const char* label;
        QByteArray dataEntry;
        QByteArray connection;
        std::optional<cm::CredentialSourceMode> mode;
    };
    const QList<Case> cases = {
        {"linked credential",
         R"("WebOTPCredentialId":"c","SafeWebOTPKey":"k")",
         {},
         cm::CredentialSourceMode::CredentialEntry},
        {"linked credential of a private entry", R"("WebOTPCredentialId":"c")", R"("IsPrivate":true,)",
         cm::CredentialSourceMode::Personal},
        {"private vault search",
         R"("WebOTPPrivateVaultSearchString":"s")",
         {},
         cm::CredentialSourceMode::PrivateVaultSearch},
        {"nothing to move", R"("WebOTPCredentialId":"")", {}, std::nullopt},
        {"an OTP part already in use is kept", R"("SafeWebOTPKey":"k")",
         R"("OTP":{"SourceMode":1,"ConnectionID":"x"},)", cm::CredentialSourceMode::CredentialEntry},
    };
    for (const Case& c : cases) {
        biz::DecryptedEntry entry =
            legacyWebsite(c.dataEntry.isEmpty() ? QByteArray("\"Url\":\"u\"") : c.dataEntry, c.connection);
        cm::Connection connection = *entry.connection;
        EXPECT_TRUE(EntryTypeMigrationHelper::convertIfLegacyWebsite(connection)) << c.label;
        const cm::ConnectionOTP* otp = connection.otp();
        EXPECT_EQ(otp ? otp->sourceMode() : std::nullopt, c.mode) << c.label;
    }
    cm::Connection notLegacy = cm::Connection::fromJson(QByteArrayView(R"({"ConnectionType":26})"));
    EXPECT_FALSE(EntryTypeMigrationHelper::convertIfLegacyWebsite(notLegacy));
}
