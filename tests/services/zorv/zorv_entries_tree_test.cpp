// Vault trees: reading, the offline copy, the generation rule against deletes, walks, rename and deletes.

#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_fixture.h"

#include <QJsonDocument>

namespace strovane::test {
namespace {

using zorv::PartialConnectionModel;
using zorv::ZorvEntriesService;
using zorv::ZorvTreeReadOptions;
using Fault = FakeZorvServer::Fault;

const QString kOperations = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
const QString kRoot = "a0000000-0000-4000-8000-000000000001";
const QString kDb = "a0000000-0000-4000-8000-000000000003";
const QString kWeb = "a0000000-0000-4000-8000-000000000005";
const QString kMail = "a0000000-0000-4000-8000-000000000006";

class ZorvEntriesTreeTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        ZorvEntriesService::resetForTesting();
        app = signIn();
    }
    void TearDown() override {
        ZorvEntriesService::resetForTesting();
        ZorvServiceFixture::TearDown();
    }
    void keepOffline(const QString& vaultId) {
        zorv::ZorvVault vault;
        vault.id = vaultId;
        vault.isAllowedOffline = true;
        cache->vaults.insert(vaultId, vault);
    }
    static std::shared_ptr<PartialConnectionModel> node(const QString& id) {
        auto n = std::make_shared<PartialConnectionModel>();
        n->id = id;
        return n;
    }
    static QStringList idsOf(const std::shared_ptr<PartialConnectionModel>& tree) {
        QStringList ids;
        if (!tree) {
            return ids;
        }
        ids.append(tree->id);
        for (const auto& child : tree->partialConnections.value_or(QList<std::shared_ptr<PartialConnectionModel>>{})) {
            ids += idsOf(child);
        }
        return ids;
    }
    FakeResponse treeReply(const QString& vaultId) const {
        return FakeResponse::json(200, FakeZorvServer::envelope(QJsonObject{{"tree", server.trees.value(vaultId)}}));
    }

    appdb::ZorvApplication app;
    ZorvEntriesService service;
};

TEST_F(ZorvEntriesTreeTest, ReadsTheTreeWithItsSummaryAndRemembersTheRoot) {
    const auto result = wait(service.getPartialConnectionTreeResult(kOperations));
    EXPECT_FALSE(result.failed);
    ASSERT_TRUE(result.tree);
    EXPECT_EQ(result.tree->id, kRoot);
    EXPECT_EQ(idsOf(result.tree).size(), 6);
    ASSERT_TRUE(result.tree->summaryModel);
    EXPECT_EQ(result.tree->summaryModel->folderCount, 2);
    EXPECT_EQ(ZorvEntriesService::cachedRootConnectionId(kOperations), kRoot);
    EXPECT_FALSE(ZorvEntriesService::cachedRootConnectionId(std::nullopt));
    const RecordedRequest sent = server.requestsTo("/api/connections/partial/tree/" + kOperations).value(0);
    EXPECT_EQ(sent.queryValues("includeSummary"), QStringList{"true"});
    EXPECT_EQ(sent.header("accept"), "application/json, text/plain, */*");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_EQ(cache->treeWrites, 0); // not a vault kept offline
}

TEST_F(ZorvEntriesTreeTest, EmptyVaultIdSendsNothing) {
    const auto result = wait(service.getPartialConnectionTreeResult(""));
    EXPECT_FALSE(result.failed);
    EXPECT_FALSE(result.tree);
    EXPECT_EQ(server.count(), 0);
    EXPECT_EQ(log.count("getPartialConnectionTreeResult called with empty vaultId"), 1);
}

TEST_F(ZorvEntriesTreeTest, AVaultKeptOfflineAnswersFromItsCopyUnlessForced) {
    keepOffline(kOperations);
    cache->trees.insert(kOperations, node("cached-root"));
    EXPECT_EQ(wait(service.getPartialConnectionTree(kOperations))->id, "cached-root");
    EXPECT_EQ(server.count(), 0);
    ZorvTreeReadOptions forced;
    forced.forceHttpCall = true;
    EXPECT_EQ(wait(service.getPartialConnectionTree(kOperations, forced))->id, kRoot);
    EXPECT_EQ(cache->trees.value(kOperations)->id, kRoot);
    EXPECT_EQ(cache->treeWrites, 1);
    ZorvTreeReadOptions offline;
    offline.isOffline = true;
    EXPECT_EQ(wait(service.getPartialConnectionTree(kOperations, offline))->id, kRoot);
    EXPECT_EQ(server.count("/api/connections/partial/tree/" + kOperations), 1);
}

