// Whole entries of the credentials, data-entry, CyberArk, gateway, document and other payload
// families read and written back, and the edge cases of their records.
#include "json_members.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/connection.h"
#include "model/connection/generated/credential_mode_info.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/custom_field_entity.h"
#include "model/connection/generated/custom_image_connection.h"
#include "model/connection/generated/custom_parameters.h"
#include "model/connection/generated/custom_widget_filters.h"
#include "model/connection/generated/customer_connection.h"
#include "model/connection/generated/cyber_ark_dashboard_connection.h"
#include "model/connection/generated/cyber_ark_privilege_cloud_connection.h"
#include "model/connection/generated/data_entry_alarm_value.h"
#include "model/connection/generated/data_entry_connection.h"
#include "model/connection/generated/data_entry_connection_type_info.h"
#include "model/connection/generated/data_entry_door_code_value.h"
#include "model/connection/generated/data_entry_ip_list_dynamic_settings.h"
#include "model/connection/generated/data_entry_ip_list_item.h"
#include "model/connection/generated/data_entry_other_value.h"
#include "model/connection/generated/data_report_connection.h"
#include "model/connection/generated/data_report_parameter.h"
#include "model/connection/generated/data_source_permission.h"
#include "model/connection/generated/dcv_connection.h"
#include "model/connection/generated/delinea_secret_server_proxy_connection.h"
#include "model/connection/generated/dell_remote_access_controller_connection.h"
#include "model/connection/generated/dependant_computer.h"
#include "model/connection/generated/desk_roll_connection.h"
#include "model/connection/generated/dns_dashboard_connection.h"
#include "model/connection/generated/document_connection.h"
#include "model/connection/generated/drop_box_connection.h"
#include "model/connection/generated/entra_id_console_connection.h"
#include "model/connection/generated/equivalent_url_item.h"
#include "model/connection/generated/favorite_folder.h"
#include "model/connection/generated/favorite_folder_container.h"
#include "model/connection/generated/favorite_item_payload.h"
#include "model/connection/generated/file_explorer_connection.h"
#include "model/connection/generated/forbidden_password.h"
#include "model/connection/generated/password_list_item.h"
#include "model/connection/generated/quorlen_gateway.h"
#include "model/connection/generated/quorlen_gateway_connection.h"
#include "model/connection/generated/quorlen_gateway_health.h"
#include "model/connection/generated/quorlen_gateway_session.h"
#include "model/connection/generated/quorlen_gateway_token.h"
#include "model/connection/generated/zorv_pam_credential_otp_settings.h"
#include "model/connection/generated/zorv_pam_dashboard_connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>

