#include "../appdb/app_database_fixture.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_query_fields.h"
#include "store/service/local_database_service.h"
#include "store/service/object_box_service.h"

#include "support/fake_clock.h"

#include <QDir>
#include <QFileInfo>

namespace strovane::test {
namespace {

using obstore::Store;

constexpr qint64 kDay = 86400000;

class ObjectBoxServiceTest : public AppDatabaseFixture {
protected:
    void SetUp() override {
        AppDatabaseFixture::SetUp();
        ObjectBoxService::setClockForTesting(&clock_);
    }
    void TearDown() override {
        wait(ObjectBoxService::closeAll());
        ObjectBoxService::setClockForTesting(nullptr);
        AppDatabaseFixture::TearDown();
    }

    std::shared_ptr<Store> open(const QString& appId) {
        wait(ObjectBoxService::openObjectBoxStore(appId));
        return ObjectBoxService::openStoreOf(appId);
    }
    // An entry written `ageMs` before now, with its dependent rows.
    static OBEntry entryAged(const QString& entryId, qint64 nowMs, qint64 ageMs) {
        OBEntry entry;
        entry.entryId = entryId;
        entry.vaultId = QStringLiteral("v1");
        entry.offlineCreationDate = QDateTime::fromMSecsSinceEpoch(nowMs - ageMs);
        entry.metadata.target()->name = entryId;
        return entry;
    }
    QStringList entryIds(Store& store) {
        QStringList ids;
        for (const OBEntry& e : store.box<OBEntry>().getAll())
            ids.append(e.entryId);
        ids.sort();
        return ids;
    }
    qint64 nowMs() const { return clock_.now().toMSecsSinceEpoch(); }

