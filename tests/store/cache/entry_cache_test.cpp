#include "cache_fixture.h"

#include "store/cache/cloud_from.h"
#include "store/cache/entry_cache.h"

namespace strovane::test {
namespace {

constexpr qint64 kDay = 86400000;

class EntryCacheTest : public CacheFixture {
protected:
    void putCloudVault(const QString& vaultId) {
        OBVault vault;
        vault.vaultId = vaultId;
        store_->box<OBVault>().put(vault);
    }
    bool vaultLoaded(const QString& vaultId) {
        return store_->box<OBVault>()
            .query(OBVault_::vaultId.equals(vaultId))
            .build()
            .findFirst()
            ->offlineEntriesLoaded;
    }
    // Writes a row cached `ageMs` before now.
    void putAged(const QString& vaultId, const QString& id, qint64 ageMs) {
        biz::Entry e = entry(id);
        e.vaultId = vaultId;
        e.offlineCreationDate = biz::fromQDateTime(QDateTime::fromMSecsSinceEpoch(nowMs() - ageMs));
        OBEntry row = cache::obEntryFrom(e);
        store_->box<OBEntry>().put(row);
    }
    void cacheSystemSettings(std::optional<qint64> expirationDays) {
        biz::SystemSettings s;
        if (expirationDays) {
            biz::OfflineSettings offline;
            offline.expirationDays = *expirationDays;
            s.offlineSettings = offline;
        }
        OBSystemSettings row = cache::obSystemSettingsFrom(s);
        if (!expirationDays)
            row.offlineSettings.setTargetId(0);
        store_->box<OBSystemSettings>().put(row);
    }
    QStringList readIds(const QString& vaultId) {
        QStringList ids;
        for (const biz::Entry& e : wait(EntryCache::getEntriesFromVaultId(vaultId, std::nullopt, std::nullopt)))
            ids.append(e.id.value_or(QString()));
        ids.sort();
        return ids;
    }
};

TEST_F(EntryCacheTest, WritingAVaultTwiceLeavesOnlyTheSecondSetAndNoOrphanRows) {
    putCloudVault(QStringLiteral("v1"));
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"a", "b", "c"})));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), (QStringList{"a", "b", "c"}));
    EXPECT_TRUE(vaultLoaded(QStringLiteral("v1")));
    EXPECT_EQ(cacheNotices_->loadedChanges, QStringList{"v1:true"});

    QList<std::optional<biz::Entry>> second = entries({"c", "d"});
    second.insert(1, std::nullopt); // null items are skipped
    wait(EntryCache::putEntries(QStringLiteral("v1"), second));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), (QStringList{"c", "d"}));
    expectDependentsOf(2);
}

TEST_F(EntryCacheTest, EntryMovedToAnotherVaultTakesItsDependentsAlong) {
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"a", "b"})));
    wait(EntryCache::putEntries(QStringLiteral("v2"), entries({"a"})));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"b"});
    EXPECT_EQ(cachedIds(QStringLiteral("v2")), QStringList{"a"});
    expectDependentsOf(2);
}

TEST_F(EntryCacheTest, EmptyNullAndOfflineWrites) {
    putCloudVault(QStringLiteral("v1"));
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"a"})));
    cacheNotices_->loadedChanges.clear();

    // An empty list empties the vault and leaves its flag.
    wait(EntryCache::putEntries(QStringLiteral("v1"), {}));
    EXPECT_TRUE(cachedIds(QStringLiteral("v1")).isEmpty());
    EXPECT_TRUE(vaultLoaded(QStringLiteral("v1")));
    EXPECT_TRUE(cacheNotices_->loadedChanges.isEmpty());
    expectDependentsOf(0);

    // A null vault id removes nothing and stores under the empty id.
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"keep"})));
    wait(EntryCache::putEntries(std::nullopt, entries({"loose"})));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"keep"});
    EXPECT_EQ(cachedIds(QString()), QStringList{"loose"});

    // Offline nothing changes, not even the given entries.
    cacheNotices_->offline = true;
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"x"})));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"keep"});
}

TEST_F(EntryCacheTest, ServerDataIsEncryptedAtRestAndDecryptedOnRead) {
    cacheNotices_->zorv = true;
    appdb::ZorvApplication server;
    server.id = QStringLiteral("app1");
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"a"}), std::nullopt, server));
    const OBEntry row = *store_->box<OBEntry>().getAll().begin();
    EXPECT_FALSE(row.data.contains(QStringLiteral("data of a")));
    EXPECT_FALSE(row.data.isEmpty());
    const QList<biz::Entry> read = wait(EntryCache::getEntriesFromVaultId(QStringLiteral("v1"), std::nullopt, server));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].data, "data of a");
    EXPECT_EQ(wait(EntryCache::getEntryFromId(QStringLiteral("a"), std::nullopt))->data, "data of a");

    // Without the key nothing is written, and reads give no data.
    cacheNotices_->zorvKey = std::nullopt;
    wait(EntryCache::putEntries(QStringLiteral("v1"), entries({"b"}), std::nullopt, server));
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"a"});
    EXPECT_FALSE(wait(EntryCache::getEntriesFromVaultId(QStringLiteral("v1"), std::nullopt, server))[0].data);
    EXPECT_EQ(wait(EntryCache::getEntryFromId(QStringLiteral("a"), std::nullopt))->data, "");
}

