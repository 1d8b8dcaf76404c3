#include "net/net_fixture.h"
#include "state/client/business_user_services.h"
#include "state/client/user_model.h"
#include "support/fake_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

using namespace std::chrono_literals;

SharedUser user(const std::optional<QString>& name, qint64 type = 0, const QString& id = {}) {
    auto u = std::make_shared<biz::User>();
    u->name = name;
    u->userType = type;
    if (!id.isEmpty())
        u->id = id;
    return u;
}

QStringList names(const QList<SharedUser>& users) {
    QStringList out;
    for (const SharedUser& u : users)
        out << u->name.value_or(QStringLiteral("<none>"));
    return out;
}

// A user service whose current-user fetch waits until the test releases it.
class ScriptedUserService : public CloudUserService {
public:
    QCoro::Task<SharedAuthenticatedUser> getCurrentUser(std::optional<QString>, bool force,
                                                        std::optional<BusinessApplicationInfo>) override {
        ++currentFetches;
        forced << force;
        SharedResult<bool> gate = release;
        co_await gate;
        if (fail)
            throw std::runtime_error("offline");
        auto u = std::make_shared<biz::AuthenticatedUser>();
        u->id = QStringLiteral("u%1").arg(currentFetches);
        co_return u;
    }
    QCoro::Task<QList<SharedUser>> getAll() override {
        ++listFetches;
        QList<SharedUser> copy = users;
        co_return copy;
    }
    QCoro::Task<QList<biz::UserHistory>> getUserHistory() override {
        ++historyFetches;
        QList<biz::UserHistory> copy = histories;
        co_return copy;
    }
    void setRememberedCurrentUser(SharedAuthenticatedUser u) override { remembered = std::move(u); }

    SharedResult<bool> release;
    bool fail = false;
    int currentFetches = 0;
    int listFetches = 0;
    int historyFetches = 0;
    QList<bool> forced;
    QList<SharedUser> users;
    QList<biz::UserHistory> histories;
    SharedAuthenticatedUser remembered;
};

class MemoryUserStore : public UserModelStore {
public:
    bool isOffline() const override { return offline; }
    void putUser(const biz::AuthenticatedUser& u) override { stored << u.id.value_or(QString()); }
    bool offline = false;
    QStringList stored;
};

class UserModelTest : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedUserService> service = std::make_shared<ScriptedUserService>();
    std::shared_ptr<MemoryUserStore> store = std::make_shared<MemoryUserStore>();
    UserModel model{service, store};
};

TEST_F(UserModelTest, ConcurrentCallersShareOneCurrentUserFetch) {
    auto first = model.getCurrentUser();
    auto second = model.getCurrentUser();
    EXPECT_EQ(service->currentFetches, 1);
    // A forced call during the pending fetch starts a second one.
    auto forced = model.getCurrentUser({}, true);
    EXPECT_EQ(service->currentFetches, 2);
    service->release.complete(true);
    const SharedAuthenticatedUser a = test::wait(std::move(first));
    const SharedAuthenticatedUser b = test::wait(std::move(second));
    const SharedAuthenticatedUser c = test::wait(std::move(forced));
    ASSERT_TRUE(c);
    EXPECT_EQ(model.currentUser(), c);
    EXPECT_EQ(model.currentUserId(), c->id);
    EXPECT_EQ(store->stored, QStringList{c->id.value()});
    // Held now: no further fetch.
    EXPECT_EQ(test::wait(model.getCurrentUser()), model.currentUser());
    EXPECT_EQ(service->currentFetches, 2);
    (void)a;
    (void)b;
}

TEST_F(UserModelTest, AFailedFetchReachesEveryWaiterAndClearsThePendingFetch) {
    service->fail = true;
    auto first = model.getCurrentUser();
    auto second = model.getCurrentUser();
    service->release.complete(true);
    EXPECT_THROW(test::wait(std::move(first)), std::runtime_error);
    EXPECT_THROW(test::wait(std::move(second)), std::runtime_error);
    service->fail = false;
    EXPECT_TRUE(test::wait(model.getCurrentUser()));
    EXPECT_EQ(service->currentFetches, 2);
}

