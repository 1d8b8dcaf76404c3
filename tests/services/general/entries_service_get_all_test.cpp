#include "../../store/appdb/app_database_fixture.h"

#include "services/general/entries/cloud_entries_backend.h"
#include "services/general/entries/entries_service.h"
#include "services/zorv/zorv_entries_parser.h"
#include "store/service/local_database_service.h"
#include "store/service/object_box_service.h"

#include "model/connection/generated/all_records.h"
#include "support/fake_clock.h"

namespace strovane::test {
namespace {

using biz::DecryptedEntry;

const QString kApp = QStringLiteral("org1");
const QString kVault = QStringLiteral("v1");

biz::Entry cloudEntry(const QString& id, const QByteArray& members, const QString& name,
                      std::optional<qint64> type = 1) {
    biz::Entry e;
    e.id = id;
    e.audit = biz::Audit();
    biz::EntryMetaData meta;
    meta.name = name;
    meta.type = type;
    e.metadata = meta;
    e.data = QString::fromUtf8("{\"ID\":\"" + id.toUtf8() + "\"" + (members.isEmpty() ? "" : "," + members) + "}");
    return e;
}

// The cloud side as the entries service sees it: what it serves and what it was asked.
class FakeCloudEntries : public CloudEntriesBackend {
public:
    QCoro::Task<QByteArray> getEncryptionKey(appdb::BusinessApplication) override { co_return QByteArray("key"); }
    QCoro::Task<std::optional<biz::TransactionStates>> getTransactionStates(QString) override {
        calls.append(QStringLiteral("ticks"));
        co_return states;
    }
    QCoro::Task<CloudEntriesFetchResult> getAllResult(QString vaultId, appdb::BusinessApplication,
                                                      bool keepRoot) override {
        calls.append(QStringLiteral("all ") + vaultId + (keepRoot ? " with root" : ""));
        co_return CloudEntriesFetchResult{fail ? QList<biz::Entry>() : served, fail};
    }
    QCoro::Task<CloudEntriesFetchResult> getOfflineEntriesResult(QString vaultId, appdb::BusinessApplication) override {
        calls.append(QStringLiteral("offline ") + vaultId);
        co_return CloudEntriesFetchResult{fail ? QList<biz::Entry>() : served, fail};
    }
    QCoro::Task<QList<biz::EntryState>> getEntryStates(QString, appdb::BusinessApplication) override {
        calls.append(QStringLiteral("states"));
        co_return QList<biz::EntryState>();
    }
    QCoro::Task<QList<DecryptedEntry>> buildEntriesWithDecryptedData(QList<biz::Entry> entries, QByteArray,
                                                                     QList<biz::EntryState>,
                                                                     appdb::BusinessApplication) override {
        // The test entries carry their connection as plain JSON.
        QList<DecryptedEntry> out;
        for (const biz::Entry& e : entries)
            out.append(zorv::ZorvEntriesParser::buildDecryptedEntryFromResult(e, e.data));
        co_return out;
    }
    QCoro::Task<std::optional<biz::SystemSettings>> getSystemSettings(appdb::BusinessApplication) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> canAccessOffline(appdb::BusinessApplication) override { co_return offlineAllowed; }

    QList<biz::Entry> served;
    bool fail = false;
    bool offlineAllowed = true;
    std::optional<biz::TransactionStates> states;
    QStringList calls;
};

class CacheReadNotices : public RecordingNotices {
public:
    bool useCacheForReadsFor(bool, const std::optional<QString>&) override { return cacheRead; }
    bool isSystemVaultShown() override { return systemVault; }
    bool cacheRead = false;
    bool systemVault = false;
};

class EntriesServiceGetAll : public AppDatabaseFixture {
protected:
    void SetUp() override {
        AppDatabaseFixture::SetUp();
        notices_ = std::make_shared<CacheReadNotices>();
        StoreNotices::install(notices_);
        ObjectBoxService::setClockForTesting(&clock_);
        wait(ObjectBoxService::openObjectBoxStore(kApp));
        app_.id = kApp;
        cloud_ = std::make_shared<FakeCloudEntries>();
        service_ = std::make_unique<EntriesService>(cloud_);
    }
    void TearDown() override {
        wait(ObjectBoxService::closeAll());
        ObjectBoxService::setClockForTesting(nullptr);
        AppDatabaseFixture::TearDown();
    }