    FakeClock clock_;
};

TEST_F(ObjectBoxServiceTest, OpensEachStoreOnceEvenWhenAskedTwiceAtOnce) {
    auto first = ObjectBoxService::openObjectBoxStore(QStringLiteral("app1"));
    auto second = ObjectBoxService::openObjectBoxStore(QStringLiteral("app1"));
    wait(std::move(first));
    wait(std::move(second));
    wait(ObjectBoxService::openObjectBoxStore(QStringLiteral("app1")));
    EXPECT_EQ(ObjectBoxService::openApplicationIds(), QStringList{QStringLiteral("app1")});
    const QFileInfo dir(ObjectBoxService::storeDirectory(QStringLiteral("app1")));
    EXPECT_TRUE(dir.isDir());
    EXPECT_EQ(dir.fileName(), QStringLiteral("objectbox_app1"));
    EXPECT_EQ(dir.permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    EXPECT_EQ(ObjectBoxService::openStoreOf(QStringLiteral("app1"))->maxDbSizeInKb(), ObjectBoxService::kMaxDbSizeInKb);
}

TEST_F(ObjectBoxServiceTest, SchemaMismatchRebuildsTheStoreOtherFailuresKeepTheDirectory) {
    // A store written with a model whose last entity differs from ours.
    const QString mismatched = ObjectBoxService::storeDirectory(QStringLiteral("old"));
    {
        obstore::ModelDefinition model = getObjectBoxModel();
        model.info.lastEntity.uid += 1;
        QDir().mkpath(QFileInfo(mismatched).absolutePath());
        auto store = Store::open(mismatched, model);
        OBAudit audit;
        store->box<OBAudit>().put(audit);
        store->close();
    }
    const QString before = logText();
    auto store = open(QStringLiteral("old"));
    ASSERT_TRUE(store);
    EXPECT_EQ(store->box<OBAudit>().count(), 0);
    EXPECT_TRUE(logText().mid(before.size()).contains(QStringLiteral("ObjectBoxError: ")));

    // A damaged store file is not a schema mismatch: the error reaches the caller and the file stays.
    const QString damaged = ObjectBoxService::storeDirectory(QStringLiteral("damaged"));
    QDir().mkpath(damaged);
    QFile file(damaged + QStringLiteral("/data.mdb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(64 * 1024, 'x'));
    file.close();
    EXPECT_ANY_THROW(wait(ObjectBoxService::openObjectBoxStore(QStringLiteral("damaged"))));
    EXPECT_FALSE(ObjectBoxService::openStoreOf(QStringLiteral("damaged")));
    EXPECT_EQ(QFileInfo(damaged + QStringLiteral("/data.mdb")).size(), 64 * 1024);
}

TEST_F(ObjectBoxServiceTest, StoreLookupNeverOpens) {
    const QString before = logText();
    EXPECT_FALSE(wait(ObjectBoxService::getObjectBoxInstance())); // nothing selected: no log line
    EXPECT_EQ(logText(), before);
    EXPECT_FALSE(wait(ObjectBoxService::getObjectBoxInstance(QStringLiteral("never"))));
    EXPECT_TRUE(logText().contains(QStringLiteral("ObjectBox store instance not found for application never.")));
    EXPECT_TRUE(ObjectBoxService::openApplicationIds().isEmpty());

    open(QStringLiteral("sel"));
    ASSERT_TRUE(wait(appdb::AppDatabase().setSelectedApplicationContext(QStringLiteral("sel"), {}, {}, 2)));
    EXPECT_EQ(wait(ObjectBoxService::getObjectBoxInstance()), ObjectBoxService::openStoreOf(QStringLiteral("sel")));
}

TEST_F(ObjectBoxServiceTest, FullStoreRecoveryTable) {
    struct Case {
        const char* name;
        std::function<void()> failure;
        int failures; // how many runs of the write fail
        bool cleaned;
        bool written;
        bool toast;
        bool rethrown;
    };
    const Case cases[] = {
        {"full once", [] { throw obstore::DbFullException(QStringLiteral("test")); }, 1, true, true, false, false},
        {"code 10101 twice", [] { throw obstore::StorageException(10101, QStringLiteral("no space")); }, 2, true, false,
         true, false},
        {"text names DbFull", [] { throw std::runtime_error("MDB_MAP_FULL: DbFull"); }, 2, true, false, true, false},
        {"other error", [] { throw obstore::StoreException(QStringLiteral("disk error")); }, 1, false, false, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = open(QStringLiteral("full"));
        store->box<OBEntry>().removeAll();
        std::vector<OBEntry> seed{entryAged(QStringLiteral("old"), nowMs(), 31 * kDay),
                                  entryAged(QStringLiteral("young"), nowMs(), 29 * kDay)};
        store->box<OBEntry>().putMany(seed);
        notices_->toasts.clear();

        int runs = 0;
        auto write = [&] {
            if (runs++ < c.failures)
                c.failure();
            OBEntry fresh = entryAged(QStringLiteral("new"), nowMs(), 0);
            store->box<OBEntry>().put(fresh);
        };
        bool threw = false;
        try {
            wait(ObjectBoxService::putWithDbFullRecovery(store, write));
        } catch (...) {
            threw = true;
        }
        EXPECT_EQ(threw, c.rethrown);
        const QStringList ids = entryIds(*store);
        EXPECT_EQ(!ids.contains(QStringLiteral("old")), c.cleaned);
        EXPECT_TRUE(ids.contains(QStringLiteral("young")));
        EXPECT_EQ(ids.contains(QStringLiteral("new")), c.written);
        EXPECT_EQ(notices_->toasts.size(), c.toast ? 1 : 0);
        if (c.toast) {
            EXPECT_EQ(notices_->toasts.first(), std::make_pair(QStringLiteral("DeviceStorageIsFull"), 5000));
        }
    }
}

TEST_F(ObjectBoxServiceTest, ARealFullStoreFreesOldEntriesOrDropsTheWrite) {
    struct Case {
        const char* name;
        qint64 fillerAge; // age of the rows that fill the store
        bool written;
    };
    const Case cases[] = {{"old rows make room", 40 * kDay, true},
                          {"young rows stay, the write is dropped", kDay, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A small store of its own, filled until it refuses growth.
        auto store = Store::open(home_.path() + QStringLiteral("/small%1").arg(++n), getObjectBoxModel(), 256);
        const QString payload(2000, QLatin1Char('x'));
        int filled = 0;
        try {
            for (;; ++filled) {
                OBEntry entry = entryAged(QStringLiteral("fill%1").arg(filled), nowMs(), c.fillerAge);
                entry.data = payload;
                store->box<OBEntry>().put(entry);
            }
        } catch (const obstore::DbFullException&) {
        }
        ASSERT_GT(filled, 10);
        notices_->toasts.clear();
        auto write = [&] {
            OBEntry fresh = entryAged(QStringLiteral("new"), nowMs(), 0);
            fresh.data = payload;
            store->box<OBEntry>().put(fresh);
        };
        EXPECT_NO_THROW(wait(ObjectBoxService::putWithDbFullRecovery(store, write)));
        const QStringList ids = entryIds(*store);
        EXPECT_EQ(ids.contains(QStringLiteral("new")), c.written);
        EXPECT_EQ(ids.size(), c.written ? 1 : filled);
        EXPECT_EQ(notices_->toasts.size(), c.written ? 0 : 1);
        store->close();
    }
}

TEST_F(ObjectBoxServiceTest, CleanupRemovesEntriesWithEveryDependentRow) {
    auto store = open(QStringLiteral("deps"));
    std::vector<OBEntry> entries{entryAged(QStringLiteral("old1"), nowMs(), 40 * kDay),
                                 entryAged(QStringLiteral("old2"), nowMs(), 30 * kDay + 1),
                                 entryAged(QStringLiteral("edge"), nowMs(), 30 * kDay),
                                 entryAged(QStringLiteral("young"), nowMs(), kDay)};
    // A permission container with one user assignment and its role, and a temporary flag, on the first entry.
    OBEntryPermissionAssignment assignment;
    assignment.key = QStringLiteral("user");
    assignment.permissionRole.setTarget(OBEntryPermissionRole{});
    entries[0].metadata.target()->permissions.target()->users.add(assignment);
    entries[0].aggregatedUserTemporaryPermissions.target()->viewPassword.setTarget(OBExpireBool{});
    store->box<OBEntry>().putMany(entries);
    const auto counts = [&] {
        return std::vector<qint64>{store->box<OBEntry>().count(),
                                   store->box<OBEntryMetaData>().count(),
                                   store->box<OBAudit>().count(),
                                   store->box<OBEntryPermissions>().count(),
                                   store->box<OBEntryPermissionAssignment>().count(),
                                   store->box<OBEntryPermissionRole>().count(),
                                   store->box<OBEntryPermission>().count(),
                                   store->box<OBEntryTemporaryPermission>().count(),
                                   store->box<OBExpireBool>().count()};
    };
    EXPECT_EQ(counts(), (std::vector<qint64>{4, 4, 4, 4, 1, 1, 4, 4, 1}));
    ObjectBoxService::cleanExpiredEntries(*store);
    // Exactly 30 days old is not older than the cut-off.
    EXPECT_EQ(entryIds(*store), (QStringList{"edge", "young"}));
    EXPECT_EQ(counts(), (std::vector<qint64>{2, 2, 2, 2, 0, 0, 2, 2, 0}));
}

TEST_F(ObjectBoxServiceTest, ExpiryCutoffAtTheMillisecond) {
    struct Case {
        qint64 configured;
        qint64 ageMs;
        bool expired;
    };
    const Case cases[] = {
        {7, 7 * kDay, false},      {7, 7 * kDay + 1, true}, {0, 364 * kDay, false},
        {0, 365 * kDay + 1, true}, {1, kDay - 1, false},
    };
    for (const Case& c : cases) {
        const int days = ObjectBoxService::expirationDays(c.configured);
        EXPECT_EQ(ObjectBoxService::isExpired(QDateTime::fromMSecsSinceEpoch(nowMs() - c.ageMs), days), c.expired)
            << c.configured << " days, age " << c.ageMs;
    }
}

TEST_F(ObjectBoxServiceTest, ExpireAllMarksEntriesAndTreesOfDataSourceStoresOnly) {
    auto a = open(QStringLiteral("a"));
    auto b = open(QStringLiteral("b"));
    for (auto& store : {a, b}) {
        OBEntry entry = entryAged(QStringLiteral("e"), nowMs(), 0);
        store->box<OBEntry>().put(entry);
        OBPartialConnectionModelCollection tree;
        tree.offlineCreationDate = clock_.now();
        store->box<OBPartialConnectionModelCollection>().put(tree);
    }
    OBVault vault;
    vault.offlineEntriesLoaded = true;
    a->box<OBVault>().put(vault);
    wait(ObjectBoxService::putGlobalRecentEntry("e", "E", "a", "A", "PasswordVandry", "v", "V"));

    wait(ObjectBoxService::expireAllEntries());
    for (auto& store : {a, b}) {
        for (const OBEntry& e : store->box<OBEntry>().getAll())
            EXPECT_EQ(e.offlineCreationDate->toMSecsSinceEpoch(), 0);
        for (const auto& t : store->box<OBPartialConnectionModelCollection>().getAll())
            EXPECT_EQ(t.offlineCreationDate->toMSecsSinceEpoch(), 0);
    }
    EXPECT_EQ(a->box<OBVault>().getAll().front().offlineEntriesLoaded, true);
    EXPECT_EQ(wait(ObjectBoxService::getGlobalRecentEntries()).size(), 1);
    EXPECT_EQ(notices_->toasts.last().first, QStringLiteral("Offline cache successfully expired!"));

    // The count of offline vaults follows the selected data source.
    EXPECT_EQ(wait(ObjectBoxService::getOfflineVaultsCount()), 0);
    ASSERT_TRUE(wait(appdb::AppDatabase().setSelectedApplicationContext(QStringLiteral("a"), {}, {}, 2)));
    EXPECT_EQ(wait(ObjectBoxService::getOfflineVaultsCount()), 1);
    notices_->zorv = true;
    EXPECT_EQ(wait(ObjectBoxService::getOfflineVaultsCount()), 0);
}

TEST_F(ObjectBoxServiceTest, GlobalRecentEntries) {
    for (int i = 0; i < 21; ++i) {
        clock_.advance(std::chrono::milliseconds(10));
        const QString n = QString::number(i);
        wait(ObjectBoxService::putGlobalRecentEntry(n, QStringLiteral("E") + n, i % 2 ? "odd" : "even", "App", "Zorv",
                                                    "v", "V"));
    }
    auto global = wait(ObjectBoxService::getGlobalObjectBoxInstance());
    EXPECT_EQ(global->box<OBGlobalRecentEntry>().count(), 20); // the oldest, "0", went
    auto list = wait(ObjectBoxService::getGlobalRecentEntries());
    ASSERT_EQ(list.size(), 10);
    EXPECT_EQ(list.first().entryId, QStringLiteral("20"));
    EXPECT_EQ(list.last().entryId, QStringLiteral("11"));

    // Viewing again moves the entry to the top with its new names, without a second object.
    clock_.advance(std::chrono::milliseconds(10));
    wait(ObjectBoxService::putGlobalRecentEntry("5", "Renamed", "odd", "App", "ApplicationType.Zorv", "v2", "V2"));
    EXPECT_EQ(global->box<OBGlobalRecentEntry>().count(), 20);
    list = wait(ObjectBoxService::getGlobalRecentEntries());
    EXPECT_EQ(list.first().entryId, QStringLiteral("5"));
    EXPECT_EQ(list.first().entryName, QStringLiteral("Renamed"));
    EXPECT_EQ(list.first().vaultId, QStringLiteral("v2"));

    wait(ObjectBoxService::removeGlobalRecentEntriesForApplication("odd"));
    for (const auto& recent : global->box<OBGlobalRecentEntry>().getAll())
        EXPECT_EQ(recent.appId, QStringLiteral("even"));
    wait(ObjectBoxService::clearGlobalRecentEntries());
    EXPECT_TRUE(wait(ObjectBoxService::getGlobalRecentEntries()).isEmpty());
}

TEST_F(ObjectBoxServiceTest, WipesEmptyStoresAndKeepTheGlobalOne) {
    wait(ObjectBoxService::clearOfflineCacheForApp(QStringLiteral("none")));
    EXPECT_TRUE(notices_->toasts.isEmpty());
    wait(ObjectBoxService::cleanObjectBoxDatabase());
    ASSERT_EQ(notices_->toasts.size(), 1);
    EXPECT_EQ(notices_->toasts.first(), std::make_pair(QStringLiteral("TheOfflineCacheWasSuccessfullyCleared"), 3000));

    wait(ObjectBoxService::putGlobalRecentEntry("e", "E", "a", "A", "Zorv", "v", "V"));
    for (const char* id : {"a", "b"}) {
        auto store = open(QString::fromLatin1(id));
        OBEntry entry = entryAged(QStringLiteral("e"), nowMs(), 0);
        store->box<OBEntry>().put(entry);
        OBUserWebSettings other; // not among the emptied boxes: goes with the directory
        store->box<OBUserWebSettings>().put(other);
    }
    const auto oldA = ObjectBoxService::openStoreOf(QStringLiteral("a"));
    wait(ObjectBoxService::clearOfflineCacheForApp(QStringLiteral("a")));
    const auto newA = ObjectBoxService::openStoreOf(QStringLiteral("a"));
    EXPECT_NE(newA, oldA);
    EXPECT_TRUE(oldA->isClosed());
    EXPECT_EQ(newA->box<OBEntry>().count(), 0);
    EXPECT_EQ(newA->box<OBUserWebSettings>().count(), 0);
    EXPECT_EQ(ObjectBoxService::openStoreOf(QStringLiteral("b"))->box<OBEntry>().count(), 1);

    wait(ObjectBoxService::cleanObjectBoxDatabase());
    EXPECT_EQ(ObjectBoxService::openStoreOf(QStringLiteral("b"))->box<OBEntry>().count(), 0);
    EXPECT_EQ(ObjectBoxService::openApplicationIds(), (QStringList{"a", "b"}));
    EXPECT_EQ(wait(ObjectBoxService::getGlobalRecentEntries()).size(), 1);
    EXPECT_EQ(notices_->toasts.size(), 3);
}

TEST_F(ObjectBoxServiceTest, CloseAllForgetsEveryStore) {
    auto a = open(QStringLiteral("a"));
    auto global = wait(ObjectBoxService::getGlobalObjectBoxInstance());
    wait(ObjectBoxService::closeAll());
    EXPECT_TRUE(a->isClosed());
    EXPECT_TRUE(global->isClosed());
    EXPECT_TRUE(ObjectBoxService::openApplicationIds().isEmpty());
    EXPECT_FALSE(wait(ObjectBoxService::getObjectBoxInstance(QStringLiteral("a"))));
    auto reopened = wait(ObjectBoxService::getGlobalObjectBoxInstance());
    ASSERT_TRUE(reopened);
    EXPECT_FALSE(reopened->isClosed());
    // The directory is free again, so the data-source store opens once more.
    EXPECT_TRUE(open(QStringLiteral("a")));
}

TEST_F(ObjectBoxServiceTest, CacheReadinessTests) {
    appdb::ZorvApplication server;
    server.id = QStringLiteral("z");
    appdb::BusinessApplication cloud;
    cloud.id = QStringLiteral("c");
    cloud.userId = QStringLiteral("cu");
    EXPECT_FALSE(wait(LocalDatabaseService::isZorvCacheReady(server))); // no user id
    EXPECT_FALSE(wait(LocalDatabaseService::isZorvCacheReady(std::nullopt)));
    server.userID = QStringLiteral("zu");
    EXPECT_EQ(LocalDatabaseService::countVaultsForApp(QStringLiteral("z"), true), 0); // not open

    wait(LocalDatabaseService::openBusinessInstance(std::nullopt));
    EXPECT_TRUE(ObjectBoxService::openApplicationIds().isEmpty());
    wait(LocalDatabaseService::openBusinessInstance(QStringLiteral("z")));
    wait(LocalDatabaseService::openBusinessInstance(QStringLiteral("c")));
    auto zs = ObjectBoxService::openStoreOf(QStringLiteral("z"));
    auto cs = ObjectBoxService::openStoreOf(QStringLiteral("c"));

    // Server: account information, user entity and one vault, added one by one.
    OBZorvAccountInfoEntity info;
    info.userId = QStringLiteral("zu");
    zs->box<OBZorvAccountInfoEntity>().put(info);
    EXPECT_FALSE(wait(LocalDatabaseService::isZorvCacheReady(server)));
    OBUserEntity user;
    user.userId = QStringLiteral("zu");
    zs->box<OBUserEntity>().put(user);
    EXPECT_FALSE(wait(LocalDatabaseService::isZorvCacheReady(server)));
    OBZorvVault zvault;
    zs->box<OBZorvVault>().put(zvault);
    EXPECT_TRUE(wait(LocalDatabaseService::isZorvCacheReady(server)));

    // Cloud: a user who may not work offline is not enough, nor are user and settings without a vault.
    OBAuthenticatedUser cloudUser;
    cloudUser.userId = QStringLiteral("cu");
    cloudUser.canAccessOffline = false;
    const qint64 userRow = cs->box<OBAuthenticatedUser>().put(cloudUser);
    OBSystemSettings settings;
    cs->box<OBSystemSettings>().put(settings);
    OBVault vault;
    cs->box<OBVault>().put(vault);
    EXPECT_FALSE(wait(LocalDatabaseService::isVandryCacheReady(cloud)));
    cloudUser.id = userRow;
    cloudUser.canAccessOffline = true;
    cs->box<OBAuthenticatedUser>().put(cloudUser);
    EXPECT_TRUE(wait(LocalDatabaseService::isVandryCacheReady(cloud)));
    cs->box<OBVault>().removeAll();
    EXPECT_FALSE(wait(LocalDatabaseService::isVandryCacheReady(cloud)));
    EXPECT_EQ(LocalDatabaseService::countVaultsForApp(QStringLiteral("z"), true), 1);
}

} // namespace
} // namespace strovane::test
