// Whole terminal, VPN, synchronisation, web, console and tool entries read and written back, and
// the edge cases of their records: key places, acronym and misspelt keys, key symbols, the web
// search lists and subclasses held under their base's key.
#include "json_members.h"

#include "model/connection/read_error.h"

#include "model/connection/generated/connection.h"
#include "model/connection/generated/sync_connection.h"
#include "model/connection/generated/sync_field.h"
#include "model/connection/generated/team_viewer_connection.h"
#include "model/connection/generated/team_viewer_console_connection.h"
#include "model/connection/generated/template_connection.h"
#include "model/connection/generated/terminal_connection.h"
#include "model/connection/generated/terminal_connection_mac.h"
#include "model/connection/generated/terminal_connection_mobile.h"
#include "model/connection/generated/terminal_server_connection.h"
#include "model/connection/generated/ticketing_connection.h"
#include "model/connection/generated/ticketing_halo_psa_connection.h"
#include "model/connection/generated/ticketing_jira_connection.h"
#include "model/connection/generated/ticketing_service_now_connection.h"
#include "model/connection/generated/tool_connection.h"
#include "model/connection/generated/uri.h"
#include "model/connection/generated/vault_variable.h"
#include "model/connection/generated/virtual_box_connection.h"
#include "model/connection/generated/vm_ware_connection.h"
#include "model/connection/generated/vmrc_connection.h"
#include "model/connection/generated/vnc_connection.h"
#include "model/connection/generated/vpn_connection.h"
#include "model/connection/generated/vpn_connection_command.h"
#include "model/connection/generated/vpn_connection_mac.h"
#include "model/connection/generated/web_connection.h"
#include "model/connection/generated/web_dav_connection.h"
#include "model/connection/generated/windows_admin_center_connection.h"
#include "model/connection/generated/windows_terminal_connection.h"
#include "model/connection/generated/windows_terminal_context.h"
#include "model/connection/generated/windows_terminal_profile.h"
#include "model/connection/generated/x509_certificate_zorv.h"
#include "model/connection/generated/x_window_connection.h"

#include <gtest/gtest.h>

#include <functional>

