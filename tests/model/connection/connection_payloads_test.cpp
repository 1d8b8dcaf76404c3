#include "model/connection/enum_meta.h"
#include "model/connection/json_reader.h"
#include "model/connection/read_error.h"

#include "model/connection/generated/connection.h"
#include "model/connection/generated/ftp_connection.h"
#include "model/connection/generated/get_screen_connection.h"
#include "model/connection/generated/i_drac_connection.h"
#include "model/connection/generated/ilo_connection.h"
#include "model/connection/generated/jmux_rule.h"
#include "model/connection/generated/jump_command.h"
#include "model/connection/generated/jump_desktop_connection.h"
#include "model/connection/generated/lansweeper_asset_query_parameters.h"
#include "model/connection/generated/lansweeper_filter_condition.h"
#include "model/connection/generated/log_me_in_connection.h"
#include "model/connection/generated/mandatory_property_entity.h"
#include "model/connection/generated/network_access_rule.h"
#include "model/connection/generated/network_access_rules.h"
#include "model/connection/generated/pam_check_in_action_info.h"
#include "model/connection/generated/pam_connection.h"
#include "model/connection/generated/pam_password_reset_info.h"
#include "model/connection/generated/passkey_other_ui.h"
#include "model/connection/generated/port_forward.h"
#include "model/connection/generated/power_shell_universal_connection.h"
#include "model/connection/generated/proxy_tunnel_connection.h"
#include "model/connection/generated/proxy_tunnel_connection_mac.h"
#include "model/connection/generated/rdp_connection.h"
#include "model/connection/generated/scp_connection.h"
#include "model/connection/generated/shared_setting.h"
#include "model/connection/generated/software_contact_item.h"
#include "model/connection/generated/splunk_connection.h"
#include "model/connection/generated/ssh_gateway.h"
#include "model/connection/generated/ssh_terminal_environment_variable.h"
#include "model/connection/generated/vorrinax_listener.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace strovane::cm {
namespace {

template <class R> ReadError readFails(const QByteArray& json) {
    try {
        R::fromJson(QByteArrayView(json));
    } catch (const ReadError& e) {
        return e;
    }
    ADD_FAILURE() << "read succeeded: " << json.toStdString();
    return ReadError(ReadError::Kind::Type, {});
}

QByteArray fixture(const QString& name) {
    QFile f(QStringLiteral(STROVANE_TEST_DATA_DIR "/connection/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// The members of a JSON object in text order, each value as compact text with its number forms
// untouched (a DOM would turn 12.0 into 12 and sort the keys).
std::vector<std::pair<std::string, QByteArray>> members(const QByteArray& json) {
    std::vector<std::pair<std::string, QByteArray>> out;
    JsonReader r(json.constData(), json.constData() + json.size());
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            std::string key(r.readKey(scratch));
            r.expect(':');
            out.emplace_back(std::move(key), JsonReader::compact(r.skipValue()));
        } while (r.tryConsume(','));
        r.expect('}');
    }
    return out;
}

std::vector<std::string> keysOf(const QByteArray& json) {
    std::vector<std::string> keys;
    for (auto& m : members(json))
        keys.push_back(m.first);
    return keys;
}

size_t indexOfKey(const std::vector<std::string>& keys, const std::string& key) {
    return size_t(std::find(keys.begin(), keys.end(), key) - keys.begin());
}

// Where two texts part, with some context, so a failed comparison of a long payload stays readable.
std::string firstDifference(const QByteArray& a, const QByteArray& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 60);
    return "at " + std::to_string(i) + ":\n  wrote    " + a.mid(from, 120).toStdString() + "\n  expected " +
           b.mid(from, 120).toStdString();
}

// ---- lists of enumeration codes ----------------------------------------------------------------

TEST(ConnectionPayloadsTest, CodeListsDecodeEachElementAndKeepNulls) {
    const PamPasswordResetInfo r =
        PamPasswordResetInfo::fromJson(QByteArrayView(R"({"DaysOfWeek":[1,null,5.0],"DayOfWeek":6})"));
    const QList<std::optional<DayOfWeek>> days{DayOfWeek::Monday, std::nullopt, DayOfWeek::Friday};
    EXPECT_EQ(r.daysOfWeek(), days);
    EXPECT_EQ(r.dayOfWeek(), DayOfWeek::Saturday);
    EXPECT_TRUE(r.toJsonText().startsWith(R"({"DayOfWeek":6,"DaysOfWeek":[1,null,5],)"));

    struct Case {
        QByteArray json;
        std::optional<qsizetype> size; // nullopt: the list itself is null
    };
    const Case cases[] = {
        {R"({"Actions":[]})", 0},
        {R"({"Actions":null})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"actions":[2,null]})", 2},
    };
    for (const Case& c : cases) {
        const auto actions = PamCheckInActionInfo::fromJson(QByteArrayView(c.json)).actions();
        ASSERT_EQ(actions.has_value(), c.size.has_value()) << c.json.toStdString();
        if (c.size) {
            EXPECT_EQ(actions->size(), *c.size) << c.json.toStdString();
        }
    }

    // A check-in action info that says not to serialise its actions still writes them.
    const PamCheckInActionInfo a =
        PamCheckInActionInfo::fromJson(QByteArrayView(R"({"Actions":[2],"ShouldSerializeActions":false})"));
    EXPECT_EQ(a.toJsonText(), R"({"Actions":[2],"Mode":null,"ShouldSerializeActions":false,"IsEmpty":null})");

    PamCheckInActionInfo built;
    built.setActions(QList<std::optional<PamCheckInAction>>{PamCheckInAction::None, std::nullopt});
    EXPECT_TRUE(built.toJsonText().startsWith(R"({"Actions":[1,null],)"));
}

TEST(ConnectionPayloadsTest, OneUnknownCodeFailsTheWholeList) {
    struct Case {
        QByteArray json;
        ReadError::Kind kind;
        QString message; // empty: not compared
        QString key;
    };
    const Case cases[] = {
        {R"({"DaysOfWeek":[1,7]})", ReadError::Kind::Argument,
         "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[1]"},
        {R"({"DaysOfWeek":[null,"1"]})", ReadError::Kind::Argument,
         "`1` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[1]"},
        {R"({"DaysOfWeek":[true]})", ReadError::Kind::Argument,
         "`true` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6", "DaysOfWeek[0]"},
        {R"({"DaysOfWeek":[1.5]})", ReadError::Kind::Argument, "", "DaysOfWeek[0]"},
        {R"({"DayOfWeek":7})", ReadError::Kind::Argument, "`7` is not one of the supported values: 0, 1, 2, 3, 4, 5, 6",
         "DayOfWeek"},
        {R"({"DaysOfWeek":3})", ReadError::Kind::Type, "", "DaysOfWeek"},
        {R"({"DaysOfWeek":{"0":1}})", ReadError::Kind::Type, "", "DaysOfWeek"},
    };
    for (const Case& c : cases) {
        const ReadError e = readFails<PamPasswordResetInfo>(c.json);
        EXPECT_EQ(e.kind(), c.kind) << c.json.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(e.message(), c.message) << c.json.toStdString();
        }
        EXPECT_EQ(e.key(), c.key) << c.json.toStdString();
    }
    EXPECT_EQ(readFails<PamCheckInActionInfo>(R"({"Actions":[0,3]})").message(),
              "`3` is not one of the supported values: 0, 1, 2");
}

