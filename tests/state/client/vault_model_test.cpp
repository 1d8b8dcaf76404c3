#include "net/net_fixture.h"
#include "state/client/business_user_services.h"
#include "state/client/vault_model.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

SharedVault vault(const QString& id, const QString& name, qint64 type = 1, qint64 state = 0,
                  std::optional<qint64> priority = std::nullopt) {
    auto v = std::make_shared<biz::Vault>();
    v->id = id;
    v->name = name;
    v->type = type;
    v->state = state;
    v->sortPriority = priority;
    return v;
}

QStringList namesOf(const QList<SharedVault>& vaults) {
    QStringList out;
    for (const SharedVault& v : vaults)
        out << v->name.value_or(QString());
    return out;
}

class FakeVaultService : public CloudVaultService {
public:
    QCoro::Task<QList<SharedVault>> getAll(BusinessApplicationInfo) override {
        ++calls;
        QList<SharedVault> copy = all;
        co_return copy;
    }
    QCoro::Task<SharedVault> getOne(QString id) override {
        ++calls;
        co_return one && one->id == id ? one : nullptr;
    }
    QCoro::Task<QList<SharedVault>> getPublicVaults() override {
        ++calls;
        QList<SharedVault> copy = all;
        co_return copy;
    }
    QList<SharedVault> all;
    SharedVault one;
    int calls = 0;
};

class FakeContext : public VaultModelContext {
public:
    bool useCacheForReads() const override { return cache; }
    bool isOffline() const override { return offline; }
    std::optional<QList<SharedVault>> cachedVaultsForApp(const QString&) override { return cached; }
    QList<SharedVault> allCachedVaults() override { return cached; }
    SharedVault cachedVault(const QString& id) override {
        for (const SharedVault& v : cached)
            if (v->id == id)
                return v;
        return nullptr;
    }
    void putVaults(const QList<SharedVault>& vaults) override { put = vaults; }
    std::shared_ptr<biz::AuthenticatedUser> currentUser() const override { return user; }
    std::optional<biz::SystemSettings> currentSettings() const override { return settings; }
    bool canViewVault(const biz::AuthenticatedUser*, const biz::Vault& v) const override { return v.id != "hidden"; }
    void setAppStateVault(SharedVault v) override { appState = v; }
    QCoro::Task<std::shared_ptr<biz::AuthenticatedUser>> getUser(BusinessApplicationInfo, bool) override {
        std::shared_ptr<biz::AuthenticatedUser> copy = user;
        co_return copy;
    }
    QCoro::Task<std::optional<biz::SystemSettings>>
    getSettings(BusinessApplicationInfo, std::shared_ptr<biz::AuthenticatedUser>, bool) override {
        std::optional<biz::SystemSettings> copy = settings;
        co_return copy;
    }

    bool cache = false;
    bool offline = false;
    QList<SharedVault> cached;
    std::optional<QList<SharedVault>> put;
    std::shared_ptr<biz::AuthenticatedUser> user = std::make_shared<biz::AuthenticatedUser>();
    std::optional<biz::SystemSettings> settings = biz::SystemSettings();
    SharedVault appState;
};

class VaultModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        context->user->vaultId = QStringLiteral("own");
        context->user->userVaultState = 1;
    }
    std::shared_ptr<FakeVaultService> service = std::make_shared<FakeVaultService>();
    std::shared_ptr<FakeContext> context = std::make_shared<FakeContext>();
    VaultModel model{service, context};
};

TEST_F(VaultModelTest, FilterKeepsOwnAndSystemVaultsByRightsAndUsableSharedOnes) {
    struct Case {
        const char* name;
        qint64 userVaultState;
        std::optional<bool> allowUserVault;
        bool admin;
        QStringList expected;
    };
    const Case cases[] = {
        {"own allowed by state", 1, false, false, {"lblPrivateVault", "b", "c"}},
        {"state 0 not allowed", 0, false, false, {"b", "c"}},
        {"state 0 allowed", 0, true, true, {"lblPrivateVault", "lblSystemVault", "b", "c"}},
        {"state 2", 2, true, true, {"lblSystemVault", "b", "c"}},
    };
    for (const Case& c : cases) {
        context->user->userVaultState = c.userVaultState;
        context->user->isAdministrator = c.admin;
        biz::SystemSettings settings;
        settings.allowUserVault = c.allowUserVault;
        const QList<SharedVault> input{vault("b", "b"),
                                       vault("own", "mine", 0, 3),
                                       vault("broken", "x", 1, 1),
                                       vault(QString::fromLatin1(biz::Vault::kSystemVaultId), "sys", 9, 2),
                                       nullptr,
                                       vault("c", "c", 2),
                                       vault("other", "o", 3)};
        const QList<SharedVault> out = model.filterVaults(input, true, settings, context->user);
        EXPECT_EQ(namesOf(out), c.expected) << c.name;
    }
}