    // The vault in the store with the tick it was last seen at, and `entries` stored for it.
    void store(qint64 tick, const QList<biz::Entry>& entries) {
        biz::Vault vault;
        vault.id = kVault;
        biz::VaultTransactionState state;
        state.vaultId = kVault;
        state.tick = tick;
        vault.vaultTransactionStates = state;
        wait(LocalDatabaseService::putVault(vault, kApp));
        QList<std::optional<biz::Entry>> list(entries.begin(), entries.end());
        wait(LocalDatabaseService::putEntries(kVault, list, app_));
    }
    void serverTick(std::optional<qint64> tick) {
        biz::TransactionStates states;
        states.vaults.emplace();
        if (tick) {
            biz::VaultTransactionState state;
            state.vaultId = kVault;
            state.tick = *tick;
            states.vaults->insert(kVault, state);
        }
        cloud_->states = states;
    }
    QStringList storedIds() {
        QStringList ids;
        for (const biz::Entry& e : wait(LocalDatabaseService::getEntriesFromVaultId(kVault, app_)))
            ids.append(e.id.value_or(QString()));
        ids.sort();
        return ids;
    }
    std::optional<qint64> storedTick() {
        const std::optional<biz::Vault> vault = wait(LocalDatabaseService::getVaultById(kVault, kApp));
        if (!vault || !vault->vaultTransactionStates)
            return std::nullopt;
        return vault->vaultTransactionStates->tick;
    }
    QStringList getAll(GetAllOptions options = {}) {
        options.businessApplication = app_;
        QStringList ids;
        for (const DecryptedEntry& e : wait(service_->getAll(kVault, options))) {
            ids.append(e.id.value_or(QString()));
            EXPECT_EQ(e.connection->repositoryID(), kVault);
        }
        return ids;
    }

    FakeClock clock_;
    appdb::BusinessApplication app_;
    std::shared_ptr<CacheReadNotices> notices_;
    std::shared_ptr<FakeCloudEntries> cloud_;
    std::unique_ptr<EntriesService> service_;
};

TEST_F(EntriesServiceGetAll, UnchangedVaultIsServedFromTheStoreWithoutFetching) {
    store(5, {cloudEntry("a", "", "a"), cloudEntry("b", "", "b")});
    serverTick(5);
    cloud_->served = {cloudEntry("fresh", "", "fresh")};
    EXPECT_EQ(getAll(), (QStringList{"a", "b"}));
    EXPECT_EQ(cloud_->calls, (QStringList{"ticks", "states"}));
}

TEST_F(EntriesServiceGetAll, ChangedOrUnknownTickFetchesAndStoresAfresh) {
    struct Case {
        const char* label;
        std::optional<qint64> serverTick;
    };
    for (const Case& c : {Case{"another tick", 6}, Case{"no state for the vault", std::nullopt}}) {
        store(5, {cloudEntry("old", "", "old")});
        serverTick(c.serverTick);
        cloud_->calls.clear();
        cloud_->served = {cloudEntry("n1", "", "n1"), cloudEntry("n2", "", "n2")};
        EXPECT_EQ(getAll(), (QStringList{"n1", "n2"})) << c.label;
        EXPECT_EQ(cloud_->calls, (QStringList{"ticks", "offline v1", "states"})) << c.label;
        EXPECT_EQ(storedIds(), (QStringList{"n1", "n2"})) << c.label;
        EXPECT_EQ(storedTick(), c.serverTick) << c.label;
    }
}

TEST_F(EntriesServiceGetAll, UserWithoutOfflineAccessAlwaysFetchesTheFullList) {
    store(5, {cloudEntry("old", "", "old")});
    serverTick(5);
    cloud_->offlineAllowed = false;
    cloud_->served = {cloudEntry("n1", "", "n1")};
    EXPECT_EQ(getAll(), QStringList{"n1"});
    EXPECT_EQ(cloud_->calls, (QStringList{"ticks", "all v1 with root", "states"}));
}

TEST_F(EntriesServiceGetAll, FailedFetchThrowsWhenAskedElseGivesNothingAndStoresNothing) {
    store(5, {cloudEntry("old", "", "old")});
    serverTick(6);
    cloud_->fail = true;
    GetAllOptions throwing;
    throwing.throwOnFetchFailure = true;
    try {
        getAll(throwing);
        ADD_FAILURE() << "no exception";
    } catch (const BusinessEntriesFetchException& e) {
        EXPECT_EQ(e.vaultId(), kVault);
        EXPECT_STREQ(e.what(), "BusinessEntriesFetchException: failed to load entries for vault v1");
    }
    EXPECT_TRUE(getAll().isEmpty());
    EXPECT_EQ(storedIds(), QStringList{"old"});
}

TEST_F(EntriesServiceGetAll, CacheReadModeAsksTheCloudNothing) {
    store(5, {cloudEntry("a", "", "a")});
    notices_->cacheRead = true;
    EXPECT_EQ(getAll(), QStringList{"a"});
    EXPECT_TRUE(cloud_->calls.isEmpty());
}

TEST_F(EntriesServiceGetAll, RootShortcutsAndSystemVaultRulesApply) {
    store(5, {});
    serverTick(5);
    biz::Entry brokenShortcut = cloudEntry("s", "", "s", 2);
    brokenShortcut.metadata->targetEntryId = QStringLiteral("gone");
    cloud_->served = {cloudEntry("root", "\"ConnectionType\":92", "[Root]", 4), cloudEntry("a", "", "a"),
                      brokenShortcut, cloudEntry("tpl", "\"SharedTemplate\":true", "tpl")};
    EXPECT_EQ(getAll(), (QStringList{"a", "tpl"}));
    notices_->systemVault = true;
    GetAllOptions withRoot;
    withRoot.getRoot = true;
    withRoot.skipCache = true;
    EXPECT_EQ(getAll(withRoot), (QStringList{"root", "a"}));
}

} // namespace
} // namespace strovane::test
