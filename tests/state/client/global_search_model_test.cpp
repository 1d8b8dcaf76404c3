#include "state/client/global_search_model.h"
#include "support/json_keys.h"
#include "support/wait.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane {
namespace {

std::shared_ptr<biz::Vault> cloudVault(const QString& id) {
    auto vault = std::make_shared<biz::Vault>();
    vault->id = id;
    vault->name = QStringLiteral("vault ") + id;
    return vault;
}

std::shared_ptr<zorv::ZorvVault> serverVault(std::optional<QString> id, const QString& idString = {}) {
    auto vault = std::make_shared<zorv::ZorvVault>();
    vault->id = std::move(id);
    vault->idString = idString;
    return vault;
}

appdb::LightApplication app(std::optional<QString> id) {
    appdb::LightApplication application;
    application.applicationId = std::move(id);
    return application;
}

SharedEntry entry(const QString& id, const QString& data = {}) {
    auto e = std::make_shared<biz::Entry>();
    e->id = id;
    e->data = data;
    return e;
}

SharedDecryptedEntry decrypted(const QString& id, const QString& data = {}) {
    auto e = std::make_shared<biz::DecryptedEntry>();
    e->id = id;
    e->data = data;
    return e;
}

QStringList ids(const QList<SharedEntry>& list) {
    QStringList out;
    for (const SharedEntry& e : list)
        out << e->id.value_or(QString()) + e->data.value_or(QString());
    return out;
}

QStringList ids(const std::optional<QList<SharedDecryptedEntry>>& list) {
    QStringList out;
    for (const SharedDecryptedEntry& e : list.value_or(QList<SharedDecryptedEntry>()))
        out << e->id.value_or(QString()) + e->data.value_or(QString());
    return out;
}

TEST(GlobalSearchEntityKey, JoinsApplicationAndVaultIdentifiers) {
    struct Case {
        const char* name;
        GlobalSearchEntity entity;
        QString key;
    };
    GlobalSearchEntity idStringOnly;
    idStringOnly.zorvVault = serverVault(std::nullopt, QStringLiteral("X"));
    idStringOnly.application = app(QStringLiteral("A"));
    GlobalSearchEntity noVault;
    noVault.application = app(QStringLiteral("A"));
    GlobalSearchEntity noApplication;
    noApplication.vault = cloudVault(QStringLiteral("V"));
    GlobalSearchEntity cloudFirst;
    cloudFirst.vault = cloudVault(QStringLiteral("V"));
    cloudFirst.zorvVault = serverVault(QStringLiteral("Z"));
    cloudFirst.application = app(QStringLiteral("A"));
    const Case cases[] = {{"server idString", idStringOnly, QStringLiteral("A:X")},
                          {"no vault", noVault, QString()},
                          {"no application", noApplication, QStringLiteral("V")},
                          {"cloud vault first", cloudFirst, QStringLiteral("A:V")}};
    for (const Case& c : cases)
        EXPECT_EQ(c.entity.compositeKey(), c.key) << c.name;
}

TEST(GlobalSearchEntityJson, RoundTripsWithoutDecryptedEntries) {
    GlobalSearchEntity entity;
    entity.entries = QList<SharedEntry>{entry(QStringLiteral("e1"), QStringLiteral("cipher"))};
    entity.decryptedEntries = QList<SharedDecryptedEntry>{decrypted(QStringLiteral("e1"))};
    entity.vault = cloudVault(QStringLiteral("V"));
    entity.source = GlobalSearchEntitySource::Locale;
    entity.application = app(QStringLiteral("A"));
    entity.application->applicationType = appdb::LightApplicationType::PasswordVandry;

    const QByteArray text = entity.toJsonText();
    EXPECT_EQ(test::keysOf(text), (QStringList{"entries", "partialConnectionModel", "vault", "zorvVault", "source",
                                               "application", "zorvUser", "user"}));
    EXPECT_TRUE(text.contains("\"source\":\"Locale\""));
    EXPECT_TRUE(text.contains("\"zorvUser\":null"));

    const GlobalSearchEntity back = GlobalSearchEntity::fromJson(QJsonDocument::fromJson(text).object());
    EXPECT_FALSE(back.decryptedEntries);
    EXPECT_EQ(back.source, GlobalSearchEntitySource::Locale);
    EXPECT_EQ(back.compositeKey(), QStringLiteral("A:V"));
    ASSERT_TRUE(back.entries);
    EXPECT_EQ(ids(*back.entries), QStringList{QStringLiteral("e1cipher")});
    EXPECT_EQ(back.application, entity.application);
    EXPECT_EQ(back.vault->name, entity.vault->name);

    EXPECT_EQ(GlobalSearchEntity::fromJson(QJsonObject()).source, GlobalSearchEntitySource::Memory);
}

TEST(GlobalSearchEntityJson, RejectsUnknownSourcesAndWrongTypes) {
    try {
        GlobalSearchEntity::fromJson(QJsonObject{{QStringLiteral("source"), QStringLiteral("Local")}});
        FAIL() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("\"Local\""), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("Memory, Locale, Remote"), std::string::npos);
    }
    EXPECT_THROW(GlobalSearchEntity::fromJson(QJsonObject{{QStringLiteral("entries"), QStringLiteral("x")}}),
                 std::invalid_argument);
    EXPECT_THROW(GlobalSearchEntity::fromJson(QJsonObject{{QStringLiteral("vault"), 3}}), std::invalid_argument);
}

