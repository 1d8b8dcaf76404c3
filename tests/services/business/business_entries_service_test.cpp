#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "core/prefs/preference_service.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/favorite_item_payload.h"
#include "services/business/business_entries_service.h"
#include "services/business/cloud_fixture.h"

#include <QJsonDocument>

namespace strovane::test {
namespace {

using biz::BusinessEntriesService;
using biz::DecryptedEntry;
using biz::Entry;

const QString kOps = QStringLiteral("v0000000-0000-4000-8000-00000000000a");
const QString kFinance = QStringLiteral("v0000000-0000-4000-8000-00000000000b");
const QString kOwn = QStringLiteral("v0000000-0000-4000-8000-00000000000c");
const QString kRoot = QStringLiteral("e0000000-0000-4000-8000-000000000001");
const QString kServers = QStringLiteral("e0000000-0000-4000-8000-000000000002");
const QString kDbAdmin = QStringLiteral("e0000000-0000-4000-8000-000000000003");
const QString kWiki = QStringLiteral("e0000000-0000-4000-8000-000000000005");
const QString kSealedElsewhere = QStringLiteral("e0000000-0000-4000-8000-000000000006");

QJsonObject json(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

Entry entryFrom(const QJsonObject& o) {
    return Entry::fromJson(o);
}

QString passwordOf(const DecryptedEntry& e) {
    return e.connection && e.connection->credentials() ? e.connection->credentials()->password().value_or(QString())
                                                       : QString();
}

class BusinessEntriesTest : public CloudFixture {
protected:
    void SetUp() override {
        CloudFixture::SetUp();
        savedHooks = BusinessEntriesService::hooks();
        PreferenceService::setSecureReaderForTesting([this](const QString& key) -> std::optional<QString> {
            if (key == QStringLiteral("company-key-org-1") && keyStored) {
                return cloud->organisationKeyText();
            }
            return std::nullopt;
        });
        biz::BusinessEntriesHooks hooks;
        hooks.putEntries = [this](QString vaultId, QList<Entry> entries) -> QCoro::Task<void> {
            stored.insert(vaultId, entries);
            co_return;
        };
        hooks.putEntry = [this](QString vaultId, Entry entry) -> QCoro::Task<void> {
            stored[vaultId].append(entry);
            co_return;
        };
        hooks.deleteEntryById = [this](Entry entry) -> QCoro::Task<void> {
            deleted.append(entry.id.value_or(QString()));
            co_return;
        };
        hooks.currentUserId = [this](std::optional<BusinessApplicationInfo>) -> QCoro::Task<std::optional<QString>> {
            co_return std::optional<QString>(cloud->currentUserId);
        };
        hooks.stopSyncing = [this](QString id) {
            stoppedSyncing.append(id);
        };
        hooks.refreshEntry = [this](const DecryptedEntry& e) {
            refreshed.append(e.id.value_or(QString()));
        };
        hooks.useCacheForReads = [this] {
            return offlineReads;
        };
        hooks.saveEntry = [this](QString, DecryptedEntry e, bool) -> QCoro::Task<void> {
            savedGroups.append(e.connection->group().value_or(QString()));
            co_return;
        };
        BusinessEntriesService::installHooks(hooks);
        pool.setMaxThreadCount(2);
        service.setWorkerPool(&pool);
    }
    void TearDown() override {
        BusinessEntriesService::installHooks(savedHooks);
        PreferenceService::setSecureReaderForTesting({});
        pool.waitForDone();
        CloudFixture::TearDown();
    }

    Entry storedEntry(const QString& vault, const QString& id) { return entryFrom(*cloud->findEntry(vault, id)); }

    // A streamed answer of `items` items that spread the entries of two vaults over them.
    QByteArray streamedAnswer(int items) {
        QJsonArray out;
        for (int i = 0; i < items; ++i) {
            const QString vault = i % 2 ? QStringLiteral("even") : QStringLiteral("odd");
            QJsonObject entry{{"id", QString::number(i)},
                              {"metadata", QJsonObject{{"name", "n" + QString::number(i)}}}};
            out.append(QJsonObject{{"vaultId", vault}, {"entries", QJsonObject{{"k", QJsonObject{{"entry", entry}}}}}});
        }
        return QJsonDocument(out).toJson(QJsonDocument::Compact);
    }

    biz::BusinessEntriesHooks savedHooks;
    BusinessEntriesService service;
    QThreadPool pool;
    bool keyStored = true;
    bool offlineReads = false;
    QMap<QString, QList<Entry>> stored;
    QStringList deleted;
    QStringList stoppedSyncing;
    QStringList refreshed;
    QStringList savedGroups;
};

// ---- reads and decryption ----

TEST_F(BusinessEntriesTest, OneEntryIsDecryptedWithTheOrganisationKey) {
    const std::optional<DecryptedEntry> entry = wait(service.getEntry(kOps, kDbAdmin));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->connection);
    EXPECT_EQ(entry->connection->name(), QStringLiteral("db-admin"));
    EXPECT_EQ(entry->connectionTypeLabelKey, QStringLiteral("ConnectionType.Credential"));
    EXPECT_TRUE(entry->connection->metaInformation());
    EXPECT_EQ(entry->unhealthyFlags, 0);

    EXPECT_FALSE(wait(service.getEntry(kOps, QStringLiteral("missing"))));
}

TEST_F(BusinessEntriesTest, DataIsUsedPlainDecryptedOrMarkedByWhatItHolds) {
    // Plain JSON after white space is used as it is.
    const DecryptedEntry wiki = wait(service.buildEntryWithDecryptedData(storedEntry(kOps, kWiki)));
    EXPECT_EQ(wiki.connection->url(), QStringLiteral("https://wiki.harbour.example"));

    // No plaintext (another key): an empty connection, healthy flag, one line.
    const DecryptedEntry foreign = wait(service.buildEntryWithDecryptedData(storedEntry(kOps, kSealedElsewhere)));
    ASSERT_TRUE(foreign.connection);
    EXPECT_FALSE(foreign.connection->name());
    EXPECT_EQ(foreign.unhealthyFlags, 0);
    EXPECT_EQ(log.count("The entry Sealed elsewhere cannot be decrypted."), 1);
    EXPECT_FALSE(wait(service.buildEntryWithData(storedEntry(kOps, kSealedElsewhere))));

    // A plaintext that is no JSON object: marked unhealthy.
    Entry notObject = storedEntry(kOps, kDbAdmin);
    notObject.data = cloud->encrypt(QStringLiteral("[1,2]"));
    const DecryptedEntry odd = wait(service.buildEntryWithDecryptedData(notObject));
    EXPECT_EQ(odd.unhealthyFlags, 1);
    EXPECT_EQ(log.count("Error decoding json in decryptEntry."), 1);
    EXPECT_FALSE(log.text().contains(cloud->organisationKeyText()));
}

TEST_F(BusinessEntriesTest, MissingOrganisationKeyFailsTheDecryptingReads) {
    keyStored = false;
    EXPECT_THROW(wait(service.getEntry(kOps, kDbAdmin)), MissingBusinessContextException);
    EXPECT_EQ(log.count("Missing encryption key for application org-1."), 1);
    EXPECT_FALSE(wait(service.buildEntryWithData(storedEntry(kOps, kDbAdmin))));
}

TEST_F(BusinessEntriesTest, VaultReadsDropTheRootUnlessAskedAndReportFailures) {
    const biz::VaultReadResult live = wait(service.getAllResult(kOps, org));
    EXPECT_FALSE(live.failed);
    EXPECT_EQ(live.entries.size(), 5);
    EXPECT_EQ(wait(service.getAll(kOps, org, true)).size(), 6);
    EXPECT_EQ(wait(service.getOfflineEntriesResult(kOps, org)).entries.size(), 6);

    const int before = cloud->count();
    const biz::VaultReadResult none = wait(service.getAllResult(std::nullopt, org));
    EXPECT_FALSE(none.failed);
    EXPECT_EQ(cloud->count(), before);

    cloud->setFault("GET", "/api/vaults/" + kFinance + "/entries", FakeCloudService::Fault::withStatus(500));
    EXPECT_TRUE(wait(service.getAllResult(kFinance, org)).failed);
    EXPECT_EQ(log.count("Error getting entries for vault " + kFinance + ", status 500"), 1);

    // A body of the wrong shape is a failure with one line, not a crash.
    cloud->setFault("GET", "/api/vaults/" + kFinance + "/entries",
                    FakeCloudService::Fault::of(FakeCloudService::Fault::Kind::notJson));
    const biz::VaultReadResult garbled = wait(service.getAllResult(kFinance, org));
    EXPECT_TRUE(garbled.failed);
    EXPECT_TRUE(garbled.entries.isEmpty());
    EXPECT_EQ(log.count("Unreadable entries for vault " + kFinance), 1);

    const std::optional<DecryptedEntry> root = wait(service.fetchRootEntry(kOps, org));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->id, kRoot);
}

TEST_F(BusinessEntriesTest, IdsArePercentEncodedIntoOnePathSegment) {
    cloud->putEntry(QStringLiteral("ops/../x y"), *cloud->findEntry(kOps, kDbAdmin));
    const biz::VaultReadResult result = wait(service.getAllResult(QStringLiteral("ops/../x y"), org));
    EXPECT_EQ(result.entries.size(), 1);
    EXPECT_EQ(cloud->requests().last().target, "/api/vaults/ops%2F..%2Fx%20y/entries");
}

TEST_F(BusinessEntriesTest, ParentsAndChildrenFollowTheMetadata) {
    QList<Entry> encrypted = wait(service.getAll(kOps, org, true));
    ASSERT_EQ(encrypted.size(), 6);
    encrypted.removeIf([](const Entry& e) { return e.id == kWiki; }); // bulk decryption takes ciphertexts only
    const QList<DecryptedEntry> all = wait(service.buildDecryptedEntries(encrypted, cloud->organisationKey));
    ASSERT_EQ(all.size(), 5);
    const auto byId = [&](const QString& id) {
        return *std::find_if(all.begin(), all.end(), [&](const DecryptedEntry& e) { return e.id == id; });
    };
    EXPECT_EQ(BusinessEntriesService::getParent(byId(kDbAdmin), all)->id, kServers);
    // A group path of "" means no parent, whatever the metadata says.
    DecryptedEntry loose = byId(kDbAdmin);
    loose.connection->setGroup(QString());
    EXPECT_FALSE(BusinessEntriesService::getParent(loose, all));

    const DecryptedEntry root = byId(kRoot);
    const DecryptedEntry wiki = *wait(service.getEntry(kOps, kWiki));
    EXPECT_TRUE(BusinessEntriesService::isChild(root, &wiki)); // no parent id: under the root
    EXPECT_TRUE(BusinessEntriesService::isChild(root, nullptr));
    EXPECT_FALSE(BusinessEntriesService::isChild(root, &root));
    const DecryptedEntry admin = byId(kDbAdmin);
    EXPECT_TRUE(BusinessEntriesService::isChild(byId(kServers), &admin));
    EXPECT_FALSE(BusinessEntriesService::isChild(byId(kServers), &wiki));

    Entry selfParent = storedEntry(kOps, kDbAdmin);
    selfParent.metadata->parentId = kDbAdmin;
    EXPECT_FALSE(wait(service.buildEntryWithData(selfParent))->metadata->parentId);
}

// ---- bulk decryption and many vaults ----

TEST_F(BusinessEntriesTest, BulkBuildKeepsOrderAndLeavesOutWhatCannotBeBuilt) {
    QList<Entry> entries = wait(service.getAll(kOps, org, true));
    Entry noId = entries.at(1);
    noId.id.reset();
    Entry emptyObject = entries.at(2);
    emptyObject.id = QStringLiteral("empty");
    emptyObject.data = cloud->encrypt(QStringLiteral("{}"));
    entries = {entries.at(2), noId, emptyObject, entries.at(3)};

    const QList<DecryptedEntry> built = wait(service.buildDecryptedEntries(entries, cloud->organisationKey));
    ASSERT_EQ(built.size(), 3);
    EXPECT_EQ(built.at(0).id, kDbAdmin);
    EXPECT_EQ(built.at(1).unhealthyFlags, 1);
    EXPECT_FALSE(built.at(1).connection);
    EXPECT_EQ(built.at(2).connection->name(), QStringLiteral("web-01"));
    EXPECT_EQ(log.count("Warning: Entry has null ID, skipping"), 1);
    EXPECT_EQ(log.count("Warning: 1 out of 4 entries failed to process"), 1);
}

TEST_F(BusinessEntriesTest, BulkBuildOfManyEntriesKeepsTheirOrderAcrossSlices) {
    const Entry model = storedEntry(kOps, kDbAdmin);
    QList<Entry> entries;
    for (int i = 0; i < 450; ++i) {
        Entry e = model;
        e.id = QString::number(i);
        entries.append(e);
    }
    entries[300].data = QStringLiteral("not base64 at all!"); // one bad ciphertext fails the whole decryption
    const QList<DecryptedEntry> failed = wait(service.buildDecryptedEntries(entries, cloud->organisationKey));
    ASSERT_EQ(failed.size(), 450);
    EXPECT_FALSE(failed.at(0).connection->name());
    EXPECT_EQ(log.count("Error in bulk decryption: "), 1);

    entries[300] = model;
    entries[300].id = QStringLiteral("300");
    const QList<DecryptedEntry> built = wait(service.buildDecryptedEntries(entries, cloud->organisationKey));
    ASSERT_EQ(built.size(), 450);
    for (int i : {0, 199, 200, 201, 449}) {
        EXPECT_EQ(built.at(i).id, QString::number(i));
        EXPECT_EQ(built.at(i).connection->name(), QStringLiteral("db-admin"));
    }
}

TEST_F(BusinessEntriesTest, BatchDecryptToJsonKeepsNonEmptyObjects) {
    QList<Entry> entries = wait(service.getAll(kOps, org, true));
    entries.removeIf([](const Entry& e) { return e.id == kWiki; });
    Entry empty = entries.at(1);
    empty.id = QStringLiteral("empty");
    empty.data = cloud->encrypt(QStringLiteral("{}"));
    entries.append(empty);
    const QMap<QString, QJsonObject> map = BusinessEntriesService::batchDecryptToJson(entries, cloud->organisationKey);
    EXPECT_EQ(map.value(kDbAdmin).value("Name").toString(), QStringLiteral("db-admin"));
    EXPECT_FALSE(map.contains(QStringLiteral("empty")));
    EXPECT_FALSE(map.contains(kSealedElsewhere));
}

TEST_F(BusinessEntriesTest, StreamedAnswersAreParsedInSlicesAndJoinedInOrder) {
    struct Case {
        int items;
    };
    for (const Case c : {Case{150}, Case{200}, Case{201}, Case{450}}) {
        SCOPED_TRACE(c.items);
        const QByteArray body = streamedAnswer(c.items);
        cloud->routes().add(
            "POST", "/api/autofill/from-vaults-list/streamed",
            [body](const CloudCall&) -> std::optional<FakeResponse> { return FakeResponse::json(200, body); });
        const biz::VaultEntriesMap map = wait(service.fetchAllEntriesFromVaults({"odd", "even"}, org));
        // Within a slice a later item replaces a vault's list; slices are joined in order.
        const int slices = (c.items + 199) / 200;
        ASSERT_EQ(map.size(), 2);
        ASSERT_EQ(map.find("odd")->size(), slices);
        EXPECT_EQ(map.find("even")->size(), c.items == 201 ? 1 : slices); // item 200 alone in its slice
        const int lastOddOfFirstSlice =
            std::min(c.items, 200) % 2 == 0 ? std::min(c.items, 200) - 2 : std::min(c.items, 200) - 1;
        EXPECT_EQ(map.find("odd")->first().id, QString::number(lastOddOfFirstSlice));
        EXPECT_EQ(map.begin()->first, QStringLiteral("odd"));
    }
}

TEST_F(BusinessEntriesTest, StreamedAnswersFillTheStoreOrReportTheirParseError) {
    wait(service.getAllEntriesFromVaultsList({kOps, kFinance}, QStringLiteral("org-1")));
    EXPECT_EQ(stored.value(kOps).size(), 6);
    EXPECT_EQ(stored.value(kFinance).size(), 2);
    EXPECT_EQ(stoppedSyncing, QStringList{"org-1"});
    EXPECT_EQ(log.count("AutoSync refreshed entries for vault: "), 2);
    ASSERT_EQ(cloud->requestsTo("/api/autofill/from-vaults-list/streamed").size(), 1);
    EXPECT_EQ(cloud->requestsTo("/api/autofill/from-vaults-list/streamed").first().body,
              QJsonDocument(QJsonArray{kOps, kFinance}).toJson(QJsonDocument::Compact));

    // Hostile or broken answers: the error reaches the caller, nothing is stored.
    stored.clear();
    stoppedSyncing.clear();
    const QList<QByteArray> bad{"{\"vaultId\":\"x\"}",
                                "[{\"vaultId\":\"x\",\"entries\":[]}]",
                                "[1,2]",
                                "[{\"vaultId\":\"x\",\"entries\":{\"k\":{\"entry\":{\"id\":7}}}}]",
                                "[{\"vaultId\":\"x\",\"entries\":{}}",
                                streamedAnswer(450).replace("{\"id\":\"300\"", "{\"id\":300")};
    for (const QByteArray& body : bad) {
        SCOPED_TRACE(body.left(60).toStdString());
        cloud->routes().add(
            "POST", "/api/autofill/from-vaults-list/streamed",
            [body](const CloudCall&) -> std::optional<FakeResponse> { return FakeResponse::json(200, body); });
        EXPECT_THROW(wait(service.getAllEntriesFromVaultsList({kOps}, QStringLiteral("org-1"))),
                     biz::EntriesParseError);
    }
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_TRUE(stoppedSyncing.isEmpty());

    cloud->setFault("POST", "/api/autofill/from-vaults-list/streamed", FakeCloudService::Fault::withStatus(503));
    wait(service.getAllEntriesFromVaultsList({kOps}, QStringLiteral("org-1")));
    EXPECT_TRUE(stored.isEmpty());
    EXPECT_EQ(stoppedSyncing, QStringList{"org-1"});
}

TEST_F(BusinessEntriesTest, LightFetchAsksSixteenVaultsARequestAndSkipsMalformedItems) {
    EXPECT_TRUE(wait(service.fetchEntriesFromVaultsBatched({}, org)).lightEntries.isEmpty());
    EXPECT_EQ(cloud->count(), 0);

    QStringList ids;
    for (int i = 0; i < 33; ++i) {
        ids.append(i == 20 ? kFinance : QStringLiteral("vault-%1").arg(i));
    }
    ids[0] = kOps;
    const biz::LightBatchResult result = wait(service.fetchEntriesFromVaultsBatched(ids, org));
    const QList<RecordedRequest> requests = cloud->requestsTo("/api/vault-entries");
    ASSERT_EQ(requests.size(), 3);
    QList<qsizetype> sizes;
    for (const RecordedRequest& r : requests) {
        sizes.append(QJsonDocument::fromJson(r.body).array().size());
        EXPECT_EQ(r.query, QStringLiteral("withEntryStates=false"));
    }
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 16, 16}));
    ASSERT_TRUE(result.lightEntries.find(kOps));
    EXPECT_EQ(result.lightEntries.find(kOps)->size(), 6);
    EXPECT_EQ(result.lightEntries.find(kOps)->at(2).name, QStringLiteral("db-admin"));
    EXPECT_EQ(result.rawJsonByVault.find(kFinance)->size(), 2);

    cloud->routes().add("POST", "/api/vault-entries", [](const CloudCall&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"([{"vaultId":"a","entries":[{"id":"1","data":"x","metadata":{"name":"n"}},
            {"data":"no id"},7]},{"entries":[]},{"vaultId":"b","entries":{}},"junk"])");
    });
    const biz::LightBatchResult odd = wait(service.fetchEntriesFromVaultsBatched({"a"}, org));
    ASSERT_EQ(odd.lightEntries.size(), 1);
    EXPECT_EQ(odd.lightEntries.find("a")->size(), 1);
    EXPECT_EQ(odd.lightEntries.find("a")->first().name, QStringLiteral("n"));
}

