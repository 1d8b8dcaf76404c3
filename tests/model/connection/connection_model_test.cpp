#include "model/connection/enum_meta.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/account_lifecycle_policy_info.h"
#include "model/connection/generated/active_directory_console_connection.h"
#include "model/connection/generated/attachment_item.h"
#include "model/connection/generated/aws_connection.h"
#include "model/connection/generated/aws_iam_connection.h"
#include "model/connection/generated/base_connection_info.h"
#include "model/connection/generated/base_connection_override.h"
#include "model/connection/generated/beyond_trust_password_safe_console_connection.h"
#include "model/connection/generated/citrix_connection.h"
#include "model/connection/generated/cloud_berry_remote_assistant_connection.h"
#include "model/connection/generated/cmd_connection.h"
#include "model/connection/generated/connection.h"
#include "model/connection/generated/connection_handbook_page.h"
#include "model/connection/generated/connection_log_entity.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/connection_otp.h"
#include "model/connection/generated/connection_permission.h"
#include "model/connection/generated/connection_play_list.h"
#include "model/connection/generated/contact_link_history.h"
#include "model/connection/generated/control_r_connection.h"
#include "model/connection/generated/enums/credential_resolver_connection_type.h"
#include "model/connection/generated/enums/credential_status.h"
#include "model/connection/generated/enums/free_rdp_codec_level.h"
#include "model/connection/generated/vnc_connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::cm {
namespace {

// Vaults are held in vectors; growing one must move entries, not clone them.
static_assert(std::is_nothrow_move_constructible_v<Connection>);

QStringList keysInOrder(const QByteArray& json) {
    // QJsonObject sorts keys, so walk the text with our own reader's order: split top-level keys.
    QStringList keys;
    int depth = 0;
    bool inString = false;
    bool escape = false;
    int start = -1;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"') {
                inString = false;
                if (depth == 1 && i + 1 < json.size() && json[i + 1] == ':')
                    keys.append(QString::fromUtf8(json.mid(start + 1, i - start - 1)));
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            start = i;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return keys;
}

QJsonObject obj(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

template <class R> ReadError readFails(const QByteArray& json) {
    try {
        R::fromJson(QByteArrayView(json));
    } catch (const ReadError& e) {
        return e;
    }
    ADD_FAILURE() << "read succeeded: " << json.toStdString();
    return ReadError(ReadError::Kind::Type, {});
}

// ---- empty objects and key order --------------------------------------------------------------

TEST(ConnectionModelTest, EmptyObjectsWriteEveryKeyNullInDeclarationOrder) {
    struct Case {
        const char* name;
        QByteArray written;
        int count;
        QStringList first;
        QString last;
    };
    const Case cases[] = {
        {"Connection",
         Connection::fromJson(QByteArrayView("{}")).toJsonText(),
         535,
         {"UnknownProperties", "TypingDelay", "ConfluenceDocumentationUrl", "DocumentationExternalType"},
         "HasXWindow"},
        {"BaseConnectionOverride",
         BaseConnectionOverride().toJsonText(),
         169,
         {"AudioQualityMode", "Color"},
         "WebBrowserApplication"},
        {"ConnectionMetaInformation",
         ConnectionMetaInformation().toJsonText(),
         175,
         {"UnknownProperties", "AccountingNumber", "Address"},
         "IsEmpty"},
        {"CitrixConnection",
         CitrixConnection().toJsonText(),
         134,
         {"UnknownProperties", "WebBrowserApplication"},
         "UserNameControlId"},
        {"ControlRConnection", ControlRConnection().toJsonText(), 117, {"UnknownProperties"}, "UserNameControlId"},
        {"AwsConnection", AwsConnection().toJsonText(), 33, {"UnknownProperties"}, "SsoRoleName"},
        {"CmdConnection", CmdConnection().toJsonText(), 48, {"UnknownProperties"}, "IsEmpty"},
        {"ConnectionPermission", ConnectionPermission().toJsonText(), 5, {"IsEmpty"}, "UnknownProperties"},
        {"ContactLinkHistory",
         ContactLinkHistory().toJsonText(),
         6,
         {"ContactLinkCustom", "ContactLinkID", "Description", "Id", "UnknownProperties"},
         "EndDateTime"},
        {"ConnectionLogEntity", ConnectionLogEntity().toJsonText(), 65, {"ActiveTime", "ActivityDuration"}, "Version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList keys = keysInOrder(c.written);
        ASSERT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys.mid(0, c.first.size()), c.first);
        EXPECT_EQ(keys.last(), c.last);
        EXPECT_EQ(keys.removeDuplicates(), 0);
        for (const QJsonValue& v : obj(c.written))
            EXPECT_TRUE(v.isNull());
    }
}

TEST(ConnectionModelTest, ConnectionPayloadBlockAndPlacesOfSpecialKeys) {
    const QStringList keys = keysInOrder(Connection().toJsonText());
    const qsizetype internal = keys.indexOf("Internal");
    EXPECT_EQ(keys.size() - internal, 239);
    const qsizetype offline = keys.indexOf("HasOfflineEmbeddedDataInfo");
    EXPECT_EQ(keys.at(offline - 1), "HasMsSQLServerConsole");
    EXPECT_EQ(keys.at(offline + 1), "HasOTP");

    const QStringList over = keysInOrder(BaseConnectionOverride().toJsonText());
    EXPECT_EQ(over.indexOf("IsEmpty"), 55);
    EXPECT_EQ(over.indexOf("UnknownProperties"), 146);

    EXPECT_EQ(keysInOrder(BaseConnectionInfo().toJsonText()).indexOf("UnknownProperties"), 22);

    const QStringList citrix = keysInOrder(CitrixConnection().toJsonText());
    EXPECT_EQ(citrix.indexOf("Password"), citrix.indexOf("Host") + 1);
    EXPECT_LT(citrix.indexOf("IsEmpty"), citrix.indexOf("ApplicationName"));
}

// ---- key lookup --------------------------------------------------------------------------------

TEST(ConnectionModelTest, KeyLookupTriesDeclaredThenFirstLetterLowered) {
    struct Case {
        QByteArray json;
        std::optional<QString> description;
    };
    const Case cases[] = {
        {R"({"Description":"a","description":"b"})", QString("a")},
        {R"({"description":"b","Description":"a"})", QString("a")},
        {R"({"Description":null,"description":"b"})", QString("b")},
        {R"({"DESCRIPTION":"a"})", std::nullopt},
        {R"({"Description":"x","Description":"a"})", QString("a")}, // the last duplicate answers
    };
    for (const Case& c : cases)
        EXPECT_EQ(Connection::fromJson(QByteArrayView(c.json)).description(), c.description) << c.json.toStdString();

    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"rDPFileName":"f"})")).rdpFileName(), QString("f"));
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"rdpFileName":"f"})")).rdpFileName(), std::nullopt);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"ipAddressLabel":"x"})")).ipAddressLabel(), std::nullopt);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"iD":"7"})")).id(), QString("7"));
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"id":"7"})")).id(), std::nullopt);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"unknownProperties":[1]})")).unknownProperties()->text,
              QByteArray("[1]"));
    // The writer always writes the declared key.
    const QByteArray out = CmdConnection::fromJson(QByteArrayView(R"({"arguments":"-v"})")).toJsonText();
    EXPECT_EQ(obj(out).value("Arguments").toString(), "-v");
    EXPECT_FALSE(obj(out).contains("arguments"));
}

