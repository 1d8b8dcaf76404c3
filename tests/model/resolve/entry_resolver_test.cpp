#include "model/resolve/entry_resolver.h"
#include "model/resolve/memory_vault.h"
#include "model/resolve/model_helper.h"

#include <QHash>

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace strovane::biz {
namespace {

using fakes::MemoryEntry;
using fakes::MemoryVault;

cm::Connection connectionFrom(const char* json) {
    return cm::Connection::fromJson(QByteArrayView(json));
}

struct PerTypeCase {
    const char* what;
    const char* connection;
    const char* host;
    const char* domain;
    qint64 port;
};

TEST(EntryResolverTest, HostDomainAndPortFollowTheConnectionType) {
    const PerTypeCase cases[] = {
        {"ssh shell", R"({"ConnectionType":77,"Terminal":{"Host":"srv","Domain":"corp","HostPort":22}})", "srv", "corp",
         22},
        {"telnet", R"({"ConnectionType":74,"Terminal":{"Host":"tel","HostPort":23}})", "tel", "", 23},
        {"scp", R"({"ConnectionType":95,"Scp":{"Host":"copy","Port":2222}})", "copy", "", 2222},
        {"group", R"({"ConnectionType":25,"GroupDetails":{"Host":"g","Domain":"gd"}})", "g", "gd", 0},
        {"command line", R"({"ConnectionType":3,"Cmd":{"Host":"c","Domain":"cd","Port":7}})", "c", "cd", 7},
        {"ftp", R"({"ConnectionType":9,"Ftp":{"Host":"f","Port":21,"ScpPort":22}})", "f", "", 21},
        {"ftp in scp mode", R"({"ConnectionType":9,"SubMode":3,"Ftp":{"Host":"f","Port":21,"ScpPort":22}})", "f", "",
         22},
        {"sftp", R"({"ConnectionType":96,"Ftp":{"Host":"s","Port":2022,"ScpPort":22}})", "s", "", 2022},
        {"host entry", R"({"ConnectionType":53,"Host":"own","HostDetails":{"Host":"detail","Domain":"hd"}})", "detail",
         "hd", 0},
        {"host entry without details", R"({"ConnectionType":53,"Host":"own","HostDetails":{"Host":""}})", "own", "", 0},
        {"gateway", R"({"ConnectionType":60,"RDP":{"GatewayHostname":"gw","GatewayDomain":"gwd"}})", "gw", "gwd", 0},
        {"powershell", R"({"ConnectionType":40,"PowerShell":{"Host":"ps","Domain":"psd","Port":5985}})", "ps", "psd",
         5985},
        {"vnc", R"({"ConnectionType":4,"VNC":{"Host":"v","MsDomain":"vd","Port":5900}})", "v", "vd", 5900},
        {"data entry host", R"({"ConnectionType":32,"DataEntry":{"Host":"d","Domain":"","WebDomain":"web"}})", "d",
         "web", 0},
        {"data entry machine name",
         R"({"ConnectionType":32,"DataEntry":{"Host":""},"MetaInformation":{"MachineName":"m","IP":"1.2.3.4"}})", "m",
         "", 0},
        {"data entry ip", R"({"ConnectionType":32,"MetaInformation":{"IP":"1.2.3.4"}})", "1.2.3.4", "", 0},
        {"password list",
         R"({"ConnectionType":26,"Credentials":{"CredentialType":39,"Domain":"cr",)"
         R"("PasswordList":[null,{"Host":""},{"Host":"pl"},{"Host":"later"}]}})",
         "pl", "cr", 0},
        {"password list without hosts",
         R"({"ConnectionType":26,"Credentials":{"CredentialType":39,"PasswordList":[{"Host":null},{}]}})", "", "", 0},
        {"credential of another kind", R"({"ConnectionType":26,"Credentials":{"CredentialType":0,"Domain":"x"}})", "",
         "x", 0},
        {"password list from a host entry",
         R"({"ConnectionType":26,"HostSourceMode":1,"Credentials":{"CredentialType":39,"PasswordList":[{"Host":"pl"}]}})",
         "", "", 0},
        {"team viewer id that is an address", R"({"ConnectionType":7,"TeamViewer":{"ID":"10.0.0.5"}})", "10.0.0.5", "",
         0},
        {"team viewer numeric id", R"({"ConnectionType":7,"TeamViewer":{"ID":"123456789"}})", "", "", 0},
        {"type without a host", R"({"ConnectionType":5,"Host":"web","Terminal":{"Host":"t"}})", "", "", 0},
        {"no type", R"({"Terminal":{"Host":"t","HostPort":22}})", "", "", 0},
        {"missing sub-model", R"({"ConnectionType":77})", "", "", 0},
    };
    for (const PerTypeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const cm::Connection conn = connectionFrom(c.connection);
        EXPECT_EQ(EntryResolver::resolveHost(&conn), QString::fromUtf8(c.host));
        EXPECT_EQ(EntryResolver::resolveDomain(&conn), QString::fromUtf8(c.domain));
        EXPECT_EQ(EntryResolver::resolvePort(&conn), c.port);
    }
    EXPECT_EQ(EntryResolver::resolveHost(nullptr), QString());
    EXPECT_EQ(EntryResolver::resolvePort(nullptr), 0);
}

struct RdpCase {
    const char* url; // nullptr: no Url
    const char* host;
    qint64 port;
};

TEST(EntryResolverTest, RdpHostAndPortComeFromTheUrl) {
    const RdpCase cases[] = {
        {"rdp.corp:3390", "rdp.corp", 3390},
        {"rdp.corp", "rdp.corp", 3389},
        {"[fe80::1]:3390", "[fe80", 3390},
        {"[fe80::1]", "[fe80", 3389},
        {"fe80::1", "fe80", 3389},
        {"host:notaport", "host", 3389},
        {"host:3391/path", "host", 3391},
        {"", "", 3389},
        {nullptr, "", 3389},
    };
    for (const RdpCase& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "(none)");
        QByteArray json = R"({"ConnectionType":1,"RDP":{"Domain":"rd"})";
        if (c.url)
            json += R"(,"Url":")" + QByteArray(c.url) + '"';
        json += '}';
        const cm::Connection conn = cm::Connection::fromJson(QByteArrayView(json));
        EXPECT_EQ(EntryResolver::resolveHost(&conn), QString::fromUtf8(c.host));
        EXPECT_EQ(EntryResolver::resolvePort(&conn), c.port);
        EXPECT_EQ(EntryResolver::resolveDomain(&conn), QStringLiteral("rd"));
    }
    const cm::Connection fromHostEntry =
        connectionFrom(R"({"ConnectionType":1,"HostSourceMode":1,"Url":"rdp.corp:3390"})");
    EXPECT_EQ(EntryResolver::resolveHost(&fromHostEntry), QString());
    EXPECT_EQ(EntryResolver::resolvePort(&fromHostEntry), 3390);
    const cm::Connection sessionSpecific =
        connectionFrom(R"({"ConnectionType":1,"HostSourceMode":0,"Url":"rdp.corp:3390"})");
    EXPECT_EQ(EntryResolver::resolveHostWithPort(&sessionSpecific), QStringLiteral("rdp.corp:3390"));
}