// ---- search ----

TEST_F(BusinessEntriesTest, SearchesReadBothAnswerShapesAndNeverReturnTheRoot) {
    const QList<biz::Vault> vaults{biz::Vault::fromJson(cloud->vaults.at(0).toObject()),
                                   biz::Vault::fromJson(cloud->vaults.at(2).toObject())};
    for (const auto shape : {FakeCloudService::SearchShape::list, FakeCloudService::SearchShape::map}) {
        SCOPED_TRACE(int(shape));
        cloud->searchShape = shape;
        QList<biz::ParsedVaultResult> reported;
        const QList<biz::ParsedVaultResult> global = wait(service.globalSearchAllVaultsInSpace(
            QStringLiteral("admin"), org, vaults, [&](const QList<biz::ParsedVaultResult>& r) { reported = r; }));
        ASSERT_EQ(global.size(), 2); // the finance vault was not given
        EXPECT_EQ(global.at(0).vaultId, kOps);
        EXPECT_EQ(reported.size(), 2);
        for (const biz::ParsedVaultResult& v : global) {
            for (const Entry& e : v.entries) {
                EXPECT_NE(e.metadata->name, QStringLiteral("[Root]"));
            }
        }

        const QList<CustomEntry> hits = wait(service.searchAllVaultsInSpace(QStringLiteral("admin"), org, vaults));
        ASSERT_EQ(hits.size(), 2);
        EXPECT_EQ(hits.at(0).vault.name, QStringLiteral("Operations"));
        EXPECT_EQ(hits.at(0).source, EntrySource::Remote);

        service.searchResults().clear();
        wait(service.searchAllVaults(QStringLiteral("oo"), {vaults.at(0)}));
        // The root matches "oo" and is counted, but is no hit.
        ASSERT_EQ(service.searchResults().size(), 0);
        wait(service.searchAllVaults(QStringLiteral("bank"), {vaults.at(0)}));
        ASSERT_EQ(service.searchResults().size(), 1);
        EXPECT_EQ(service.searchResults().at(0).parentVaultName, QString()); // its vault was not given
    }
    EXPECT_EQ(service.processedResultCount(), 8);
}

