#include "state/zorv/zorv_vault_model.h"

#include "net/http/transport_failure.h"
#include "state/zorv/fake_zorv_state.h"
#include "state/zorv/zorv_user_model.h"
#include "support/net_fakes.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {

ZorvVault vault(const QString& id, const QString& name = {}) {
    ZorvVault v;
    v.id = id;
    v.name = name.isEmpty() ? id : name;
    return v;
}
ZorvVault privateVault() {
    ZorvVault v = vault(QStringLiteral("priv"), QStringLiteral("Mine"));
    v.isPrivate = true;
    return v;
}
ZorvVault pamVault() {
    ZorvVault v = vault(QStringLiteral("pam"));
    v.repositorySettings = std::make_shared<RepositorySettings>();
    v.repositorySettings->vaultType = 2;
    return v;
}
ZorvVault protectedVault(const QString& id) {
    ZorvVault v = vault(id);
    v.repositorySettings = std::make_shared<RepositorySettings>();
    v.repositorySettings->masterPasswordHash = QStringLiteral("hash");
    return v;
}
DataSourceSettings privateVaultsDisabled() {
    DataSourceSettings s;
    s.disablePrivateVault = true;
    return s;
}
QStringList idsOf(const QList<SharedZorvVault>& vaults) {
    QStringList out;
    for (const SharedZorvVault& v : vaults)
        out.append(v->id.value_or(QString()));
    return out;
}

struct Fixture {
    std::shared_ptr<test::FakeZorvState> state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel users{state};
    ZorvVaultModel model{state, &users};
};

} // namespace

TEST(ZorvVaultModelTest, OnlineLoadGroupsVaultsByServerVersion) {
    struct Case {
        const char* version;
        QStringList vaults;
        QStringList pamVaults;
        bool hasSystemVault;
    };
    const QString sys = ZorvVault::kSystemVaultId;
    const Case cases[] = {
        {"2025.3.0.1", {sys}, {"pam"}, true},
        {"2025.2.0.0", {}, {"pam"}, false},
        {"2026.3.0.0", {sys, "pam"}, {}, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.state->shellSettings = privateVaultsDisabled();
        f.state->serverVaults = {privateVault(), vault(sys, QStringLiteral("System Vault")), pamVault()};
        wait(f.model.initCurrentDataSourceVaults(test::zorvApp(QString::fromLatin1(c.version))));

        EXPECT_EQ(idsOf(f.model.vaults()), c.vaults) << c.version;
        EXPECT_EQ(idsOf(f.model.pamVaults()), c.pamVaults) << c.version;
        EXPECT_EQ(f.model.allVaults().size(), 3) << c.version;
        EXPECT_EQ(f.model.systemVault() != nullptr, c.hasSystemVault) << c.version;
        if (c.hasSystemVault) {
            EXPECT_EQ(f.model.systemVault()->name, "lblSystemVault");
        }
        EXPECT_EQ(f.model.userVault(), nullptr) << c.version;
        ASSERT_NE(f.model.offlineUserVault(), nullptr);
        EXPECT_EQ(f.model.offlineUserVault()->id, "priv");
        EXPECT_FALSE(f.model.userVaultAccessible());
        // Only ordinary vaults are stored; PAM vaults are not.
        EXPECT_EQ(f.state->putVaultsCalls, 1);
        EXPECT_EQ(f.state->storedVaults.size(), c.vaults.size()) << c.version;
    }
}

TEST(ZorvVaultModelTest, UserVaultAccessFollowsTheUsersOverrideThenTheSettings) {
    struct Case {
        cm::DefaultBoolean override;
        std::optional<bool> disablePrivateVault;
        bool expected;
    };
    const Case cases[] = {
        {cm::DefaultBoolean::True, true, true},
        {cm::DefaultBoolean::False, false, false},
        {cm::DefaultBoolean::Default, true, false},
        {cm::DefaultBoolean::Default, false, true},
        {cm::DefaultBoolean::Default, std::nullopt, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        UserEntity user;
        user.userSecurity = std::make_shared<UserSecurityEntity>();
        user.userSecurity->customSecurityEntity = std::make_shared<CustomSecurity>();
        user.userSecurity->customSecurityEntity->hasUserVaultAccess = c.override;
        std::optional<DataSourceSettings> settings;
        if (c.disablePrivateVault) {
            settings.emplace();
            settings->disablePrivateVault = *c.disablePrivateVault;
        }
        EXPECT_EQ(f.model.hasUserVaultAccess(settings, user), c.expected);
    }
}

TEST(ZorvVaultModelTest, ProtectedVaultsWithoutAKnownPasswordLoseTheirOfflineData) {
    Fixture f;
    ZorvVault knownLocal = protectedVault(QStringLiteral("known"));
    knownLocal.masterPassword = QStringLiteral("encrypted");
    knownLocal.offlineEntriesLoaded = true;
    ZorvVault unknownLocal = protectedVault(QStringLiteral("unknown"));
    unknownLocal.offlineEntriesLoaded = true;
    f.state->storedVaults = {knownLocal, unknownLocal};
    f.state->serverVaults = {protectedVault(QStringLiteral("known")), protectedVault(QStringLiteral("unknown"))};

    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));

    const SharedZorvVault known = f.model.getOne(QStringLiteral("known"));
    const SharedZorvVault unknown = f.model.getOne(QStringLiteral("unknown"));
    EXPECT_TRUE(known->isLocked);
    EXPECT_EQ(known->masterPassword, "encrypted");
    EXPECT_TRUE(known->offlineEntriesLoaded);
    EXPECT_TRUE(unknown->isLocked);
    EXPECT_FALSE(unknown->offlineEntriesLoaded);
    EXPECT_EQ(f.state->removedVaults, QStringList{"unknown"});
}