TEST(EntryResolverTest, IpTestLooksAtTheLastPartOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"192.168.1.10", true}, {"10.0.0.", true},    {"10.", true},   {"10.0.0.255", true}, {"10.0.0.256", false},
        {"10.0.0.099", true},   {"1.2.3.4.5", false}, {"10", false},   {"srv.corp", false},  {"srv.corp.10", true},
        {"10..", false},        {"", false},          {"a.-1", false}, {"a.1x", false},
    };
    for (const auto& [text, valid] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(EntryResolver::isValidIP(QString::fromUtf8(text)), valid);
    }
}

TEST(EntryResolverTest, HostWithoutDomainKeepsAddressesWhole) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"ConnectionType":77,"Terminal":{"Host":"srv.corp.example"}})", "srv"},
        {R"({"ConnectionType":77,"Terminal":{"Host":"10.1.2.3"}})", "10.1.2.3"},
        {R"({"ConnectionType":77,"Terminal":{"Host":".corp"}})", ".corp"},
        {R"({"ConnectionType":77,"Terminal":{"Host":"plain"}})", "plain"},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        const cm::Connection conn = connectionFrom(json);
        EXPECT_EQ(EntryResolver::resolveHostWithoutDomain(&conn), QString::fromUtf8(expected));
    }
}

