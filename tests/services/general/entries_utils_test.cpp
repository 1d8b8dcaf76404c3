#include "services/general/entries/entries_utils.h"

#include <gtest/gtest.h>

using namespace strovane;
using biz::DecryptedEntry;

namespace {

const QByteArray kInherited = EntriesUtils::inheritedLink;

// An entry: id, parent id, metadata code and the connection's own JSON.
DecryptedEntry entry(const QString& id, const QString& parent, int code, const QByteArray& connection) {
    DecryptedEntry e;
    e.id = id;
    e.connection = cm::Connection::fromJson(QByteArrayView(connection));
    QByteArray meta = "{\"connectionType\":" + QByteArray::number(code);
    if (!parent.isEmpty())
        meta += ",\"parentId\":\"" + parent.toUtf8() + "\"";
    e.metadata = biz::EntryMetaData::fromJson(QByteArrayView(meta + "}"));
    return e;
}

DecryptedEntry credential(const QString& id, const QByteArray& user, const QByteArray& link = {}) {
    QByteArray json = R"({"ConnectionType":26,"ID":")" + id.toUtf8() + R"(","Credentials":{"UserName":")" + user +
                      R"(","SafePassword":"p-)" + user + "\"}";
    if (!link.isEmpty())
        json += ",\"CredentialConnectionID\":\"" + link + "\"";
    return entry(id, "f1", 26, json + "}");
}

DecryptedEntry folder(const QString& id, const QString& parent, const QByteArray& extra = {}) {
    return entry(id, parent, 25, R"({"ConnectionType":25,"ID":")" + id.toUtf8() + "\"" + extra + "}");
}

QString userOf(const PasswordValue& v) {
    const QString* s = std::get_if<QString>(&v);
    return s ? *s : QStringLiteral("<none>");
}

} // namespace

TEST(EntriesUtilsTest, OwnFieldsByType) {
    struct Case {
        const char* name;
        int code;
        QByteArray json;
        std::optional<QString> user;
        PasswordValue password;
    };
    const Case cases[] = {
        {"ssh", 77, R"({"ConnectionType":77,"Terminal":{"Username":"u","SafePassword":"p"}})", "u", QString("p")},
        {"team viewer", 7, R"({"ConnectionType":7,"TeamViewer":{"SafePassword":"p"}})", std::nullopt, QString("p")},
        {"apple remote desktop", 64, R"({"ConnectionType":64,"VNC":{"MsUser":"u","MsSafePassword":"m"}})", "u",
         QString("m")},
        {"group not a folder", 24, R"({"ConnectionType":25,"GroupDetails":{"UserName":"g","SafePassword":"gp"}})", "g",
         QString("gp")},
        {"folder falls back to root", 25, R"({"ConnectionType":25,"Root":{"UserName":"r","SafePassword":"rp"}})", "r",
         QString("rp")},
        {"credit card", 32,
         R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":2}],"SafeCreditCardPin":"1234"}})",
         std::nullopt, CreditCardResult{std::nullopt, "1234"}},
        {"data entry without infos", 32,
         R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[],"WebUserName":"w"}})", std::nullopt,
         std::monostate{}},
        {"web data entry", 32,
         R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":11}],"WebUserName":"w","SafeWebPassword":"wp"}})",
         "w", QString("wp")},
        {"otp credential", 26,
         R"({"ConnectionType":26,"Credentials":{"CredentialType":25,"UserName":"o","SafePassword":"x"}})", "o",
         std::monostate{}},
        {"private key", 26,
         R"({"ConnectionType":26,"Credentials":{"CredentialType":14,"PrivateKeyOverrideUsername":"k","SafePrivateKeyOverridePassword":"kp"}})",
         "k", QString("kp")},
        {"shortcut without link", 42, R"({"ConnectionType":42,"Web":{"UserName":"s"}})", std::nullopt,
         std::monostate{}},
    };
    for (const Case& c : cases) {
        const DecryptedEntry e = entry("e", "f1", c.code, c.json);
        EXPECT_EQ(EntriesUtils::getUsernameByEntry(e, nullptr), c.user) << c.name;
        EXPECT_EQ(EntriesUtils::getPasswordByEntry(e, nullptr), c.password) << c.name;
    }
    EXPECT_TRUE(EntriesUtils::hasValidPassword(CreditCardResult{std::nullopt, "1"}));
    EXPECT_FALSE(EntriesUtils::hasValidPassword(PasswordListItems{{"{}"}}));
    EXPECT_FALSE(EntriesUtils::hasValidPassword(QString()));
}

