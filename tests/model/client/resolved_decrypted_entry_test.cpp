#include "model/client/resolved_decrypted_entry.h"
#include "model/connection/generated/rdp_connection.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

SharedDecrypted entryWith(const QString& id, const QString& name, const QString& parentId = {},
                          const std::optional<QString>& description = std::nullopt) {
    auto e = std::make_shared<biz::DecryptedEntry>();
    e->id = id;
    biz::EntryMetaData metadata;
    metadata.name = name;
    metadata.description = description;
    if (!parentId.isEmpty())
        metadata.parentId = parentId;
    e->metadata = metadata;
    e->data = QStringLiteral("cipher");
    e->sensitiveKey = QStringLiteral("sk");
    e->passwordKey = QStringLiteral("pk");
    return e;
}

struct Setting : VariableResolutionSetting {
    bool on = true;
    bool resolveVariablesForCurrentStrovane() const override { return on; }
};

class CountingView : public ResolvedConnectionView {
public:
    explicit CountingView(int* inits) : inits_(inits) {}
    QCoro::Task<void> init() override {
        ++*inits_;
        co_return;
    }
    const cm::Connection& connection() const override { return connection_; }

private:
    int* inits_;
    cm::Connection connection_;
};

struct CountingFactory : ResolvedConnectionFactory {
    std::shared_ptr<ResolvedConnectionView> make(const cm::Connection*,
                                                 std::shared_ptr<const ResolvedDecryptedEntry>) override {
        ++made;
        return std::make_shared<CountingView>(&inits);
    }
    int made = 0;
    int inits = 0;
};

std::shared_ptr<biz::Vault> vaultNamed(const QString& name) {
    auto v = std::make_shared<biz::Vault>();
    v->name = name;
    return v;
}

TEST(ResolvedDecryptedEntry, ResolvesMetadataFromParentsAndVault) {
    auto siblings = std::make_shared<QList<SharedDecrypted>>(
        QList<SharedDecrypted>{entryWith("folder", "Servers"), entryWith("folder", "Second with same id"),
                               entryWith("e", "$PARENT_NAME$ box", "folder", QStringLiteral("in $REPOSITORY_NAME$"))});
    Setting setting;
    CountingFactory connections;
    const auto resolved =
        ResolvedDecryptedEntry::make(*siblings->at(2), vaultNamed("Ops"), siblings, setting, &connections);
    ASSERT_TRUE(resolved->resolvedMetadata());
    EXPECT_EQ(resolved->resolvedMetadata()->name, QStringLiteral("Servers box"));
    EXPECT_EQ(resolved->resolvedMetadata()->description, QStringLiteral("in Ops"));
    EXPECT_EQ(connections.made, 1);
    EXPECT_EQ(connections.inits, 1);

    // Secrets stay with the wrapped entry.
    EXPECT_FALSE(resolved->data);
    EXPECT_FALSE(resolved->sensitiveKey);
    EXPECT_FALSE(resolved->passwordKey);
    EXPECT_EQ(resolved->raw().data, QStringLiteral("cipher"));
    EXPECT_EQ(resolved->id, QStringLiteral("e"));

    // The first sibling with the id is the parent; every read builds a new wrapper.
    const auto parent = resolved->parentEntry();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->resolvedMetadata()->name, QStringLiteral("Servers"));
    EXPECT_FALSE(parent->resolvedConnection());
    EXPECT_NE(resolved->parentEntry(), parent);
    EXPECT_FALSE(resolved->getResolvedEntryById(QString()));
    EXPECT_FALSE(resolved->getResolvedEntryById("nobody"));
}

TEST(ResolvedDecryptedEntry, SwitchesAndVariants) {
    const SharedDecrypted e = entryWith("e", "$REPOSITORY_NAME$", "missing", QStringLiteral("plain text"));
    Setting off;
    off.on = false;
    CountingFactory connections;
    const auto unresolved = ResolvedDecryptedEntry::make(*e, vaultNamed("V"), nullptr, off, &connections);
    EXPECT_FALSE(unresolved->resolvedMetadata());
    EXPECT_FALSE(unresolved->resolvedConnection());

    const auto created = test::wait(ResolvedDecryptedEntry::create(*e, vaultNamed("V"), nullptr, &connections));
    EXPECT_EQ(created->resolvedMetadata()->name, QStringLiteral("V"));
    EXPECT_EQ(created->resolvedMetadata()->description, QStringLiteral("plain text"));
    EXPECT_EQ(connections.inits, 1);
    EXPECT_FALSE(created->parentEntry());

    Setting on;
    const auto noConnection = ResolvedDecryptedEntry::make(*e, vaultNamed("V"), nullptr, on, &connections, false);
    EXPECT_TRUE(noConnection->resolvedMetadata());
    EXPECT_FALSE(noConnection->resolvedConnection());

    const auto light = ResolvedDecryptedEntry::light(e, vaultNamed("V"));
    EXPECT_EQ(&light->raw(), e.get());
    EXPECT_EQ(light->resolvedMetadata()->name, QStringLiteral("V"));
    EXPECT_FALSE(light->parentEntry());
}