TEST_F(UserModelTest, SetCurrentUserStoresUnlessOffline) {
    auto u = std::make_shared<biz::AuthenticatedUser>();
    u->id = QStringLiteral("me");
    store->offline = true;
    model.setCurrentUser(u);
    EXPECT_TRUE(store->stored.isEmpty());
    EXPECT_EQ(service->remembered, u);
    store->offline = false;
    model.setCurrentUser(u);
    EXPECT_EQ(store->stored, QStringList{"me"});
}

TEST_F(UserModelTest, GetAllSortsFoldedNamesAndCachesACopy) {
    service->users = {user(QStringLiteral("Émile"), 0, QStringLiteral("1")),
                      nullptr,
                      user(QStringLiteral("bob")),
                      user(std::nullopt),
                      user(QStringLiteral("emile")),
                      user(QStringLiteral("Alice"))};
    biz::UserHistory history;
    history.id = QStringLiteral("1");
    service->histories = {history};
    service->users[0]->gravatarUrl = QStringLiteral("https://img.test/1");

    int notified = 0;
    QObject::connect(&model, &UserModel::changed, [&notified] { ++notified; });
    QList<SharedUser> all = test::wait(model.getAll());
    EXPECT_EQ(names(all), (QStringList{"<none>", "Alice", "bob", "Émile", "emile"}));
    EXPECT_EQ(model.userHistories().first().gravatarUrl, QStringLiteral("https://img.test/1"));
    EXPECT_EQ(notified, 1);

    all.clear();
    EXPECT_EQ(test::wait(model.getAll()).size(), 5);
    EXPECT_EQ(test::wait(model.getAll(false, true)).size(), 5);
    EXPECT_EQ(service->listFetches, 1);
    EXPECT_EQ(service->historyFetches, 1);
    test::wait(model.getAll(true));
    EXPECT_EQ(service->listFetches, 2);
}

TEST_F(UserModelTest, GetUsersKeepsOrdinaryUsersOnly) {
    service->users = {user(QStringLiteral("a"), 0), user(QStringLiteral("b"), 1), nullptr,
                      user(QStringLiteral("c"), 0)};
    EXPECT_EQ(names(test::wait(model.getUsers())), (QStringList{"a", "c"}));
    EXPECT_EQ(names(model.users()), (QStringList{"a", "c"}));
}

class FixedGroups : public CloudGroupService {
public:
    QCoro::Task<QList<biz::Group>> getAll() override {
        ++fetches;
        QList<biz::Group> copy = groups;
        co_return copy;
    }
    QList<biz::Group> groups;
    int fetches = 0;
};

TEST(GroupModelTest, FiltersSortsAndStaysOfflineWithoutFetching) {
    auto service = std::make_shared<FixedGroups>();
    GroupModel model(service);
    EXPECT_TRUE(test::wait(model.getAll(false, true)).isEmpty());
    EXPECT_EQ(service->fetches, 0);
    EXPECT_FALSE(model.groups());

    biz::Group unnamed;
    biz::Group zed;
    zed.name = QStringLiteral("Zed");
    biz::Group ops;
    ops.name = QStringLiteral("ôps");
    service->groups = {zed, unnamed, ops};
    const QList<biz::Group> groups = test::wait(model.getAll());
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].name, QStringLiteral("ôps"));
    EXPECT_EQ(test::wait(model.getAll()).size(), 2);
    EXPECT_EQ(service->fetches, 1);

    struct Case {
        const char* op;
        std::optional<QString> name;
        const char* text;
        bool passes;
    };
    const Case cases[] = {
        {"Contains", QStringLiteral(" Admins "), "min", true},
        {"StartsWith", QStringLiteral("Admins"), "ADM", true},
        {"DoesNotContains", QStringLiteral("Admins"), "x", true},
        {"EndsWith", QStringLiteral("Admins"), "min", false},
        {"Equals", QStringLiteral("Admins"), " admins", true},
        {"NotEqual", std::nullopt, "a", true},
        {"Equals", std::nullopt, "", false},
        {"Whatever", std::nullopt, "a", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GroupModel::passesFilter(c.name, QString::fromUtf8(c.text), QString::fromUtf8(c.op)), c.passes)
            << c.op;
}

