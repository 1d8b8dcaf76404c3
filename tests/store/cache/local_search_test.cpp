#include "cache_fixture.h"

#include "store/cache/cloud_from.h"
#include "store/cache/entry_cache.h"
#include "store/cache/local_search.h"

namespace strovane::test {
namespace {

constexpr qint64 kDay = 86400000;

class LocalSearchTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        cloud_.id = QStringLiteral("app1");
        server_.id = QStringLiteral("app1");
    }
    void cacheCloudVault(const QString& id) {
        OBVault v;
        v.vaultId = id;
        v.name = id;
        store_->box<OBVault>().put(v);
    }
    void cacheZorvVault(const QString& id, const QString& name, const QString& idString) {
        OBZorvVault v;
        v.vaultId = id;
        v.name = name;
        v.idString = idString;
        store_->box<OBZorvVault>().put(v);
    }
    QStringList cloudNames(const QString& keyword) {
        QStringList names;
        for (const LocalSearchHit& hit : wait(LocalSearch::findCloudEntries(cloud_, keyword)))
            names.append(hit.entry.metadata->name.value_or(QString()));
        return names;
    }
    QStringList zorvNames(const QString& keyword) {
        QStringList names;
        for (const LocalSearchHit& hit : wait(LocalSearch::findZorvEntries(server_, keyword)))
            names.append(hit.entry.metadata->name.value_or(QString()) + '@' + hit.vaultName);
        return names;
    }

    appdb::BusinessApplication cloud_;
    appdb::ZorvApplication server_;
};

TEST_F(LocalSearchTest, CloudKeywordsAreTrimmedAndMatchAnyCaseAndAccent) {
    cacheCloudVault(QStringLiteral("v1"));
    wait(EntryCache::putEntries(QStringLiteral("v1"),
                                {entry("a", QStringLiteral("Café Router")), entry("b", QStringLiteral("Mail server"))},
                                cloud_));
    wait(EntryCache::putEntries(QStringLiteral("gone"), {entry("c", QStringLiteral("Cafe in a lost vault"))}, cloud_));
    struct Case {
        const char* keyword;
        QStringList names;
    };
    const Case cases[] = {
        {"cafe", {"Café Router"}},
        {"CAFÉ ", {"Café Router"}},
        {"  server", {"Mail server"}},
        {"r", {"Café Router", "Mail server"}},
        {"printer", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cloudNames(QString::fromUtf8(c.keyword)), c.names) << c.keyword;
}

TEST_F(LocalSearchTest, ServerKeywordsKeepTheirBlanksAndSkipTheSystemVault) {
    cacheNotices_->zorv = true;
    cacheZorvVault(QStringLiteral("v1"), QString(), QStringLiteral("v1"));
    cacheZorvVault(QStringLiteral("sys"), QStringLiteral("System"), QString::fromLatin1(LocalSearch::kSystemVaultId));
    wait(EntryCache::putEntries(QStringLiteral("v1"), {entry("a", QStringLiteral("Web server"))}, std::nullopt,
                                server_));
    wait(EntryCache::putEntries(QStringLiteral("sys"), {entry("b", QStringLiteral("System server"))}, std::nullopt,
                                server_));
    EXPECT_EQ(zorvNames(QStringLiteral("server")), QStringList{"Web server@lblPrivateVault"});
    EXPECT_TRUE(zorvNames(QStringLiteral("server ")).isEmpty());
    EXPECT_EQ(zorvNames(QStringLiteral("web ")), QStringList{"Web server@lblPrivateVault"});
    const auto hits = wait(LocalSearch::findZorvEntries(server_, QStringLiteral("web")));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].entry.data, "data of a"); // decrypted
}

TEST_F(LocalSearchTest, ExpiredEntriesAreSkippedOnlyWithCachedSettings) {
    cacheCloudVault(QStringLiteral("v1"));
    wait(EntryCache::putEntries(QStringLiteral("v1"), {entry("a", QStringLiteral("Old router"))}, cloud_));
    clock_.advance(std::chrono::milliseconds(400 * kDay));
    EXPECT_EQ(cloudNames(QStringLiteral("router")), QStringList{"Old router"});
    biz::SystemSettings settings;
    OBSystemSettings row = cache::obSystemSettingsFrom(settings);
    store_->box<OBSystemSettings>().put(row);
    EXPECT_TRUE(cloudNames(QStringLiteral("router")).isEmpty());
    EXPECT_EQ(count<OBEntry>(), 1); // skipped, not removed
}

} // namespace
} // namespace strovane::test
