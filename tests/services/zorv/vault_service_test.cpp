// Vault lists, favourites and unlocking a vault online and offline.

#include "services/zorv/vault_service.h"
#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_local_crypto.h"

namespace strovane::test {
namespace {

using zorv::VaultService;
using zorv::ZorvLocalCrypto;
using zorv::ZorvVault;
using Fault = FakeZorvServer::Fault;

const QString kFinance = "6a8b0c2d-4e6f-4a1b-9c3d-5e7f9a1b3c5d";

class VaultServiceTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        ZorvLocalCrypto::setKeySourceForTesting(
            [] { return std::optional<QString>(QString(QByteArray(32, '\x2a').toBase64())); });
        app = signIn();
    }
    void TearDown() override {
        ZorvLocalCrypto::setKeySourceForTesting({});
        ZorvServiceFixture::TearDown();
    }
    static ZorvVault vault(const QString& name, qint64 priority, bool isPrivate = false) {
        ZorvVault v;
        v.name = name;
        v.id = name;
        v.sortPriority = priority;
        v.isPrivate = isPrivate;
        return v;
    }
    appdb::ZorvApplication app;
    VaultService service;
};

TEST_F(VaultServiceTest, ListsSendTheirQuerySetsInOrder) {
    EXPECT_EQ(wait(service.getVaultsByApplication(app)).size(), 4);
    wait(service.getRequestableVaults(app));
    wait(service.getVaultsForPermission(app));
    const auto sent = server.requestsTo("/api/security/repositories");
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].query, "includeMyVaults=true&includePrivateVault=true&includePublicSharedVaults=false&"
                             "includePublicPamVaults=false&includeGlobalVault=true&includePamVaults=true&"
                             "includeInfrastructureVault=false");
    EXPECT_EQ(sent[1].queryValues("includePublicSharedVaults"), QStringList{"true"});
    EXPECT_EQ(sent[1].queryValues("includeMyVaults"), QStringList{"false"});
    EXPECT_EQ(sent[2].queryValues("permission"), QStringList{"306"});
    EXPECT_EQ(sent[2].queryValues("includeGlobalVault"), QStringList{"false"});
    EXPECT_EQ(sent[0].header("accept"), "application/json, text/plain, */*");
}

TEST_F(VaultServiceTest, ListsMarkThePamMergeByServerVersionAndFallBackToIdString) {
    server.vaults = QJsonArray{QJsonObject{{"idString", "abc"}, {"name", "PAM"}}};
    appdb::ZorvApplication newer = app;
    newer.serverVersion = "2026.3.0.0";
    appdb::ZorvApplication older = app;
    older.serverVersion = "2026.2.0.0";
    const auto merged = wait(service.getVaultsByApplication(newer));
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged[0].id, "abc");
    EXPECT_TRUE(merged[0].pamVaultsMergeSupported);
    ZORVHttpRequests::resetForTesting();
    EXPECT_FALSE(wait(service.getRequestableVaults(older)).value(0).pamVaultsMergeSupported);
}

TEST_F(VaultServiceTest, ListsAreEmptyOnEveryFailure) {
    for (Fault fault : {Fault{Fault::Kind::status, 504, {}}, Fault{Fault::Kind::resultZero, 200, {}},
                        Fault{Fault::Kind::html, 200, {}}}) {
        server.setFault("GET", "/api/security/repositories", fault);
        EXPECT_TRUE(wait(service.getVaultsByApplication(app)).isEmpty());
    }
    server.clearFaults();
    server.vaults = QJsonArray{QJsonObject{{"id", "ok"}}, QJsonObject{{"sortPriority", "high"}}};
    EXPECT_TRUE(wait(service.getVaultsForPermission(app)).isEmpty());
}

TEST_F(VaultServiceTest, DropdownRowsLabelThePrivateVaultByItsKeyAndCarryTheVault) {
    server.vaults = QJsonArray{QJsonObject{{"id", "s"}, {"name", "Shared"}},
                               QJsonObject{{"id", "p"}, {"name", "Mine"}, {"isPrivate", true}}};
    const auto items = wait(service.getVaultDropdownItemsForPermission(app));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, "lblPrivateVault");
    EXPECT_EQ(items[0].value, "p");
    EXPECT_EQ(items[0].data.toObject().value("name").toString(), "Mine");
    EXPECT_EQ(items[1].name, "Shared");
    EXPECT_EQ(items[1].value, "s");
    server.setFault("GET", "/api/security/repositories", FakeZorvServer::Fault{});
    EXPECT_TRUE(wait(service.getVaultDropdownItemsForPermission(app)).isEmpty());
}