TEST_F(BusinessEntriesTest, SearchAnswersThatCannotBeReadReachTheCaller) {
    cloud->routes().add("POST", "/api/searches/entries", [](const CloudCall&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"([{"vaultId":"v","results":[{"id":"1","metadata":{"name":"x"}}]}])");
    });
    EXPECT_THROW(wait(service.globalSearchAllVaultsInSpace("x", org, {})), biz::EntriesParseError);
    cloud->setFault("POST", "/api/searches/entries", FakeCloudService::Fault::withStatus(500));
    EXPECT_TRUE(wait(service.globalSearchAllVaultsInSpace("x", org, {})).isEmpty());
}

TEST_F(BusinessEntriesTest, AdvancedSearchListingAndUserVaultSearchString) {
    const QList<DecryptedEntry> listed =
        wait(service.getEntriesForAdvancedSearch(biz::Vault::fromJson(cloud->vaults.at(0).toObject())));
    EXPECT_EQ(listed.size(), 5);
    EXPECT_EQ(cloud->requests().last().path, "/api/vaults/" + kOps + "/Entries");

    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    entry.connection->setCredentialPrivateVaultSearchString(QStringLiteral("my-admin"));
    entry.connection->setCredentialConnectionID(QStringLiteral("88e4be76-4c5b-4694-aa9c-d53b7e0fe0dc"));
    EXPECT_EQ(BusinessEntriesService::getCredentialUserVaultSearchString(entry), QStringLiteral("my-admin"));
    entry.connection->setCredentialConnectionID(QStringLiteral("another"));
    EXPECT_FALSE(BusinessEntriesService::getCredentialUserVaultSearchString(entry));
}

