// Changing server entries: add and update, moves, transfers, locks, status, check-out and check-in, import.

#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_fixture.h"

#include "model/business/generated/entry_state.h"

#include <QJsonDocument>

namespace strovane::test {
namespace {

using zorv::ZorvEntriesService;
using Fault = FakeZorvServer::Fault;

const QString kOperations = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
const QString kServers = "a0000000-0000-4000-8000-000000000002";
const QString kDb = "a0000000-0000-4000-8000-000000000003";

QJsonObject bodyOf(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.body).object();
}

class ZorvEntryWritesTest : public ZorvServiceFixture {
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
    static biz::DecryptedEntry newEntry(const QString& name, cm::ConnectionType type) {
        biz::DecryptedEntry e;
        e.id = QStringLiteral("b0000000-0000-4000-8000-0000000000%1").arg(name.size(), 2, 10, QLatin1Char('0'));
        e.metadata = biz::EntryMetaData();
        e.metadata->name = name;
        e.metadata->parentId = kServers;
        cm::Connection c;
        c.setName(name);
        c.setConnectionType(type);
        c.setHost(QString("10.0.9.1"));
        c.setCreationDateTime(cm::DateTime::parse(u"2024-01-01T00:00:00Z"));
        e.connection = std::move(c);
        e.resolvedState = std::make_shared<biz::EntryState>();
        return e;
    }

    appdb::ZorvApplication app;
    ZorvEntriesService service;
};

TEST_F(ZorvEntryWritesTest, AddingSendsTheCleanedConnectionAndBuildsWhatTheServerStored) {
    biz::DecryptedEntry sent = newEntry("cache-02", cm::ConnectionType::RDPConfigured);
    const auto stored = wait(service.addEntry(kOperations, sent));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->id, sent.id);
    ASSERT_TRUE(stored->connection);
    EXPECT_EQ(stored->connection->host(), "10.0.9.1");
    EXPECT_EQ(stored->resolvedState, sent.resolvedState);

    const QJsonObject body = bodyOf(server.requestsTo("/api/vaults/" + kOperations + "/entries").value(0));
    EXPECT_EQ(body.value("id").toString(), *sent.id);
    EXPECT_EQ(body.value("metadata").toObject().value("name").toString(), "cache-02");
    const QJsonObject data = QJsonDocument::fromJson(body.value("data").toString().toUtf8()).object();
    EXPECT_EQ(data.value("Name").toString(), "cache-02");
    EXPECT_EQ(data.value("Host").toString(), "10.0.9.1");
    EXPECT_FALSE(data.contains("CreationDateTime")); // the server stamps it
    for (auto it = data.begin(); it != data.end(); ++it) {
        EXPECT_FALSE(it.value().isNull()) << it.key().toStdString();
        EXPECT_FALSE(it.value().isObject() && it.value().toObject().isEmpty()) << it.key().toStdString();
    }
    // The server's later reads see the new entry.
    EXPECT_TRUE(wait(service.getEntryResolved(kOperations, *sent.id)));

    EXPECT_FALSE(wait(service.addEntry(kOperations, std::nullopt)));
    biz::DecryptedEntry noConnection = sent;
    noConnection.connection.reset();
    const int before = server.count();
    EXPECT_FALSE(wait(service.addEntry(kOperations, noConnection)));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvEntryWritesTest, AFailedAddIsLoggedWithItsStatus) {
    const QString path = "/api/vaults/" + kOperations + "/entries";
    server.setFault("POST", path, Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(service.addEntry(kOperations, newEntry("x", cm::ConnectionType::RDPConfigured))));
    EXPECT_EQ(log.count("ZORVEntriesService import addEntry failed: statusCode=500"), 1);
    server.setFault("POST", path, Fault{Fault::Kind::truncate, 200, {}});
    EXPECT_FALSE(wait(service.addEntry(kOperations, newEntry("x", cm::ConnectionType::RDPConfigured))));
    EXPECT_EQ(log.count("ZORVEntriesService import addEntry failed: statusCode=null"), 1);
}

