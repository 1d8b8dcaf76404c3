// Reading single server entries: the URL forms, the cache fallbacks, resolved variables, sensitive data,
// templates, the vault root and the folder list.

#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_local_crypto.h"

#include <QDir>
#include <QJsonDocument>

namespace strovane::test {
namespace {

using zorv::ZorvEntriesService;
using zorv::ZorvEntryReadOptions;
using Fault = FakeZorvServer::Fault;

const QString kOperations = "3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b";
const QString kFinance = "6a8b0c2d-4e6f-4a1b-9c3d-5e7f9a1b3c5d";
const QString kRoot = "a0000000-0000-4000-8000-000000000001";
const QString kServers = "a0000000-0000-4000-8000-000000000002";
const QString kDb = "a0000000-0000-4000-8000-000000000003";
const QString kLinux = "a0000000-0000-4000-8000-000000000004";

class ZorvEntryReadsTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        ZorvEntriesService::resetForTesting();
        app = signIn();
    }
    void TearDown() override {
        zorv::ZorvLocalCrypto::setKeySourceForTesting({});
        ZorvEntriesService::resetForTesting();
        ZorvServiceFixture::TearDown();
    }
    QString entryPath(const QString& id) const { return "/api/vaults/" + kOperations + "/entries/" + id; }

    appdb::ZorvApplication app;
    ZorvEntriesService service;
};

TEST_F(ZorvEntryReadsTest, TheEntryUrlFollowsTheReadFlags) {
    struct Case {
        const char* name;
        bool isSensitive;
        bool isEdit;
        bool resolvePasswords;
        bool resolveSensitives;
        std::optional<bool> resolveVariable;
        bool settingResolves;
        QString query;
    };
    const Case cases[] = {
        {"defaults follow the setting", false, false, true, false, std::nullopt, true,
         "resolveVariables=true&sensitiveInformation=false&password=true"},
        {"editing asks for the variables as written", false, true, true, false, true, true,
         "resolveVariables=false&sensitiveInformation=false&password=true"},
        {"sensitive ignores edit and passwords", true, true, false, true, true, true,
         "resolveVariables=true&sensitiveInformation=true"},
        {"sensitive without variables", true, false, true, false, false, true,
         "resolveVariables=false&sensitiveInformation=false"},
        {"no variables means no query", false, true, false, true, false, true, ""},
        {"the setting turned off means no query", false, false, true, false, std::nullopt, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        env->resolveVariables = c.settingResolves;
        ZorvEntryReadOptions options;
        options.isSensitive = c.isSensitive;
        options.isEdit = c.isEdit;
        options.resolvePasswords = c.resolvePasswords;
        options.resolveSensitives = c.resolveSensitives;
        options.resolveVariable = c.resolveVariable;
        const auto before = server.requestsTo(entryPath(kDb)).size();
        const auto entry = wait(service.getEntryResolved(kOperations, kDb, options));
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->id, kDb);
        ASSERT_TRUE(entry->connection);
        const auto sent = server.requestsTo(entryPath(kDb));
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.last().query, c.query);
        EXPECT_EQ(sent.last().header("accept"), "application/json");
    }
}

TEST_F(ZorvEntryReadsTest, AnEntryReadGivesNothingOnEveryFault) {
    const std::pair<const char*, Fault> faults[] = {
        {"server error", Fault{Fault::Kind::status, 500, {}}},
        {"gateway time-out", Fault{Fault::Kind::status, 504, {}}},
        {"html page", Fault{Fault::Kind::html, 200, {}}},
        {"plain text", Fault{Fault::Kind::notJson, 200, {}}},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        server.setFault("GET", entryPath(kDb), fault);
        EXPECT_FALSE(wait(service.getEntryResolved(kOperations, kDb)));
    }
    server.clearFaults();
    // An entry that is not an object, and one that is not there.
    server.entries[kOperations].append(QJsonArray{1, 2});
    EXPECT_FALSE(wait(service.getEntryResolved(kOperations, "missing")));
}

TEST_F(ZorvEntryReadsTest, ReauthOrOfflineReadsTheCacheWhichHasNothingHere) {
    env->zorvOffline = true;
    EXPECT_FALSE(wait(service.getEntryResolved(kOperations, kDb)));
    EXPECT_EQ(server.count(entryPath(kDb)), 0);
    env->zorvOffline = false;
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    ZORVHttpRequests::resetForTesting();
    EXPECT_FALSE(wait(service.getEntryResolved(kOperations, kDb)));
    EXPECT_EQ(log.count("getEntryResolved: ZORV re-auth required for entry " + kDb + ", falling back to cache"), 1);
}

