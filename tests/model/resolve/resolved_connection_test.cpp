#include "model/connection/generated/resolved_views.h"
#include "model/resolve/memory_vault.h"
#include "model/resolve/resolved_connection.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

using fakes::MemoryEntry;
using fakes::MemoryVault;

// The view's JSON with every null member left out, so a fixture states only what a view holds; an
// element whose members are all null stays as an empty object.
QJsonValue pruned(const QJsonValue& v) {
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!it.value().isNull())
                out.insert(it.key(), pruned(it.value()));
        return out;
    }
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& e : v.toArray())
            out.append(pruned(e));
        return out;
    }
    return v;
}

QJsonObject prunedJson(const cm::Record& r) {
    return pruned(QJsonDocument::fromJson(r.toJsonText()).object()).toObject();
}

QJsonObject fixture(const QString& name) {
    QFile f(QStringLiteral(STROVANE_TEST_DATA_DIR "/resolved_views/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

struct Loaded {
    MemoryVault vault;
    const MemoryEntry* entry = nullptr;
};

void load(const QJsonObject& f, Loaded& out) {
    for (const QJsonValue& e : f.value("vault").toArray()) {
        const QJsonObject o = e.toObject();
        const QByteArray connection = QJsonDocument(o.value("connection").toObject()).toJson(QJsonDocument::Compact);
        const QJsonValue parent = o.value("parent");
        out.vault.add(o.value("id").toString(), connection, o.value("name").toString(),
                      parent.isString() ? std::optional<QString>(parent.toString()) : std::nullopt);
    }
    out.entry = out.vault.find(f.value("entry").toString());
}

// Whole entries, written with a variable in the texts their views carry and in some they leave out,
// resolved and compared with the views the tables state.
TEST(ResolvedConnectionTest, WholeEntriesResolveToTheStatedViews) {
    for (const char* name :
         {"meta_otp_internal.json", "pam_play_list_web.json", "children_and_nested_connections.json"}) {
        SCOPED_TRACE(name);
        const QJsonObject f = fixture(QString::fromLatin1(name));
        ASSERT_FALSE(f.isEmpty());
        Loaded l;
        load(f, l);
        ASSERT_TRUE(l.entry);
        const cm::Connection& source = *l.entry->decrypted().connection;
        ResolvedConnection view(&source, l.entry);
        view.init();
        const QJsonObject actual = prunedJson(view);
        const QJsonObject expected = f.value("view").toObject();
        EXPECT_EQ(actual, expected) << QJsonDocument(actual).toJson().toStdString();
        // Building and resolving at once gives the same view.
        EXPECT_EQ(ResolvedConnection::resolved(source, l.entry).toJsonText(), view.toJsonText());
    }
}

class ResolvedConnectionRootTest : public ::testing::Test {
protected:
    ResolvedConnectionRootTest() {
        entry =
            &vault.add("e",
                       R"({"ID":"e","ParentID":"f","ConnectionType":77,"Name":"$NAME$ box",)"
                       R"("Terminal":{"Host":"srv"},"RDP":{"UserName":"$HOST$"},"Web":{"Password":"https://$HOST$"},)"
                       R"("Citrix":{"Url":"$HOST$"},"VPN":{"Host":"$HOST$"},)"
                       R"("Children":[{"ID":"c","Name":"$NAME$"}],"TemplateGroup":null})",
                       "Web");
    }
    const cm::Connection& source() const { return *entry->decrypted().connection; }

    MemoryVault vault;
    MemoryEntry* entry = nullptr;
};

TEST_F(ResolvedConnectionRootTest, BuildingCopiesUnresolvedAndInitResolves) {
    ResolvedConnection view(&source(), entry);
    // Built but not resolved: the carried texts as the source holds them, identifiers already gone.
    EXPECT_EQ(view.entry(), entry);
    EXPECT_EQ(view.name(), QStringLiteral("$NAME$ box"));
    EXPECT_FALSE(view.id());
    EXPECT_FALSE(view.connectionType());
    ASSERT_TRUE(view.rdp());
    EXPECT_EQ(view.rdp()->userName(), QStringLiteral("$HOST$"));

    view.init();
    EXPECT_EQ(view.entry(), nullptr);
    EXPECT_EQ(view.name(), QStringLiteral("Web box"));
    EXPECT_FALSE(view.id());
    EXPECT_FALSE(view.parentID());
    // Each payload is its record's view class, the derived web payload included.
    EXPECT_TRUE(dynamic_cast<const cm::ResolvedRDPConnection*>(view.rdp()));
    EXPECT_TRUE(dynamic_cast<const cm::ResolvedWebConnection*>(view.web()));
    EXPECT_TRUE(dynamic_cast<const cm::ResolvedCitrixConnection*>(view.citrix()));
    EXPECT_EQ(view.rdp()->userName(), QStringLiteral("srv"));
    EXPECT_EQ(view.web()->password(), QStringLiteral("https://srv"));
    // Children become unresolved copies; the source keeps its elements and their identifiers.
    ASSERT_TRUE(view.children());
    ASSERT_EQ(view.children()->size(), 1u);
    const auto* child = dynamic_cast<const ResolvedConnection*>((*view.children())[0].get());
    ASSERT_TRUE(child);
    EXPECT_EQ(child->name(), QStringLiteral("$NAME$"));
    EXPECT_FALSE(child->id());
    EXPECT_EQ(child->entry(), nullptr);
    EXPECT_EQ(source().children()->at<cm::Connection>(0)->id(), QStringLiteral("c"));
    EXPECT_EQ(source().rdp()->userName(), QStringLiteral("$HOST$"));

    // A second run finds no entry: what was resolved becomes null, as without an entry.
    view.init();
    EXPECT_FALSE(view.name());
    EXPECT_FALSE(view.rdp());
}

TEST_F(ResolvedConnectionRootTest, WithoutAnEntryTextsAndRecordsAreNullAndListsStay) {
    ResolvedConnection view(&source(), nullptr);
    view.init();
    EXPECT_FALSE(view.name());
    EXPECT_FALSE(view.rdp());
    EXPECT_FALSE(view.terminal());
    ASSERT_TRUE(view.children());
    ASSERT_EQ(view.children()->size(), 1u);
    // The element the list had, not a view of it.
    EXPECT_EQ(view.children()->at<cm::Connection>(0)->id(), QStringLiteral("c"));
    EXPECT_FALSE(view.templateGroup());
}

TEST_F(ResolvedConnectionRootTest, NullSourceGivesAnAllNullView) {
    ResolvedConnection view(nullptr, entry);
    view.init();
    EXPECT_TRUE(prunedJson(view).isEmpty());
}

} // namespace
} // namespace strovane::biz