class GlobalSearchModelTest : public ::testing::Test {
protected:
    GlobalSearchModel model;
};

TEST_F(GlobalSearchModelTest, AddingTheSameVaultTwiceKeepsOneEntity) {
    model.addGlobalSearchEntity(cloudVault(QStringLiteral("V")), {}, app(QStringLiteral("A")), nullptr);
    model.addGlobalSearchEntity(cloudVault(QStringLiteral("V")), {entry(QStringLiteral("x"))}, app(QStringLiteral("A")),
                                nullptr, GlobalSearchEntitySource::Remote);
    model.addZorvEntityLight(serverVault(QStringLiteral("V")), app(QStringLiteral("A")), nullptr);
    ASSERT_EQ(model.searchEntities.size(), 1);
    EXPECT_EQ(model.searchEntities[0]->source, GlobalSearchEntitySource::Memory);
    EXPECT_TRUE(model.searchEntities[0]->entries->isEmpty());

    // Equal vault ids in different applications are two entities.
    model.addZorvEntity(serverVault(QStringLiteral("V")), {}, app(QStringLiteral("B")), nullptr);
    EXPECT_EQ(model.searchEntities.size(), 2);
    model.addZorvEntityLight(serverVault(QStringLiteral("W")), app(QStringLiteral("B")), nullptr);
    EXPECT_EQ(model.searchEntities.last()->source, GlobalSearchEntitySource::Remote);
    model.addGlobalSearchEntity(nullptr, {}, app(QStringLiteral("A")), nullptr);
    EXPECT_EQ(model.searchEntities.size(), 3);
}

TEST_F(GlobalSearchModelTest, MergesEntriesInPlaceByIdAndFindsVaultsByKey) {
    model.addGlobalSearchEntity(
        cloudVault(QStringLiteral("V")),
        {entry(QStringLiteral("A"), QStringLiteral("1")), entry(QStringLiteral("B"), QStringLiteral("1"))},
        app(QStringLiteral("app")), nullptr);
    const SharedSearchEntity entity = model.searchEntities[0];

    model.addEntriesToVaultIfNotExists(QStringLiteral("V"), {}, QStringLiteral("app"));
    model.addEntriesToVaultIfNotExists(std::nullopt, {entry(QStringLiteral("Z"))}, QStringLiteral("app"));
    model.addEntriesToVaultIfNotExists(QStringLiteral("nope"), {entry(QStringLiteral("Z"))}, QStringLiteral("app"));
    EXPECT_EQ(ids(*entity->entries), (QStringList{"A1", "B1"}));

    model.addEntriesToVaultIfNotExists(
        QStringLiteral("V"),
        {entry(QStringLiteral("B"), QStringLiteral("2")), entry(QStringLiteral("C"), QStringLiteral("2"))},
        QStringLiteral("app"));
    EXPECT_EQ(ids(*entity->entries), (QStringList{"A1", "B2", "C2"}));

    // Without an application id the cloud vault's id decides.
    model.addEntriesToVaultIfNotExists(QStringLiteral("V"), {entry(QStringLiteral("D"))});
    EXPECT_EQ(ids(*entity->entries).size(), 4);
    model.setGlobalSearchEntityEntriesToVault(QStringLiteral("V"), {entry(QStringLiteral("E"))}, QStringLiteral("app"));
    EXPECT_EQ(ids(*entity->entries), QStringList{"E"});
}

TEST_F(GlobalSearchModelTest, ServerVaultsMatchByIdThenIdString) {
    model.addZorvEntity(serverVault(std::nullopt, QStringLiteral("S")), {}, app(QStringLiteral("app")), nullptr);
    const SharedSearchEntity entity = model.searchEntities[0];
    // Adding entries without an application id matches the server vault's id only.
    model.addEntriesToZorvVaultIfNotExists(QStringLiteral("S"), {entry(QStringLiteral("x"))});
    EXPECT_TRUE(entity->entries->isEmpty());
    model.setZorvEntityEntriesToVault(QStringLiteral("S"), {entry(QStringLiteral("y"))});
    EXPECT_EQ(ids(*entity->entries), QStringList{"y"});
    auto tree = std::make_shared<zorv::PartialConnectionModel>();
    model.setPartialConnectionModel(QStringLiteral("S"), tree, QStringLiteral("app"));
    EXPECT_EQ(entity->partialConnectionModel, tree);
}