TEST_F(ZorvEntryReadsTest, ResolvedVariablesFromTheServerElseTheOpenVaultsCachedTree) {
    const QString path = "/api/connections/partial/" + kDb + "/resolved-variables";
    server.serveEnvelope("GET", path, QJsonObject{{"id", kDb}, {"name", "db-primary (10.0.4.12)"}});
    const auto node = wait(service.getResolvedVariables(kDb));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name, "db-primary (10.0.4.12)");
    EXPECT_EQ(server.requestsTo(path).value(0).header("accept"), "application/json, text/plain, */*");

    // The cached tree of the open vault answers when the server does not.
    auto root = std::make_shared<zorv::PartialConnectionModel>();
    root->id = kRoot;
    auto cachedNode = std::make_shared<zorv::PartialConnectionModel>();
    cachedNode->id = kDb;
    cachedNode->name = "cached";
    root->partialConnections = QList<std::shared_ptr<zorv::PartialConnectionModel>>{cachedNode};
    cache->trees.insert(kOperations, root);
    env->currentVault = kOperations;

    server.setFault("GET", path, Fault{Fault::Kind::notJson, 200, {}});
    EXPECT_EQ(wait(service.getResolvedVariables(kDb))->name, "cached");
    EXPECT_EQ(log.count("getResolvedVariables: unexpected response shape for entry " + kDb + " (text)"), 1);
    server.setFault("GET", path, Fault{Fault::Kind::resultZero, 200, {}});
    EXPECT_EQ(wait(service.getResolvedVariables(kDb))->name, "cached");
    server.setFault("GET", path, Fault{Fault::Kind::status, 500, {}});
    EXPECT_EQ(wait(service.getResolvedVariables(kDb))->name, "cached");

    server.clearFaults();
    env->zorvOffline = true;
    const int sentBefore = server.count(path);
    EXPECT_EQ(wait(service.getResolvedVariables(kDb))->name, "cached");
    EXPECT_FALSE(wait(service.getResolvedVariables("not-in-the-tree")));
    EXPECT_EQ(server.count(path), sentBefore);
    env->currentVault.reset();
    EXPECT_FALSE(wait(service.getResolvedVariables(kDb)));
}

TEST_F(ZorvEntryReadsTest, SensitiveDataAndOverridesAreDecodedFromTheirJsonText) {
    const QString overrides = "/api/connections/partial/" + kDb + "/sensitive-data/resolved-overrides";
    server.serveEnvelope("GET", overrides, QString(R"({"password":"p1","otp":null})"));
    const auto map = wait(service.getPartialResolvedOverrides(kDb));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->value("password").toString(), "p1");
    EXPECT_TRUE(map->contains("otp"));

    const QString sensitive = "/api/connections/partial/" + kDb + "/sensitive-data";
    server.serveEnvelope("POST", sensitive, QString(R"({"value":"s3cret"})"));
    const auto data = wait(service.getSensitiveDataByTypeInUrl(kDb, std::nullopt, 0));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->toObject().value("value").toString(), "s3cret");
    const RecordedRequest sent = server.requestsTo(sensitive).value(0);
    EXPECT_EQ(sent.queryValues("sensitiveDataInclusionType"), QStringList{"0"});
    EXPECT_EQ(sent.queryValues("forWebEdit"), QStringList{"false"});
    EXPECT_TRUE(sent.body.isEmpty());

    for (const Fault& fault : {Fault{Fault::Kind::resultZero, 200, "denied"}, Fault{Fault::Kind::dataNull, 200, {}},
                               Fault{Fault::Kind::status, 403, {}}}) {
        server.setFault("*", overrides, fault);
        server.setFault("*", sensitive, fault);
        EXPECT_FALSE(wait(service.getPartialResolvedOverrides(kDb)));
        EXPECT_FALSE(wait(service.getSensitiveDataByTypeInUrl(kDb)));
    }
    server.clearFaults();
    env->zorvOffline = true;
    const int before = server.count();
    EXPECT_FALSE(wait(service.getPartialResolvedOverrides(kDb)));
    EXPECT_FALSE(wait(service.getSensitiveDataByTypeInUrl(kDb)));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvEntryReadsTest, ATemplateBecomesANewEntryUnderTheGivenFolder) {
    zorv::ZorvEntryTemplateModel withoutVault;
    withoutVault.id = kDb;
    const int before = server.count();
    EXPECT_FALSE(wait(service.getResolvedTemplateEntry(withoutVault, kServers)));
    EXPECT_EQ(server.count(), before);

    zorv::ZorvEntryTemplateModel tmpl = withoutVault;
    tmpl.repository = kOperations;
    const auto entry = wait(service.getResolvedTemplateEntry(tmpl, kLinux));
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->id);
    EXPECT_TRUE(entry->isFromTemplate);
    EXPECT_EQ(entry->metadata->name, QString());
    EXPECT_EQ(entry->metadata->parentId, kLinux);
    ASSERT_TRUE(entry->connection);
    EXPECT_EQ(entry->connection->name(), QString());
    EXPECT_EQ(entry->connection->isTemplate(), false);
    EXPECT_FALSE(entry->connection->id());
    EXPECT_EQ(server.requestsTo(entryPath(kDb)).value(0).query,
              "resolveVariables=false&sensitiveInformation=true&password=true");
}

