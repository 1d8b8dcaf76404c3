#include "model/connection/date_time.h"
#include "model/connection/enum_dropdowns.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/connection.h"
#include "model/connection/generated/enums/social_login_provider.h"

#include <QDateTime>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::cm {
namespace {

TEST(ConnectionRuntimeTest, DateTimeKeepsMicrosecondsAndItsZoneFlag) {
    const DateTime utc = DateTime::parse(u"2024-02-29T23:59:59.999999Z");
    EXPECT_TRUE(utc.isUtc());
    EXPECT_EQ(utc.year(), 2024);
    EXPECT_EQ(utc.month(), 2);
    EXPECT_EQ(utc.day(), 29);
    EXPECT_EQ(utc.microsecond(), 999999);
    EXPECT_EQ(utc.toQDateTime().toMSecsSinceEpoch(),
              QDateTime::fromString("2024-02-29T23:59:59.999Z", Qt::ISODateWithMs).toMSecsSinceEpoch());
    // A local value is kept as its wall-clock reading, whatever the machine's zone.
    const DateTime local = DateTime::parse(u"1969-12-31 23:00");
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.microsecondsSinceEpoch(), -3600LL * 1000000);
    EXPECT_EQ(local.toIsoString(), "1969-12-31T23:00:00.000");
    EXPECT_EQ(DateTime::fromParts(2024, 1, 2, 3, 4, 5, 6, true).toIsoString(), "2024-01-02T03:04:05.000006Z");
    EXPECT_FALSE(DateTime::tryParse(u"2024-1-02").has_value());
}

TEST(ConnectionRuntimeTest, MalformedTextFailsCleanly) {
    const QByteArray cases[] = {
        "",
        "{",
        R"({"Name":"unterminated})",
        R"({"Name":"bad \x escape"})",
        R"({"Name":"bad \u12 escape"})",
        "{\"Name\":\"control \x01 char\"}",
        R"({"Name" "no colon"})",
        R"({"Name":"a",})",
        R"({"Tag":[1,]})",
        R"({"Tag":01})",
        R"({"Tag":-})",
        R"({"Tag":1.})",
        R"({"Tag":1e})",
        R"({"Tag":tru})",
        R"({"Tag":{"a" 1}})",
        R"({"Tag":[}])",
        R"({"Name":"a"} trailing)",
        R"({Name:"a"})",
    };
    for (const QByteArray& json : cases)
        EXPECT_THROW(Connection::fromJson(QByteArrayView(json)), ReadError) << json.toStdString();
}

TEST(ConnectionRuntimeTest, StringsDecodeEscapesAndAnyValuesKeepThemVerbatim) {
    const Connection c = Connection::fromJson(QByteArrayView(
        R"({"Name":"a\"b\\c\/d\n\u00e9\ud83d\ude00\ud800x","Tag":{ "k" : "q\"uote" , "n" : [ 1 , 2.50 ] }})"));
    EXPECT_EQ(c.name(), QString::fromUtf8("a\"b\\c/d\n\u00e9\U0001F600\uFFFDx"));
    EXPECT_EQ(c.tag()->text, QByteArray(R"({"k":"q\"uote","n":[1,2.50]})"));
    EXPECT_TRUE(c.toJsonText().contains(R"("Tag":{"k":"q\"uote","n":[1,2.50]})"));
}

TEST(ConnectionRuntimeTest, ByNameWritesCheckTheValueType) {
    Connection c;
    c.setEnumByMember(u"credentialSocialLoginProvider", std::optional(SocialLoginProvider::GitHub));
    EXPECT_EQ(c.credentialSocialLoginProvider(), SocialLoginProvider::GitHub);
    // A member of another enumeration, or text for an enumeration, is refused and the field kept.
    EXPECT_THROW(c.setEnumByMember(u"credentialSocialLoginProvider", std::optional(ConnectionType::VNC)), ReadError);
    EXPECT_THROW(c.setTextByMember(u"credentialSocialLoginProvider", QString("GitHub")), ReadError);
    EXPECT_EQ(c.credentialSocialLoginProvider(), SocialLoginProvider::GitHub);
    c.setEnumByMember<SocialLoginProvider>(u"credentialSocialLoginProvider", std::nullopt);
    EXPECT_EQ(c.credentialSocialLoginProvider(), std::nullopt);
}

TEST(ConnectionRuntimeTest, ReadValueOnDecodedObjects) {
    const QJsonObject o{{"Port", QJsonValue()}, {"port", 22}, {"aPIKey", "k"}, {"apiKey", "x"}};
    EXPECT_EQ(readValue(o, u"Port").toInt(), 22);
    EXPECT_EQ(readValue(o, u"APIKey").toString(), "k");
    EXPECT_TRUE(readValue(o, u"Missing").isNull());
    EXPECT_EQ(readValue(QJsonObject{{"Port", 3389}, {"port", 22}}, u"Port").toInt(), 3389);
}

TEST(ConnectionRuntimeTest, DropdownsStoreCodesAsDecimalText) {
    const QList<EnumDropdownItem> runAs = RunAsCredentialSourceHelper::getRunAsCredentialSourceDropdownV3();
    const QList<EnumDropdownItem> expected{{"lblNone", "0"},
                                           {"lblCurrentSession", "1"},
                                           {"lblUsernameAndPassword", "2"},
                                           {"lblLinkedVault", "3"},
                                           {"lblMyDefaultCredentials", "4"}};
    EXPECT_EQ(runAs, expected);
    const QList<EnumDropdownItem> mouse = TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown();
    ASSERT_EQ(mouse.size(), 4);
    EXPECT_EQ(mouse[1], (EnumDropdownItem{"Windows", "1"}));
    EXPECT_EQ(mouse[3], (EnumDropdownItem{"XTerm", "3"}));
    // Each call builds a list of its own.
    QList<EnumDropdownItem> a = TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown();
    a[0].name = "changed";
    EXPECT_EQ(TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown()[0].name, "lblDefault");
}

} // namespace
} // namespace strovane::cm