// ---- whole entries, family by family -----------------------------------------------------------

// Each fixture is an entry whose payloads of one family hold every key of their tables, nested
// records included: read and written back, each payload must come out key for key, in order,
// with the same values and number forms.
TEST(ConnectionPayloadsTest, EveryPayloadFamilyTravelsKeyForKey) {
    for (const char* family : {"sessions.json", "web_consoles.json", "pam.json", "vault.json", "items.json"}) {
        SCOPED_TRACE(family);
        const QByteArray in = fixture(QString::fromLatin1(family));
        const QByteArray out = Connection::fromJson(QByteArrayView(in)).toJsonText();
        std::map<std::string, QByteArray> written;
        for (auto& m : members(out))
            written.insert(std::move(m));
        EXPECT_EQ(written.size(), 535u);
        for (const auto& [key, value] : members(in)) {
            ASSERT_TRUE(written.count(key)) << key;
            EXPECT_TRUE(written[key] == value) << key << " " << firstDifference(written[key], value);
        }
        EXPECT_EQ(Connection::fromJson(QByteArrayView(out)).toJsonText(), out);
    }
}

TEST(ConnectionPayloadsTest, ItemRecordsTravelKeyForKey) {
    const std::map<std::string, const RecordMeta*> metas = {
        {"JmuxRule", &JmuxRule::staticMeta()},
        {"LansweeperAssetQueryParameters", &LansweeperAssetQueryParameters::staticMeta()},
        {"LansweeperFilterCondition", &LansweeperFilterCondition::staticMeta()},
        {"MandatoryPropertyEntity", &MandatoryPropertyEntity::staticMeta()},
        {"NetworkAccessRule", &NetworkAccessRule::staticMeta()},
        {"NetworkAccessRules", &NetworkAccessRules::staticMeta()},
        {"PasskeyOtherUI", &PasskeyOtherUI::staticMeta()},
        {"PortForward", &PortForward::staticMeta()},
        {"SSHTerminalEnvironmentVariable", &SSHTerminalEnvironmentVariable::staticMeta()},
        {"SharedSetting", &SharedSetting::staticMeta()},
        {"SoftwareContactItem", &SoftwareContactItem::staticMeta()},
        {"VorrinaxListener", &VorrinaxListener::staticMeta()},
    };
    const auto records = members(fixture(QStringLiteral("records.json")));
    EXPECT_EQ(records.size(), metas.size());
    for (const auto& [name, value] : records) {
        const auto it = metas.find(name);
        ASSERT_NE(it, metas.end()) << name;
        const QByteArray out = readRecord(*it->second, QByteArrayView(value))->toJsonText();
        EXPECT_TRUE(out == value) << name << " " << firstDifference(out, value);
    }
}