// ---- writes ----

TEST_F(BusinessEntriesTest, SavingEncryptsTheConnectionAndStoresWhatTheServiceReturned) {
    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    entry.connection->setName(QStringLiteral("db-admin (primary)"));
    entry.connection->setId(QStringLiteral("stale"));
    const std::optional<DecryptedEntry> saved = wait(service.upsertEntry(kOps, entry, org));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->connection->name(), QStringLiteral("db-admin (primary)"));

    const QJsonObject connection = *cloud->connectionOf(kOps, kDbAdmin);
    EXPECT_EQ(connection.value("Name").toString(), QStringLiteral("db-admin (primary)"));
    EXPECT_EQ(connection.value("ID").toString(), kDbAdmin);
    EXPECT_FALSE(connection.contains("Host")); // absent values are not written
    // The store gets the record as the service returned it (with its new version), not as sent.
    ASSERT_EQ(stored.value(kOps).size(), 1);
    EXPECT_EQ(stored.value(kOps).first().version, QStringLiteral("1"));
    ASSERT_TRUE(spinUntil([&] { return !cloud->recentEntries.isEmpty(); }));
    EXPECT_EQ(cloud->recentEntries.value(cloud->currentUserId).first().toObject().value("entryId").toString(),
              kDbAdmin);
    EXPECT_TRUE(
        cloud->recentEntries.value(cloud->currentUserId).first().toObject().value("date").toString().endsWith('Z'));
}