// ---- scalar conversions ------------------------------------------------------------------------

TEST(ConnectionModelTest, NumbersTruncateAndRealsStayReal) {
    struct Case {
        QByteArray json;
        std::optional<qint64> width;
    };
    const Case cases[] = {{R"({"RdpScreenWidth":1920.0})", 1920},
                          {R"({"RdpScreenWidth":2.9})", 2},
                          {R"({"RdpScreenWidth":-2.9})", -2},
                          {R"({"RdpScreenWidth":7})", 7},
                          {R"({"RdpScreenWidth":9223372036854775807})", 9223372036854775807LL},
                          {R"({"RdpScreenWidth":1e2})", 100}};
    for (const Case& c : cases)
        EXPECT_EQ(Connection::fromJson(QByteArrayView(c.json)).rdpScreenWidth(), c.width) << c.json.toStdString();

    const ConnectionMetaInformation meta = ConnectionMetaInformation::fromJson(QByteArrayView(R"({"Cost":12})"));
    EXPECT_EQ(meta.cost(), 12.0);
    EXPECT_TRUE(meta.toJsonText().contains("\"Cost\":12.0"));
    ConnectionLogEntity log;
    log.setCost(2);
    EXPECT_TRUE(log.toJsonText().contains("\"Cost\":2.0"));
}