TEST_F(ZorvEntryWritesTest, UpdatingStampsTheTimeAndOnlyAFolderClearsTheFolderList) {
    const QString list = "/api/vaults/" + kOperations + "/entries";
    EXPECT_EQ(wait(service.getFolders(kOperations)).size(), 2);
    const int listed = server.count(list);

    auto db = wait(service.getEntryResolved(kOperations, kDb));
    ASSERT_TRUE(db);
    db->connection->setCreationDateTime(cm::DateTime::parse(u"2024-01-01T00:00:00Z"));
    const auto updated = wait(service.upsertEntry(kOperations, &*db));
    ASSERT_TRUE(updated);
    EXPECT_TRUE(db->connection->updateDateTimeString());
    const RecordedRequest put = server.requestsTo(list + "/" + kDb).last();
    EXPECT_EQ(put.method, "PUT");
    const QJsonObject body = bodyOf(put);
    EXPECT_EQ(body.keys(), (QStringList{"data", "id"}));
    const QJsonObject data = QJsonDocument::fromJson(body.value("data").toString().toUtf8()).object();
    EXPECT_FALSE(data.contains("CreationDateTime"));
    EXPECT_FALSE(data.contains("UpdateDateTime"));
    EXPECT_TRUE(data.contains("UpdateDateTimeString"));
    wait(service.getFolders(kOperations));
    EXPECT_EQ(server.count(list), listed); // a plain entry leaves the folder list

    auto folder = wait(service.getEntryResolved(kOperations, kServers));
    ASSERT_TRUE(folder);
    ASSERT_TRUE(folder->isFolder());
    folder->connection->setConnectionType(cm::ConnectionType::Group);
    ASSERT_TRUE(wait(service.upsertEntry(kOperations, &*folder)));
    wait(service.getFolders(kOperations));
    EXPECT_EQ(server.count(list), listed + 1);

    server.setFault("PUT", list + "/" + kDb, Fault{Fault::Kind::status, 409, {}});
    EXPECT_FALSE(wait(service.upsertEntry(kOperations, &*db)));
    EXPECT_FALSE(wait(service.upsertEntry(kOperations, nullptr)));
}

TEST_F(ZorvEntryWritesTest, BatchMoveSucceedsOnlyWhenEveryItemDid) {
    const QString path = "/api/connections/partial/batch-move";
    const QJsonObject ok{{"result", 1}};
    const QJsonObject refused{{"result", 0}, {"errorMessage", "locked"}};
    const std::pair<QJsonArray, bool> cases[] = {
        {QJsonArray{}, true},
        {QJsonArray{ok, ok}, true},
        {QJsonArray{ok, refused, ok}, false},
    };
    const QJsonArray moves{QJsonObject{{"id", kDb}, {"destinationFolder", "Servers\\Linux"}, {"originFolder", ""}}};
    for (const auto& [items, expected] : cases) {
        server.serveEnvelope("POST", path, items);
        EXPECT_EQ(wait(service.moveBatchEntries(moves)), expected);
    }
    const RecordedRequest sent = server.requestsTo(path).value(0);
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).array(), moves);
    EXPECT_EQ(sent.header("accept"), "application/json, text/plain, */*");

    server.setFault("POST", path, Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(service.moveBatchEntries(moves)));
    EXPECT_EQ(log.count("Error getting partial connection, "), 1);
    server.setFault("POST", path, Fault{Fault::Kind::dataNull, 200, {}});
    EXPECT_THROW(wait(service.moveBatchEntries(moves)), std::exception);
}