TEST_F(GlobalSearchModelTest, PopulateWorksOnTheCallersList) {
    SearchEntityList results;
    GlobalSearchModel::populateGlobalSearchEntity(results, cloudVault(QStringLiteral("V")),
                                                  {entry(QStringLiteral("A"))}, app(QStringLiteral("app")), nullptr);
    GlobalSearchModel::populateGlobalSearchEntity(results, cloudVault(QStringLiteral("V")),
                                                  {entry(QStringLiteral("B"))}, app(QStringLiteral("app")), nullptr,
                                                  QList<SharedDecryptedEntry>{decrypted(QStringLiteral("B"))});
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->source, GlobalSearchEntitySource::Locale);
    EXPECT_EQ(ids(*results[0]->entries), (QStringList{"A", "B"}));
    EXPECT_EQ(ids(results[0]->decryptedEntries), QStringList{"B"});
    EXPECT_TRUE(model.searchEntities.isEmpty());

    auto tree = std::make_shared<zorv::PartialConnectionModel>();
    GlobalSearchModel::populateZorvGlobalSearchEntity(results, serverVault(QStringLiteral("Z")), {},
                                                      app(QStringLiteral("app")), nullptr, tree);
    GlobalSearchModel::populateZorvGlobalSearchEntity(results, serverVault(QStringLiteral("Z")), {},
                                                      app(QStringLiteral("app")), nullptr,
                                                      std::make_shared<zorv::PartialConnectionModel>());
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[1]->partialConnectionModel, tree);
}

TEST_F(GlobalSearchModelTest, EnsureApplicationVaultsAddsPlaceholdersOnceAndVaultsBeside) {
    appdb::BusinessApplication cloud;
    cloud.id = QStringLiteral("c1");
    cloud.name = QStringLiteral("Org");
    cloud.email = QStringLiteral("me@example.test");
    appdb::ZorvApplication server;
    server.id = QStringLiteral("s1");
    server.serverName = QStringLiteral("Server");
    server.fullName = QString();
    server.display = QStringLiteral("Me");

    model.ensureApplicationVaults({cloud}, {server}, {});
    model.ensureApplicationVaults({cloud}, {server}, {});
    ASSERT_EQ(model.searchEntities.size(), 2);
    EXPECT_EQ(model.searchEntities[0]->application->connectedUserDisplay, QStringLiteral("me@example.test"));
    EXPECT_EQ(model.searchEntities[0]->application->applicationType, appdb::LightApplicationType::PasswordVandry);
    EXPECT_EQ(model.searchEntities[1]->application->connectedUserDisplay, QStringLiteral("Me"));
    EXPECT_EQ(model.searchEntities[1]->compositeKey(), QString());

    QHash<QString, QList<AnyVault>> vaults;
    vaults.insert(QStringLiteral("c1"), {cloudVault(QStringLiteral("V")), serverVault(QStringLiteral("skipped"))});
    vaults.insert(QStringLiteral("s1"), {serverVault(std::nullopt, QStringLiteral("Z"))});
    model.ensureApplicationVaults({cloud}, {server}, vaults);
    model.ensureApplicationVaults({cloud}, {server}, vaults);
    QStringList keys;
    for (const SharedSearchEntity& e : model.searchEntities)
        keys << e->compositeKey();
    EXPECT_EQ(keys, (QStringList{"", "", "c1:V", "s1:Z"}));

    model.removeEntitiesForApplication(std::nullopt);
    EXPECT_EQ(model.searchEntities.size(), 4);
    model.removeEntitiesForApplication(QStringLiteral("s1"));
    EXPECT_EQ(model.searchEntities.size(), 2);
    auto loose = std::make_shared<GlobalSearchEntity>();
    model.searchEntities.append(loose);
    model.removeEntitiesNotInApplications({});
    ASSERT_EQ(model.searchEntities.size(), 1);
    EXPECT_EQ(model.searchEntities[0], loose);
}

