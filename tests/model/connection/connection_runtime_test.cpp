#include "model/connection/date_time.h"
#include "model/connection/enum_dropdowns.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/connection.h"
#include "model/connection/generated/enums/social_login_provider.h"

#include <QDateTime>
#include <QJsonDocument>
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

TEST(ConnectionRuntimeTest, NumbersBeyondADoubleAreTypeErrors) {
    // Integer, real and enumeration fields alike: a number no double holds has no value to take.
    const QByteArray refused[] = {
        R"({"RdpScreenWidth":1e400})",
        R"({"RdpScreenWidth":-1e400})",
        R"({"AutomaticallyCloseInterval":1e400})",
        R"({"AutomaticallyCloseInterval":-12.5e99999999999999999999})",
        R"({"ScreenSize":1e400})",
        R"({"ScreenSize":0.1e401})",
    };
    for (const QByteArray& json : refused) {
        try {
            Connection::fromJson(QByteArrayView(json));
            ADD_FAILURE() << "read succeeded: " << json.toStdString();
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), ReadError::Kind::Type) << json.toStdString();
        }
    }
    // Too small for a double is zero, as any JSON reader takes it.
    const Connection tiny =
        Connection::fromJson(QByteArrayView(R"({"AutomaticallyCloseInterval":1e-400,"RdpScreenWidth":-0.00001e-400})"));
    EXPECT_EQ(tiny.automaticallyCloseInterval(), 0.0);
    EXPECT_EQ(tiny.rdpScreenWidth(), 0);
    EXPECT_EQ(
        Connection::fromJson(QByteArrayView(R"({"AutomaticallyCloseInterval":1.5e308})")).automaticallyCloseInterval(),
        1.5e308);
}

TEST(ConnectionRuntimeTest, BytesThatAreNotUtf8WriteAsReplacementCharacters) {
    struct Case {
        const char* name;
        QByteArray bytes;   // inside a string of the "any" value, the list and a text field
        QByteArray written; // what the any value and the list keep
    };
    const QByteArray fffd("\xEF\xBF\xBD");
    const Case cases[] = {
        {"stray byte",
         "a\xFF"
         "b",
         "a" + fffd + "b"},
        {"cut sequence", "\xC3(", fffd + "("},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"cut at the end", "x\xE2\x82", "x" + fffd + fffd},
        {"valid text stays", "\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        const QByteArray json = R"({"Name":")" + c.bytes + R"(","Tag":{")" + c.bytes + R"(":[")" + c.bytes +
                                R"("]},"UnknownProperties":[")" + c.bytes + R"("]})";
        const Connection read = Connection::fromJson(QByteArrayView(json));
        EXPECT_EQ(read.tag()->text, "{\"" + c.written + "\":[\"" + c.written + "\"]}") << c.name;
        const QByteArray out = read.toJsonText();
        EXPECT_TRUE(out.contains("\"UnknownProperties\":[\"" + c.written + "\"]")) << c.name;
        QJsonParseError error{};
        QJsonDocument::fromJson(out, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << c.name;
        EXPECT_EQ(read.toJson().value("Name").toString(), QString::fromUtf8(c.bytes)) << c.name;
    }
}

TEST(ConnectionRuntimeTest, SearchFindsTextWrittenWithEscapes) {
    const Connection list = Connection::fromJson(QByteArrayView(R"({"Tag":["caf\u00e9","d\u00e9j\u00e0 vu"]})"));
    const Connection object = Connection::fromJson(QByteArrayView(R"({"Tag":{"note":"caf\u00e9 \"noir\""}})"));
    for (const Connection* c : {&list, &object}) {
        EXPECT_TRUE(c->searchInProperties(u"café"));
        EXPECT_TRUE(c->searchInProperties(u"CAFE"));
        EXPECT_FALSE(c->searchInProperties(u"u00e9"));
    }
    EXPECT_TRUE(list.searchInProperties(u"déjà vu"));
    EXPECT_TRUE(object.searchInProperties(u"\"noir\""));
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
    const QList<DropdownValue> runAs = RunAsCredentialSourceHelper::getRunAsCredentialSourceDropdownV3();
    const QList<DropdownValue> expected{{"lblNone", "0"},
                                        {"lblCurrentSession", "1"},
                                        {"lblUsernameAndPassword", "2"},
                                        {"lblLinkedVault", "3"},
                                        {"lblMyDefaultCredentials", "4"}};
    EXPECT_EQ(runAs, expected);
    const QList<DropdownValue> mouse = TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown();
    ASSERT_EQ(mouse.size(), 4);
    EXPECT_EQ(mouse[1], (DropdownValue{"Windows", "1"}));
    EXPECT_EQ(mouse[3], (DropdownValue{"XTerm", "3"}));
    // Each call builds a list of its own.
    QList<DropdownValue> a = TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown();
    a[0].name = "changed";
    EXPECT_EQ(TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown()[0].name, "lblDefault");
}

} // namespace
} // namespace strovane::cm