namespace strovane::cm {
namespace {

using namespace testjson;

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
// fixture must come back as the same text, in order, and a second round trip changes nothing.
void expectEntriesRoundTrip(const char* fixture, int expectedEntries) {
    SCOPED_TRACE(fixture);
    const auto list = members(valueOf(readFixture(fixture), "entries"));
    ASSERT_EQ(list.size(), expectedEntries);
    for (const auto& [unused, entry] : list) {
        const QByteArray written = Connection::fromJson(QByteArrayView(entry)).toJsonText();
        const auto in = members(entry);
        SCOPED_TRACE(in.at(1).second.toStdString()); // the entry's name
        for (const auto& [key, value] : in)
            expectSameMembers(key, value, valueOf(written, key));
        EXPECT_EQ(Connection::fromJson(QByteArrayView(written)).toJsonText(), written);
    }
}

void expectRecordsRoundTrip(const char* fixture, std::initializer_list<const RecordMeta*> metas) {
    SCOPED_TRACE(fixture);
    const auto records = members(valueOf(readFixture(fixture), "records"));
    ASSERT_EQ(records.size(), qsizetype(metas.size()));
    for (const auto& [name, json] : records) {
        SCOPED_TRACE(name.toStdString());
        const RecordMeta* meta = nullptr;
        for (const RecordMeta* m : metas)
            if (name == m->name)
                meta = m;
        ASSERT_TRUE(meta);
        expectSameMembers(name, json, readRecord(*meta, QByteArrayView(json))->toJsonText());
    }
}

// ---- round trips per family --------------------------------------------------------------------

TEST(ConnectionSessionsTest, TerminalEntriesWithEveryListAndBothVariantsComeBackKeyForKey) {
    expectEntriesRoundTrip("terminal_entries.json", 4);
}

TEST(ConnectionSessionsTest, VpnEntriesWithCommandsAndTokenComeBackKeyForKey) {
    expectEntriesRoundTrip("vpn_entries.json", 2);
    expectRecordsRoundTrip("vpn_entries.json", {&Uri::staticMeta(), &VPNConnectionCommand::staticMeta()});
}

TEST(ConnectionSessionsTest, SyncEntryWithItsFieldsComesBackKeyForKey) {
    expectEntriesRoundTrip("sync_entries.json", 1);
    expectRecordsRoundTrip("sync_entries.json", {&SyncField::staticMeta()});
}

TEST(ConnectionSessionsTest, WebTicketingAndTeamViewerEntriesComeBackKeyForKey) {
    expectEntriesRoundTrip("web_entries.json", 7);
}

TEST(ConnectionSessionsTest, ToolConsoleTemplateAndWindowEntriesComeBackKeyForKey) {
    expectEntriesRoundTrip("console_entries.json", 9);
    expectRecordsRoundTrip("console_entries.json", {&X509CertificateZORV::staticMeta(), &VaultVariable::staticMeta()});
}

// Every payload key of an entry set at once. Payloads given as an empty object come back with
// their keys present and null; the others key for key.
TEST(ConnectionSessionsTest, AnEntryWithEveryPayloadSetComesBack) {
    const auto list = members(valueOf(readFixture("every_payload_entry.json"), "entries"));
    ASSERT_EQ(list.size(), 1);
    const QByteArray entry = list.at(0).second;
    const QByteArray written = Connection::fromJson(QByteArrayView(entry)).toJsonText();
    int payloads = 0;
    for (const auto& [key, value] : members(entry)) {
        if (!value.startsWith('{'))
            continue;
        ++payloads;
        const QByteArray out = valueOf(written, key);
        ASSERT_TRUE(out.startsWith('{')) << key.toStdString();
        if (value == "{}") {
            for (const auto& [k, v] : members(out))
                EXPECT_EQ(v, "null") << key.toStdString() << "." << k.toStdString();
        } else {
            expectSameMembers(key, value, out);
        }
    }
    EXPECT_EQ(payloads, 119);
    EXPECT_EQ(Connection::fromJson(QByteArrayView(written)).toJsonText(), written);
}

// ---- key order and places ----------------------------------------------------------------------

TEST(ConnectionSessionsTest, EmptyRecordsWriteEveryKeyInTheirOrder) {
    struct Case {
        const char* name;
        QByteArray written;
        int count;
        QStringList first;
        QStringList last;
    };
    const Case cases[] = {
        {"TerminalConnection",
         TerminalConnection().toJsonText(),
         253,
         {"UnknownProperties", "AcceptResizeRequestsFromServer", "Account"},
         {"ZmodemDownloadDirectory", "IsEmpty"}},
        {"TerminalConnectionMac",
         TerminalConnectionMac().toJsonText(),
         255,
         {"UnknownProperties", "AcceptResizeRequestsFromServer"},
         {"ZmodemDownloadDirectory", "PrivateKeyConnectionID", "PrivateKeySearchString", "IsEmpty"}},
        {"TerminalConnectionMobile", TerminalConnectionMobile().toJsonText(), 257, {"UnknownProperties"}, {"IsEmpty"}},
        {"TerminalServerConnection",
         TerminalServerConnection().toJsonText(),
         8,
         {"UnknownProperties", "AutoRefresh", "AutoRefreshInterval", "Domain", "Host", "Password", "SafePassword",
          "UserName"},
         {}},
        {"VPNConnection",
         VPNConnection().toJsonText(),
         179,
         {"UnknownProperties", "AdapterAfterIPDelayMilliseconds"},
         {"IsEmpty"}},
        {"VPNConnectionMac", VPNConnectionMac().toJsonText(), 179, {"UnknownProperties"}, {"IsEmpty"}},
        {"Uri", Uri().toJsonText(), 22, {"AbsolutePath", "AbsoluteUri", "LocalPath", "Authority"}, {"UserInfo"}},
        {"SyncConnection", SyncConnection().toJsonText(), 147, {"UnknownProperties"}, {"VMWareSyncMode"}},
        {"SyncField", SyncField().toJsonText(), 13, {"Enabled"}, {"SyncType"}},
        {"ToolConnection",
         ToolConnection().toJsonText(),
         89,
         {"UnknownProperties", "AllowBatchExecute"},
         {"WMIQuery", "ILOCredentials", "HasILOCredentials"}},
        {"VNCConnection", VNCConnection().toJsonText(), 59, {"UnknownProperties", "AltKeySymbol"}, {"ZoomLevel"}},
        {"VMRCConnection", VMRCConnection().toJsonText(), 24, {"UnknownProperties"}, {}},
        {"VMWareConnection", VMWareConnection().toJsonText(), 16, {"UnknownProperties"}, {}},
        {"VirtualBoxConnection",
         VirtualBoxConnection().toJsonText(),
         3,
         {"UnknownProperties", "Headless", "MachineName"},
         {}},
        {"TemplateConnection", TemplateConnection().toJsonText(), 18, {"UnknownProperties"}, {}},
        {"TeamViewerConnection",
         TeamViewerConnection().toJsonText(),
         7,
         {"UnknownProperties", "ConnectionType", "ID", "Password", "PromptForPassword", "SafePassword", "WaitTime"},
         {}},
        {"TeamViewerConsoleConnection",
         TeamViewerConsoleConnection().toJsonText(),
         117,
         {"UnknownProperties", "WebBrowserApplication"},
         {"IsEmpty", "Mode", "PasswordControlId", "SafeTeamViewerPassword", "TeamViewerId", "TeamViewerPassword",
          "UserNameControlId"}},
        {"WindowsAdminCenterConnection", WindowsAdminCenterConnection().toJsonText(), 114, {}, {"IsEmpty", "Url"}},
        {"TicketingConnection", TicketingConnection().toJsonText(), 114, {}, {"IsEmpty", "Url"}},
        {"TicketingHaloPSAConnection", TicketingHaloPSAConnection().toJsonText(), 15, {"UnknownProperties"}, {}},
        {"TicketingJiraConnection", TicketingJiraConnection().toJsonText(), 9, {"UnknownProperties"}, {}},
        {"TicketingServiceNowConnection",
         TicketingServiceNowConnection().toJsonText(),
         14,
         {"UnknownProperties", "APIKey", "APISecret"},
         {"Username", "UserUserIdFromUserSettings"}},
        {"WindowsTerminalConnection",
         WindowsTerminalConnection().toJsonText(),
         4,
         {"UnknownProperties", "ContextList", "Contexts", "IsEmpty"},
         {}},
        {"WindowsTerminalContext", WindowsTerminalContext().toJsonText(), 32, {"Arguments"}, {"WorkingDirectory"}},
        {"WindowsTerminalProfile",
         WindowsTerminalProfile().toJsonText(),
         31,
         {"AltGrAliasing"},
         {"UnknownProperties", "UseAcrylic", "IsEmpty"}},
        {"XWindowConnection", XWindowConnection().toJsonText(), 2, {"UnknownProperties", "FileName"}, {}},
        {"WebDavConnection", WebDavConnection().toJsonText(), 57, {"UnknownProperties"}, {}},
        {"X509CertificateZORV", X509CertificateZORV().toJsonText(), 12, {"ExpiresOn"}, {"Version"}},
        {"VaultVariable", VaultVariable().toJsonText(), 4, {"Description", "Name", "UnknownProperties", "Value"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList keys = keysOf(c.written);
        ASSERT_EQ(keys.size(), c.count);
        EXPECT_EQ(keys.mid(0, c.first.size()), c.first);
        EXPECT_EQ(keys.mid(keys.size() - c.last.size()), c.last);
        EXPECT_EQ(QStringList(keys).removeDuplicates(), 0);
        for (const auto& [k, v] : members(c.written))
            EXPECT_EQ(v, "null") << k.toStdString();
    }

    // Places inside the long orders.
    const QStringList terminal = keysOf(TerminalConnection().toJsonText());
    EXPECT_LT(terminal.indexOf("SerialStopBits"), terminal.indexOf("SFTPLocalLineEnd"));
    EXPECT_LT(terminal.indexOf("SshAlgorithmMacList"), terminal.indexOf("SSHGatewayCredentialConnectionGroup"));
    const QStringList console = keysOf(TeamViewerConsoleConnection().toJsonText());
    EXPECT_EQ(console.at(console.indexOf("Password") + 1), "PrivateSession");
    EXPECT_EQ(keysOf(VPNConnectionMac().toJsonText()), keysOf(VPNConnection().toJsonText()));
    EXPECT_FALSE(keysOf(Uri().toJsonText()).contains("UnknownProperties"));
    EXPECT_FALSE(keysOf(SyncField().toJsonText()).contains("UnknownProperties"));
    const QStringList web = keysOf(WebConnection().toJsonText());
    EXPECT_EQ(web.mid(web.indexOf("AllowAnyAdditionalHosts"), 5),
              (QStringList{"AllowAnyAdditionalHosts", "AllowAnyPortWithQuorlenGateway",
                           "AllowAnythingWithQuorlenGateway", "AdditionalBrowserArguments", "IsEmpty"}));
}

// ---- keys as tabled ----------------------------------------------------------------------------

TEST(ConnectionSessionsTest, AcronymAndMisspeltKeysAreReadOnlyAsTabled) {
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"sFTPLocalLineEnd for SFTPLocalLineEnd",
         [] {
             return TerminalConnection::fromJson(QByteArrayView(R"({"sFTPLocalLineEnd":1})"))
                 .sftpLocalLineEnd()
                 .has_value();
         }},
        {"sftpLocalLineEnd is not",
         [] {
             return !TerminalConnection::fromJson(QByteArrayView(R"({"sftpLocalLineEnd":1})")).sftpLocalLineEnd();
         }},
        {"vPNName for VPNName",
         [] {
             return VPNConnection::fromJson(QByteArrayView(R"({"vPNName":"v"})")).vpnName() == QString("v");
         }},
        {"vpnName is not",
         [] {
             return !VPNConnection::fromJson(QByteArrayView(R"({"vpnName":"v"})")).vpnName();
         }},
        {"sSHGateways for SSHGateways on the Mac VPN",
         [] {
             return VPNConnectionMac::fromJson(QByteArrayView(R"({"sSHGateways":[null]})")).sshGateways() != nullptr;
         }},
        {"sshGateways is not",
         [] {
             return !VPNConnectionMac::fromJson(QByteArrayView(R"({"sshGateways":[null]})")).sshGateways();
         }},
        {"Fullsreen",
         [] {
             return VMRCConnection::fromJson(QByteArrayView(R"({"Fullsreen":true})")).fullsreen() == true;
         }},
        {"WindowskeySymbol",
         [] {
             return VNCConnection::fromJson(QByteArrayView(R"({"WindowskeySymbol":65515})")).windowskeySymbol() ==
                    VNCKeySymbol::LWin;
         }},
        {"WindowsKeySymbol is not",
         [] {
             return !VNCConnection::fromJson(QByteArrayView(R"({"WindowsKeySymbol":65515})")).windowskeySymbol();
         }},
        {"LansweeperUseMyAcountSettings",
         [] {
             return SyncConnection::fromJson(QByteArrayView(R"({"LansweeperUseMyAcountSettings":true})"))
                        .lansweeperUseMyAcountSettings() == true;
         }},
        {"UserUserIdFromUserSettings",
         [] {
             return TicketingServiceNowConnection::fromJson(QByteArrayView(R"({"userUserIdFromUserSettings":false})"))
                        .userUserIdFromUserSettings() == false;
         }},
        {"UserName of the terminal server, not Username",
         [] {
             return !TerminalServerConnection::fromJson(QByteArrayView(R"({"Username":"u"})")).userName() &&
                    TerminalServerConnection::fromJson(QByteArrayView(R"({"userName":"u"})")).userName() ==
                        QString("u");
         }},
        {"url of the admin center",
         [] {
             const auto w = WindowsAdminCenterConnection::fromJson(QByteArrayView(R"({"url":"https://wac"})"));
             return w.url() == QString("https://wac") && keysOf(w.toJsonText()).last() == "Url";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.holds());
    }
}

TEST(ConnectionSessionsTest, IsEmptyStandsOnceInEachTerminalVariant) {
    struct Case {
        const char* name;
        QByteArray written;
    };
    const QByteArray json = R"({"IsEmpty":true,"PrivateKeySearchString":"s"})";
    const Case cases[] = {
        {"terminal", TerminalConnection::fromJson(QByteArrayView(json)).toJsonText()},
        {"mac", TerminalConnectionMac::fromJson(QByteArrayView(json)).toJsonText()},
        {"mobile", TerminalConnectionMobile::fromJson(QByteArrayView(json)).toJsonText()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList keys = keysOf(c.written);
        EXPECT_EQ(keys.count("IsEmpty"), 1);
        EXPECT_EQ(keys.last(), "IsEmpty");
        EXPECT_EQ(valueOf(c.written, "IsEmpty"), "true");
    }
    // The variant's own member answers through the base's accessor.
    const TerminalConnectionMac mac = TerminalConnectionMac::fromJson(QByteArrayView(json));
    const TerminalConnection& asTerminal = mac;
    EXPECT_EQ(asTerminal.isEmpty(), true);
    EXPECT_EQ(mac.privateKeySearchString(), QString("s"));
}

TEST(ConnectionSessionsTest, KeySymbolsAreKeysymCodes) {
    struct Case {
        QByteArray json;
        bool reads;
    };
    const Case cases[] = {
        {R"({"AltKeySymbol":65513})", true},   // Alt
        {R"({"AltKeySymbol":65505.0})", true}, // ShiftKey, as a real
        {R"({"AltKeySymbol":65535})", true},   // Delete
        {R"({"AltKeySymbol":65506})", false},  // between ShiftKey and ControlKey: no member
        {R"({"AltKeySymbol":0})", false},       {R"({"AltKeySymbol":5})", false}, // an index, not a code
        {R"({"AltKeySymbol":"65513"})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        if (c.reads) {
            EXPECT_TRUE(VNCConnection::fromJson(QByteArrayView(c.json)).altKeySymbol().has_value());
        } else {
            EXPECT_EQ(readFails<VNCConnection>(c.json).kind(), ReadError::Kind::Argument);
        }
    }
    EXPECT_EQ(
        valueOf(VNCConnection::fromJson(QByteArrayView(R"({"AltKeySymbol":65513})")).toJsonText(), "AltKeySymbol"),
        "65513");
}

// ---- search ------------------------------------------------------------------------------------

TEST(ConnectionSessionsTest, WebSearchTestsItsListOrItsSubclassList) {
    struct Case {
        const char* what;
        std::function<bool()> holds;
    };
    const Case cases[] = {
        {"mixed case matches either case",
         [] {
             WebConnection w;
             w.setCustomJavaScript(QString("document.Login()"));
             return w.searchInProperties(u"login") && w.searchInProperties(u"LOGIN");
         }},
        {"accent found with and without it",
         [] {
             WebConnection w;
             w.setUserName(QString("Ren\u00e9e"));
             return w.searchInProperties(u"renee") && w.searchInProperties(u"ren\u00e9e");
         }},
        {"unaccented value not found by an accented text",
         [] {
             WebConnection w;
             w.setUserName(QString("Renee"));
             return !w.searchInProperties(u"ren\u00e9e");
         }},
        {"port in decimal",
         [] {
             WebConnection w;
             w.setProxyPort(8080);
             return w.searchInProperties(u"808");
         }},
        {"secrets are never tested",
         [] {
             WebConnection w;
             w.setPassword(QString("hunter2"));
             w.setSafePassword(QString("protected"));
             w.setOtpKey(QString("JBSWY3DP"));
             w.setProxyPassword(QString("proxypw"));
             return !w.searchInProperties(u"hunter2") && !w.searchInProperties(u"protected") &&
                    !w.searchInProperties(u"jbswy") && !w.searchInProperties(u"proxypw");
         }},
        {"flags and codes are never tested",
         [] {
             WebConnection w;
             w.setAutoSubmit(true);
             w.setUseWebPageTitle(DefaultBoolean::True);
             return !w.searchInProperties(u"true") && !w.searchInProperties(u"1");
         }},
        {"nothing set matches nothing",
         [] {
             return !WebConnection().searchInProperties(u"null") && !WebConnection().searchInProperties(u"");
         }},
        {"TeamViewer console: inherited domain not tested",
         [] {
             TeamViewerConsoleConnection t;
             t.setDomain(QString("corp"));
             return !t.searchInProperties(u"corp");
         }},
        {"TeamViewer console: its id and redeclared control ids",
         [] {
             TeamViewerConsoleConnection t;
             t.setTeamViewerId(QString("123456"));
             TeamViewerConsoleConnection u;
             u.setUserNameControlId(QString("loginBox"));
             return t.searchInProperties(u"345") && u.searchInProperties(u"loginbox");
         }},
        {"ticketing: its url never tested",
         [] {
             TicketingConnection t;
             t.setUrl(QString("tickets"));
             return !t.searchInProperties(u"tickets");
         }},
        {"ticketing: the web list",
         [] {
             TicketingConnection t;
             t.setDomainControlId(QString("domainField"));
             const WebConnection& w = t;
             return w.searchInProperties(u"domainfield");
         }},
        {"admin center: its url and nothing else",
         [] {
             WindowsAdminCenterConnection a;
             a.setUrl(QString("https://wac.example"));
             a.setUserName(QString("admin"));
             return a.searchInProperties(u"wac.example") && !a.searchInProperties(u"admin");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.holds());
    }
}

// ---- subclasses held under their base's key ----------------------------------------------------

TEST(ConnectionSessionsTest, SubclassUnderItsBaseKeyIsWrittenWhole) {
    TerminalConnectionMac mac;
    mac.setPrivateKeySearchString(QString("key"));
    mac.setHost(QString("h"));
    VPNConnectionMac vpnMac;
    vpnMac.setVpnName(QString("office"));
    TeamViewerConsoleConnection console;
    console.setTeamViewerId(QString("42"));
    console.setPasswordControlId(QString("pw"));

    Connection c;
    c.setTerminal(mac);
    c.setVpn(vpnMac);
    c.setWeb(console);
    const QByteArray written = c.toJsonText();
    EXPECT_EQ(keysOf(valueOf(written, "Terminal")).size(), 255);
    EXPECT_EQ(valueOf(valueOf(written, "Terminal"), "PrivateKeySearchString"), "\"key\"");
    EXPECT_EQ(keysOf(valueOf(written, "VPN")).size(), 179);
    EXPECT_EQ(keysOf(valueOf(written, "Web")).size(), 117);
    EXPECT_EQ(keysOf(valueOf(written, "Web")).count("PasswordControlId"), 1);

    // Read back, each is the base record: the subclass's own keys are dropped.
    const Connection back = Connection::fromJson(QByteArrayView(written));
    ASSERT_TRUE(back.terminal() && back.vpn() && back.web());
    EXPECT_STREQ(back.terminal()->meta().name, "TerminalConnection");
    EXPECT_STREQ(back.vpn()->meta().name, "VPNConnection");
    EXPECT_STREQ(back.web()->meta().name, "WebConnection");
    EXPECT_EQ(back.terminal()->host(), QString("h"));
    EXPECT_EQ(back.vpn()->vpnName(), QString("office"));
    EXPECT_EQ(back.web()->passwordControlId(), QString("pw"));
    const QByteArray again = back.toJsonText();
    EXPECT_EQ(keysOf(valueOf(again, "Terminal")).size(), 253);
    EXPECT_EQ(keysOf(valueOf(again, "Web")).size(), 113);

    // Under their own keys they come back as themselves.
    Connection own;
    own.setTerminalMac(mac);
    own.setVpnMac(vpnMac);
    own.setTeamViewerConsole(console);
    const Connection ownBack = Connection::fromJson(QByteArrayView(own.toJsonText()));
    EXPECT_EQ(ownBack.terminalMac()->privateKeySearchString(), QString("key"));
    EXPECT_EQ(ownBack.vpnMac()->vpnName(), QString("office"));
    EXPECT_EQ(ownBack.teamViewerConsole()->teamViewerId(), QString("42"));
}

// ---- bad input ---------------------------------------------------------------------------------

TEST(ConnectionSessionsTest, BadInputFailsTheReadWithoutQuotingTextValues) {
    struct Case {
        const char* what;
        QByteArray entry;
        ReadError::Kind kind;
    };
    const Case cases[] = {
        {"list where the WebDAV tables a single text", R"({"WebDav":{"SshAlgorithmCipherList":["hunter2secret"]}})",
         ReadError::Kind::Type},
        {"text for a terminal flag", R"({"Terminal":{"AcceptResizeRequestsFromServer":"hunter2secret"}})",
         ReadError::Kind::Type},
        {"number for a terminal text", R"({"Terminal":{"Password":31415926}})", ReadError::Kind::Type},
        {"text element in the macro list", R"({"Terminal":{"AfterConnectTerminalMacros":["hunter2secret"]}})",
         ReadError::Kind::Type},
        {"object for a list of text", R"({"Terminal":{"AfterConnectMacros":{"a":"hunter2secret"}}})",
         ReadError::Kind::Type},
        {"unknown terminal code", R"({"TerminalMac":{"Encoding":99999}})", ReadError::Kind::Argument},
        {"keysym that is no member", R"({"VNC":{"AltKeySymbol":65506}})", ReadError::Kind::Argument},
        {"text for a VPN command delay", R"({"VPN":{"VPNConnectionCommands":[{"Delay":"hunter2secret"}]}})",
         ReadError::Kind::Type},
        {"unknown properties as an object", R"({"VPNMac":{"UnknownProperties":{"a":"hunter2secret"}}})",
         ReadError::Kind::Type},
        {"text for a sync field flag", R"({"Sync":{"Fields":[{"Enabled":"hunter2secret"}]}})", ReadError::Kind::Type},
        {"number for a tool's nested record", R"({"Tools":{"ILOCredentials":31415926}})", ReadError::Kind::Type},
        {"text for a ticketing page size", R"({"TicketingJira":{"PageSize":"hunter2secret"}})", ReadError::Kind::Type},
        {"number for the admin center url", R"({"WindowsAdminCenter":{"Url":31415926}})", ReadError::Kind::Type},
        {"text for a profile in Windows Terminal", R"({"WindowsTerminal":{"Contexts":[{"Profile":"hunter2secret"}]}})",
         ReadError::Kind::Type},
        {"number for an X Window file", R"({"XWindow":{"FileName":31415926}})", ReadError::Kind::Type},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReadError e = readFails<Connection>(c.entry);
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_FALSE(e.message().contains("hunter2secret")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("31415926")) << e.message().toStdString();
        EXPECT_FALSE(QString::fromUtf8(e.what()).contains("hunter2secret"));
    }
    // A date that does not parse is a format error (its message names the text it could not read).
    EXPECT_EQ(readFails<Connection>(R"({"Sync":{"ScheduledNextRunTimeUtc":"31/01/2025"}})").kind(),
              ReadError::Kind::Format);
    EXPECT_EQ(readFails<Connection>(R"({"Sync":{"ScheduledStartHourUtc":9}})").kind(), ReadError::Kind::Type);
    const QString commandKey = readFails<Connection>(R"({"VPN":{"VPNConnectionCommands":[null,{"Delay":"x"}]}})").key();
    EXPECT_TRUE(commandKey.startsWith("VPN.VPNConnectionCommands")) << commandKey.toStdString();
    EXPECT_TRUE(commandKey.endsWith("Delay")) << commandKey.toStdString();
    // The Mac VPN reads its unknown properties before any other key.
    EXPECT_EQ(readFails<VPNConnectionMac>(R"({"VPNName":7,"UnknownProperties":{}})").key(), "UnknownProperties");
}

} // namespace
} // namespace strovane::cm
