// Searching several vaults of a server: the conditions sent, the client-side word test, grouping per vault, and
// the simple and raw searches.

#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_fixture.h"

#include "core/i18n/translate.h"

#include <QJsonDocument>

namespace strovane::test {
namespace {

using zorv::ZorvEntriesService;
using Fault = FakeZorvServer::Fault;

const QString kPath = "/api/search/multivault";
const QString kOps = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
const QString kFin = "6a8b0c2d-4e6f-4a1b-9c3d-5e7f9a1b3c5d";

QJsonObject row(const QString& id, const QString& vault, const QString& name, QJsonObject extra = {}) {
    extra.insert("id", id);
    extra.insert("repositoryId", vault);
    extra.insert("name", name);
    return extra;
}

// (code, value, expressionLogicalOperator) of every sub-condition sent.
QList<std::tuple<int, QString, int>> conditionsOf(const RecordedRequest& r) {
    QList<std::tuple<int, QString, int>> out;
    const QJsonObject data = QJsonDocument::fromJson(r.body).object().value("data").toObject();
    for (const QJsonValue& g : data.value("subConditions").toArray()) {
        const QJsonObject c = g.toObject().value("simpleCondition").toObject();
        out.append({c.value("searchItemType").toInt(), c.value("value").toString(),
                    c.value("expressionLogicalOperator").toInt()});
    }
    return out;
}

class ZorvSearchTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        app = signIn();
        zorv::ZorvVault ops;
        ops.id = kOps;
        ops.idString = kOps;
        ops.name = "Operations";
        zorv::ZorvVault fin;
        fin.id = kFin;
        fin.idString = kFin;
        fin.name = "Finance";
        vaults = {ops, fin};
        user.firstName = "Ada";
        user.lastName = "Quill";
    }
    QList<zorv::ZorvSearchGroup> global(const QString& query, std::optional<SearchOptions> options = std::nullopt) {
        return wait(service.globalSearchMultivaultBySpace(app, vaults, query, user, nullptr, options));
    }

    appdb::ZorvApplication app;
    QList<zorv::ZorvVault> vaults;
    zorv::ZorvAccountInfoEntity user;
    ZorvEntriesService service;
};

TEST_F(ZorvSearchTest, EachWordSendsOneGroupPerEnabledField) {
    server.serveEnvelope("POST", kPath, QJsonArray{});
    global("  Alpha  Beta ");
    EXPECT_EQ(conditionsOf(server.requestsTo(kPath).last()),
              (QList<std::tuple<int, QString, int>>{{12, "alpha", 1}, {12, "beta", 1}}));
    const RecordedRequest sent = server.requestsTo(kPath).last();
    EXPECT_EQ(sent.queryValues("includeDetails"), QStringList{"true"});
    EXPECT_EQ(sent.queryValues("resolveCredentials"), QStringList{"false"});
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    EXPECT_EQ(body.value("repositoryIDs").toArray(), (QJsonArray{kOps, kFin}));
    EXPECT_EQ(body.value("includePrivateVault"), QJsonValue(true));
    EXPECT_TRUE(body.contains("hideDuplicates") && body.value("hideDuplicates").isNull());

    SearchOptions all;
    all.includeAll = true;
    global("", all);
    QList<std::tuple<int, QString, int>> nine;
    bool first = true;
    for (int code : {12, 19, 20, 5, 10, 8, 7, 1, 18}) {
        nine.append({code, QString(), first ? 1 : 0});
        first = false;
    }
    EXPECT_EQ(conditionsOf(server.requestsTo(kPath).last()), nine);

    SearchOptions some;
    some.includeTags = true;
    some.includeHost = true;
    global("x", some);
    EXPECT_EQ(conditionsOf(server.requestsTo(kPath).last()),
              (QList<std::tuple<int, QString, int>>{{12, "x", 1}, {10, "x", 0}, {8, "x", 0}}));
}

TEST_F(ZorvSearchTest, ResultsAreGroupedPerVaultWithoutDuplicatesOrStrangers) {
    server.serveEnvelope("POST", kPath,
                         QJsonArray{row("e1", kFin, "bank"), row("e2", kOps, "db"), row("e1", kFin, "bank again"),
                                    row("e1", kOps, "same id, other vault"), row("e9", "elsewhere", "stranger"),
                                    row("e8", QString(), "no vault"), 42,
                                    QJsonObject{{"id", "bad"}, {"repositoryId", kOps}, {"name", 7}}});
    const auto groups = global("b");
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).compositeKey, *app.id + ":" + kFin);
    EXPECT_EQ(groups.at(0).vault->name, "Finance");
    ASSERT_EQ(groups.at(0).entries.size(), 1);
    EXPECT_EQ(groups.at(0).entries.at(0)->metadata->name, "bank");
    ASSERT_EQ(groups.at(1).entries.size(), 2);
    EXPECT_EQ(groups.at(1).entries.at(0)->id, "e2");
    EXPECT_EQ(groups.at(1).entries.at(1)->id, "e1");
    EXPECT_EQ(groups.at(0).application.applicationName, app.serverName);
    EXPECT_EQ(groups.at(0).application.connectedUserDisplay, "Ada Quill");
    EXPECT_EQ(log.count("Error searching by space: "), 1);

    for (const Fault& fault : {Fault{Fault::Kind::status, 504, {}}, Fault{Fault::Kind::notJson, 200, {}},
                               Fault{Fault::Kind::dataNull, 200, {}}}) {
        server.setFault("POST", kPath, fault);
        EXPECT_TRUE(global("b").isEmpty());
    }
}