TEST_F(ZorvEntriesTreeTest, TreeUnderDataOrAsDataGiveTheSameTree) {
    const QJsonObject tree = server.trees.value(kOperations);
    server.http().route("GET", "/api/connections/partial/tree/bare", [&](const RecordedRequest&) {
        return FakeResponse::json(200, FakeZorvServer::envelope(tree));
    });
    const auto wrapped = wait(service.getPartialConnectionTree(kOperations));
    const auto bare = wait(service.getPartialConnectionTree("bare"));
    ASSERT_TRUE(wrapped && bare);
    EXPECT_EQ(idsOf(wrapped), idsOf(bare));
    EXPECT_FALSE(bare->summaryModel);
}

TEST_F(ZorvEntriesTreeTest, FailuresGiveAFailedResultAndLeaveTheCopyAlone) {
    keepOffline(kOperations);
    const QString path = "/api/connections/partial/tree/" + kOperations;
    const QList<std::pair<const char*, Fault>> faults = {
        {"504", Fault{Fault::Kind::status, 504, {}}},         {"result 0", Fault{Fault::Kind::resultZero, 200, "No"}},
        {"data null", Fault{Fault::Kind::dataNull, 200, {}}}, {"html", Fault{Fault::Kind::html, 200, {}}},
        {"not json", Fault{Fault::Kind::notJson, 200, {}}},   {"truncated", Fault{Fault::Kind::truncate, 200, {}}},
    };
    ZorvTreeReadOptions forced;
    forced.forceHttpCall = true;
    for (const auto& [name, fault] : faults) {
        server.setFault("GET", path, fault);
        const auto result = wait(service.getPartialConnectionTreeResult(kOperations, forced));
        EXPECT_TRUE(result.failed) << name;
        EXPECT_FALSE(result.tree) << name;
    }
    EXPECT_EQ(cache->treeWrites, 0);
    EXPECT_GE(log.count("Error getting partial connection"), 6);
}

TEST_F(ZorvEntriesTreeTest, HostileTreeJsonGivesTheNeutralValue) {
    const QByteArray deep = QByteArray("{\"tree\":") + QByteArray(3000, '[') + QByteArray(3000, ']') + "}";
    const QList<QByteArray> bodies = {
        R"({"result":1,"data":{"tree":{"id":7}}})",
        R"({"result":1,"data":{"tree":{"id":"r","partialConnections":"many"}}})",
        R"({"result":1,"data":{"tree":{"id":"r","connectionType":99999}}})",
        R"({"result":1,"data":{"tree":[1,2,3]}})",
        R"({"result":1,"data":{"tree":{"id":"r"},"summary":"x"}})",
        "{\"result\":1,\"data\":" + deep + "}",
    };
    for (const QByteArray& body : bodies) {
        server.http().route("GET", "/api/connections/partial/tree/hostile",
                            [&](const RecordedRequest&) { return FakeResponse::json(200, body); });
        const auto result = wait(service.getPartialConnectionTreeResult("hostile"));
        EXPECT_TRUE(result.failed) << body.left(80).toStdString();
    }
    EXPECT_FALSE(ZorvEntriesService::cachedRootConnectionId(QString("hostile")));
}

TEST_F(ZorvEntriesTreeTest, ReauthFallsBackToTheCopyWithoutRememberingTheRoot) {
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    const auto none = wait(service.getPartialConnectionTreeResult(kOperations));
    EXPECT_TRUE(none.failed);
    cache->trees.insert(kOperations, node("cached-root"));
    const auto cached = wait(service.getPartialConnectionTreeResult(kOperations));
    EXPECT_FALSE(cached.failed);
    ASSERT_TRUE(cached.tree);
    EXPECT_EQ(cached.tree->id, "cached-root");
    EXPECT_FALSE(ZorvEntriesService::cachedRootConnectionId(kOperations));
    EXPECT_EQ(log.count("getPartialConnectionTree: ZORV re-auth required for vault " + kOperations +
                        ", falling back to cache"),
              2);
}