TEST(EntryResolverTest, VariablesAreFoundAsWordsBetweenDollarSigns) {
    EXPECT_EQ(EntryResolver::extractYelgoVariables(u"$HOST$ x $FOO$$HOST$ $ bad$ $a b$ $_1$"),
              QStringList({"$HOST$", "$FOO$", "$HOST$", "$_1$"}));
    EXPECT_TRUE(EntryResolver::containsYelgoVariable(u"a$PORT$b"));
    EXPECT_TRUE(EntryResolver::containsYelgoVariable(u"$A$HOST$")); // a substring, though not a match
    EXPECT_FALSE(EntryResolver::containsYelgoVariable(u"$host$ $FOO$ $HOST"));
    EXPECT_EQ(EntryResolver::supportedVariableSet().size(), 21);
    EXPECT_EQ(EntryResolver::supportedVariableSet().first(), QStringLiteral("$HOST$"));
    EXPECT_EQ(EntryResolver::supportedVariableSet().last(), QStringLiteral("$CUSTOM_FIELD5$"));
    EXPECT_EQ(EntryResolver::parentVariables(), QStringList({"$PARENT_HOST$", "$PARENT_NAME$"}));
    EXPECT_EQ(EntryResolver::variableText(SupportedVariables::HostWithoutDomain),
              QStringLiteral("$HOST_WITHOUT_DOMAIN$"));
}

// A folder with an SSH entry under it, a contact and an entry linked to the contact.
class EntryResolverVaultTest : public ::testing::Test {
protected:
    EntryResolverVaultTest() {
        folder = &vault.add("folder", R"({"ConnectionType":25,"GroupDetails":{"Host":"$NAME$.corp"}})", "Lab");
        vault.add("contact",
                  R"({"ConnectionType":32,"MetaInformation":{"ContactUsername":"jdoe","ContactDomain":"CORP"}})",
                  "Jane");
        ssh =
            &vault.add("ssh",
                       R"({"ConnectionType":77,"AlternateHosts":"alt1;alt2","Terminal":{"Host":"srv","HostPort":22},)"
                       R"("VPN":{"UserName":"vpnuser","Domain":"vpndom"},)"
                       R"("MetaInformation":{"AssociatedEmail":"a@corp","UPN":"a@corp.upn","ContactLinkID":"contact",)"
                       R"("ContactUsername":"own","CustomField1Value":"one","CustomField3Value":"secret",)"
                       R"("CustomField3Hidden":true,"CustomField5Value":"$HOST$"}})",
                       "Web server", "folder");
        noPort = &vault.add("noport", R"({"ConnectionType":77,"Terminal":{"Host":"srv"}})", "No port");
    }
    QString resolve(const ResolvableEntry& e, const char* text) {
        return EntryResolver::resolveAllVariables(e, QString::fromUtf8(text));
    }

    MemoryVault vault;
    MemoryEntry* folder = nullptr;
    MemoryEntry* ssh = nullptr;
    MemoryEntry* noPort = nullptr;
};