TEST_F(BusinessEntriesTest, NoSaveWithoutTheOrganisationKey) {
    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    keyStored = false;
    const int before = cloud->count();
    EXPECT_FALSE(wait(service.upsertEntry(kOps, entry, org)));
    EXPECT_FALSE(wait(service.getEntryFromDecryptedEntry(entry)));
    EXPECT_EQ(cloud->count(), before);
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(BusinessEntriesTest, FailedSavesLogTheAnswerCutToFiveHundredCharacters) {
    const DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    const QString path = "/api/vaults/" + kOps + "/entries/" + kDbAdmin;
    cloud->setFault("PUT", path, FakeCloudService::Fault::withStatus(400, QByteArray(600, 'x')));
    EXPECT_FALSE(wait(service.upsertEntry(kOps, entry, org)));
    EXPECT_EQ(log.count("status=400 vault=" + kOps + " entry=" + kDbAdmin +
                        " connectionType=ConnectionType.Credential body=" + QString(500, 'x') + "...(truncated)"),
              1);
    cloud->setFault("PUT", path, FakeCloudService::Fault::withStatus(409, QByteArray()));
    EXPECT_FALSE(wait(service.upsertEntry(kOps, entry, org)));
    EXPECT_EQ(log.count("body=<empty>"), 1);
    EXPECT_TRUE(stored.isEmpty());
}

TEST_F(BusinessEntriesTest, CopyRecordCarriesNoTemporaryPermissions) {
    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    entry.aggregatedUserTemporaryPermissions.emplace();
    const std::optional<Entry> copy = wait(service.getEntryFromDecryptedEntry(entry));
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->aggregatedUserTemporaryPermissions);
    EXPECT_TRUE(copy->aggregatedUserPermissions);
    EXPECT_EQ(CryptoUtils::decryptData(CryptoInput(*copy->data), CryptoInput(cloud->organisationKey)).has_value(),
              true);
}