TEST(EntriesUtilsTest, LinksChainsAndLoops) {
    const Entries list{
        credential("c1", "one", "c2"),      credential("c2", "two", "c3"), credential("c3", "three"),
        credential("self", "self", "self"), credential("a", "a", "b"),     credential("b", "b", "a"),
    };
    auto resolved = [&](qsizetype i) {
        return EntriesUtils::getInheritedOrLinkedEntry(list[i], &list).id;
    };
    EXPECT_EQ(resolved(0), "c3");
    EXPECT_EQ(resolved(2), "c3");
    // Loops resolve to nothing: the asking entry answers for itself.
    EXPECT_EQ(resolved(3), "self");
    EXPECT_EQ(resolved(4), "a");
    EXPECT_EQ(resolved(5), "b");

    // A shortcut with a link reads the linked credential; a link to a missing entry reads its own.
    const DecryptedEntry shortcut = entry("s", "f1", 42, R"({"ConnectionType":42,"CredentialConnectionID":"c3"})");
    EXPECT_EQ(EntriesUtils::getUsernameByEntry(shortcut, &list), "three");
    EXPECT_EQ(userOf(EntriesUtils::getPasswordByEntry(shortcut, &list)), "p-three");
    const DecryptedEntry dangling =
        entry("d", "f1", 77, R"({"ConnectionType":77,"CredentialConnectionID":"gone","Terminal":{"Username":"own"}})");
    EXPECT_EQ(EntriesUtils::getUsernameByEntry(dangling, &list), "own");
    EXPECT_EQ(EntriesUtils::getInheritedOrLinkedEntry(dangling, &list).id, "d");

    // With an index, only what it holds is found.
    const ConnectionIndex index = EntriesUtils::indexByConnectionId(&list);
    EXPECT_EQ(EntriesUtils::getUsernameByEntry(shortcut, &list, &index), "three");
    const ConnectionIndex empty;
    EXPECT_EQ(EntriesUtils::getUsernameByEntry(shortcut, &list, &empty), std::nullopt);
}

TEST(EntriesUtilsTest, InheritedCredentials) {
    Entries list;
    list.append(entry("root", "", 92, R"({"ConnectionType":92,"ID":"root"})"));
    list.append(folder("top", "root", R"(,"GroupDetails":{"UserName":"top-user","SafePassword":"tp"})"));
    list.append(folder("mid", "top", ",\"CredentialConnectionID\":\"" + kInherited + "\""));
    const DecryptedEntry leaf = entry("leaf", "mid", 77,
                                      R"({"ConnectionType":77,"ID":"leaf","CredentialConnectionID":")" + kInherited +
                                          R"(","Terminal":{"Username":"own"}})");
    list.append(leaf);
    // The inherited link walks up to the nearest folder that carries a credential.
    EXPECT_EQ(EntriesUtils::getInheritedOrLinkedEntry(leaf, &list).id, "top");
    EXPECT_EQ(EntriesUtils::getRecursiveInheritedCredentialEntry(leaf, list)->id, "top");

    // Folders without credentials: the root answers.
    Entries bare{list[0], folder("x", "root"), folder("y", "x")};
    const DecryptedEntry inY = entry("z", "y", 77, R"({"ConnectionType":77,"ID":"z"})");
    EXPECT_EQ(EntriesUtils::getRecursiveInheritedCredentialEntry(inY, bare)->id, "root");

    // Twenty-four folders in a row that all inherit: the depth limit gives nothing.
    Entries deep{list[0]};
    QString parent = "root";
    for (int i = 0; i < 25; ++i) {
        const QString id = QStringLiteral("f%1").arg(i);
        deep.append(folder(id, parent, ",\"CredentialConnectionID\":\"" + kInherited + "\""));
        parent = id;
    }
    const DecryptedEntry bottom = entry("b", parent, 77, R"({"ConnectionType":77,"ID":"b"})");
    EXPECT_EQ(EntriesUtils::getRecursiveInheritedCredentialEntry(bottom, deep), std::nullopt);

    // A parent chain that loops ends the ancestor walk.
    Entries loop{folder("p", "q"), folder("q", "p")};
    EXPECT_EQ(EntriesUtils::getAncestors(entry("e", "p", 77, R"({"ConnectionType":77})"), loop).size(), 2);
}