TEST(GlobalSearchMerge, RemoteResultsWinAndFillVaultsLocalOnesOnlyAdd) {
    auto stored = std::make_shared<GlobalSearchEntity>();
    stored->application = app(QStringLiteral("A"));
    stored->vault = cloudVault(QStringLiteral("V"));
    stored->source = GlobalSearchEntitySource::Locale;
    stored->decryptedEntries =
        QList<SharedDecryptedEntry>{decrypted(QStringLiteral("1"), QStringLiteral("old")), nullptr,
                                    decrypted(QStringLiteral("2"), QStringLiteral("old"))};
    SearchEntityList target{stored};

    auto local = std::make_shared<GlobalSearchEntity>(*stored);
    local->decryptedEntries = QList<SharedDecryptedEntry>{decrypted(QStringLiteral("1"), QStringLiteral("local")),
                                                          decrypted(QStringLiteral("3"), QStringLiteral("local"))};
    local->zorvUser = std::make_shared<zorv::ZorvAccountInfoEntity>();
    GlobalSearchModel::mergeOrReplaceGivenEntities(target, {local});
    EXPECT_EQ(ids(stored->decryptedEntries), (QStringList{"1old", "2old", "3local"}));
    EXPECT_FALSE(stored->zorvUser);

    auto remote = std::make_shared<GlobalSearchEntity>();
    remote->application = app(QStringLiteral("A"));
    remote->vault = cloudVault(QStringLiteral("V"));
    remote->zorvVault = serverVault(QStringLiteral("Z"));
    remote->source = GlobalSearchEntitySource::Remote;
    remote->decryptedEntries = QList<SharedDecryptedEntry>{decrypted(QStringLiteral("2"), QStringLiteral("remote"))};
    auto noVault = std::make_shared<GlobalSearchEntity>();
    noVault->application = app(QStringLiteral("A"));
    GlobalSearchModel::mergeOrReplaceGivenEntities(target, {remote, noVault});
    EXPECT_EQ(ids(stored->decryptedEntries), (QStringList{"1old", "2remote", "3local"}));
    EXPECT_EQ(stored->zorvVault, remote->zorvVault);
    EXPECT_EQ(stored->vault, remote->vault);
    EXPECT_EQ(stored->source, GlobalSearchEntitySource::Locale);
    ASSERT_EQ(target.size(), 1);

    auto other = std::make_shared<GlobalSearchEntity>(*remote);
    other->vault = cloudVault(QStringLiteral("W"));
    GlobalSearchModel::mergeOrReplaceGivenEntities(target, {other});
    ASSERT_EQ(target.size(), 2);
    EXPECT_EQ(target[1], other);
}

TEST_F(GlobalSearchModelTest, CurrentResultsFollowTheOrderSurfacesWereStored) {
    EXPECT_TRUE(model.currentSearchResults().isEmpty());
    auto tray = std::make_shared<SearchEntityList>(SearchEntityList{std::make_shared<GlobalSearchEntity>()});
    auto overlay = std::make_shared<SearchEntityList>();
    model.setCurrentSearchResults(SearchResultsSurface::tray, tray);
    model.setCurrentSearchResults(SearchResultsSurface::overlay, overlay);
    overlay->append(std::make_shared<GlobalSearchEntity>());
    const SearchEntityList all = model.currentSearchResults();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0], tray->at(0));
    EXPECT_EQ(all[1], overlay->at(0));
    model.setCurrentSearchResults(SearchResultsSurface::tray, std::make_shared<SearchEntityList>());
    EXPECT_EQ(model.currentSearchResults().size(), 1);
}

TEST_F(GlobalSearchModelTest, EventsReachOnlyTheListenersSubscribedWhenAdded) {
    QStringList heard;
    auto early = model.trayStreamedSearchCompleteStream.listen([&heard](const QString& id) { heard << "early " + id; });
    model.dispatchTrayStreamedSearchComplete(QStringLiteral("s1"));
    // Delivery comes after the dispatching call has returned.
    EXPECT_TRUE(heard.isEmpty());
    auto late = model.trayStreamedSearchCompleteStream.listen([&heard](const QString& id) { heard << "late " + id; });
    test::settle(5);
    EXPECT_EQ(heard, QStringList{"early s1"});

    model.dispatchTrayStreamedSearchComplete(QString());
    early.cancel();
    test::settle(5);
    EXPECT_EQ(heard, (QStringList{"early s1", "late "}));

    int shown = 0;
    model.dispatchTrayShown(); // nobody listens: lost
    auto tray = model.trayShownStream.listen([&shown](const NoPayload&) { ++shown; });
    test::settle(5);
    EXPECT_EQ(shown, 0);

    SharedDecryptedEntry picked;
    auto select = model.selectEntryStream.listen([&picked](const SharedDecryptedEntry& e) { picked = e; });
    const SharedDecryptedEntry e = decrypted(QStringLiteral("p"));
    model.dispatchSelectEntry(e);
    EXPECT_TRUE(test::spinUntil([&] { return picked == e; }, 2000));
}

} // namespace
} // namespace strovane