namespace strovane::cm {
namespace {

// ---- helpers -----------------------------------------------------------------------------------

using namespace testjson;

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

// Every entry of the fixture is read as a whole Connection and written back; each member of the
// fixture (the payload with every key of its record) must come back as the same text, in order.
void expectEntriesRoundTrip(const char* fixture, int expectedEntries) {
    SCOPED_TRACE(fixture);
    const QByteArray file = readFixture(fixture);
    const QByteArray entries = valueOf(file, "entries");
    const auto list = members(entries);
    ASSERT_EQ(list.size(), expectedEntries);
    for (const auto& [unused, entry] : list) {
        const Connection c = Connection::fromJson(QByteArrayView(entry));
        const QByteArray written = c.toJsonText();
        const auto in = members(entry);
        SCOPED_TRACE(in.at(1).second.toStdString()); // the entry's name
        for (const auto& [key, value] : in) {
            const QByteArray out = valueOf(written, key);
            if (out == value)
                continue;
            // Report the first key of the payload that differs rather than two long texts.
            const auto a = members(value);
            const auto b = members(out);
            for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    ADD_FAILURE() << key.toStdString() << " at " << i << ": " << a[i].first.toStdString() << "="
                                  << a[i].second.toStdString() << " came back as " << b[i].first.toStdString() << "="
                                  << b[i].second.toStdString();
                    break;
                }
            EXPECT_EQ(a.size(), b.size()) << key.toStdString();
        }
        EXPECT_EQ(Connection::fromJson(QByteArrayView(written)).toJsonText(), written);
    }
}

struct NamedMeta {
    const char* name;
    const RecordMeta& meta;
};

void expectRecordsRoundTrip(const char* fixture, std::initializer_list<NamedMeta> metas) {
    SCOPED_TRACE(fixture);
    const auto records = members(valueOf(readFixture(fixture), "records"));
    ASSERT_EQ(records.size(), qsizetype(metas.size()));
    for (const auto& [name, json] : records) {
        SCOPED_TRACE(name.toStdString());
        const NamedMeta* m = nullptr;
        for (const NamedMeta& x : metas)
            if (name == x.name)
                m = &x;
        ASSERT_TRUE(m);
        EXPECT_EQ(readRecord(m->meta, QByteArrayView(json))->toJsonText(), json);
    }
}

// ---- round trips per family --------------------------------------------------------------------

TEST(ConnectionEntriesTest, CredentialsEntriesOfEveryBlockGroupComeBackKeyForKey) {
    expectEntriesRoundTrip("credentials_entries.json", 6);
}

TEST(ConnectionEntriesTest, DataEntriesOfEveryKindComeBackKeyForKey) {
    expectEntriesRoundTrip("data_entries.json", 20);
}

TEST(ConnectionEntriesTest, CyberArkEntriesComeBackKeyForKey) {
    expectEntriesRoundTrip("cyberark_entries.json", 4);
}

TEST(ConnectionEntriesTest, GatewayEntriesAndGatewayRecordsComeBackKeyForKey) {
    expectEntriesRoundTrip("gateway_entries.json", 2);
    expectRecordsRoundTrip("gateway_entries.json", {{"QuorlenGateway", QuorlenGateway::staticMeta()},
                                                    {"QuorlenGatewayToken", QuorlenGatewayToken::staticMeta()},
                                                    {"QuorlenGatewayHealth", QuorlenGatewayHealth::staticMeta()},
                                                    {"QuorlenGatewaySession", QuorlenGatewaySession::staticMeta()}});
}

TEST(ConnectionEntriesTest, DocumentAndOtherPayloadEntriesComeBackKeyForKey) {
    expectEntriesRoundTrip("document_entries.json", 1);
    expectEntriesRoundTrip("other_entries.json", 14);
}

TEST(ConnectionEntriesTest, FavouritesAndSmallRecordsComeBackKeyForKey) {
    expectRecordsRoundTrip("favourites.json", {{"FavoriteFolderContainer", FavoriteFolderContainer::staticMeta()}});
    expectRecordsRoundTrip("small_records.json",
                           {{"CustomParameters", CustomParameters::staticMeta()},
                            {"CustomFieldEntity", CustomFieldEntity::staticMeta()},
                            {"CustomWidgetFilters", CustomWidgetFilters::staticMeta()},
                            {"ForbiddenPassword", ForbiddenPassword::staticMeta()},
                            {"CredentialModeInfo", CredentialModeInfo::staticMeta()},
                            {"ZorvPamCredentialOtpSettings", ZorvPamCredentialOtpSettings::staticMeta()},
                            {"EquivalentUrlItem", EquivalentUrlItem::staticMeta()},
                            {"DataSourcePermission", DataSourcePermission::staticMeta()},
                            {"DependantComputer", DependantComputer::staticMeta()},
                            {"DataReportParameter", DataReportParameter::staticMeta()},
                            {"DataEntryIPListItem", DataEntryIPListItem::staticMeta()},
                            {"DataEntryIPListDynamicSettings", DataEntryIPListDynamicSettings::staticMeta()},
                            {"DataEntryConnectionTypeInfo", DataEntryConnectionTypeInfo::staticMeta()},
                            {"DataEntryDoorCodeValue", DataEntryDoorCodeValue::staticMeta()},
                            {"DataEntryOtherValue", DataEntryOtherValue::staticMeta()},
                            {"DataEntryAlarmValue", DataEntryAlarmValue::staticMeta()}});
}

// ---- key order and places ----------------------------------------------------------------------

TEST(ConnectionEntriesTest, EmptyRecordsWriteEveryKeyInTheirOrder) {
    struct Case {
        const char* name;
        QByteArray written;
        int count;
        QStringList first;
        QStringList last;
    };
    const Case cases[] = {
        {"CredentialsConnection",
         CredentialsConnection().toJsonText(),
         600,
         {"UnknownProperties", "ConnectionSubType", "CredentialManagerEntry"},
         {"ProxmoxUsername", "SafeProxmoxPassword", "SafeProxmoxToken"}},
        {"DataEntryConnection",
         DataEntryConnection().toJsonText(),
         356,
         {"UnknownProperties", "Alarms", "ApplicationSendKeyDelay"},
         {"UserNameControlId", "UsernameHtmlElementName"}},
        {"DeskRollConnection",
         DeskRollConnection().toJsonText(),
         116,
         {"UnknownProperties", "WebBrowserApplication"},
         {"IsEmpty", "ConnectMode", "PasswordControlId", "SelectedConnectionGuid", "SelectedConnectionName",
          "UserNameControlId"}},
        {"CyberArkPrivilegeCloudConnection",
         CyberArkPrivilegeCloudConnection().toJsonText(),
         7,
         {"UnknownProperties", "Password", "SafePassword", "Subdomain", "UseMFACaching", "Username", "IsEmpty"},
         {}},
        {"DelineaSecretServerProxyConnection",
         DelineaSecretServerProxyConnection().toJsonText(),
         8,
         {"UnknownProperties", "CachedMachineName", "CachedSecretId", "CredentialConnection",
          "ExistingSecretServerCredentialID", "Mode", "SecretId", "SecretName"},
         {}},
        {"QuorlenGatewayConnection",
         QuorlenGatewayConnection().toJsonText(),
         4,
         {"UnknownProperties", "Host", "Port", "IsEmpty"},
         {}},
        {"DropBoxConnection", DropBoxConnection().toJsonText(), 15, {"UnknownProperties"}, {}},
        {"CustomParameters",
         CustomParameters().toJsonText(),
         51,
         {"ExtraParametersData", "Parameter1DataType"},
         {"SafeParam5Default", "IsEmpty"}},
        {"QuorlenGateway", QuorlenGateway().toJsonText(), 36, {"ActiveSessions"}, {"UpdateStatus"}},
        {"QuorlenGatewaySession",
         QuorlenGatewaySession().toJsonText(),
         7,
         {"AlternateHosts", "GatewayID", "Host", "ID", "Port", "Protocol", "Type"},
         {}},
        {"DataEntryOtherValue",
         DataEntryOtherValue().toJsonText(),
         9,
         {"Description", "IsProtected", "Name", "Order", "ShowInActionSection", "ValueType", "SafeValue",
          "UnknownProperties", "Value"},
         {}},
        {"EquivalentUrlItem", EquivalentUrlItem().toJsonText(), 3, {"CompareType", "UnknownProperties", "Url"}, {}},
        {"CredentialModeInfo",
         CredentialModeInfo().toJsonText(),
         16,
         {"AllowCredentialsToToolsAddOn"},
         {"SafePassword", "UnknownProperties", "UserName", "IsEmpty"}},
        {"DataEntryIPListItem", DataEntryIPListItem().toJsonText(), 14, {}, {"Subnet", "UnknownProperties", "VlanID"}},
        {"DataSourcePermission",
         DataSourcePermission().toJsonText(),
         7,
         {"DataSourcePermissionDefaultValue", "DataSourcePermissionValue", "IsEmpty", "Override"},
         {"UnknownProperties"}},
        {"ZorvPamCredentialOtpSettings",
         ZorvPamCredentialOtpSettings().toJsonText(),
         8,
         {"CodeSize"},
         {"VaultConnectionId"}},
        {"FavoriteItemPayload",
         FavoriteItemPayload().toJsonText(),
         27,
         {"ConnectionType"},
         {"UnknownProperties", "VPNApplication", "WebBrowserUrl", "WebBrowserUrlMain", "IsPrivate"}},
        {"FavoriteFolder",
         FavoriteFolder().toJsonText(),
         5,
         {"IDList", "IDs", "Name", "Payloads", "UnknownProperties"},
         {}},
        {"ForbiddenPassword",
         ForbiddenPassword().toJsonText(),
         4,
         {"IsCaseSensitive", "Name", "Values", "VerificationMode"},
         {}},
        {"CustomerConnection", CustomerConnection().toJsonText(), 1, {"UnknownProperties"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList keys = keysOf(c.written);
        ASSERT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys.mid(0, c.first.size()), c.first);
        EXPECT_EQ(keys.mid(keys.size() - c.last.size()), c.last);
        EXPECT_EQ(QStringList(keys).removeDuplicates(), 0);
        for (const QJsonValue& v : obj(c.written))
            EXPECT_TRUE(v.isNull());
    }

    // Places inside the long key orders.
    const QStringList cred = keysOf(CredentialsConnection().toJsonText());
    EXPECT_EQ(cred.indexOf("OTPType"), 25);
    EXPECT_EQ(cred.indexOf("PleasantPasswordServerAuthenticationMode"), 26);
    EXPECT_EQ(cred.indexOf("KeepassDatabase"), cred.indexOf("KeePassAlwaysAskPassword") + 1);
    EXPECT_EQ(cred.indexOf("QuorlenVandryAlwaysPromptWithList"), cred.indexOf("CerbyWorkspace") + 1);
    EXPECT_EQ(cred.indexOf("AllowOTPRetrieval"), cred.indexOf("SafeRSASecurIDPin") + 1);
    EXPECT_EQ(cred.indexOf("ProtonPassAccountId"), cred.indexOf("X509SmartcardPin") + 1);
    const QStringList desk = keysOf(DeskRollConnection().toJsonText());
    EXPECT_EQ(desk.at(desk.indexOf("Password") + 1), "PrivateSession");
    EXPECT_EQ(desk.at(desk.indexOf("UserName") + 1), "UseWebPageTitle");
    const QStringList dash = keysOf(CyberArkDashboardConnection().toJsonText());
    EXPECT_EQ(dash.indexOf("RsaSecurIdCredentialSource"), dash.indexOf("RDPOverride") + 1);
    EXPECT_EQ(dash.indexOf("RSASecurIDUserVaultSearchString"), dash.indexOf("RsaSecurIdCredentialSource") + 1);
    EXPECT_EQ(dash.indexOf("UserNameFormat"), dash.indexOf("Username") + 1);
}

// ---- lookup, truncation, codes, dates ----------------------------------------------------------

TEST(ConnectionEntriesTest, KeysAreFoundAsWrittenOrWithTheFirstLetterLowered) {
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"iPList is the fallback of IPList",
         [] {
             return DataEntryConnection::fromJson(QByteArrayView(R"({"iPList":[null]})")).ipList() != nullptr;
         }},
        {"ipList is not",
         [] {
             return DataEntryConnection::fromJson(QByteArrayView(R"({"ipList":[null]})")).ipList() == nullptr;
         }},
        {"bankName alone",
         [] {
             return DataEntryConnection::fromJson(QByteArrayView(R"({"bankName":"b"})")).bankName() == QString("b");
         }},
        {"upper wins when not null",
         [] {
             return DataEntryConnection::fromJson(QByteArrayView(R"({"bankName":"l","BankName":"u"})")).bankName() ==
                    QString("u");
         }},
        {"aPIID for APIID",
         [] {
             return CredentialsConnection::fromJson(QByteArrayView(R"({"aPIID":"a"})")).apiid() == QString("a");
         }},
        {"apiid is not",
         [] {
             return !CredentialsConnection::fromJson(QByteArrayView(R"({"apiid":"a"})")).apiid();
         }},
        {"userName for UserName",
         [] {
             return CredentialsConnection::fromJson(QByteArrayView(R"({"UserName":null,"userName":"u"})")).userName() ==
                    QString("u");
         }},
        {"KeepassDatabase beside KeePassMethod",
         [] {
             const auto c =
                 CredentialsConnection::fromJson(QByteArrayView(R"({"KeePassDatabase":"x","KeePassMethod":1})"));
             return !c.keepassDatabase() && c.keePassMethod();
         }},
        {"DNS dashboard reads Username, not UserName",
         [] {
             return !DnsDashboardConnection::fromJson(QByteArrayView(R"({"UserName":"u"})")).username();
         }},
        {"PAM dashboard keeps its misspelt key",
         [] {
             return !ZORVPamDashboardConnection::fromJson(QByteArrayView(R"({"UseWindowsAuthentication":true})"))
                         .useWindowsAuthenticaiton() &&
                    ZORVPamDashboardConnection::fromJson(QByteArrayView(R"({"useWindowsAuthenticaiton":true})"))
                            .useWindowsAuthenticaiton() == true;
         }},
        {"TenantId is not TenantID",
         [] {
             return !EntraIDConsoleConnection::fromJson(QByteArrayView(R"({"TenantId":"t"})")).tenantID();
         }},
        {"DeskRoll's own passwordControlId",
         [] {
             const auto d = DeskRollConnection::fromJson(QByteArrayView(R"({"passwordControlId":"p"})"));
             const WebConnection& web = d;
             return web.passwordControlId() == QString("p") && keysOf(d.toJsonText()).count("PasswordControlId") == 1;
         }},
        {"camelCase PAM one-time-password settings",
         [] {
             const auto s = ZorvPamCredentialOtpSettings::fromJson(QByteArrayView(R"({"codeSize":1,"timeStep":30})"));
             return s.codeSize() == OTPCodeSize::Eight && s.timeStep() == 30;
         }},
        {"dependant computer from its lower-case key",
         [] {
             const auto d =
                 DependantComputer::fromJson(QByteArrayView(R"({"ComputerName":null,"computerName":"pc1"})"));
             return d.computerName() == QString("pc1") && keysOf(d.toJsonText()) == QStringList{"ComputerName"};
         }},
        {"favourite payload: isPrivate",
         [] {
             return FavoriteItemPayload::fromJson(QByteArrayView(R"({"isPrivate":true})")).isPrivate() == true;
         }},
        {"gateway health: timeChecked",
         [] {
             return QuorlenGatewayHealth::fromJson(QByteArrayView(R"({"timeChecked":"2024-05-01T10:00:00Z"})"))
                        .timeChecked()
                        ->toIsoString() == "2024-05-01T10:00:00.000Z";
         }},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

TEST(ConnectionEntriesTest, NumbersTruncateToIntegersAndRealsStayReal) {
    struct Case {
        const char* what;
        std::optional<qint64> got;
        qint64 expected;
    };
    const Case cases[] = {
        {"WebFillerPort",
         CredentialsConnection::fromJson(QByteArrayView(R"({"WebFillerPort":8080.9})")).webFillerPort(), 8080},
        {"ZoomFactor", DataEntryConnection::fromJson(QByteArrayView(R"({"ZoomFactor":1.5})")).zoomFactor(), 1},
        {"Order", DataEntryOtherValue::fromJson(QByteArrayView(R"({"Order":2.9})")).order(), 2},
        {"CachedSecretId",
         DelineaSecretServerProxyConnection::fromJson(QByteArrayView(R"({"CachedSecretId":12.0})")).cachedSecretId(),
         12},
        {"HttpPort", QuorlenGateway::fromJson(QByteArrayView(R"({"HttpPort":443.7})")).httpPort(), 443},
        {"GatewayPort", QuorlenGatewayToken::fromJson(QByteArrayView(R"({"GatewayPort":-22.7})")).gatewayPort(), -22},
        {"TimeStep", ZorvPamCredentialOtpSettings::fromJson(QByteArrayView(R"({"TimeStep":45.9})")).timeStep(), 45},
        {"DCV QuicPort", DCVConnection::fromJson(QByteArrayView(R"({"QuicPort":22.7})")).quicPort(), 22},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    const CredentialsConnection cred =
        CredentialsConnection::fromJson(QByteArrayView(R"({"PleasantPasswordServerPort":443})"));
    EXPECT_EQ(cred.pleasantPasswordServerPort(), 443.0);
    EXPECT_EQ(valueOf(cred.toJsonText(), "PleasantPasswordServerPort"), "443.0");
    EXPECT_EQ(valueOf(cred.toJsonText(), "WebFillerPort"), "null");

    EXPECT_EQ(readFails<DataEntryConnection>(R"({"ZoomFactor":"1"})").kind(), ReadError::Kind::Type);
    EXPECT_EQ(readFails<DataEntryOtherValue>(R"({"Order":"2"})").kind(), ReadError::Kind::Type);
    EXPECT_EQ(readFails<DelineaSecretServerProxyConnection>(R"({"SecretId":12})").kind(), ReadError::Kind::Type);
    EXPECT_EQ(readFails<QuorlenGateway>(R"({"HttpPort":"443"})").kind(), ReadError::Kind::Type);
    // The gateway payload's port is text.
    EXPECT_EQ(QuorlenGatewayConnection::fromJson(QByteArrayView(R"({"Port":"4433"})")).port(), QString("4433"));
    EXPECT_EQ(readFails<QuorlenGatewayConnection>(R"({"Port":4433})").kind(), ReadError::Kind::Type);
}

TEST(ConnectionEntriesTest, UnknownCodesFailWithTheSupportedValues) {
    struct Case {
        const char* what;
        std::function<void()> read;
        QString message;
    };
    const Case cases[] = {
        {"X509CertificateStoreLocation",
         [] { CredentialsConnection::fromJson(QByteArrayView(R"({"X509CertificateStoreLocation":0})")); },
         "`0` is not one of the supported values: 1, 2"},
        {"UpdateStatus", [] { QuorlenGateway::fromJson(QByteArrayView(R"({"UpdateStatus":4})")); },
         "`4` is not one of the supported values: 0, 1, 2, 3"},
        {"DuplicateCheckMode",
         [] { DataEntryIPListDynamicSettings::fromJson(QByteArrayView(R"({"DuplicateCheckMode":4})")); },
         "`4` is not one of the supported values: 0, 1, 2, 3"},
        {"ConnectMode", [] { DeskRollConnection::fromJson(QByteArrayView(R"({"ConnectMode":2})")); },
         "`2` is not one of the supported values: 0, 1"},
        {"CodeSize", [] { ZorvPamCredentialOtpSettings::fromJson(QByteArrayView(R"({"CodeSize":2})")); },
         "`2` is not one of the supported values: 0, 1"},
        {"Version", [] { CyberArkDashboardConnection::fromJson(QByteArrayView(R"({"Version":4})")); },
         "`4` is not one of the supported values: 0, 1, 2, 3"},
        {"ViewStyle", [] { FileExplorerConnection::fromJson(QByteArrayView(R"({"ViewStyle":7})")); },
         "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.read();
            ADD_FAILURE() << "read succeeded";
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), ReadError::Kind::Argument);
            EXPECT_EQ(e.message(), c.message);
        }
    }
    // Codes of enumerations with many members fail as well; only the message's length differs.
    EXPECT_EQ(readFails<DocumentConnection>(R"({"DocumentType":31})").kind(), ReadError::Kind::Argument);
    EXPECT_EQ(readFails<FavoriteItemPayload>(R"({"DataEntryType":28})").kind(), ReadError::Kind::Argument);
    EXPECT_EQ(readFails<DellRemoteAccessControllerConnection>(R"({"ConnectionMode":5})").kind(),
              ReadError::Kind::Argument);
    EXPECT_EQ(DeskRollConnection::fromJson(QByteArrayView(R"({"ConnectMode":1})")).connectMode(),
              DeskRollConnectMode::Computer);
    EXPECT_EQ(EquivalentUrlItem::fromJson(QByteArrayView(R"({"CompareType":6})")).compareType(),
              BrowserExtensionLinkerCompareType::Exact);
    EXPECT_EQ(FileExplorerConnection::fromJson(QByteArrayView(R"({"ViewStyle":6})")).viewStyle(),
              FileViewStyle::ThumbNails);
}

TEST(ConnectionEntriesTest, DatesWithAndWithoutZoneComeBackInTheirForm) {
    struct Case {
        QByteArray in;
        const char* out;
    };
    const Case cases[] = {
        {"2025-01-31T00:00:00", "2025-01-31T00:00:00.000"},
        {"2025-01-31T00:00:00Z", "2025-01-31T00:00:00.000Z"},
        {"2024-05-01T12:00:00+02:00", "2024-05-01T10:00:00.000Z"},
        {"2024-05-01T10:00:00.000123", "2024-05-01T10:00:00.000123"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        const QByteArray card = "{\"CreditCardExpirationDate\":\"" + c.in + "\"}";
        EXPECT_EQ(valueOf(DataEntryConnection::fromJson(QByteArrayView(card)).toJsonText(), "CreditCardExpirationDate"),
                  QByteArray("\"") + c.out + "\"");
        const QByteArray gateway = "{\"UpdateStartDate\":\"" + c.in + "\"}";
        EXPECT_EQ(QuorlenGateway::fromJson(QByteArrayView(gateway)).updateStartDate()->toIsoString(), c.out);
        const QByteArray api = "{\"APIValidFrom\":\"" + c.in + "\"}";
        EXPECT_EQ(CredentialsConnection::fromJson(QByteArrayView(api)).apiValidFrom()->toIsoString(), c.out);
    }
    EXPECT_EQ(readFails<CredentialsConnection>(R"({"APIValidFrom":"31/01/2025"})").kind(), ReadError::Kind::Format);
    EXPECT_EQ(readFails<CredentialsConnection>(R"({"APIValidFrom":20250131})").kind(), ReadError::Kind::Type);
    EXPECT_EQ(readFails<QuorlenGatewayHealth>(R"({"TimeChecked":true})").kind(), ReadError::Kind::Type);
}

// ---- lists, unknown properties, nested values --------------------------------------------------

TEST(ConnectionEntriesTest, NullListElementsAndNestedRecordsSurvive) {
    struct Case {
        const char* what;
        QByteArray json;
        QByteArray key;
        QByteArray expected; // the written value
    };
    const Case cases[] = {
        {"Alarms", R"({"Alarms":[null]})", "Alarms", "[null]"},
        {"EquivalentUrlItems", R"({"EquivalentUrlItems":[null]})", "EquivalentUrlItems", "[null]"},
        {"PasswordList", R"({"PasswordList":[null,{"Name":"n"}]})", "PasswordList", R"([null,{"Name":"n"}])"},
        {"ConnectionTypes alone", R"({"ConnectionTypes":[]})", "ConnectionTypeInfos", "null"},
        {"DataReportParameters", R"({"DataReportParameters":[{"ParameterNumber":1.0},null]})", "DataReportParameters",
         R"([{"ParameterDataType":null,"ParameterDefaultValue":null,"ParameterLabel":null,"ParameterName":null,)"
         R"("ParameterNumber":1,"SafeParamDefault":null,"UnknownProperties":null},null])"},
        {"RecoveryCodeItems", R"({"RecoveryCodeItems":[null,{"Code":"c"}]})", "RecoveryCodeItems",
         R"([null,{"Code":"c","Id":null,"IsValid":null,"SafeCode":null,"UnknownProperties":null}])"},
        {"Members", R"({"Members":[null]})", "Members", "[null]"},
        {"Image any", R"({"Image":[1, {"a" : 2.50}]})", "Image", R"([1,{"a":2.50}])"},
        {"Data any", R"({"Data":[1,2],"EmbeddedData":{"x":null}})", "EmbeddedData", R"({"x":null})"},
        {"Tag any", R"({"Tag":7})", "Tag", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray written;
        if (c.key == "Alarms" || c.key == "EquivalentUrlItems" || c.key == "ConnectionTypeInfos")
            written = DataEntryConnection::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "PasswordList")
            written = CredentialsConnection::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "DataReportParameters")
            written = DataReportConnection::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "RecoveryCodeItems")
            written = ZorvPamCredentialOtpSettings::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "Members")
            written = QuorlenGateway::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "Image")
            written = CustomImageConnection::fromJson(QByteArrayView(c.json)).toJsonText();
        else if (c.key == "EmbeddedData")
            written = DocumentConnection::fromJson(QByteArrayView(c.json)).toJsonText();
        else
            written = CustomFieldEntity::fromJson(QByteArrayView(c.json)).toJsonText();
        if (c.key == "PasswordList") // its elements are records of their own, written with every key
            EXPECT_EQ(valueOf(written, c.key),
                      "[null," + PasswordListItem::fromJson(QByteArrayView(R"({"Name":"n"})")).toJsonText() + "]");
        else
            EXPECT_EQ(valueOf(written, c.key), c.expected);
    }

    // A farm: members are gateways of the same record, to some depth.
    const QuorlenGateway farm = QuorlenGateway::fromJson(QByteArrayView(
        R"({"GatewayType":1,"Members":[{"Name":"a","Members":[{"Name":"a1"}]},{"Name":"b"}],"Health":{"Up":true}})"));
    EXPECT_EQ(farm.gatewayType(), GatewayType::Farm);
    ASSERT_EQ(farm.members()->size(), 2u);
    const QuorlenGateway* a = farm.members()->at<QuorlenGateway>(0);
    EXPECT_EQ(a->members()->at<QuorlenGateway>(0)->name(), QString("a1"));
    EXPECT_EQ(farm.health()->up(), true);

    // The Delinea proxy carries a whole entry.
    const DelineaSecretServerProxyConnection proxy = DelineaSecretServerProxyConnection::fromJson(
        QByteArrayView(R"({"CredentialConnection":{"Name":"c","Credentials":{"UserName":"u"}}})"));
    ASSERT_TRUE(proxy.credentialConnection());
    EXPECT_EQ(proxy.credentialConnection()->credentials()->userName(), QString("u"));
    EXPECT_EQ(keysOf(valueOf(proxy.toJsonText(), "CredentialConnection")).size(), 535);
    EXPECT_EQ(valueOf(DelineaSecretServerProxyConnection::fromJson(QByteArrayView(R"({"CredentialConnection":null})"))
                          .toJsonText(),
                      "CredentialConnection"),
              "null");
}