TEST_F(BusinessEntriesTest, DeleteRestoreExportAndImport) {
    const DecryptedEntry wiki = *wait(service.getEntry(kOps, kWiki));
    EXPECT_TRUE(wait(service.deleteEntry(kOps, wiki)));
    EXPECT_EQ(deleted, QStringList{kWiki});
    EXPECT_FALSE(cloud->findEntry(kOps, kWiki));
    EXPECT_FALSE(wait(service.deleteEntry(kOps, wiki)));

    const QList<Entry> history = wait(service.getHistory(kOps, kDbAdmin));
    ASSERT_EQ(history.size(), 1);
    Entry old = history.first();
    old.id = kDbAdmin;
    const std::optional<DecryptedEntry> restored = wait(service.restoreEntryVersion(kOps, old));
    ASSERT_TRUE(restored);
    EXPECT_EQ(stored.value(kOps).size(), 1);

    const std::optional<biz::PortableEntry> exported = wait(service.getEntryForExport(kOps, kDbAdmin));
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->sourceVaultId, kOps);
    const std::optional<QList<Entry>> imported =
        wait(service.importEntry(kOwn, kDbAdmin, QStringLiteral("m 1"), QJsonArray{exported->entry->toJson()}));
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->size(), 1);
    EXPECT_EQ(cloud->requests().last().target,
              "/api/vaults/" + kOwn + "/entries/" + kDbAdmin + "/import-from-message/m%201");
}

TEST_F(BusinessEntriesTest, RenamingAFolderRewritesTheGroupPathsBelowIt) {
    const auto withGroup = [](const QString& id, const QString& group) {
        DecryptedEntry e;
        e.id = id;
        e.connection = cm::Connection();
        e.connection->setGroup(group);
        return e;
    };
    const QList<DecryptedEntry> cache{withGroup("folder", "A\\B"), withGroup("1", "A\\B\\C"), withGroup("2", "B"),
                                      withGroup("3", "D\\E\\B"),   withGroup("4", ""),        withGroup("5", "A\\Bee")};
    biz::BusinessEntriesHooks hooks = BusinessEntriesService::hooks();
    hooks.cachedEntries = [cache] {
        return cache;
    };
    BusinessEntriesService::installHooks(hooks);

    const QList<DecryptedEntry> below = service.getAllDescendantsFromGroup("B", cache.at(0));
    QStringList ids;
    for (const DecryptedEntry& e : below) {
        ids.append(*e.id);
    }
    EXPECT_EQ(ids, (QStringList{"1", "2", "3"}));
    wait(service.updateAllDescendantsGroup("B", "X", below, kOps));
    EXPECT_EQ(savedGroups, (QStringList{"A\\X\\C", "X", "D\\E\\X"}));
}

// ---- states, access, history ----

TEST_F(BusinessEntriesTest, EntryStateRequestsAndTheirAnswers) {
    EXPECT_EQ(wait(service.getEntryStates(kOps)).size(), 1);
    EXPECT_TRUE(wait(service.getEntryStates(std::nullopt)).isEmpty());
    EXPECT_TRUE(wait(service.checkoutEntry(kOps, kDbAdmin, {{"entryId", kDbAdmin}}))->isCheckedOut.value_or(false));

    wait(service.checkinEntry(kOps, kDbAdmin, QStringLiteral("")));
    EXPECT_EQ(cloud->requests().last().query, QString());
    const std::optional<biz::EntryState> checkedIn = wait(service.checkinEntry(kOps, kDbAdmin, QStringLiteral("a b")));
    EXPECT_EQ(cloud->requests().last().target.split('?').last(), "targetUserId=a+b");
    EXPECT_FALSE(checkedIn->isCheckedOut.value_or(true));

    EXPECT_TRUE(wait(service.checkoutEntriesBatch(kOps, {kDbAdmin}, QString(), QString())));
    EXPECT_EQ(json(cloud->requests().last().body), QJsonObject({{"entryIds", QJsonArray{kDbAdmin}}}));
    EXPECT_TRUE(wait(service.checkinEntriesBatch(kOps, {kDbAdmin})));

    // A 200 answer without a body gives no state.
    cloud->setFault("PUT", "/api/vaults/" + kOps + "/entry-states/" + kDbAdmin + "/lock",
                    FakeCloudService::Fault::withStatus(200, QByteArray()));
    EXPECT_FALSE(wait(service.lockEntry(kOps, kDbAdmin, {})));
    EXPECT_FALSE(wait(service.unlockEntry(kOps, kDbAdmin, {}))->isLockedForEdit.value_or(true));

    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    EXPECT_TRUE(wait(service.openEntry(kOps, &entry))); // no resolved state: still refreshed
    EXPECT_EQ(cloud->requests().last().body, "\"\"");
    entry.resolvedState = std::make_shared<biz::EntryState>();
    EXPECT_TRUE(wait(service.openEntry(kOps, &entry)));
    EXPECT_TRUE(entry.resolvedState->isOpened.value_or(false));
    EXPECT_TRUE(wait(service.closeEntry(kOps, &entry)));
    EXPECT_FALSE(entry.resolvedState->isOpened.value_or(true));
    EXPECT_EQ(refreshed.size(), 3);
    EXPECT_TRUE(wait(service.flagAsBroken(kOps, kDbAdmin)));
    EXPECT_TRUE(wait(service.removeBrokenFlag(kOps, kDbAdmin)));
}