TEST(ResolvedDecryptedEntry, ParentsThatNameEachOtherEnd) {
    auto siblings = std::make_shared<QList<SharedDecrypted>>(
        QList<SharedDecrypted>{entryWith("a", "$PARENT_NAME$ a", "b", QStringLiteral("$PARENT_NAME$")),
                               entryWith("b", "$PARENT_NAME$ b", "a", QStringLiteral("$PARENT_NAME$"))});
    Setting setting;
    const auto resolved = ResolvedDecryptedEntry::make(*siblings->at(0), nullptr, siblings, setting, nullptr);
    ASSERT_TRUE(resolved->resolvedMetadata());
    EXPECT_TRUE(resolved->resolvedMetadata()->name->endsWith(QStringLiteral(" b a")));
}

SharedDecrypted withConnection(SharedDecrypted entry, const char* json) {
    entry->connection = cm::Connection::fromJson(QByteArrayView(json));
    return entry;
}

// A folder whose own name holds a variable, and an entry whose connection names the folder and its host.
std::shared_ptr<QList<SharedDecrypted>> folderAndEntry() {
    return std::make_shared<QList<SharedDecrypted>>(QList<SharedDecrypted>{
        withConnection(entryWith("f", "$REPOSITORY_NAME$ servers"),
                       R"({"ID":"f","ConnectionType":25,"GroupDetails":{"Host":"gw.corp"}})"),
        withConnection(entryWith("e", "box", "f"),
                       R"({"ID":"e","ParentID":"f","ConnectionType":1,"Description":"$PARENT_NAME$ via $PARENT_HOST$",)"
                       R"("RDP":{"UserName":"$PARENT_HOST$\\admin"}})")});
}

TEST(ResolvedDecryptedEntry, ConnectionResolvesThroughTheParentByDefault) {
    const auto siblings = folderAndEntry();
    Setting setting;
    // No factory given: the resolver's own resolved connection, finished before the constructor returns.
    const auto resolved = ResolvedDecryptedEntry::make(*siblings->at(1), vaultNamed("Ops"), siblings, setting, nullptr);
    ASSERT_TRUE(resolved->resolvedConnection());
    const cm::Connection& view = resolved->resolvedConnection()->connection();
    EXPECT_EQ(view.description(), QStringLiteral("Ops servers via gw.corp"));
    ASSERT_TRUE(view.rdp());
    EXPECT_EQ(view.rdp()->userName(), QStringLiteral("gw.corp\\admin"));
    // Identifiers are no part of the view, and the wrapped entry keeps its texts as written.
    EXPECT_FALSE(view.id());
    EXPECT_EQ(resolved->raw().connection->description(), QStringLiteral("$PARENT_NAME$ via $PARENT_HOST$"));
}

TEST(ResolvedDecryptedEntry, ConnectionStaysUnresolvedUntilInitRuns) {
    const auto siblings = folderAndEntry();
    auto created = test::wait(ResolvedDecryptedEntry::create(*siblings->at(1), vaultNamed("Ops"), siblings, nullptr,
                                                             /*resolveConnection=*/false));
    const std::shared_ptr<ResolvedConnectionView> view = created->resolvedConnection();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->connection().description(), QStringLiteral("$PARENT_NAME$ via $PARENT_HOST$"));

    test::wait(view->init());
    EXPECT_EQ(view->connection().description(), QStringLiteral("Ops servers via gw.corp"));
    // A second run leaves the resolved texts alone.
    test::wait(view->init());
    EXPECT_EQ(view->connection().description(), QStringLiteral("Ops servers via gw.corp"));

    // A view that outlives its entry resolves without it: the texts are dropped, nothing is read from the entry.
    auto again = test::wait(ResolvedDecryptedEntry::create(*siblings->at(1), vaultNamed("Ops"), siblings, nullptr,
                                                           /*resolveConnection=*/false));
    const std::shared_ptr<ResolvedConnectionView> orphan = again->resolvedConnection();
    created.reset();
    again.reset();
    test::wait(orphan->init());
    EXPECT_FALSE(orphan->connection().description());
    EXPECT_FALSE(orphan->connection().rdp());
}

TEST(CustomEntryRecord, DefaultsToACloudResultFromTheCache) {
    const CustomEntry entry;
    EXPECT_EQ(entry.applicationType, ApplicationType::Cloud);
    EXPECT_EQ(entry.source, EntrySource::Locale);
    EXPECT_FALSE(entry.applicationName);
}

} // namespace
} // namespace strovane