TEST_F(VaultServiceTest, SortingPutsPrivateFirstThenPriorityThenNameIgnoringCase) {
    const auto sorted =
        VaultService::getSortedVaults({vault("A", 0), vault("P", 0, true), vault("B", 5), vault("c", 0)});
    QStringList names;
    for (const auto& v : sorted) {
        names.append(v.name);
    }
    EXPECT_EQ(names, (QStringList{"P", "B", "A", "c"}));
}

TEST_F(VaultServiceTest, FavouritesAreReadAddedAndRemoved) {
    EXPECT_TRUE(wait(service.getFavorites()).isEmpty());
    EXPECT_TRUE(wait(service.addFavoriteVault(kFinance)));
    EXPECT_EQ(wait(service.getFavorites()), QStringList{kFinance});
    EXPECT_TRUE(wait(service.removeFavoriteVault(kFinance)));
    EXPECT_TRUE(wait(service.getFavorites()).isEmpty());
    server.setFault("PUT", "/api/connections/favorite-repositories/" + kFinance,
                    Fault{Fault::Kind::resultZero, 200, {}});
    EXPECT_FALSE(wait(service.addFavoriteVault(kFinance)));
}

TEST_F(VaultServiceTest, FavouritesAfterAnUnrenewableSessionAreEmptyWithOneLine) {
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    EXPECT_TRUE(wait(service.getFavorites()).isEmpty());
    EXPECT_EQ(log.count("getFavorites: ZORV re-auth required, treating as no favorites"), 1);
}

TEST_F(VaultServiceTest, UnlockOnlineCachesThePasswordEncryptedAndUnlocksOfflineAfterwards) {
    ZorvVault cached;
    cached.id = kFinance;
    cache->vaults.insert(kFinance, cached);
    EXPECT_FALSE(wait(service.login(kFinance, "wrong")));
    EXPECT_FALSE(cache->vaults.value(kFinance).masterPassword);
    ASSERT_TRUE(wait(service.login(kFinance, "Fjord-Ledger-9")));
    EXPECT_EQ(server.requestsTo("/api/security/repositories/" + kFinance + "/login").last().body, "\"Fjord-Ledger-9\"");
    const auto stored = cache->vaults.value(kFinance).masterPassword;
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->contains("Fjord"));

    env->cacheReads = true;
    const int before = server.count();
    EXPECT_TRUE(wait(service.login(kFinance, "Fjord-Ledger-9")));
    EXPECT_FALSE(wait(service.login(kFinance, "fjord-ledger-9")));
    EXPECT_FALSE(wait(service.login("not-cached", "Fjord-Ledger-9")));
    EXPECT_EQ(server.count(), before);
}

TEST_F(VaultServiceTest, OfflineCheckKeepsEveryCharacterOfThePassword) {
    // Passwords that agree in the low eight bits of each character must not unlock each other.
    const QString password = QString::fromUtf8("Ключ-ŁódźĀ");
    const QString lookalike = QString(password).replace(QChar(0x0141), QLatin1Char('A')); // U+0141 ends in 0x41
    ASSERT_NE(lookalike, password);
    const QString cipher = ZorvLocalCrypto::encryptEntryData(password);
    ASSERT_FALSE(cipher.isEmpty());
    EXPECT_TRUE(ZorvLocalCrypto::verifyCachedMasterPassword(password, cipher));
    EXPECT_FALSE(ZorvLocalCrypto::verifyCachedMasterPassword(lookalike, cipher));
    EXPECT_FALSE(ZorvLocalCrypto::verifyCachedMasterPassword(password, QString()));
    ZorvLocalCrypto::setKeySourceForTesting([] { return std::optional<QString>(); });
    EXPECT_TRUE(ZorvLocalCrypto::encryptEntryData(password).isEmpty());
    EXPECT_FALSE(ZorvLocalCrypto::verifyCachedMasterPassword(password, cipher));
}

TEST_F(VaultServiceTest, AnUnlockedVaultThatIsNotCachedKeepsNothing) {
    EXPECT_TRUE(wait(service.login(kFinance, "Fjord-Ledger-9")));
    EXPECT_TRUE(cache->vaults.isEmpty());
}

} // namespace
} // namespace strovane::test