TEST_F(BusinessEntriesTest, TemporaryAccessRequestsRoundTrip) {
    QList<biz::TemporaryAccessRequest> requests = wait(service.getTemporaryAccess(kOps, kDbAdmin));
    ASSERT_EQ(requests.size(), 1);
    biz::TemporaryAccessRequest ask;
    ask.entryId = kDbAdmin;
    ask.requesterMessage = QString();
    ask.requestedMinutes = 30;
    EXPECT_TRUE(wait(service.temporaryAccess(kOps, ask)));
    const QJsonObject sent = json(cloud->requests().last().body);
    EXPECT_EQ(sent.value("entryId").toString(), kDbAdmin);
    EXPECT_EQ(sent.value("requestedMinutes").toInt(), 30);
    EXPECT_FALSE(sent.contains("requesterMessage"));
    EXPECT_FALSE(sent.contains("approverId"));
    EXPECT_EQ(wait(service.getTemporaryAccess(kOps, kDbAdmin)).size(), 2);

    EXPECT_TRUE(wait(service.actionOnTemporaryAccessStatus(kOps, requests.first(), true)));
    EXPECT_TRUE(wait(service.revokeTemporaryAccessStatus(kOps, *requests.first().id)));
    EXPECT_FALSE(wait(service.actionOnTemporaryAccessStatus(kOps, requests.first(), false)));
    EXPECT_EQ(log.count("Error deleting temporary access. 404"), 1);
    EXPECT_FALSE(wait(service.cancelTemporaryAccessStatus(kOps, *requests.first().id)));
}

TEST_F(BusinessEntriesTest, LogsComeBackNewestFirstWithTheirDataDecrypted) {
    const QList<biz::Log> logs = wait(service.getEntryLogs(kOps, kDbAdmin));
    ASSERT_EQ(logs.size(), 3);
    EXPECT_EQ(logs.at(0).id, QStringLiteral("l2"));
    EXPECT_EQ(logs.at(0).data, QStringLiteral("rotated"));
    EXPECT_EQ(logs.at(1).data, QStringLiteral("viewed from desk 4"));
    EXPECT_EQ(logs.at(2).id, QStringLiteral("l3"));
    EXPECT_FALSE(logs.at(2).data);
    EXPECT_TRUE(wait(service.clearHistory(kOps, kDbAdmin)));
    EXPECT_TRUE(wait(service.getHistory(kOps, kDbAdmin)).isEmpty());
}

// ---- entry keys and secret values ----

TEST_F(BusinessEntriesTest, SecretValuesAreRevealedThroughTheEntryKeys) {
    const DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    const QString wrapper = passwordOf(entry);
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, wrapper)), QString::fromUtf8("Fjärd-7!kväll"));
    EXPECT_EQ(cloud->requests().last().path, "/api/vaults/" + kOps + "/Entries/" + kDbAdmin + "/password-key");

    BusinessEntriesService::ResolveOptions withPermission;
    withPermission.permission = BusinessEntriesService::kViewPasswordPermission;
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, wrapper, withPermission)), QString::fromUtf8("Fjärd-7!kväll"));
    EXPECT_EQ(cloud->requests().last().target.split('/').last(), "password-key-permission?permission=5");

    // A plain value passes through without any request.
    const int before = cloud->count();
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, QStringLiteral("typed before saving"))),
              QStringLiteral("typed before saving"));
    EXPECT_EQ(cloud->count(), before);

    // A refusal whose body has no key member gives nothing and names the entry, not the value.
    cloud->setFault("GET", "/api/vaults/" + kOps + "/Entries/" + kDbAdmin + "/password-key",
                    FakeCloudService::Fault::withStatus(404, "{\"message\":\"no key\"}"));
    EXPECT_FALSE(wait(service.resolvePassword(kOps, entry, wrapper)));
    EXPECT_EQ(log.count("Response missing key 'passwordKey' for entry db-admin"), 1);
    EXPECT_FALSE(log.text().contains(QString::fromUtf8("Fjärd")));
    EXPECT_FALSE(log.text().contains(cloud->entryKeys.value(kDbAdmin).value("passwordKey").toString()));
}

TEST_F(BusinessEntriesTest, OfflineRevealUsesTheKeysInTheMetadata) {
    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    offlineReads = true;
    const QString wrapper = passwordOf(entry);
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, wrapper)), QString()); // no keys cached
    wait(service.getSetPasswordKey(&entry, kOps));
    EXPECT_EQ(entry.metadata->passwordKey, cloud->entryKeys.value(kDbAdmin).value("passwordKey").toString());
    const int before = cloud->count();
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, wrapper)), QString::fromUtf8("Fjärd-7!kväll"));
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, QStringLiteral(R"({"Data":"AAAA","Type":2})"))), QString());
    EXPECT_EQ(cloud->count(), before);
}

TEST_F(BusinessEntriesTest, EncryptedSecretsDecryptBackWithTheKeyOfTheirKind) {
    DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    wait(service.getSetPasswordKey(&entry, kOps));
    const QString text = QString::fromUtf8("Ålesund-bøgen");
    for (const bool adding : {true, false}) {
        for (const int kind : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("adding %1 kind %2").arg(adding).arg(kind).toStdString());
            const QString cipher = wait(service.encryptPassword(kOps, entry, text, kind, adding));
            ASSERT_FALSE(cipher.isEmpty());
            const QString wrapper = StringHelper::writeSecurePasswordOrSensitive(cipher, kind);
            EXPECT_EQ(wait(service.resolvePassword(kOps, entry, wrapper)), text);
        }
    }
}