TEST(ConnectionModelTest, WrongJsonTypesFailTheWholeRead) {
    const QByteArray cases[] = {
        R"({"RdpScreenWidth":"7"})",         // text for an integer
        R"({"RdpScreenWidth":1e300})",       // past the 64-bit range
        R"({"IsTemplate":1})",               // number for a boolean
        R"({"IsVirtualMachineLabel":true})", // boolean for text
        R"({"UnknownProperties":{}})",       // object for the list
        R"({"RDP":[]})",                     // array for a record
        R"({"HasRDP":1})",
        R"({"AlternateHostList":[1]})", // element of the wrong type
        R"({"Children":[{"Name":3}]})", // failure inside a nested record
        R"({"MetaInformation":{"Cost":"x"}})",
        R"({"Name":"a",})", // malformed text
        R"([])",
    };
    for (const QByteArray& json : cases) {
        const ReadError e = readFails<Connection>(json);
        EXPECT_EQ(e.kind(), ReadError::Kind::Type) << json.toStdString();
    }
    EXPECT_EQ(readFails<Connection>(R"({"Children":[{"Name":3}]})").key(), "Children[0].Name");
}

// ---- enumerations ------------------------------------------------------------------------------

TEST(ConnectionModelTest, EnumerationCodesAndTheirFailureMessage) {
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"ScreenSize":23})")).screenSize(),
              ScreenSize::CurrentWorkAreaSize);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"ShowDocumentationTab":3.0})")).showDocumentationTab(),
              SecurityRoleOverride::Everyone);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(R"({"ConnectionType":166})")).connectionType(),
              ConnectionType::DnsDashboard);

    struct Case {
        QByteArray json;
        QString message;
    };
    const Case cases[] = {
        {R"({"ExecutionMode":7})", "`7` is not one of the supported values: 0, 1, 2"},
        {R"({"ExecutionMode":"1"})", "`1` is not one of the supported values: 0, 1, 2"},
        {R"({"ExecutionMode":true})", "`true` is not one of the supported values: 0, 1, 2"},
        {R"({"ExecutionMode":1.5})", "`1.5` is not one of the supported values: 0, 1, 2"},
    };
    for (const Case& c : cases) {
        const ReadError e = readFails<CmdConnection>(c.json);
        EXPECT_EQ(e.kind(), ReadError::Kind::Argument);
        EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(readFails<Connection>(R"({"ConnectionType":167})").kind(), ReadError::Kind::Argument);
    EXPECT_EQ(readFails<Connection>(R"({"ScreenSize":24})").kind(), ReadError::Kind::Argument);
    EXPECT_EQ(CmdConnection::fromJson(QByteArrayView(R"({"ExecutionMode":2.0})")).executionMode(),
              CommandLineExecutionMode::Capture);
    EXPECT_TRUE(CmdConnection::fromJson(QByteArrayView(R"({"ExecutionMode":2.0})"))
                    .toJsonText()
                    .contains("\"ExecutionMode\":2,"));
}

TEST(ConnectionModelTest, EnumerationTextFormsAndOwnCodes) {
    EXPECT_EQ(text(ConnectionType::RDPConfigured), "ConnectionType.RDPConfigured");
    EXPECT_EQ(text(ConnectionType::Undefined), "ConnectionType.Undefined");
    EXPECT_EQ(codeOf(ConnectionType::None), 150);
    EXPECT_EQ(shortName(AuthentificationLevel::Default), "Default");
    EXPECT_EQ(codeOf(AuthentificationLevel::Default), 3);
    EXPECT_EQ(members<ConnectionType>().size(), 167);
    EXPECT_EQ(text(CredentialResolverConnectionType::Kestrune), "CredentialResolverConnectionType.Kestrune");
    EXPECT_EQ(codeOf(CredentialResolverConnectionType::Kestrune), 9);
    EXPECT_EQ(codeOf(CredentialStatus::PamAccount), 8);
    EXPECT_EQ(indexOf(CredentialStatus::PamAccount), 4);
    EXPECT_EQ(fromCode<CredentialStatus>(3), std::nullopt);
    EXPECT_EQ(fromCode<FreeRDPCodecLevel>(2147483647), FreeRDPCodecLevel::Default);
    EXPECT_EQ(enumMeta(DefaultBoolean{}).unsupportedMessage("9"), "`9` is not one of the supported values: 0, 1, 2");
}