TEST_F(VaultModelTest, SortsOnlineByPriorityThenFoldedNameAndOfflineByAvailability) {
    QList<SharedVault> vaults{vault("1", "beta"), vault("2", "Alpha", 1, 0, 5), vault("3", "alpha"),
                              vault("4", "Émile"), vault("5", "zeta")};
    vaults[4]->offlineEntriesLoaded = true;
    QList<SharedVault> online = vaults;
    VaultModel::sortVaults(online, VaultModel::VaultSort::sortPriority);
    EXPECT_EQ(namesOf(online), (QStringList{"Alpha", "alpha", "beta", "Émile", "zeta"}));
    QList<SharedVault> offline = vaults;
    VaultModel::sortVaults(offline, VaultModel::VaultSort::offline);
    EXPECT_EQ(namesOf(offline), (QStringList{"zeta", "Alpha", "alpha", "beta", "Émile"}));
    // Names that differ only by an accent and case compare equal: the input order stays.
    QList<SharedVault> same{vault("a", "Ecole"), vault("b", "école")};
    VaultModel::sortVaults(same, VaultModel::VaultSort::name);
    EXPECT_EQ(namesOf(same), (QStringList{"Ecole", "école"}));
}

TEST_F(VaultModelTest, InitLoadsFiltersSortsStoresAndKeepsOfflineFlags) {
    service->all = {vault("b", "b"), vault("a", "a", 1, 0, 2), vault("own", "mine", 0)};
    auto cachedB = vault("b", "b");
    cachedB->offlineEntriesLoaded = true;
    context->cached = {cachedB};
    test::wait(model.initCurrentDataSourceVaults(BusinessApplicationInfo{QStringLiteral("c1"), {}, {}}));
    EXPECT_EQ(namesOf(model.vaults()), (QStringList{"a", "b", "lblPrivateVault"}));
    EXPECT_TRUE(model.getOneAsync("b")->offlineEntriesLoaded);
    ASSERT_TRUE(context->put);
    EXPECT_EQ(context->put->size(), 3);

    // The current vault defaults to the first usable shared vault and sticks.
    EXPECT_EQ(model.currentVault()->id, QStringLiteral("a"));
    EXPECT_EQ(model.userVault()->id, QStringLiteral("own"));
    EXPECT_EQ(model.getSharedVaults().size(), 2);
    test::wait(model.setCurrentVault(model.getOneAsync("b")));
    EXPECT_EQ(context->appState->id, QStringLiteral("b"));
    model.resetVaultModel();
    EXPECT_TRUE(model.vaults().isEmpty());
    EXPECT_FALSE(model.currentVault());
}

TEST_F(VaultModelTest, GetOneNeverAsksTheServiceWhileReadingTheCache) {
    context->cached = {vault("v", "cached")};
    service->one = vault("v", "fresh");
    context->cache = true;
    EXPECT_EQ(test::wait(model.getOne("v", true))->name, QStringLiteral("cached"));
    EXPECT_EQ(service->calls, 0);
    context->cache = false;
    EXPECT_EQ(test::wait(model.getOne("v"))->name, QStringLiteral("cached"));
    EXPECT_EQ(test::wait(model.getOne("v", true))->name, QStringLiteral("fresh"));
    EXPECT_EQ(service->calls, 1);
}

TEST_F(VaultModelTest, VaultsInformationKeepsTheFilterOrder) {
    context->user->isAdministrator = true;
    service->all = {vault("z", "z"), vault(QString::fromLatin1(biz::Vault::kSystemVaultId), "sys", 0),
                    vault("own", "mine", 0)};
    const VaultsInformation info = test::wait(model.getVaultsInformationByApplication({}));
    EXPECT_EQ(namesOf(info.vaults), (QStringList{"lblPrivateVault", "lblSystemVault", "z"}));
    context->cache = true;
    context->user->canAccessOffline = false;
    EXPECT_TRUE(test::wait(model.getVaultsInformationByApplication({})).vaults.isEmpty());
}

class BusinessVaultServiceTest : public test::NetFixture {
protected:
    void SetUp() override {
        NetFixture::SetUp();
        apps->clouds = {BusinessApplicationInfo{QStringLiteral("c1"), cloud.baseUrl(), QStringLiteral("h")}};
        apps->selected = SelectedApplicationContextInfo{QStringLiteral("c1"), 2};
        tokens->sets.insert("c1", QJsonObject{{"accessToken", "t1"}});
    }
    void answer(const QString& path, int status, const QByteArray& body) {
        cloud.route("GET", path, [status, body](const test::RecordedRequest&) -> std::optional<test::FakeResponse> {
            return test::FakeResponse::json(status, body);
        });
    }
    test::FakeHttpServer cloud;
    BusinessVaultService service;
};

TEST_F(BusinessVaultServiceTest, ListsAndSingleVaults) {
    answer("/api/vaults", 200, R"([{"id":"a","name":"A","type":1,"state":0}])");
    const QList<SharedVault> all = test::wait(service.getAll(apps->clouds.first()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0]->name, QStringLiteral("A"));
    answer("/api/vaults", 200, "not json");
    EXPECT_TRUE(test::wait(service.getAll(apps->clouds.first())).isEmpty());

    answer("/api/vaults/a", 200, R"({"id":"a","name":"A"})");
    EXPECT_EQ(test::wait(service.getOne("a"))->id, QStringLiteral("a"));
    EXPECT_FALSE(test::wait(service.getOne("missing")));
    EXPECT_FALSE(test::wait(service.getOne(QString())));
    // An id is one path segment.
    test::wait(service.getOne("x/../public"));
    const QString path = cloud.requests().last().path;
    EXPECT_NE(path, QStringLiteral("/api/vaults/public")) << path.toStdString();
    EXPECT_TRUE(path.startsWith(QStringLiteral("/api/vaults/x"))) << path.toStdString();
}

} // namespace
} // namespace strovane
