// Users list with its shared, five-minute cache; roles; account and web settings reads.

#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_service.h"

namespace strovane::test {
namespace {

using zorv::ZORVService;
using Fault = FakeZorvServer::Fault;
using namespace std::chrono_literals;

class ZorvUsersTest : public ZorvServiceFixture {
protected:
    void SetUp() override {
        ZorvServiceFixture::SetUp();
        ZORVService::clearUsersListCache();
        services.clock = &clock;
        NetServices::install(services);
        app = signIn();
    }
    void TearDown() override {
        ZORVService::clearUsersListCache();
        ZorvServiceFixture::TearDown();
    }
    static QStringList names(const QList<zorv::ZorvUserListItem>& users) {
        QStringList out;
        for (const auto& u : users) {
            out.append(u.name.value_or(""));
        }
        return out;
    }
    appdb::ZorvApplication app;
};

TEST_F(ZorvUsersTest, ConcurrentCallersShareOneRequest) {
    auto a = startTask(ZORVService::getUsersList());
    auto b = startTask(ZORVService::getUsersList());
    ASSERT_TRUE(waitUntil([&] { return *a.done && *b.done; }));
    EXPECT_EQ(server.count("/api/security/users/list"), 1);
    EXPECT_EQ(names(**a.value), (QStringList{"mara.olsen", "teo.brandt", "ines.vale"}));
    EXPECT_EQ(names(**b.value), names(**a.value));
}

TEST_F(ZorvUsersTest, TheListStaysFreshForFiveMinutesAndIsSharedBetweenBothReads) {
    EXPECT_EQ(wait(ZORVService::getUserListItem()).size(), 3);
    EXPECT_EQ(server.requestsTo("/api/security/users/list").value(0).queryValues("adminOnly"), QStringList{"false"});
    EXPECT_EQ(ZORVService::allUsers().size(), 3);
    clock.advance(4min);
    EXPECT_EQ(wait(ZORVService::getUsersList()).size(), 3);
    EXPECT_EQ(server.count("/api/security/users/list"), 1);
    clock.advance(2min);
    EXPECT_EQ(wait(ZORVService::getUsersList()).size(), 3);
    EXPECT_EQ(server.count("/api/security/users/list"), 2);
}

TEST_F(ZorvUsersTest, AVaultsListHasItsOwnKeyAndLeavesTheAllUsersListAlone) {
    server.users = QJsonArray{server.users.at(0)};
    // The list is process-wide: compare with what earlier tests left in it.
    const QStringList before = names(ZORVService::allUsers());
    wait(ZORVService::getUserListItem(app, QString("3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b")));
    EXPECT_EQ(names(ZORVService::allUsers()), before);
    EXPECT_EQ(server.requestsTo("/api/security/users/list").value(0).queryValues("repositoryId"),
              QStringList{"3e1f5a7b-9c2d-4e6f-8a0b-1c3d5e7f9a2b"});
    wait(ZORVService::getUserListItem(app));
    EXPECT_EQ(server.count("/api/security/users/list"), 2);
}

TEST_F(ZorvUsersTest, EmptyOrFailedListsAreNotKept) {
    const QJsonArray users = server.users;
    server.users = QJsonArray{};
    EXPECT_TRUE(wait(ZORVService::getUsersList()).isEmpty());
    server.users = users;
    EXPECT_EQ(wait(ZORVService::getUsersList()).size(), 3);
    EXPECT_EQ(server.count("/api/security/users/list"), 2);
    ZORVService::clearUsersListCache();
    server.setFault("GET", "/api/security/users/list", Fault{Fault::Kind::html, 200, {}});
    EXPECT_TRUE(wait(ZORVService::getUsersList()).isEmpty());
}

TEST_F(ZorvUsersTest, AMalformedElementKeepsTheElementsBeforeIt) {
    server.users = QJsonArray{server.users.at(0), QJsonObject{{"id", 42}}, server.users.at(1)};
    EXPECT_EQ(names(wait(ZORVService::getUsersList())), QStringList{"mara.olsen"});
    EXPECT_EQ(log.count("unreadable user list element"), 1);
}

TEST_F(ZorvUsersTest, OfflineGivesEmptyListsWithoutRequests) {
    env->cacheReads = true;
    EXPECT_TRUE(wait(ZORVService::getUserListItem()).isEmpty());
    env->zorvOffline = true;
    EXPECT_TRUE(wait(ZORVService::getUsersList()).isEmpty());
    const auto roles = wait(ZORVService::getRolesList());
    ASSERT_TRUE(roles);
    EXPECT_TRUE(roles->isEmpty());
    EXPECT_EQ(server.count(), 0);
}

TEST_F(ZorvUsersTest, RolesAreReadAndAFailedReplyGivesNothingRatherThanEmpty) {
    const auto roles = wait(ZORVService::getRolesList());
    ASSERT_TRUE(roles);
    EXPECT_EQ(names(*roles), (QStringList{"Operators", "Auditors"}));
    server.setFault("GET", "/api/security/roles/basic", Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(ZORVService::getRolesList()));
}

TEST_F(ZorvUsersTest, AccountIsReadFromTheServerAndFallsBackOnReauth) {
    zorv::ZORVService::AccountOptions force;
    force.forceHttpCall = true;
    const auto account = wait(ZORVService::getUserAccount(app, force));
    ASSERT_TRUE(account);
    EXPECT_EQ(account->id, server.userId());
    server.setFault("GET", "/api/account", Fault{Fault::Kind::status, 500, {}});
    EXPECT_FALSE(wait(ZORVService::getUserAccount(app, force)));
    server.clearFaults();
    server.expireAllAccessTokens();
    server.revokeRefreshTokens();
    EXPECT_FALSE(wait(ZORVService::getUserAccount(app, force)));
    EXPECT_EQ(log.count("getUserAccount: ZORV re-auth required, falling back to cache"), 1);
}

TEST_F(ZorvUsersTest, AccountWithAFreshTokenGoesUnauthenticatedWithOneHeader) {
    const FakeZorvServer::Tokens t = server.issueTokens();
    zorv::ZORVService::AccountOptions withToken;
    withToken.url = server.baseUrl();
    withToken.accessToken = t.accessToken;
    ASSERT_TRUE(wait(ZORVService::getUserAccount(std::nullopt, withToken)));
    const RecordedRequest sent = server.requestsTo("/api/account").value(0);
    EXPECT_EQ(sent.header("authorization"), "Bearer " + t.accessToken);
}

TEST_F(ZorvUsersTest, CulturesGiveTheWholeReplyObject) {
    server.serveEnvelope("GET", "/api/cultures", QJsonArray{"en-US", "fr-CA"});
    const auto cultures = wait(ZORVService::getAllCultures());
    ASSERT_TRUE(cultures);
    EXPECT_EQ(cultures->value("result").toInt(), 1);
    EXPECT_EQ(cultures->value("data").toArray().size(), 2);
}

TEST_F(ZorvUsersTest, TheUserEntityComesFromTheServerOnlyWhenSignedIn) {
    const QString path = "/api/security/user/" + *app.userID;
    server.serveEnvelope("GET", path, QJsonObject{{"id", *app.userID}, {"display", "Mara Olsen"}});
    const auto fresh = wait(ZORVService::getUserFromId(app, true));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->display, "Mara Olsen");
    EXPECT_EQ(server.requestsTo(path).value(0).queryValues("csFromXml"), QStringList{"true"});
    // Nothing is cached here, so the plain read asks too; a pending source and an offline one never do.
    EXPECT_TRUE(wait(ZORVService::getUserFromId(app, false)));
    appdb::ZorvApplication pending = app;
    pending.status = 1;
    EXPECT_FALSE(wait(ZORVService::getUserFromId(pending, true)));
    env->zorvOffline = true;
    EXPECT_FALSE(wait(ZORVService::getUserFromId(app, true)));
    EXPECT_EQ(server.count(path), 2);
    env->zorvOffline = false;
    EXPECT_TRUE(wait(ZORVService::getUserEntity(app, nullptr, false)));
    EXPECT_FALSE(wait(ZORVService::getUserEntity(app, nullptr, true))); // no store open
    server.setFault("GET", path, Fault{Fault::Kind::resultZero, 200, {}});
    EXPECT_FALSE(wait(ZORVService::getUserEntity(app, nullptr, false)));
}

TEST_F(ZorvUsersTest, PermissionSetsAndCustomImagePages) {
    const QString sets = "/api/data-source-settings/permission-set";
    server.serveEnvelope("GET", sets, QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Operators"}, {"add", true}}});
    const auto read = wait(ZORVService::getPermissionSetsByType());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 1);
    EXPECT_EQ(read->at(0).name, "Operators");
    EXPECT_EQ(server.requestsTo(sets).value(0).queryValues("permissionSetType"), QStringList{"0"});
    for (const Fault& fault : {Fault{Fault::Kind::resultZero, 200, {}}, Fault{Fault::Kind::dataNull, 200, {}},
                               Fault{Fault::Kind::html, 200, {}}}) {
        server.setFault("GET", sets, fault);
        EXPECT_FALSE(wait(ZORVService::getPermissionSetsByType()));
    }

    const QString images = "/api/custom-images";
    server.http().route("GET", images, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(
            200, R"({"currentPage":2,"totalPage":3,"pageSize":50,"data":[{"id":"i1","name":"rack"}]})");
    });
    const auto page = wait(ZORVService::getCustomImages(2, app));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->currentPage, 2);
    EXPECT_EQ(page->totalPage, 3);
    ASSERT_EQ(page->items.size(), 1);
    EXPECT_EQ(page->items.at(0).name, "rack");
    const RecordedRequest sent = server.requestsTo(images).value(0);
    EXPECT_EQ(sent.query, "pageNumber=2&pageSize=50&sortOrder=1");
    server.http().route("GET", images, [](const RecordedRequest&) -> std::optional<FakeResponse> {
        return FakeResponse::json(200, R"({"currentPage":"two","data":[]})");
    });
    EXPECT_FALSE(wait(ZORVService::getCustomImages(1, app)));
}

} // namespace
} // namespace strovane::test