// ---- date-times --------------------------------------------------------------------------------

TEST(ConnectionModelTest, DateTimeFormsReadAndWriteBack) {
    struct Case {
        const char* in;
        const char* out; // nullptr: the read fails with a format error
    };
    const Case cases[] = {
        {"2024-01-02T03:04:05Z", "2024-01-02T03:04:05.000Z"},
        {"2024-01-02T05:04:05+02:00", "2024-01-02T03:04:05.000Z"},
        {"2024-01-02T01:04:05-0200", "2024-01-02T03:04:05.000Z"},
        {"2024-01-02", "2024-01-02T00:00:00.000"},
        {"20240102T0304", "2024-01-02T03:04:00.000"},
        {"2024-03-01 10:00:00,5", "2024-03-01T10:00:00.500"},
        {"2024-03-01T10:00:00.1234567z", "2024-03-01T10:00:00.123456Z"},
        {"2024-03-01T10:00:00.000001", "2024-03-01T10:00:00.000001"},
        {"2024-13-01T24:00:00", "2025-01-02T00:00:00.000"},
        {"-0001-01-01T00:00:00Z", "-0001-01-01T00:00:00.000Z"},
        {"+012345-01-01T00:00:00", "+012345-01-01T00:00:00.000"},
        {"02/01/2024", nullptr},
        {"2024-01-02T03:04:05+2", nullptr},
        {"2024-01-02Z", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const QByteArray json = QByteArray(R"({"CreationDateTime":")") + c.in + "\"}";
        if (!c.out) {
            const ReadError e = readFails<Connection>(json);
            EXPECT_EQ(e.kind(), ReadError::Kind::Format);
            EXPECT_TRUE(e.message().startsWith("Invalid date format"));
            continue;
        }
        const Connection conn = Connection::fromJson(QByteArrayView(json));
        EXPECT_EQ(conn.creationDateTime()->toIsoString(), c.out);
        EXPECT_EQ(obj(conn.toJsonText()).value("CreationDateTime").toString(), c.out);
    }
    EXPECT_EQ(readFails<Connection>(R"({"CreationDateTime":"999999-12-31T00:00:00"})").message().left(17),
              "Time out of range");
    EXPECT_EQ(readFails<Connection>(R"({"CreationDateTime":5})").kind(), ReadError::Kind::Type);
    // "...DateTimeString" keys are plain text.
    EXPECT_EQ(
        Connection::fromJson(QByteArrayView(R"({"CreationDateTimeString":"yesterday"})")).creationDateTimeString(),
        QString("yesterday"));
}

// ---- lists, unknown properties, any values -----------------------------------------------------

TEST(ConnectionModelTest, NullListElementsSurviveAndEmptyListsStayEmpty) {
    const QByteArray json =
        R"({"List":[{"ConnectionID":"a"},null,{"ConnectionID":"b"}],"ConnectionIDs":["x",null],"Image":{"k":[1,2]}})";
    const ConnectionPlayList pl = ConnectionPlayList::fromJson(QByteArrayView(json));
    ASSERT_TRUE(pl.list());
    ASSERT_EQ(pl.list()->size(), 3u);
    EXPECT_FALSE((*pl.list())[1]);
    EXPECT_EQ(pl.connectionIDs()->at(1), std::nullopt);
    const QJsonObject out = obj(pl.toJsonText());
    EXPECT_TRUE(out.value("List").toArray().at(1).isNull());
    EXPECT_EQ(out.value("ConnectionIDs").toArray(), QJsonArray({"x", QJsonValue()}));
    EXPECT_EQ(out.value("Image").toObject(), obj(R"({"k":[1,2]})"));

    const QJsonObject empty = obj(Connection::fromJson(QByteArrayView(R"({"Groups":[],"Children":[]})")).toJsonText());
    EXPECT_EQ(empty.value("Groups").toArray().size(), 0);
    EXPECT_TRUE(empty.value("Groups").isArray());
    EXPECT_TRUE(empty.value("Children").isArray());
}

TEST(ConnectionModelTest, UnknownPropertiesTravelUnchangedAndUndeclaredKeysAreDropped) {
    const QByteArray json = R"({"Undeclared":1,"UnknownProperties":[{"b":1,"a":[true,null]},"s",2.5],"Host":"h"})";
    const CitrixConnection c = CitrixConnection::fromJson(QByteArrayView(json));
    const QByteArray out = c.toJsonText();
    EXPECT_TRUE(out.startsWith(R"({"UnknownProperties":[{"b":1,"a":[true,null]},"s",2.5],)"));
    EXPECT_FALSE(out.contains("Undeclared"));
    // Own-list records keep it at its alphabetical place; plain records never write it.
    EXPECT_TRUE(ConnectionPermission::fromJson(QByteArrayView(R"({"unknownProperties":[1]})"))
                    .toJsonText()
                    .endsWith(R"("UnknownProperties":[1]})"));
    EXPECT_FALSE(ConnectionLogEntity::fromJson(QByteArrayView(R"({"UnknownProperties":[1]})"))
                     .toJsonText()
                     .contains("UnknownProperties"));
}

// ---- derived records ---------------------------------------------------------------------------

TEST(ConnectionModelTest, DerivedRecordsWriteWithTheirOwnWriterAndReadAsDeclared) {
    CitrixConnection citrix = CitrixConnection::fromJson(QByteArrayView(R"({"Password":"x","Port":8080})"));
    // A redeclared key is one field, reached through the base type as well.
    const WebConnection& asWeb = citrix;
    EXPECT_EQ(asWeb.password(), QString("x"));
    citrix.setUserNameControlId(QString("user"));
    const QStringList keys = keysInOrder(citrix.toJsonText());
    EXPECT_EQ(keys.count("Password"), 1);
    EXPECT_EQ(keys.last(), "UserNameControlId");
    EXPECT_EQ(obj(citrix.toJsonText()).value("UserNameControlId").toString(), "user");

    Connection conn;
    conn.setWeb(citrix);
    const QByteArray written = conn.toJsonText();
    EXPECT_EQ(obj(written).value("Web").toObject().size(), 134);
    const Connection back = Connection::fromJson(QByteArrayView(written));
    ASSERT_TRUE(back.web());
    EXPECT_EQ(&back.web()->meta(), &WebConnection::staticMeta());
    EXPECT_EQ(obj(back.toJsonText()).value("Web").toObject().size(), 113);
    EXPECT_EQ(back.web()->password(), QString("x"));

    // A ControlR record keeps Password in the web block; its redeclared keys come last.
    const QStringList controlR =
        keysInOrder(ControlRConnection::fromJson(QByteArrayView(R"({"Password":"p"})")).toJsonText());
    EXPECT_EQ(controlR.indexOf("Password"), controlR.indexOf("OverrideDefaultDownloadPath") + 1);

    // A contact link history inside a list of contact link items keeps its end date-time.
    ConnectionMetaInformation meta;
    ContactLinkHistory h;
    h.setEndDateTime(DateTime::parse(u"2024-01-02T00:00:00Z"));
    RecordList links;
    links.append(h);
    meta.setOtherContactLinkList(links);
    const QJsonObject m = obj(meta.toJsonText());
    EXPECT_EQ(m.value("OtherContactLinkList").toArray().at(0).toObject().value("EndDateTime").toString(),
              "2024-01-02T00:00:00.000Z");
    const ConnectionMetaInformation reread = ConnectionMetaInformation::fromJson(QByteArrayView(meta.toJsonText()));
    EXPECT_FALSE(
        obj(reread.toJsonText()).value("OtherContactLinkList").toArray().at(0).toObject().contains("EndDateTime"));
}

TEST(ConnectionModelTest, PayloadsAndFlagsAreIndependentAndCopiesAreDeep) {
    const Connection c =
        Connection::fromJson(QByteArrayView(R"({"HasRDP":true,"Customer":{},"VNC":{"Zeta":1,"a":[]}})"));
    EXPECT_EQ(c.hasRDP(), true);
    ASSERT_TRUE(c.customer());
    ASSERT_TRUE(c.vnc());
    EXPECT_EQ(c.hasCustomer(), std::nullopt);
    const QJsonObject out = obj(c.toJsonText());
    EXPECT_EQ(out.value("Customer").toObject(), obj(R"({"UnknownProperties":null})"));
    // Every payload is a record of its own now: keys it does not declare are dropped.
    EXPECT_FALSE(out.value("VNC").toObject().contains("Zeta"));
    EXPECT_TRUE(out.value("VNC").toObject().contains("UnknownProperties"));
    EXPECT_FALSE(out.contains("OfflineEmbeddedDataInfo"));

    Connection copy = c;
    copy.setName(QString("copy"));
    EXPECT_EQ(c.name(), std::nullopt);
    EXPECT_NE(copy.vnc(), c.vnc());
    const VNCConnection* held = copy.vnc();
    const Connection moved = std::move(copy);
    EXPECT_EQ(moved.vnc(), held);
}

TEST(ConnectionModelTest, HostOtpIsANestedRecord) {
    const Connection c = Connection::fromJson(QByteArrayView(R"({"HostOTP":{}})"));
    ASSERT_TRUE(c.hostOTP());
    const QJsonObject otp = obj(c.toJsonText()).value("HostOTP").toObject();
    EXPECT_EQ(otp.size(), 10);
    EXPECT_TRUE(otp.value("RecoveryCodes").isNull());
    EXPECT_EQ(readFails<Connection>(R"({"HostOTP":"x"})").kind(), ReadError::Kind::Type);
    EXPECT_EQ(readFails<Connection>(R"({"HostOTP":{"RecoveryCodes":[{"IsValid":"yes"}]}})").key(),
              "HostOTP.RecoveryCodes[0].IsValid");
}

TEST(ConnectionModelTest, DeeplyNestedEntriesAreRefused) {
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += R"({"Children":[)";
    deep += "{}";
    for (int i = 0; i < 200; ++i)
        deep += "]}";
    EXPECT_THROW(Connection::fromJson(QByteArrayView(deep)), ReadError);
    QByteArray ok;
    for (int i = 0; i < 20; ++i)
        ok += R"({"Children":[)";
    ok += "{}";
    for (int i = 0; i < 20; ++i)
        ok += "]}";
    EXPECT_NO_THROW(Connection::fromJson(QByteArrayView(ok)));
}

// ---- whole entry -------------------------------------------------------------------------------

TEST(ConnectionModelTest, WholeEntryReadAndWrittenBackIsEqualJson) {
    const QByteArray entry = R"({
        "ID": "5f1c7a0e-2b8d-4c1e-9a57-0c1f2d3e4f50", "Name": "Prod web \u00e9t\u00e9", "Group": "Servers\\Web",
        "ConnectionType": 1, "Url": "srv01.example.test", "HostPort": 3389, "Description": null,
        "CreationDateTime": "2024-05-06T07:08:09.123456Z", "UpdateDateTime": "2024-05-07T08:00:00",
        "SortPriority": 2.0, "Groups": ["a", null, "b"], "Tag": {"x": [1, "y"]},
        "UnknownProperties": [{"Future": true}],
        "MetaInformation": {"Keywords": "prod web", "Cost": 12.5, "CustomField1Title": "Owner",
                            "OtherContactLinkList": [null, {"Description": "d", "EndDateTime": "2020-01-01"}]},
        "Credentials": {"UserName": "admin", "SafePassword": "AAAA", "Nested": {"deep": [1, 2]}},
        "VNC": {"ScreenSize": 15, "KeepAlive": true},
        "Web": {"Host": "h", "ShowToolbar": true, "ZoomFactor": 110, "CustomAutoFillHtmlItems": [null, {"Name": "n"}]},
        "Citrix": {"Password": "pw", "FileData": [1, {"a": null}], "DesiredColor": 3},
        "OTP": {"TimeStep": 30.0, "CodeSize": 1},
        "Events": {"BeforeConnectionPortKnocks": [{"Port": 1}], "IsEmpty": false},
        "Children": [{"Name": "child", "ConnectionType": 25, "Children": []}, null],
        "HasRDP": true, "HasOfflineEmbeddedDataInfo": false
    })";
    const Connection c = Connection::fromJson(QByteArrayView(entry));
    const QByteArray written = c.toJsonText();
    const QJsonObject in = obj(entry);
    const QJsonObject out = obj(written);
    EXPECT_EQ(out.size(), 535);
    for (auto it = in.begin(); it != in.end(); ++it) {
        const QString k = it.key();
        if (k == "MetaInformation" || k == "Citrix" || k == "Web" || k == "Events" || k == "OTP" || k == "Children" ||
            k == "SortPriority" || k == "UpdateDateTime" || k == "Credentials" || k == "VNC")
            continue; // generated records add their null keys; compared below
        EXPECT_EQ(out.value(k), it.value()) << k.toStdString();
    }
    // The credentials payload keeps its declared keys only.
    const QJsonObject cred = out.value("Credentials").toObject();
    EXPECT_EQ(cred.size(), 600);
    EXPECT_EQ(cred.value("UserName").toString(), "admin");
    EXPECT_EQ(cred.value("SafePassword").toString(), "AAAA");
    EXPECT_FALSE(cred.contains("Nested"));
    EXPECT_EQ(out.value("SortPriority").toInteger(), 2);
    EXPECT_EQ(out.value("UpdateDateTime").toString(), "2024-05-07T08:00:00.000");
    EXPECT_EQ(out.value("MetaInformation").toObject().value("Cost").toDouble(), 12.5);
    EXPECT_TRUE(out.value("MetaInformation").toObject().value("OtherContactLinkList").toArray().at(0).isNull());
    EXPECT_EQ(out.value("Citrix").toObject().value("FileData"), in.value("Citrix").toObject().value("FileData"));
    const QJsonArray items = out.value("Web").toObject().value("CustomAutoFillHtmlItems").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items.at(0).isNull());
    EXPECT_EQ(items.at(1).toObject().value("Name").toString(), "n");
    EXPECT_EQ(items.at(1).toObject().size(), 10);
    const QJsonArray knocks = out.value("Events").toObject().value("BeforeConnectionPortKnocks").toArray();
    ASSERT_EQ(knocks.size(), 1);
    EXPECT_EQ(knocks.at(0).toObject().value("Port").toInt(), 1);
    EXPECT_EQ(out.value("OTP").toObject().value("TimeStep").toInt(), 30);
    EXPECT_EQ(out.value("Children").toArray().at(0).toObject().value("Name").toString(), "child");
    // Writing is stable: a second round trip gives the same text.
    EXPECT_EQ(Connection::fromJson(QByteArrayView(written)).toJsonText(), written);
    // The DOM adapters agree with the text reader.
    EXPECT_EQ(obj(Connection::fromJson(in).toJsonText()), out);
}