TEST_F(EntryResolverVaultTest, EveryVariableTakesItsValue) {
    const std::pair<const char*, const char*> cases[] = {
        {"Server $HOST$:$PORT$", "Server srv:22"},
        {"$HOST_WITH_PORT$", "srv:22"},
        {"$DOMAIN$", ""},
        {"$NAME$ in $PARENT_NAME$", "Web server in Lab"},
        {"$PARENT_HOST$", "Lab.corp"},
        {"$ALTERNATE_HOST$", "alt1;alt2"},
        {"$HOST_WITHOUT_DOMAIN$", "srv"},
        {"$REPOSITORY_NAME$", "Ops vault"},
        {"$CREDENTIAL_EMAIL$ $CREDENTIAL_UPN$", "a@corp a@corp.upn"},
        {"$CONTACT_USERNAME$@$CONTACT_DOMAIN$", "jdoe@CORP"},
        {"$VPN_USERNAME$\\$VPN_DOMAIN$", "vpnuser\\vpndom"},
        {"[$CUSTOM_FIELD1$][$CUSTOM_FIELD2$][$CUSTOM_FIELD3$]", "[one][][]"},
        {"$CUSTOM_FIELD5$", "srv"},
        {"$FOO$ $HOST$", "$FOO$ srv"},
        {"$HOST$/$HOST$", "srv/srv"},
        {"$host$ $HOST", "$host$ $HOST"},
        {"no variables", "no variables"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(resolve(*ssh, text), QString::fromUtf8(expected));
    }
    EXPECT_EQ(resolve(*noPort, "Server $HOST$:$PORT$"), QStringLiteral("Server srv:"));
    EXPECT_EQ(resolve(*noPort, "$HOST_WITH_PORT$"), QStringLiteral("srv"));
}

TEST_F(EntryResolverVaultTest, MissingParentContactAndVaultGiveEmptyValues) {
    MemoryEntry& orphan = vault.add(
        "orphan",
        R"({"ConnectionType":77,"MetaInformation":{"ContactLinkID":"gone","ContactUsername":"self","ContactDomain":""}})",
        std::nullopt, "nowhere");
    EXPECT_EQ(resolve(orphan, "[$PARENT_NAME$][$PARENT_HOST$][$NAME$]"), QStringLiteral("[][][]"));
    EXPECT_EQ(resolve(orphan, "$CONTACT_USERNAME$|$CONTACT_DOMAIN$"), QStringLiteral("self|"));
    vault.name.reset();
    EXPECT_EQ(resolve(orphan, "[$REPOSITORY_NAME$]"), QStringLiteral("[]"));

    MemoryEntry& bare = vault.add("bare", "", "Bare");
    EXPECT_EQ(resolve(bare, "[$HOST$][$PORT$][$CUSTOM_FIELD1$][$VPN_DOMAIN$][$NAME$]"),
              QStringLiteral("[][][][][Bare]"));
}

TEST_F(EntryResolverVaultTest, ContactWithoutValueFallsBackToTheEntry) {
    MemoryEntry& linked = vault.add(
        "linked", R"({"ConnectionType":77,"MetaInformation":{"ContactLinkID":"contact","ContactDomain":"OWN"}})");
    // The contact has a domain of its own, and it wins.
    EXPECT_EQ(resolve(linked, "$CONTACT_DOMAIN$"), QStringLiteral("CORP"));
    vault.add("quiet", R"({"ConnectionType":32,"MetaInformation":{"ContactUsername":""}})");
    MemoryEntry& toQuiet = vault.add(
        "toquiet", R"({"ConnectionType":77,"MetaInformation":{"ContactLinkID":"quiet","ContactUsername":"mine"}})");
    EXPECT_EQ(resolve(toQuiet, "$CONTACT_USERNAME$"), QStringLiteral("mine"));
}

TEST_F(EntryResolverVaultTest, ParentResolvedNameIsTakenAsItStands) {
    folder->m_resolvedName = QStringLiteral("Resolved lab");
    EXPECT_EQ(resolve(*ssh, "$PARENT_NAME$"), QStringLiteral("Resolved lab"));
}

TEST_F(EntryResolverVaultTest, SelfReferenceStopsAfterFivePasses) {
    MemoryEntry& self = vault.add("self", R"({"ConnectionType":77})", "$NAME$");
    EXPECT_EQ(resolve(self, "$NAME$"), QStringLiteral("$NAME$"));
    // Each pass adds one "x" before the variable that is left in place.
    MemoryEntry& growing = vault.add("growing", R"({"ConnectionType":77})", "x$NAME$");
    EXPECT_EQ(resolve(growing, "$NAME$"), QStringLiteral("xxxxx$NAME$"));
    // The budget belongs to each call: the same text resolves the same way every time.
    EXPECT_EQ(resolve(growing, "$NAME$"), QStringLiteral("xxxxx$NAME$"));
    // Parents that name each other end the same way.
    vault.add("a", R"({"ConnectionType":77})", "A$PARENT_NAME$", "b");
    MemoryEntry& b = vault.add("b", R"({"ConnectionType":77})", "B$PARENT_NAME$", "a");
    EXPECT_EQ(resolve(b, "$NAME$"), QStringLiteral("BABAB$PARENT_NAME$"));
}

TEST_F(EntryResolverVaultTest, GrowthPastTheLimitLeavesTheRemainingVariables) {
    const QString big(600 * 1024, u'n');
    MemoryEntry& e = vault.add("big", R"({"ConnectionType":77,"Terminal":{"Host":"h"}})", big);
    EXPECT_EQ(resolve(e, "$NAME$ $NAME$ $HOST$"), big + QStringLiteral(" $NAME$ $HOST$"));

    // A name that doubles itself would grow to 4^5 times its size without the limit.
    const QString seed = QString(200 * 1024, u's') + QStringLiteral("$NAME$$NAME$$NAME$$NAME$");
    MemoryEntry& fan = vault.add("fan", R"({"ConnectionType":77})", seed);
    const QString out = resolve(fan, "$NAME$");
    EXPECT_LE(out.size(), EntryResolver::kMaxResolvedLength);
    EXPECT_TRUE(out.startsWith(QString(200 * 1024, u's')));
}

TEST_F(EntryResolverVaultTest, ResolutionsRunInParallel) {
    const QString text = QStringLiteral("$NAME$@$HOST_WITH_PORT$ in $PARENT_NAME$ ($CONTACT_USERNAME$)");
    const QString expected = EntryResolver::resolveAllVariables(*ssh, text);
    ASSERT_EQ(expected, QStringLiteral("Web server@srv:22 in Lab (jdoe)"));
    std::vector<std::thread> workers;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i)
                if (EntryResolver::resolveAllVariables(*ssh, text) != expected)
                    ++failures[t];
        });
    for (std::thread& w : workers)
        w.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST_F(EntryResolverVaultTest, FieldResolverTurnsEmptyTextsIntoNull) {
    EXPECT_EQ(ModelHelper::defineConnectionFieldResolver(ssh, QStringLiteral("$HOST$")), QStringLiteral("srv"));
    EXPECT_EQ(ModelHelper::defineConnectionFieldResolver(ssh, QString()), std::nullopt);
    EXPECT_EQ(ModelHelper::defineConnectionFieldResolver(ssh, std::nullopt), std::nullopt);
    EXPECT_EQ(ModelHelper::defineConnectionFieldResolver(nullptr, QStringLiteral("$HOST$")), std::nullopt);
    // A text whose variables all give the empty text stays a text.
    EXPECT_EQ(ModelHelper::defineConnectionFieldResolver(ssh, QStringLiteral("$DOMAIN$")), QString(""));
}

} // namespace
} // namespace strovane::biz