TEST_F(BusinessEntriesTest, HistoryValuesPromptsAndRevealLogs) {
    const QList<Entry> history = wait(service.getHistory(kOps, kDbAdmin));
    const std::optional<DecryptedEntry> old = wait(service.buildEntryWithData(history.first()));
    ASSERT_TRUE(old);
    EXPECT_EQ(wait(service.resolveSensitiveHistory(kOps, kDbAdmin, *history.first().id, passwordOf(*old))),
              QStringLiteral("old-secret-1"));

    cm::ConnectionLogEntity comment;
    comment.setMessage(QStringLiteral("Fixing the nightly job"));
    const std::optional<QString> answer = wait(service.sendConnectionLogEntity(kOps, kDbAdmin, comment));
    ASSERT_TRUE(answer);
    EXPECT_EQ(json(cloud->requests().last().body).value("permissonType").toInt(), 5);
    const DecryptedEntry entry = *wait(service.getEntry(kOps, kDbAdmin));
    BusinessEntriesService::ResolveOptions prompt;
    prompt.promptResponse = answer;
    EXPECT_EQ(wait(service.resolvePassword(kOps, entry, passwordOf(entry), prompt)),
              QString::fromUtf8("Fjärd-7!kväll"));

    EXPECT_TRUE(wait(service.sendLogsAfterReveal(kOps, kDbAdmin, true, false)));
    EXPECT_EQ(cloud->requests().last().query, QStringLiteral("isCopy=true&isSensitive=false"));
    EXPECT_FALSE(wait(service.sendLogsAfterReveal(kOps, QString(), true, false)));
}

// ---- favourites and dictionaries ----

TEST_F(BusinessEntriesTest, FavouritesRoundTripEncryptedWithANewCacheIdEachSave) {
    EXPECT_EQ(wait(service.getFavorites())->size(), 0); // none stored yet
    EXPECT_TRUE(wait(service.saveFavorite({})));
    EXPECT_EQ(wait(service.getFavorites())->size(), 0);
    const QString firstCache =
        QJsonDocument::fromJson(cloud->decrypt(cloud->favorites.value("data").toString())->toUtf8())
            .object()
            .value("CacheID")
            .toString();

    cm::FavoriteFolder folder;
    folder.setName(QStringLiteral("Daily"));
    folder.setIDs(cm::TextList{kDbAdmin});
    EXPECT_TRUE(wait(service.saveFavorite({folder})));
    EXPECT_EQ(cloud->favorites.value("audit").toObject().value("createdOn").toInt(), 10);
    EXPECT_FALSE(cloud->favorites.value("data").toString().contains("Daily"));
    const QJsonObject container =
        QJsonDocument::fromJson(cloud->decrypt(cloud->favorites.value("data").toString())->toUtf8()).object();
    EXPECT_NE(container.value("CacheID").toString(), firstCache);

    const std::optional<QList<cm::FavoriteFolder>> read = wait(service.getFavorites());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->first().name(), QStringLiteral("Daily"));

    // Folders without a name read with "", and a payload that is no object is skipped.
    const QByteArray odd = R"({"CacheID":"c","Folders":[{"IDs":["a",3],"Payloads":[7]}]})";
    cloud->favorites.insert("data", cloud->encrypt(QString::fromUtf8(odd)));
    const std::optional<QList<cm::FavoriteFolder>> oddRead = wait(service.getFavorites());
    ASSERT_EQ(oddRead->size(), 1);
    EXPECT_EQ(oddRead->first().name(), QString());
    EXPECT_EQ(oddRead->first().iDs(), (cm::TextList{QStringLiteral("a")}));

    cloud->setFault("GET", "/api/favorites", FakeCloudService::Fault::withStatus(500));
    EXPECT_FALSE(wait(service.getFavorites()));
    cloud->setFault("PUT", "/api/favorites", FakeCloudService::Fault::withStatus(500));
    EXPECT_FALSE(wait(service.saveFavorite({folder})));
    EXPECT_EQ(log.count("Error saving favorite: 1 folder(s). (/vaults/favorites)"), 1);
    EXPECT_FALSE(log.text().contains("Daily"));
}

TEST_F(BusinessEntriesTest, DictionariesAndTheirWordFiles) {
    const QList<biz::PassphraseDictionary> dictionaries = wait(service.getDictionaries());
    ASSERT_EQ(dictionaries.size(), 2);
    EXPECT_EQ(wait(service.getDictionaryFile(*dictionaries.at(0).id, false)),
              (QStringList{"anchor", "buoy", "keel", "tide"}));
    EXPECT_EQ(cloud->requests().last().header("accept"), QStringLiteral("application/octet-stream"));
    EXPECT_EQ(wait(service.getDictionaryFile(*dictionaries.at(1).id, true)), (QStringList{"alpha", "beta"}));
    // A file the key cannot decrypt is read as UTF-8 text.
    EXPECT_EQ(wait(service.getDictionaryFile(*dictionaries.at(1).id, false)), (QStringList{"alpha", "beta"}));
    EXPECT_TRUE(wait(service.getDictionaryFile(QStringLiteral("missing"), true)).isEmpty());
}

} // namespace
} // namespace strovane::test