TEST(ConnectionEntriesTest, UnknownPropertiesStandAtTheirRecordsPlaces) {
    struct Case {
        const char* what;
        QByteArray written;
        int index; // -1: the record never writes it
    };
    const QByteArray list = R"({"unknownProperties":[1,{"a":null}],"Other":true})";
    const Case cases[] = {
        {"payload: first", CredentialsConnection::fromJson(QByteArrayView(list)).toJsonText(), 0},
        {"data entry: first", DataEntryConnection::fromJson(QByteArrayView(list)).toJsonText(), 0},
        {"customer: the only key", CustomerConnection::fromJson(QByteArrayView(list)).toJsonText(), 0},
        {"equivalent URL: between CompareType and Url", EquivalentUrlItem::fromJson(QByteArrayView(list)).toJsonText(),
         1},
        {"IP list row: between Subnet and VlanID", DataEntryIPListItem::fromJson(QByteArrayView(list)).toJsonText(),
         12},
        {"credential mode: before UserName and IsEmpty",
         CredentialModeInfo::fromJson(QByteArrayView(list)).toJsonText(), 13},
        {"favourite payload: inherited place", FavoriteItemPayload::fromJson(QByteArrayView(list)).toJsonText(), 22},
        {"custom parameters: none", CustomParameters::fromJson(QByteArrayView(list)).toJsonText(), -1},
        {"PAM one-time-password settings: none",
         ZorvPamCredentialOtpSettings::fromJson(QByteArrayView(list)).toJsonText(), -1},
        {"gateway: none", QuorlenGateway::fromJson(QByteArrayView(list)).toJsonText(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList keys = keysOf(c.written);
        EXPECT_EQ(keys.indexOf("UnknownProperties"), c.index);
        EXPECT_FALSE(keys.contains("Other"));
        if (c.index >= 0) {
            EXPECT_EQ(valueOf(c.written, "UnknownProperties"), R"([1,{"a":null}])");
        }
    }
}

// ---- search --------------------------------------------------------------------------------------

TEST(ConnectionEntriesTest, SearchTestsTheListedMembersOnly) {
    DataEntryConnection de;
    EXPECT_FALSE(de.searchInProperties(u""));
    de.setBankName(QString("Caf\u00e9 Cr\u00e8me"));
    for (const char16_t* q : {u"CAFE", u"caf\u00e9", u"creme", u""})
        EXPECT_TRUE(de.searchInProperties(q));
    de.setBankName(QString("Cafe"));
    EXPECT_FALSE(de.searchInProperties(u"caf\u00e9"));
    de.setBankName(std::nullopt);
    de.setCreditCardPin(QString("4321")); // has a protected form: never searched
    de.setPassword(QString("hunter2"));
    EXPECT_FALSE(de.searchInProperties(u"4321"));
    EXPECT_FALSE(de.searchInProperties(u"hunter"));
    de.setUnsafeCreditCardPin(QString("9876")); // listed, as the original search does
    EXPECT_TRUE(de.searchInProperties(u"9876"));
    de.setUnsafeCreditCardPin(std::nullopt);
    de.setZoomFactor(125);
    EXPECT_TRUE(de.searchInProperties(u"12"));
    de.setZoomFactor(std::nullopt);
    de.setCreditCardExpirationDate(DateTime::parse(u"2024-05-01T13:45:00"));
    EXPECT_TRUE(de.searchInProperties(u"2024-05"));

    CredentialsConnection cred;
    cred.setPleasantPasswordServerPort(443);
    EXPECT_TRUE(cred.searchInProperties(u"443.0"));
    cred.setPleasantPasswordServerPort(std::nullopt);
    cred.setPassword(QString("secret"));
    cred.setSafePassword(QString("protected"));
    cred.setCredentialType(CredentialResolverConnectionType::KeePass);
    EXPECT_FALSE(cred.searchInProperties(u"secret"));
    EXPECT_FALSE(cred.searchInProperties(u"protected"));
    cred.setProxmoxUsername(QString("ADMIN"));
    EXPECT_TRUE(cred.searchInProperties(u"admin"));

    DeskRollConnection desk;
    desk.setUserName(QString("operator")); // inherited from the web session: not searched here
    desk.setZoomFactor(150);
    EXPECT_FALSE(desk.searchInProperties(u"operator"));
    EXPECT_FALSE(desk.searchInProperties(u"150"));
    desk.setSelectedConnectionName(QString("Support desk"));
    const WebConnection& asWeb = desk;
    EXPECT_TRUE(asWeb.searchInProperties(u"desk"));
}

// ---- bad input ---------------------------------------------------------------------------------

TEST(ConnectionEntriesTest, BadInputFailsTheReadWithoutQuotingTextValues) {
    struct Case {
        const char* what;
        QByteArray entry;
        ReadError::Kind kind;
    };
    const Case cases[] = {
        {"number for a text", R"({"Credentials":{"Password":31415926}})", ReadError::Kind::Type},
        {"text for a flag", R"({"DataEntry":{"NoMerge":"hunter2secret"}})", ReadError::Kind::Type},
        {"text for an integer", R"({"Credentials":{"WebFillerPort":"hunter2secret"}})", ReadError::Kind::Type},
        {"object for a list", R"({"Credentials":{"PasswordList":{"Password":"hunter2secret"}}})",
         ReadError::Kind::Type},
        {"text list element", R"({"DataEntry":{"Alarms":["hunter2secret"]}})", ReadError::Kind::Type},
        {"nested record of the wrong type", R"({"DataEntry":{"IPListDynamicSettings":"hunter2secret"}})",
         ReadError::Kind::Type},
        {"unknown code", R"({"Credentials":{"CredentialType":9999}})", ReadError::Kind::Argument},
        {"bad value inside a nested entry",
         R"({"DelineaSecretServerProxy":{"CredentialConnection":{"Credentials":{"UserName":false,"Password":"hunter2secret"}}}})",
         ReadError::Kind::Type},
        {"number for the gateway's text port", R"({"QuorlenGateway":{"Host":"hunter2secret","Port":1}})",
         ReadError::Kind::Type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadError e = readFails<Connection>(c.entry);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_FALSE(e.message().contains("hunter2secret")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("31415926")) << e.message().toStdString();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("hunter2secret"));
    }
    EXPECT_EQ(readFails<Connection>(
                  R"({"DelineaSecretServerProxy":{"CredentialConnection":{"Credentials":{"UserName":false}}}})")
                  .key(),
              "DelineaSecretServerProxy.CredentialConnection.Credentials.UserName");
}

TEST(ConnectionEntriesTest, NestingPastTheLimitIsRefused) {
    auto farm = [](int depth) {
        QByteArray json;
        for (int i = 0; i < depth; ++i)
            json += R"({"Members":[)";
        json += "{}";
        for (int i = 0; i < depth; ++i)
            json += "]}";
        return json;
    };
    EXPECT_NO_THROW(QuorlenGateway::fromJson(QByteArrayView(farm(20))));
    EXPECT_THROW(QuorlenGateway::fromJson(QByteArrayView(farm(100))), ReadError); // past the record limit
    EXPECT_THROW(QuorlenGateway::fromJson(QByteArrayView(farm(300))), ReadError); // past the JSON limit

    auto proxies = [](int depth) {
        QByteArray json;
        for (int i = 0; i < depth; ++i)
            json += R"({"DelineaSecretServerProxy":{"CredentialConnection":)";
        json += "{}";
        for (int i = 0; i < depth; ++i)
            json += "}}";
        return json;
    };
    EXPECT_NO_THROW(Connection::fromJson(QByteArrayView(proxies(10))));
    EXPECT_THROW(Connection::fromJson(QByteArrayView(proxies(200))), ReadError);
}

} // namespace
} // namespace strovane::cm