TEST(AppModelTest, ClearsNumberMatchingAfterOneSecond) {
    test::FakeClock clock;
    AppModel model(&clock);
    model.numberMatchingActive = true;
    int notified = 0;
    QObject::connect(&model, &AppModel::changed, [&notified] { ++notified; });
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        co_await model.setNumberMatchingValue(QString());
        done = true;
    };
    auto run = body();
    test::settle(5);
    EXPECT_EQ(notified, 0);
    clock.advance(999ms);
    test::settle(5);
    EXPECT_FALSE(done);
    clock.advance(1ms);
    EXPECT_TRUE(test::spinUntil([&] { return done; }, 2000));
    EXPECT_EQ(notified, 1);
    EXPECT_FALSE(model.numberMatchingActive);
}

class BusinessUserServiceTest : public test::NetFixture {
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
    int count(const QString& path) const {
        int n = 0;
        for (const test::RecordedRequest& r : cloud.requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    test::FakeHttpServer cloud;
};

TEST_F(BusinessUserServiceTest, OneSharedCurrentUserFetchAgainstTheCloud) {
    answer("/api/users/current", 200, R"({"id":"me","name":"Me","vaultId":"v1"})");
    auto service = std::make_shared<BusinessUserService>();
    UserModel model(service, std::make_shared<MemoryUserStore>());
    // With an organisation to ask, an uncached user is fetched.
    const BusinessApplicationInfo app = apps->clouds.front();
    auto first = model.getCurrentUser(app);
    auto second = model.getCurrentUser(app);
    const SharedAuthenticatedUser a = test::wait(std::move(first));
    const SharedAuthenticatedUser b = test::wait(std::move(second));
    ASSERT_TRUE(a);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->vaultId, QStringLiteral("v1"));
    EXPECT_EQ(count("/api/users/current"), 1);
    // The service remembers the user until forced.
    EXPECT_EQ(test::wait(service->getCurrentUser(std::nullopt, false, std::nullopt)), a);
    EXPECT_EQ(count("/api/users/current"), 1);
    test::wait(model.getCurrentUser({}, true));
    EXPECT_EQ(count("/api/users/current"), 2);

    answer("/api/users/current", 500, "{}");
    EXPECT_FALSE(test::wait(service->getCurrentUser(std::nullopt, true, std::nullopt)));
}

TEST_F(BusinessUserServiceTest, UsersAndGroupsLists) {
    BusinessUserService users;
    answer("/api/users", 200, R"([{"id":"1","name":"B","userType":0},{"id":"2","name":"A","userType":0}])");
    EXPECT_EQ(test::wait(users.getAll()).size(), 2);
    answer("/api/users", 400, "3");
    const QList<SharedUser> odd = test::wait(users.getAll());
    ASSERT_EQ(odd.size(), 1);
    EXPECT_FALSE(odd[0]);
    answer("/api/users", 500, "{}");
    EXPECT_TRUE(test::wait(users.getAll()).isEmpty());

    BusinessGroupService groups;
    answer("/api/groups", 200, R"([{"id":"g","name":"Ops"}])");
    EXPECT_EQ(test::wait(groups.getAll()).size(), 1);
    answer("/api/groups", 403, "{}");
    EXPECT_TRUE(test::wait(groups.getAll()).isEmpty());
}

} // namespace
} // namespace strovane