// ---- search and by-name access -----------------------------------------------------------------

TEST(ConnectionModelTest, PropertySearchRules) {
    Connection c;
    EXPECT_FALSE(c.searchInProperties(u""));
    EXPECT_FALSE(c.searchInProperties(u"null"));
    c.setDescription(QString("Café Crème"));
    for (const char16_t* q : {u"CAFÉ", u"café", u"cafe", u"creme", u""})
        EXPECT_TRUE(c.searchInProperties(q));
    c.setDescription(QString("Cafe"));
    EXPECT_FALSE(c.searchInProperties(u"café"));
    c.setDescription(std::nullopt);
    c.setHostPort(1494);
    EXPECT_TRUE(c.searchInProperties(u"149"));
    EXPECT_TRUE(c.searchInProperties(u"494"));
    c.setHostPort(std::nullopt);
    c.setIsTemplate(true);
    EXPECT_FALSE(c.searchInProperties(u"true"));
    c.setAlternateHostList(TextList{QString("alpha"), QString("beta")});
    EXPECT_TRUE(c.searchInProperties(u"beta"));

    CitrixConnection citrix;
    citrix.setPassword(QString("secret"));
    citrix.setDomain(QString("corp"));
    EXPECT_FALSE(citrix.searchInProperties(u"secret"));
    EXPECT_FALSE(citrix.searchInProperties(u"corp"));
    citrix.setPasswordControlId(QString("pwdBox"));
    EXPECT_TRUE(citrix.searchInProperties(u"pwdbox"));
    Connection withCitrix;
    withCitrix.setCitrix(citrix);
    EXPECT_FALSE(withCitrix.searchInProperties(u"pwdbox"));
}

TEST(ConnectionModelTest, ByNameAccessChecksTheFieldType) {
    Connection c;
    c.setTextByMember(u"description", QString("d"));
    EXPECT_EQ(c.description(), QString("d"));
    EXPECT_THROW(c.setTextByMember(u"connectionType", QString("x")), ReadError);
    ASSERT_TRUE(c.valueByMember(u"description"));
    EXPECT_EQ(std::get<QString>(*c.valueByMember(u"description")), "d");
    EXPECT_EQ(c.valueByMember(u"name"), nullptr);
}

} // namespace
} // namespace strovane::cm