TEST_F(ZorvSearchTest, AllWordsMustMatchOnTheClientOnlyWithAndAndTwoWords) {
    const QJsonObject alphaOnly = row("e1", kOps, "Alpha server");
    const QJsonObject both = row("e2", kOps, "alpha", QJsonObject{{"description", "the beta box"}});
    server.serveEnvelope("POST", kPath, QJsonArray{alphaOnly, both});
    auto ids = [](const QList<zorv::ZorvSearchGroup>& groups) {
        QStringList out;
        for (const auto& g : groups) {
            for (const auto& e : g.entries) {
                out.append(e->id.value_or(QString()));
            }
        }
        return out;
    };
    EXPECT_EQ(ids(global("alpha beta")), QStringList{});
    SearchOptions description;
    description.includeDescription = true;
    EXPECT_EQ(ids(global("alpha beta", description)), QStringList{"e2"});
    EXPECT_EQ(ids(global("zzz")), (QStringList{"e1", "e2"})); // one word: the server decides
    env->andSearch = false;
    EXPECT_EQ(ids(global("alpha beta")), (QStringList{"e1", "e2"}));
}

TEST_F(ZorvSearchTest, HidingEntriesWithoutAWebAddress) {
    server.serveEnvelope(
        "POST", kPath,
        QJsonArray{row("blank", kOps, "a", QJsonObject{{"urls", QJsonArray{"   "}}}),
                   row("url", kOps, "b", QJsonObject{{"urls", QJsonArray{"https://x.example"}}}),
                   row("equivalent", kOps, "c",
                       QJsonObject{{"equivalentUrlItems", QJsonArray{QJsonObject{{"Url", "y.example"}}}}})});
    SearchOptions options;
    options.hideEntriesWithoutWebUrl = true;
    const auto groups = global("", options);
    ASSERT_EQ(groups.size(), 1);
    QStringList ids;
    for (const auto& e : groups.at(0).entries) {
        ids.append(*e->id);
    }
    EXPECT_EQ(ids, (QStringList{"url", "equivalent"}));
}

TEST_F(ZorvSearchTest, SimpleSearchNamesThePrivateVault) {
    server.serveEnvelope("POST", kPath,
                         QJsonArray{row("p", kOps, "mine", QJsonObject{{"vaultName", ""}}), row("n", kOps, "unnamed"),
                                    QJsonObject{{"id", "nil"}, {"name", "x"}, {"vaultName", "Shared"}}});
    const auto entries = wait(service.searchMultivaultBySpace(app, {kOps}, "  MiNe "));
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(0).vault.name, Translate("lblPrivateVault"));
    EXPECT_EQ(entries.at(1).vault.name, QString());
    EXPECT_EQ(entries.at(2).vault.id, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(entries.at(2).vault.name, "Shared");
    EXPECT_EQ(entries.at(0).applicationUrl, app.serverUrl);
    EXPECT_EQ(entries.at(0).source, EntrySource::Remote);
    const RecordedRequest sent = server.requestsTo(kPath).last();
    EXPECT_EQ(sent.queryValues("includeDetails"), QStringList{"false"});
    const QJsonObject top = QJsonDocument::fromJson(sent.body).object().value("data").toObject();
    const QJsonObject inner = top.value("subConditions").toArray().at(0).toObject();
    EXPECT_EQ(inner.value("subConditions").toArray(), QJsonArray{});
    EXPECT_EQ(inner.value("simpleCondition").toObject().value("value").toString(), "mine");
    EXPECT_EQ(inner.value("simpleCondition").toObject().value("searchItemType").toInt(), 12);

    server.setFault("POST", kPath, Fault{Fault::Kind::html, 200, {}});
    EXPECT_TRUE(wait(service.searchMultivaultBySpace(app, {kOps}, "x")).isEmpty());
}

TEST_F(ZorvSearchTest, RawSearchReportsItsFailuresAsText) {
    zorv::SearchEngineConditionGroup group;
    group.logicalOperator = 1;
    server.http().route("POST", kPath, [&](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(
            200, QJsonDocument(QJsonObject{{"result", 1},
                                           {"data", QJsonArray{row("a", kOps, "one"), 5,
                                                               QJsonObject{{"id", "b"}, {"name", "two"}, {"urls", 3}}}},
                                           {"profilerLogs", QJsonArray{"t=4ms"}}})
                     .toJson());
    });
    auto result = wait(service.searchMultivault({kOps}, group, std::nullopt, true));
    ASSERT_EQ(result.results.size(), 1);
    EXPECT_EQ(result.results.at(0).id, "a");
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->startsWith("Error while syncing entry: 'two'. Reason: ")) << result.error->toStdString();
    EXPECT_EQ(log.count("Invalid entry type (not a Map<String, dynamic>)"), 1);
    EXPECT_EQ(log.count("Finished syncing: [\"t=4ms\"]. Entries: 1. Success"), 1);
    EXPECT_EQ(server.requestsTo(kPath).last().queryValues("includeDetails"), QStringList{"true"});

    server.http().route("POST", kPath, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"({"result":1,"data":[]})");
    });
    result = wait(service.searchMultivault({kOps}, group));
    EXPECT_TRUE(result.results.isEmpty());
    EXPECT_FALSE(result.error);
    EXPECT_EQ(log.count("Data is empty"), 1);

    server.http().route("POST", kPath, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "<html>");
    });
    result = wait(service.searchMultivault({kOps}, group));
    ASSERT_TRUE(result.error);
    EXPECT_TRUE(result.error->startsWith("Error decoding json : "));

    server.http().route("POST", kPath, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(503, "{}");
    });
    result = wait(service.searchMultivault({kOps}, group));
    EXPECT_EQ(result.error, "Error while syncing entries for Autofill with ZORV: 503");
}

} // namespace
} // namespace strovane::test
