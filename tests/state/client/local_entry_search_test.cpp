#include "../../store/cache/cache_fixture.h"

#include "core/secure_storage/strovane_secure_storage.h"
#include "services/app/app_utils.h"
#include "state/client/local_entry_search.h"
#include "store/cache/entry_cache.h"
#include "store/cache/local_search.h"

namespace strovane::test {
namespace {

// Decrypts every entry but those named in `broken`, and remembers the key it was given.
class RecordingDecryption : public CloudEntryDecryption {
public:
    std::shared_ptr<biz::DecryptedEntry> buildEntryWithDecryptedData(const biz::Entry& entry,
                                                                     const QByteArray& key) override {
        keys.append(key);
        if (broken.contains(entry.id.value_or(QString())))
            return nullptr;
        auto decrypted = std::make_shared<biz::DecryptedEntry>();
        static_cast<biz::Entry&>(*decrypted) = entry;
        return decrypted;
    }
    QStringList broken;
    QList<QByteArray> keys;
};

// The signed-in cloud user, without asking anyone.
class FixedUsers : public CloudUserService {
public:
    QCoro::Task<SharedAuthenticatedUser> getCurrentUser(std::optional<QString>, bool,
                                                        std::optional<BusinessApplicationInfo>) override {
        SharedAuthenticatedUser copy = user;
        co_return copy;
    }
    QCoro::Task<QList<SharedUser>> getAll() override { co_return QList<SharedUser>(); }
    QCoro::Task<QList<biz::UserHistory>> getUserHistory() override { co_return QList<biz::UserHistory>(); }
    void setRememberedCurrentUser(SharedAuthenticatedUser) override {}
    SharedAuthenticatedUser user = std::make_shared<biz::AuthenticatedUser>();
};

class LocalEntrySearchTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        cloud_.id = QStringLiteral("app1");
        cloud_.name = QStringLiteral("Acme");
        cloud_.url = QStringLiteral("https://acme.example");
        server_.id = QStringLiteral("app1");
        server_.serverName = QStringLiteral("Zorv HQ");
        server_.serverUrl = QStringLiteral("https://zorv.example");
    }
    QStringList names(const QList<CustomEntry>& results) {
        QStringList out;
        for (const CustomEntry& r : results)
            out.append(r.entry->metadata->name.value_or(QString()) + '@' + r.vault.name);
        return out;
    }

    appdb::BusinessApplication cloud_;
    appdb::ZorvApplication server_;
};

TEST_F(LocalEntrySearchTest, CloudHitsAreDecryptedWithTheOrganisationKeyAndWrappedForLists) {
    OBVault vault;
    vault.vaultId = QStringLiteral("v1");
    vault.name = QStringLiteral("Ops");
    store_->box<OBVault>().put(vault);
    wait(EntryCache::putEntries(QStringLiteral("v1"),
                                {entry("a", QStringLiteral("Router")), entry("b", QStringLiteral("Router spare"))},
                                cloud_));
    RecordingDecryption decryption;
    decryption.broken = {QStringLiteral("b")};

    // Nothing matched: the key is not needed, so its absence does not matter.
    EXPECT_TRUE(
        wait(LocalEntrySearch::getAllEntriesForAppAndKeyword(cloud_, QStringLiteral("printer"), decryption)).isEmpty());
    // A match without a key fails the search.
    EXPECT_THROW(wait(LocalEntrySearch::getAllEntriesForAppAndKeyword(cloud_, QStringLiteral("router"), decryption)),
                 MissingBusinessContextException);

    const QByteArray key(32, 'o');
    StrovaneSecureStorage().write(QStringLiteral("company-key-app1"), QString::fromLatin1(key.toBase64()));
    const QList<CustomEntry> results =
        wait(LocalEntrySearch::getAllEntriesForAppAndKeyword(cloud_, QStringLiteral("router"), decryption));
    EXPECT_EQ(names(results), QStringList{"Router@Ops"}); // the entry that does not decrypt is left out
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(decryption.keys.last(), key);
    const CustomEntry& hit = results.front();
    EXPECT_EQ(hit.applicationName, "Acme");
    EXPECT_EQ(hit.applicationId, "app1");
    EXPECT_EQ(hit.applicationUrl, "https://acme.example");
    EXPECT_EQ(hit.applicationType, ApplicationType::Cloud);
    EXPECT_EQ(hit.source, EntrySource::Locale);
    EXPECT_TRUE(std::dynamic_pointer_cast<ResolvedDecryptedEntry>(hit.entry));
}

TEST_F(LocalEntrySearchTest, ServerHitsNameTheServerAndCarryDecryptedData) {
    cacheNotices_->zorv = true;
    OBZorvVault vault;
    vault.vaultId = QStringLiteral("v1");
    vault.name = QStringLiteral("Infra");
    vault.idString = QStringLiteral("v1");
    store_->box<OBZorvVault>().put(vault);
    wait(EntryCache::putEntries(QStringLiteral("v1"), {entry("a", QStringLiteral("Web server"))}, std::nullopt,
                                server_));
    const QList<CustomEntry> results =
        wait(LocalEntrySearch::getAllEntriesForAppAndKeyword(server_, QStringLiteral("web")));
    EXPECT_EQ(names(results), QStringList{"Web server@Infra"});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].applicationName, "Zorv HQ");
    EXPECT_EQ(results[0].applicationUrl, "https://zorv.example");
    EXPECT_EQ(results[0].applicationType, ApplicationType::Zorv);
    EXPECT_EQ(results[0].vault.id, "v1");
    EXPECT_EQ(results[0].entry->data, "data of a");
}

TEST_F(LocalEntrySearchTest, QuickAccessGroupsCloudHitsPerVaultOnTheGlobalSearchModel) {
    for (const char* id : {"v1", "v2"}) {
        OBVault vault;
        vault.vaultId = QString::fromLatin1(id);
        vault.name = QString::fromLatin1(id);
        store_->box<OBVault>().put(vault);
    }
    wait(EntryCache::putEntries(QStringLiteral("v1"),
                                {entry("a", QStringLiteral("Router")), entry("b", QStringLiteral("Router spare"))},
                                cloud_));
    wait(EntryCache::putEntries(QStringLiteral("v2"), {entry("c", QStringLiteral("Edge router"))}, cloud_));
    StrovaneSecureStorage().write(QStringLiteral("company-key-app1"),
                                  QString::fromLatin1(QByteArray(32, 'o').toBase64()));
    cloud_.userFullName = QStringLiteral("Ada");
    GlobalSearchModel model;
    FixedUsers users;
    const SearchEntityList results = wait(
        LocalEntrySearch::getAllQuickAccessEntriesForAppAndKeyword(cloud_, QStringLiteral("router"), model, users));
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0]->compositeKey(), "app1:v1");
    EXPECT_EQ(results[0]->entries->size(), 2);
    EXPECT_EQ(results[1]->compositeKey(), "app1:v2");
    EXPECT_EQ(results[0]->source, GlobalSearchEntitySource::Locale);
    EXPECT_EQ(results[0]->application->connectedUserDisplay, "Ada");
    EXPECT_EQ(results[0]->application->applicationType, appdb::LightApplicationType::PasswordVandry);
    EXPECT_EQ(results[0]->user, users.user);
    // The model keeps one unit per vault too, holding the hits.
    ASSERT_EQ(model.searchEntities.size(), 2);
    EXPECT_EQ(model.searchEntities[0]->entries->size(), 2);
}

} // namespace
} // namespace strovane::test