TEST_F(ZorvEntryWritesTest, LocksStatusTransferAndCheckOutsSendTheirRequests) {
    struct Case {
        const char* name;
        QByteArray method;
        QString path;
        std::function<bool()> call;
        QJsonObject body; // empty: the body is not checked
        bool needsResultOne;
    };
    zorv::CheckOutParameters checkOut;
    checkOut.connectionID = kDb;
    checkOut.comment = "maintenance";
    zorv::StatusParameter status;
    status.message = "retired";
    zorv::TransferEntriesToRepositoryParameters transfer;
    transfer.repositoryID = "6a8b0c2d-4e6f-4a1b-9c3d-5e7f9a1b3c5d";
    const std::vector<Case> cases = {
        {"lock",
         "POST",
         "/api/connection/lockedit/" + kDb,
         [&] { return wait(ZorvEntriesService::lockEditEntry(kDb)); },
         {},
         true},
        {"release",
         "PUT",
         "/api/connection/releaselockedit/" + kDb,
         [&] { return wait(ZorvEntriesService::releaseLockEditEntry(kDb)); },
         {},
         true},
        {"check out", "POST", "/api/connection/checkout",
         [&] { return wait(ZorvEntriesService::checkOutEntry(checkOut)); },
         QJsonObject{{"comment", "maintenance"}, {"connectionID", kDb}, {"expirationDate", QJsonValue::Null}}, true},
        {"check in",
         "PUT",
         "/api/connection/checkin/" + kDb,
         [&] { return wait(ZorvEntriesService::checkInEntry(kDb)); },
         {},
         true},
        {"force check in", "POST", "/api/connection/checkin/force",
         [&] {
             return wait(ZorvEntriesService::forceCheckInEntry(kDb, {"u1", "u2"}));
         },
         QJsonObject{{"connectionId", kDb}, {"userIds", QJsonArray{"u1", "u2"}}}, true},
        {"status",
         "PUT",
         "/api/connections/" + kDb + "/status",
         [&] { return wait(service.saveEntryStatus(kDb, status)); },
         {},
         false},
        {"transfer", "POST", "/api/security/repositories/transfer",
         [&] { return wait(service.TransferEntries(transfer)); },
         QJsonObject{{"entries", QJsonArray{}}, {"repositoryID", transfer.repositoryID}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.serveEnvelope(c.method, c.path, true);
        EXPECT_TRUE(c.call());
        const RecordedRequest sent = server.requestsTo(c.path).value(0);
        EXPECT_EQ(sent.method, c.method);
        EXPECT_EQ(sent.header("accept"),
                  c.path.endsWith("transfer") ? "application/json, text/plain, */*" : "application/json");
        if (!c.body.isEmpty()) {
            EXPECT_EQ(bodyOf(sent), c.body);
        }
        server.setFault(c.method, c.path, Fault{Fault::Kind::resultZero, 200, "no"});
        EXPECT_EQ(c.call(), !c.needsResultOne);
        server.setFault(c.method, c.path, Fault{Fault::Kind::status, 500, {}});
        EXPECT_FALSE(c.call());
        server.clearFaults();
    }
    EXPECT_EQ(log.count("Error transferring entries, "), 1);
    EXPECT_FALSE(wait(service.saveEntryStatus(QString(), status)));
}

TEST_F(ZorvEntryWritesTest, BatchCheckOutsPassTheServersItemsAndOmitEmptyTexts) {
    const QJsonArray items{QJsonObject{{"connectionId", kDb}, {"result", 1}}};
    server.serveEnvelope("POST", "/api/connection/checkout/batch", items);
    server.serveEnvelope("PUT", "/api/connection/checkin/batch", items);
    EXPECT_EQ(wait(ZorvEntriesService::checkOutEntriesBatch({kDb}, QString(), QString())), items);
    EXPECT_EQ(bodyOf(server.requestsTo("/api/connection/checkout/batch").last()),
              (QJsonObject{{"connectionIds", QJsonArray{kDb}}}));
    EXPECT_EQ(wait(ZorvEntriesService::checkOutEntriesBatch({kDb}, "why", "2030-01-01T00:00:00Z")), items);
    EXPECT_EQ(bodyOf(server.requestsTo("/api/connection/checkout/batch").last()),
              (QJsonObject{
                  {"connectionIds", QJsonArray{kDb}}, {"comment", "why"}, {"expirationDate", "2030-01-01T00:00:00Z"}}));
    EXPECT_EQ(wait(ZorvEntriesService::checkInEntriesBatch({kDb})), items);

    server.serveEnvelope("PUT", "/api/connection/checkin/batch", QJsonObject{{"not", "a list"}});
    EXPECT_FALSE(wait(ZorvEntriesService::checkInEntriesBatch({kDb})));

    // Offline: nothing is sent.
    env->zorvOffline = true;
    const int before = server.count();
    EXPECT_FALSE(wait(ZorvEntriesService::checkOutEntriesBatch({kDb}, QString(), QString())));
    EXPECT_FALSE(wait(ZorvEntriesService::checkInEntriesBatch({kDb})));
    EXPECT_FALSE(wait(ZorvEntriesService::checkInEntry(kDb)));
    EXPECT_FALSE(wait(ZorvEntriesService::checkOutEntry(zorv::CheckOutParameters())));
    EXPECT_FALSE(wait(ZorvEntriesService::forceCheckInEntry(kDb, {})));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvEntryWritesTest, ImportSendsEntriesWithAConnectionAndReadsTheResult) {
    const QString path = "/api/import/tqz";
    server.serveEnvelope("POST", path,
                         QJsonObject{{"errors", QJsonArray{}},
                                     {"warnings", QJsonArray{}},
                                     {"added", QJsonArray{QJsonObject{{"id", "n1"}, {"group", "Ops"}}}}});
    biz::DecryptedEntry withConnection = newEntry("imported", cm::ConnectionType::RDPConfigured);
    biz::DecryptedEntry without = withConnection;
    without.connection.reset();
    const auto result = wait(service.importTqzEntries(kOperations, {without, withConnection}, std::nullopt));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->addedGroups.value("n1"), "Ops");
    const QJsonObject body = bodyOf(server.requestsTo(path).value(0));
    EXPECT_EQ(body.value("importRepositoryId").toString(), kOperations);
    EXPECT_EQ(body.value("globalParameters").toObject(), (QJsonObject{{"duplicationAction", "Add"}}));
    EXPECT_EQ(body.value("contentFormat").toString(), "TqzJson");
    const QJsonArray items = body.value("entries").toArray();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.at(0).toObject().value("name").toString(), "imported");
    // Without the pruning, the stamps stay.
    EXPECT_TRUE(items.at(0).toObject().value("data").toString().contains("\"CreationDateTime\""));

    server.setFault("POST", path, Fault{Fault::Kind::resultZero, 200, {}});
    EXPECT_FALSE(wait(service.importTqzEntries(kOperations, {withConnection}, app)));
    server.setFault("POST", path, Fault{Fault::Kind::status, 502, {}});
    EXPECT_FALSE(wait(service.importTqzEntries(kOperations, {withConnection}, app)));
    EXPECT_EQ(log.count("ZORVEntriesService importTqzEntries failed: statusCode=502"), 1);
}

} // namespace
} // namespace strovane::test