TEST_F(ZorvEntriesTreeTest, ATreeReadRacingADeleteDoesNotRestoreTheDeletedEntries) {
    keepOffline(kOperations);
    cache->trees.insert(kOperations, node("stored-before"));
    const QString path = "/api/connections/partial/tree/" + kOperations;
    server.setFault("GET", path, Fault{Fault::Kind::hold, 200, {}});
    const FakeResponse stale = treeReply(kOperations); // still holds the entry about to be deleted

    ZorvTreeReadOptions forced;
    forced.forceHttpCall = true;
    auto before = startTask(service.getPartialConnectionTreeResult(kOperations, forced));
    ASSERT_TRUE(server.http().waitForHeld(1));
    const qint64 generation = ZorvEntriesService::generation(kOperations);

    EXPECT_TRUE(wait(service.deleteEntryById(kOperations, kMail)));
    EXPECT_GT(ZorvEntriesService::generation(kOperations), generation);
    EXPECT_EQ(cache->deletedEntries.value(kOperations), QStringList{kMail});
    // The refresh that the delete started goes out by itself rather than joining the stale read.
    ASSERT_TRUE(server.http().waitForHeld(2));

    server.http().held().at(0)->respond(stale);
    ASSERT_TRUE(waitUntil([&] { return *before.done; }));
    ASSERT_TRUE(*before.value);
    EXPECT_TRUE(idsOf((*before.value)->tree).contains(kMail)); // returned to its caller...
    EXPECT_FALSE(cache->trees.contains(kOperations));          // ...but not stored

    server.http().held().at(1)->respond(treeReply(kOperations));
    ASSERT_TRUE(waitUntil([&] { return cache->trees.contains(kOperations); }));
    EXPECT_FALSE(idsOf(cache->trees.value(kOperations)).contains(kMail));
    EXPECT_EQ(cache->treeWrites, 1);
}

TEST_F(ZorvEntriesTreeTest, BatchDeleteStopsAtTheFirstRefusalAndForgetsWhatWasDeleted) {
    keepOffline(kOperations);
    EXPECT_FALSE(wait(service.deleteBatchEntries(kOperations, {kDb, "missing-entry", kWeb})));
    EXPECT_EQ(server.count("/api/connections/partial/" + kDb), 1);
    EXPECT_EQ(server.count("/api/connections/partial/missing-entry"), 1);
    EXPECT_EQ(server.count("/api/connections/partial/" + kWeb), 0);
    EXPECT_EQ(cache->deletedEntries.value(kOperations), QStringList{kDb});
    EXPECT_EQ(ZorvEntriesService::generation(kOperations), 1);
    EXPECT_EQ(log.count("deleteEntryById: ZORV refused to delete entry missing-entry (SaveResult 0)"), 1);
}

TEST_F(ZorvEntriesTreeTest, DeletesDoNothingOffline) {
    env->zorvOffline = true;
    EXPECT_FALSE(wait(service.deleteEntryById(kOperations, kDb)));
    EXPECT_FALSE(wait(service.deleteBatchEntries(kOperations, {kDb})));
    EXPECT_EQ(server.count(), 0);
}

TEST_F(ZorvEntriesTreeTest, FindsANodeWithThePathFromTheTop) {
    const auto tree = wait(service.getPartialConnectionTree(kOperations));
    const auto hit = ZorvEntriesService::findPartialConnectionWithPath(tree, kWeb);
    ASSERT_TRUE(hit);
    QStringList path;
    for (const auto& n : hit->path) {
        path.append(n->name);
    }
    EXPECT_EQ(path, (QStringList{"[Root]", "Servers", "Linux", "web-01"}));
    EXPECT_EQ(ZorvEntriesService::findPartialConnectionById(tree, kMail)->name, "Mail admin");
    EXPECT_FALSE(ZorvEntriesService::findPartialConnectionById(tree, "nope"));
    EXPECT_FALSE(ZorvEntriesService::findPartialConnectionById(nullptr, kMail));
}

TEST_F(ZorvEntriesTreeTest, OnePartialConnectionAndRename) {
    const auto one = wait(service.getPartialConnection(kDb));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->name, "db-primary");
    EXPECT_FALSE(wait(service.getPartialConnection("nope")));

    const auto renamed = wait(service.renamePartial(kDb, "db & primary #1"));
    ASSERT_TRUE(std::holds_alternative<std::shared_ptr<PartialConnectionModel>>(renamed));
    EXPECT_EQ(std::get<std::shared_ptr<PartialConnectionModel>>(renamed)->name, "db & primary #1");
    const RecordedRequest sent = server.requestsTo("/api/connections/partial/rename").value(0);
    EXPECT_EQ(sent.method, "PATCH");
    EXPECT_EQ(sent.queryValues("newName"), QStringList{"db & primary #1"});
    EXPECT_EQ(sent.queryValues("connectionId"), QStringList{kDb});
    EXPECT_EQ(sent.body, "\"\"");

    const auto refused = wait(service.renamePartial(kDb, " "));
    ASSERT_TRUE(std::holds_alternative<QString>(refused));
    EXPECT_EQ(std::get<QString>(refused), "The name is required.");
}

} // namespace
} // namespace strovane::test