TEST_F(EntryCacheTest, SingleEntryWritesFollowTheUsersOfflineRight) {
    struct Case {
        const char* name;
        bool zorv;
        bool canAccessOffline;
        std::optional<qint64> offlineMode;
        bool written;
    };
    const Case cases[] = {
        {"cloud user may", false, true, 3, true},
        {"cloud user may not", false, false, 3, false},
        {"server mode 3", true, false, 3, true},
        {"server mode 0", true, true, 0, false},
        {"server user without custom security", true, true, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_->write([&] { ObjectBoxService::clearStoreContentsTx(*store_); });
        cacheNotices_->zorv = c.zorv;
        cacheNotices_->canAccessOffline = c.canAccessOffline;
        cacheNotices_->offlineMode = c.offlineMode;
        wait(EntryCache::putEntry(QStringLiteral("v1"), entry(QStringLiteral("a"))));
        wait(EntryCache::putEntry(QStringLiteral("v1"), entry(QStringLiteral("a"))));
        EXPECT_EQ(cachedIds(QStringLiteral("v1")), c.written ? QStringList{"a"} : QStringList());
        expectDependentsOf(c.written ? 1 : 0);
    }
}

TEST_F(EntryCacheTest, RemovalsByIdAndWithDescendants) {
    QList<std::optional<biz::Entry>> tree = {entry("folder"), entry("child", {}, QStringLiteral("folder")),
                                             entry("grandchild", {}, QStringLiteral("child")), entry("other")};
    wait(EntryCache::putEntries(QStringLiteral("v1"), tree));
    biz::Entry nameless;
    EXPECT_FALSE(wait(EntryCache::deleteEntryById(nameless)));
    biz::Entry missing = entry(QStringLiteral("missing"));
    missing.vaultId = QStringLiteral("v1");
    EXPECT_FALSE(wait(EntryCache::deleteEntryById(missing)));
    biz::Entry other = entry(QStringLiteral("other"));
    other.vaultId = QStringLiteral("v1");
    EXPECT_TRUE(wait(EntryCache::deleteEntryById(other)));

    wait(
        EntryCache::deleteEntriesAndChildren(QStringLiteral("v1"), {QStringLiteral("folder")}, QStringLiteral("app1")));
    EXPECT_TRUE(cachedIds(QStringLiteral("v1")).isEmpty());
    expectDependentsOf(0);
}

TEST_F(EntryCacheTest, VaultReadsRemoveExpiredEntriesAtTheMillisecondBoundary) {
    putCloudVault(QStringLiteral("v1"));
    cacheSystemSettings(2);
    putAged(QStringLiteral("v1"), QStringLiteral("edge"), 2 * kDay);
    putAged(QStringLiteral("v1"), QStringLiteral("past"), 2 * kDay + 1);
    EXPECT_EQ(readIds(QStringLiteral("v1")), QStringList{"edge"});
    EXPECT_EQ(cachedIds(QStringLiteral("v1")), QStringList{"edge"});
    EXPECT_TRUE(cacheNotices_->warnings.isEmpty()); // reachable: the flag changes silently
    EXPECT_EQ(cacheNotices_->loadedChanges, QStringList{"v1:false"});
    expectDependentsOf(1, 1);
}

TEST_F(EntryCacheTest, AllowedAgeComesFromTheCachedSettings) {
    struct Case {
        const char* name;
        std::optional<std::optional<qint64>> settings; // none: no settings; inner none: without offline settings
        qint64 ageDays;
        bool keptByVaultRead;
    };
    const Case cases[] = {
        {"no settings, 6 days", std::nullopt, 6, true},
        {"no settings, 8 days", std::nullopt, 8, false},
        {"without offline settings", std::optional<qint64>(std::nullopt), 8, false},
        {"0 means a year, 300 days", std::optional<qint64>(0), 300, true},
        {"0 means a year, 400 days", std::optional<qint64>(0), 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store_->write([&] { ObjectBoxService::clearStoreContentsTx(*store_); });
        if (c.settings)
            cacheSystemSettings(*c.settings);
        putAged(QStringLiteral("v1"), QStringLiteral("e"), c.ageDays * kDay);
        EXPECT_EQ(readIds(QStringLiteral("v1")), c.keptByVaultRead ? QStringList{"e"} : QStringList());
    }
}

TEST_F(EntryCacheTest, WholeStoreReadSkipsExpiryWithoutSettingsAndWarnsOffline) {
    putAged(QStringLiteral("v1"), QStringLiteral("old"), 40 * kDay);
    auto all = wait(EntryCache::getAllEntries());
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 1);

    cacheSystemSettings(30);
    cacheNotices_->offline = true;
    all = wait(EntryCache::getAllEntries());
    EXPECT_TRUE(all->isEmpty());
    EXPECT_EQ(cacheNotices_->warnings, QStringList{"lblWarning/NotiticationExpiredOffline"});
    expectDependentsOf(0, 1);
}

TEST_F(EntryCacheTest, EntryWithoutAuditCannotBeCached) {
    biz::Entry broken = entry(QStringLiteral("a"));
    broken.audit = std::nullopt;
    EXPECT_THROW(wait(EntryCache::putEntries(QStringLiteral("v1"), {broken})), cache::IncompleteEntryError);
    EXPECT_EQ(count<OBEntry>(), 0);
}

} // namespace
} // namespace strovane::test