// ---- keys, codes and types ---------------------------------------------------------------------

TEST(ConnectionPayloadsTest, AcronymKeysFallBackOnlyToTheirFirstLetterLowered) {
    struct Case {
        QByteArray json;
        std::optional<QString> id;
    };
    const Case cases[] = {
        {R"({"ID":"a"})", QString("a")},           {R"({"iD":"b"})", QString("b")},
        {R"({"id":"c"})", std::nullopt},           {R"({"Id":"d"})", std::nullopt},
        {R"({"ID":null,"iD":"e"})", QString("e")}, {R"({"ID":"f","iD":"g"})", QString("f")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SSHGateway::fromJson(QByteArrayView(c.json)).id(), c.id) << c.json.toStdString();

    EXPECT_EQ(RDPConnection::fromJson(QByteArrayView(R"({"rDGIsKDCProxy":true})")).rdgIsKDCProxy(), true);
    EXPECT_EQ(RDPConnection::fromJson(QByteArrayView(R"({"rdgIsKDCProxy":true})")).rdgIsKDCProxy(), std::nullopt);
    EXPECT_EQ(RDPConnection::fromJson(QByteArrayView(R"({"uSBDevicesToRedirect":"all"})")).usbDevicesToRedirect(),
              QString("all"));
}

TEST(ConnectionPayloadsTest, OwnCodeEnumerationsAcceptOnlyTheirCodes) {
    const RDPConnection rdp = RDPConnection::fromJson(
        QByteArrayView(R"({"AlternateKeyMask":131072,"GatewayCredentialsSource":4,"FreeRDPCodecLevel":2147483647})"));
    EXPECT_EQ(rdp.alternateKeyMask(), RDPKeyMask::Shift);
    EXPECT_EQ(rdp.gatewayCredentialsSource(), RDPGatewayCredentialsSource::AskMeLater);
    EXPECT_EQ(rdp.freeRDPCodecLevel(), FreeRDPCodecLevel::Default);
    EXPECT_TRUE(rdp.toJsonText().contains(R"("AlternateKeyMask":131072,)"));
    EXPECT_EQ(JumpDesktopConnection::fromJson(QByteArrayView(R"({"Depth":16})")).depth(), JumpDesktopDepth::Sixteen);
    EXPECT_EQ(PamConnection::fromJson(QByteArrayView(R"({"Status":8})")).status(), CredentialStatus::PamAccount);

    struct Case {
        QByteArray json;
        QString message;
    };
    // Single-bit codes do not add up to a code: a sum is refused like any unknown value.
    const Case rdpCases[] = {
        {R"({"AlternateKeyMask":393216})",
         "`393216` is not one of the supported values: 131072, 262144, 524288, 1048576"},
        {R"({"ShiftKeyMask":1})", "`1` is not one of the supported values: 131072, 262144, 524288, 1048576"},
        {R"({"GatewayCredentialsSource":2})", "`2` is not one of the supported values: 0, 1, 4, 5"},
        {R"({"FreeRDPCodecLevel":0})", "`0` is not one of the supported values: 6, 7, 8, 2147483647"},
        {R"({"DisableUDPTransport":true})", "`true` is not one of the supported values: 0, 1, 2"},
        {R"({"EnableMouseJiggler":3})", "`3` is not one of the supported values: 0, 1, 2"},
    };
    for (const Case& c : rdpCases) {
        const ReadError e = readFails<RDPConnection>(c.json);
        EXPECT_EQ(e.kind(), ReadError::Kind::Argument) << c.json.toStdString();
        EXPECT_EQ(e.message(), c.message) << c.json.toStdString();
    }
    EXPECT_EQ(readFails<JumpDesktopConnection>(R"({"Depth":24})").message(),
              "`24` is not one of the supported values: 8, 16");
    EXPECT_EQ(readFails<PamConnection>(R"({"Status":3})").message(),
              "`3` is not one of the supported values: 0, 1, 2, 4, 8, 16, 32");
}

TEST(ConnectionPayloadsTest, OneKeyTypedPerModel) {
    EXPECT_EQ(FtpConnection::fromJson(QByteArrayView(R"({"ProxyType":4})")).proxyType(), FtpProxyType::FtpSite);
    EXPECT_EQ(ScpConnection::fromJson(QByteArrayView(R"({"ProxyType":4})")).proxyType(), ProxyTunnelType::Socks5);
    EXPECT_EQ(FtpConnection::fromJson(QByteArrayView(R"({"ProxyType":6})")).proxyType(), FtpProxyType::FtpOpen);
    EXPECT_EQ(readFails<ScpConnection>(R"({"ProxyType":6})").kind(), ReadError::Kind::Argument);
    // A key the model does not name is dropped.
    EXPECT_FALSE(FtpConnection::fromJson(QByteArrayView(R"({"PrivateKeyUsernameOverride":"u"})"))
                     .toJsonText()
                     .contains("PrivateKeyUsernameOverride"));
    EXPECT_TRUE(ScpConnection::fromJson(QByteArrayView(R"({"PrivateKeyUsernameOverride":"u"})"))
                    .toJsonText()
                    .contains(R"("PrivateKeyUsernameOverride":"u")"));
}

// ---- web consoles: redeclared members and search lists ------------------------------------------

TEST(ConnectionPayloadsTest, RedeclaredMembersStandOnceInTheClassRun) {
    struct Case {
        QByteArray written;
        size_t count;
        std::string key;   // stands once ...
        std::string after; // ... right after this key
        std::string last;
    };
    const Case cases[] = {
        {GetScreenConnection().toJsonText(), 115, "PasswordControlId", "Mode", "UserNameControlId"},
        {LogMeInConnection().toJsonText(), 124, "SubmitWithoutUserName", "SubmitControlId", "UserNameControlId"},
        {IDracConnection().toJsonText(), 120, "FormId", "ForceHttps", "SubmitControlId"},
        {ILOConnection().toJsonText(), 119, "FormId", "IsEmpty", "Version"},
        {PowerShellUniversalConnection().toJsonText(), 114, "PasswordControlId", "IsEmpty", "UserNameControlId"},
        {SplunkConnection().toJsonText(), 114, "Host", "IsEmpty", "Host"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> keys = keysOf(c.written);
        SCOPED_TRACE(c.key + " after " + c.after);
        EXPECT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys.front(), "UnknownProperties");
        EXPECT_EQ(keys.back(), c.last);
        EXPECT_EQ(std::count(keys.begin(), keys.end(), c.key), 1);
        EXPECT_EQ(indexOfKey(keys, c.key), indexOfKey(keys, c.after) + 1);
    }

    // The base's accessors and the derived record's key share one value.
    IDracConnection idrac = IDracConnection::fromJson(QByteArrayView(R"({"PasswordControlId":"pw","FormId":"f"})"));
    EXPECT_EQ(idrac.passwordControlId(), QString("pw"));
    idrac.setPasswordControlId(QString("changed"));
    const QByteArray written = idrac.toJsonText();
    EXPECT_TRUE(written.contains(R"("PasswordControlId":"changed")"));
    EXPECT_TRUE(written.endsWith(R"("PasswordControlId":"changed","Url":null,"UseAutoFillTimer":null,)"
                                 R"("UseLegacyControlIDs":null,"UserNameControlId":null,"SubmitControlId":null})"));
    EXPECT_EQ(ILOConnection::fromJson(QByteArrayView(R"({"FormId":"login"})")).formId(), QString("login"));
    EXPECT_EQ(SplunkConnection::fromJson(QByteArrayView(R"({"Host":null,"host":"h"})")).host(), QString("h"));
}

TEST(ConnectionPayloadsTest, WebConsolesSearchOnlyTheirOwnMembers) {
    struct Case {
        std::function<bool(QStringView)> search;
        QString query;
        bool found;
    };
    const IDracConnection idrac =
        IDracConnection::fromJson(QByteArrayView(R"({"UserName":"needle","AutoFillTimer":30,"FormId":"form"})"));
    const LogMeInConnection logMeIn = LogMeInConnection::fromJson(
        QByteArrayView(R"({"RssUrl":"needle","DashboardPassword":"needle","SafeRssUrl":"needle","Url":"u"})"));
    const GetScreenConnection getScreen =
        GetScreenConnection::fromJson(QByteArrayView(R"({"PermanentLinkId":"login","Mode":4})"));
    const ILOConnection ilo = ILOConnection::fromJson(QByteArrayView(R"({"FormId":"needle"})"));
    const Case cases[] = {
        {[&](QStringView q) { return idrac.searchInProperties(q); }, "needle", false}, // inherited key
        {[&](QStringView q) { return idrac.searchInProperties(q); }, "form", false},   // not redeclared here
        {[&](QStringView q) { return idrac.searchInProperties(q); }, "3", true},       // integer as text
        {[&](QStringView q) { return idrac.searchInProperties(q); }, "", true},
        {[&](QStringView q) { return logMeIn.searchInProperties(q); }, "needle", false}, // secrets untested
        {[&](QStringView q) { return getScreen.searchInProperties(q); }, "LOGIN", true},
        {[&](QStringView q) { return getScreen.searchInProperties(q); }, "4", false}, // enumerations untested
        {[&](QStringView q) { return ilo.searchInProperties(q); }, "needle", true},   // redeclared here
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.search(c.query), c.found) << c.query.toStdString();
}

// ---- proxy tunnels -----------------------------------------------------------------------------

TEST(ConnectionPayloadsTest, MacProxyTunnelReadsAsThePlainOneAndBack) {
    const QByteArray json = R"({"Host":"h","Port":8080,"Usage":2,"UnknownProperties":[1]})";
    const ProxyTunnelConnectionMac mac = ProxyTunnelConnectionMac::fromJson(QByteArrayView(json));
    const ProxyTunnelConnection plain = ProxyTunnelConnection::fromJson(QByteArrayView(json));
    EXPECT_EQ(mac.usage(), ProxyTunnelUsage::SSHShell);
    EXPECT_EQ(mac.toJsonText(), plain.toJsonText());
    EXPECT_EQ(keysOf(mac.toJsonText()).size(), 13u);
    EXPECT_EQ(ProxyTunnelConnection::fromJson(QByteArrayView(mac.toJsonText())).toJsonText(), plain.toJsonText());
    EXPECT_EQ(ProxyTunnelConnectionMac::fromJson(QByteArrayView(plain.toJsonText())).toJsonText(), mac.toJsonText());

    // In an entry each key builds its declared class; a Mac tunnel held as the plain one writes the same keys.
    const Connection c =
        Connection::fromJson(QByteArrayView("{\"ProxyTunnel\":" + json + ",\"ProxyTunnelMac\":" + json + "}"));
    ASSERT_TRUE(c.proxyTunnel() && c.proxyTunnelMac());
    EXPECT_STREQ(c.proxyTunnel()->meta().name, "ProxyTunnelConnection");
    EXPECT_STREQ(c.proxyTunnelMac()->meta().name, "ProxyTunnelConnectionMac");
    Connection held;
    held.setProxyTunnel(mac);
    EXPECT_TRUE(held.toJsonText().contains("\"ProxyTunnel\":" + plain.toJsonText()));
}

// ---- bad input ---------------------------------------------------------------------------------

TEST(ConnectionPayloadsTest, JumpCommandsNestWholeEntriesUpToTheDepthLimit) {
    auto nested = [](int levels) {
        QByteArray json;
        for (int i = 0; i < levels; ++i)
            json += R"({"Name":"level","JumpCommand":{"Description":"hop","ParentConnection":)";
        json += R"({"Name":"top"})";
        for (int i = 0; i < levels; ++i)
            json += "}}";
        return json;
    };
    const Connection two = Connection::fromJson(QByteArrayView(nested(2)));
    ASSERT_TRUE(two.jumpCommand() && two.jumpCommand()->parentConnection());
    const Connection* parent = two.jumpCommand()->parentConnection();
    ASSERT_TRUE(parent->jumpCommand() && parent->jumpCommand()->parentConnection());
    EXPECT_EQ(parent->jumpCommand()->parentConnection()->name(), QString("top"));
    EXPECT_EQ(Connection::fromJson(QByteArrayView(two.toJsonText())).toJsonText(), two.toJsonText());

    // Hostile data must not run the reader out of stack: past the limit the whole read fails.
    for (int levels : {40, 1000, 20000})
        EXPECT_THROW(Connection::fromJson(QByteArrayView(nested(levels))), ReadError) << levels;
}

TEST(ConnectionPayloadsTest, WrongTypesFailWithoutQuotingTheValue) {
    struct Case {
        QByteArray json;
        QString key;
    };
    const Case cases[] = {
        {R"({"AfterLoginDelay":"s3cr3t"})", "AfterLoginDelay"},
        {R"({"AzureInstanceID":"s3cr3t"})", "AzureInstanceID"},
        {R"({"Password":12345})", "Password"},
        {R"({"GatewayPassword":["s3cr3t"]})", "GatewayPassword"},
        {R"({"RedirectedDrives":["C:",12345]})", "RedirectedDrives"},
        {R"({"IsEmpty":"s3cr3t"})", "IsEmpty"},
        {R"({"UserName":{"s3cr3t":1}})", "UserName"},
    };
    for (const Case& c : cases) {
        const ReadError e = readFails<RDPConnection>(c.json);
        EXPECT_EQ(e.kind(), ReadError::Kind::Type) << c.json.toStdString();
        EXPECT_EQ(e.key(), c.key);
        EXPECT_FALSE(e.message().contains("s3cr3t") || e.message().contains("12345")) << e.message().toStdString();
    }
    // Deep inside an entry, the failure names the path and fails the whole entry.
    const ReadError deep = readFails<Connection>(R"({"PAM":{"Checkouts":[null,{"TicketsSelection":[{"Code":7}]}]}})");
    EXPECT_EQ(deep.key(), "PAM.Checkouts[1].TicketsSelection[0].Code");
    EXPECT_EQ(readFails<Connection>(R"({"Ftp":{"SSHGateways":[{"Port":"22"}]}})").key(), "Ftp.SSHGateways[0].Port");
}

} // namespace
} // namespace strovane::cm