TEST(ZorvVaultModelTest, VaultsNoLongerAllowedOfflineLoseTheirDataOnlyWhileOnline) {
    for (bool offline : {false, true}) {
        Fixture f;
        ZorvVault local = vault(QStringLiteral("v"));
        local.offlineEntriesLoaded = true;
        local.isAllowedOffline = false;
        f.state->storedVaults = {local};
        ZorvVault fromServer = vault(QStringLiteral("v"));
        fromServer.isAllowedOffline = false;
        f.state->serverVaults = {fromServer};
        f.state->offline = offline;

        wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));

        EXPECT_EQ(f.state->removedVaults.isEmpty(), offline);
        EXPECT_EQ(f.model.getOne(QStringLiteral("v"))->offlineEntriesLoaded, offline);
        // Offline, the list comes from the store and the server is not asked.
        EXPECT_EQ(f.state->vaultListCalls, offline ? 0 : 1);
    }
}

TEST(ZorvVaultModelTest, OnlineListPrunesStaleCachedVaultsButAnEmptyListDoesNot) {
    Fixture f;
    f.state->storedVaults = {vault(QStringLiteral("gone")), vault(QStringLiteral("kept"))};
    f.state->serverVaults = {vault(QStringLiteral("kept")), vault(QStringLiteral("new"))};
    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));
    EXPECT_EQ(f.state->removedVaults, QStringList{"gone"});

    Fixture empty;
    empty.state->storedVaults = {vault(QStringLiteral("a"))};
    test::NotifyCounter notified(empty.model);
    wait(empty.model.initCurrentDataSourceVaults(test::zorvApp()));
    EXPECT_TRUE(empty.state->removedVaults.isEmpty());
    EXPECT_EQ(notified.count, 2);
    EXPECT_TRUE(empty.model.vaults().isEmpty());
}

TEST(ZorvVaultModelTest, ReauthRequestFallsBackToTheCacheAndOtherFailuresPassOn) {
    Fixture f;
    f.state->storedVaults = {vault(QStringLiteral("b"), QStringLiteral("Beta")),
                             vault(QStringLiteral("a"), QStringLiteral("Alpha"))};
    f.state->serverVaults = {vault(QStringLiteral("x"))};
    f.state->vaultsThrow = [] {
        throw ZorvReauthRequiredException(QStringLiteral("app1"));
    };
    test::LogCapture log;
    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));
    EXPECT_EQ(log.count("initCurrentDataSourceVaults: ZORV re-auth required, falling back to cache"), 1);
    EXPECT_EQ(idsOf(f.model.vaults()), (QStringList{"a", "b"}));
    EXPECT_EQ(f.state->putVaultsCalls, 0);
    EXPECT_TRUE(f.state->removedVaults.isEmpty());

    Fixture failing;
    failing.state->serverVaults = {vault(QStringLiteral("x"))};
    failing.state->vaultsThrow = [] {
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(wait(failing.model.initCurrentDataSourceVaults(test::zorvApp())), std::runtime_error);
    EXPECT_TRUE(failing.model.allVaults().isEmpty());
}

TEST(ZorvVaultModelTest, SortsByPriorityThenNameWithoutAccentsOnlineAndLoadedFirstOffline) {
    QList<SharedZorvVault> list;
    const auto add = [&](const QString& name, qint64 priority, bool loaded) {
        auto v = std::make_shared<ZorvVault>(vault(name, name));
        v->sortPriority = priority;
        v->offlineEntriesLoaded = loaded;
        list.append(v);
    };
    add(QStringLiteral("beta"), 0, false);
    add(QStringLiteral("Émile"), 0, true);
    add(QStringLiteral("alpha"), 0, false);
    add(QStringLiteral("zulu"), 5, false);
    QList<SharedZorvVault> online = list;
    ZorvVaultModel::sortVaults(online, ZorvVaultModel::SortOrder::online);
    EXPECT_EQ(idsOf(online), (QStringList{"zulu", "alpha", "beta", "Émile"}));
    QList<SharedZorvVault> offline = list;
    ZorvVaultModel::sortVaults(offline, ZorvVaultModel::SortOrder::offline);
    EXPECT_EQ(idsOf(offline), (QStringList{"Émile", "zulu", "alpha", "beta"}));
}