TEST_F(ZorvEntryReadsTest, VaultRootAndFoldersKeptPerVault) {
    const auto root = wait(service.getVaultRoot(kOperations));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, kRoot);
    EXPECT_EQ(server.requestsTo("/api/vaults/" + kOperations + "/entries").value(0).queryValues("connectionType"),
              QStringList{"92"});
    env->cacheReads = true;
    EXPECT_FALSE(wait(service.getVaultRoot(kOperations)));
    env->cacheReads = false;

    auto ids = [](const QList<biz::DecryptedEntry>& list) {
        QStringList out;
        for (const auto& e : list) {
            out.append(e.id.value_or(QString()));
        }
        return out;
    };
    EXPECT_EQ(ids(wait(service.getFolders(kOperations))), (QStringList{kServers, kLinux}));
    const int listed = server.count("/api/vaults/" + kOperations + "/entries");
    // From the kept list, with the excluded folder left out of this answer only.
    EXPECT_EQ(ids(wait(service.getFolders(kOperations, std::nullopt, kLinux))), QStringList{kServers});
    EXPECT_EQ(ids(wait(service.getFolders(kOperations))), (QStringList{kServers, kLinux}));
    EXPECT_EQ(server.count("/api/vaults/" + kOperations + "/entries"), listed);
    // Another vault never gets this vault's folders.
    EXPECT_TRUE(wait(service.getFolders(kFinance)).isEmpty());
    EXPECT_TRUE(wait(service.getFolders(QString())).isEmpty());
    // A failing list leaves the kept one alone.
    server.setFault("GET", "/api/vaults/" + kFinance + "/entries", Fault{Fault::Kind::html, 200, {}});
    EXPECT_TRUE(wait(service.getFolders(kFinance)).isEmpty());
    server.clearFaults();
    // A delete on the server clears the list.
    ASSERT_TRUE(wait(service.deleteEntryById(kOperations, kLinux)));
    EXPECT_EQ(ids(wait(service.getFolders(kOperations))), QStringList{kServers});
}

TEST_F(ZorvEntryReadsTest, TheDocumentIsWrittenUnderItsBaseNameOnly) {
    const QString path = "/api/connections/" + kDb + "/document";
    server.http().route("GET", path, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, "%PDF-1.7 fake", "application/octet-stream");
    });
    biz::Entry entry;
    entry.id = kDb;
    const auto file = wait(service.getEntryFileFromAttachment(entry, "../../etc/evil.pdf"));
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, QDir::tempPath() + "/evil.pdf");
    QFile written(*file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.7 fake"));
    written.remove();
    EXPECT_EQ(server.requestsTo(path).value(0).header("accept"), "application/octet-stream");
    server.http().route("GET", path, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::text(404, "gone");
    });
    EXPECT_FALSE(wait(service.getEntryFileFromAttachment(entry, "x.pdf")));
}

TEST_F(ZorvEntryReadsTest, CachedDataDecryptsWithTheLocalKeyOnly) {
    biz::Entry entry;
    entry.data = "not-a-cipher-text";
    entry.metadata = biz::EntryMetaData();
    entry.metadata->name = "db-primary";
    EXPECT_FALSE(zorv::ZorvLocalCrypto::decryptEntryData(entry, std::nullopt));
    EXPECT_EQ(log.count("Failed to decrypt entry data"), 0);

    const QByteArray key = QByteArray(32, '\x07');
    zorv::ZorvLocalCrypto::setKeySourceForTesting([key] { return QString::fromLatin1(key.toBase64()); });
    const QString json = R"({"name":"Zoë's box","host":"10.0.4.12"})";
    entry.data = zorv::ZorvLocalCrypto::encryptEntryData(QString::fromLatin1(json.toUtf8().toBase64()));
    const auto plain = zorv::ZorvLocalCrypto::decryptEntryData(entry, key);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, json);
    const auto built = ZorvEntriesService::buildEntryWithData(entry);
    ASSERT_TRUE(built);
    EXPECT_TRUE(built->connection);

    entry.data = "garbage";
    EXPECT_FALSE(zorv::ZorvLocalCrypto::decryptEntryData(entry, key));
    EXPECT_EQ(log.count("Failed to decrypt entry data for db-primary"), 1);
    EXPECT_FALSE(ZorvEntriesService::buildEntryWithData(entry));
}

} // namespace
} // namespace strovane::test