TEST(ZorvVaultModelTest, UnlockingTheLockedCurrentVaultNotifiesOnceAndIsKeptPerServer) {
    Fixture f;
    f.state->serverVaults = {protectedVault(QStringLiteral("p"))};
    f.state->vaultPasswords.insert(QStringLiteral("p"), QStringLiteral("secret"));
    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));
    f.model.setCurrentZorvAppId(QStringLiteral("app1"));
    const SharedZorvVault p = f.model.getOne(QStringLiteral("p"));
    f.model.setCurrentVault(p);
    EXPECT_TRUE(f.model.isCurrentVaultLocked());

    test::NotifyCounter notified(f.model);
    EXPECT_FALSE(wait(f.model.unlock(p, QStringLiteral("wrong"))));
    EXPECT_EQ(notified.count, 0);
    EXPECT_TRUE(wait(f.model.unlock(p, QStringLiteral("secret"))));
    EXPECT_FALSE(f.model.isCurrentVaultLocked());
    EXPECT_EQ(notified.count, 1);
    EXPECT_TRUE(wait(f.model.unlock(p, QStringLiteral("secret"))));
    EXPECT_EQ(notified.count, 1);

    f.model.setCurrentZorvAppId(QStringLiteral("app2"));
    EXPECT_FALSE(f.model.isVaultUnlocked(p));
    EXPECT_TRUE(f.model.isCurrentVaultLocked());
    f.model.setCurrentZorvAppId(QStringLiteral("app1"));
    EXPECT_TRUE(f.model.isVaultUnlocked(p));
    EXPECT_FALSE(f.model.isCurrentVaultLocked());
    f.model.clearUnlockedVaultsFor(QStringLiteral("app1"));
    EXPECT_FALSE(f.model.isVaultUnlocked(p));
    EXPECT_TRUE(f.model.isCurrentVaultLocked());
    EXPECT_EQ(f.state->reachabilityIds.size(), 3);
}

TEST(ZorvVaultModelTest, EnsureVaultUnlockedPromptsOnlyForALockedProtectedVault) {
    Fixture f;
    f.model.setCurrentZorvAppId(QStringLiteral("app1"));
    auto plain = std::make_shared<ZorvVault>(vault(QStringLiteral("plain")));
    auto locked = std::make_shared<ZorvVault>(protectedVault(QStringLiteral("locked")));
    EXPECT_TRUE(wait(f.model.ensureVaultUnlocked(plain)));
    EXPECT_FALSE(wait(f.model.ensureVaultUnlocked(locked, {}, false)));
    EXPECT_EQ(f.state->passwordForms, 0);

    int unlockedCalls = 0;
    f.state->passwordFormAnswer = true;
    EXPECT_TRUE(wait(f.model.ensureVaultUnlocked(locked, [&](const SharedZorvVault&) { ++unlockedCalls; })));
    f.state->passwordFormAnswer = false;
    EXPECT_FALSE(wait(f.model.ensureVaultUnlocked(locked, [&](const SharedZorvVault&) { ++unlockedCalls; })));
    EXPECT_EQ(f.state->passwordForms, 2);
    EXPECT_EQ(unlockedCalls, 1);
}

TEST(ZorvVaultModelTest, CurrentVaultFallsBackToTheFirstSharedVaultThenTheFirst) {
    Fixture f;
    f.state->serverVaults = {privateVault(), vault(ZorvVault::kSystemVaultId)};
    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));
    ASSERT_NE(f.model.currentVault(), nullptr);
    EXPECT_EQ(f.model.currentVault(), f.model.vaults().first());

    f.state->serverVaults.append(vault(QStringLiteral("shared")));
    wait(f.model.initCurrentDataSourceVaults(test::zorvApp()));
    EXPECT_EQ(f.model.currentVault()->id, "shared");

    f.model.navigateToVault(f.model.userVault());
    EXPECT_EQ(f.state->menus, QList<MenuIndex>{MenuIndex::userVault});
    EXPECT_EQ(f.model.currentVault()->id, "priv");
    f.model.resetVaultModel();
    EXPECT_EQ(f.model.currentVault(), nullptr);
}

TEST(ZorvVaultModelTest, OfflineUserForbiddenToUseTheCacheGetsNoVaults) {
    for (qint64 mode : {0, 3}) {
        Fixture f;
        f.state->offline = true;
        f.state->storedVaults = {vault(QStringLiteral("a"))};
        UserEntity user;
        user.userSecurity = std::make_shared<UserSecurityEntity>();
        user.userSecurity->customSecurityEntity = std::make_shared<CustomSecurity>();
        user.userSecurity->customSecurityEntity->strovaneOfflineMode = mode;
        f.state->calls.userEntity = user;
        const VaultsInformation info = wait(f.model.getVaultsInformationByApplication(test::zorvApp()));
        EXPECT_EQ(info.vaults.size(), mode == 0 ? 0 : 1) << mode;
        EXPECT_TRUE(info.userEntity.has_value());
        EXPECT_EQ(f.state->vaultListCalls, 0);
    }
}
