#include "app_database_fixture.h"

#include "store/appdb/app_database_directory.h"

#include <algorithm>

namespace strovane::test {
namespace {

using namespace appdb;

BusinessApplication cloudRow(const QString& id, const QString& url, const QString& userId = QStringLiteral("u1")) {
    BusinessApplication app;
    app.id = id;
    app.url = url;
    app.userId = userId;
    app.name = QStringLiteral("Org ") + id;
    return app;
}

ZorvApplication serverRow(const QString& id, const QString& url, const QString& userId = QStringLiteral("u1")) {
    ZorvApplication app;
    app.id = id;
    app.serverUrl = url;
    app.userID = userId;
    return app;
}

using AppDatabaseRowsTest = AppDatabaseFixture;

TEST_F(AppDatabaseRowsTest, CloudRowRoundTripsEveryField) {
    BusinessApplication app = cloudRow(QStringLiteral("b1"), QStringLiteral("https://org.example"));
    app.email = QStringLiteral("a@b.c");
    app.type = QStringLiteral("Vandry");
    app.version = QStringLiteral("2020");
    app.organizationId = QStringLiteral("o");
    app.providerId = QStringLiteral("p");
    app.settings.landingVaultId = QStringLiteral("vault-9");
    app.isCurrent = 1;
    app.userFullName = QStringLiteral("Ann");
    app.isLinkedForCloudBackup = 1;
    app.userVaultId = QStringLiteral("uv");
    app.useEncryptionService = 1;
    app.autofillTimeStamp = QStringLiteral("2024-05-01 10:20:30.123456");
    app.status = 1;
    app.systemMessageHashToHide = QStringLiteral("abc");
    app.skipSystemMessage = 1;
    app.autofillSyncedEntriesCount = 42;
    app.subdomainUrl = QStringLiteral("sub");
    app.hash = QStringLiteral("h");
    app.isFree = 1;
    app.shouldUpdateStrovane = -1;
    app.priority = 3;
    app.resolveVariables = 0;
    app.launchDirectly = 1;
    app.autoSync = 0;
    app.autoSyncDelay = 2.5;
    app.syncOnSpaceAccess = 1;
    app.customIcon = QStringLiteral("{\"icon\":1}");
    // Quotes and SQL in a value are data, never statement text.
    app.launchDirectlySoftware = QStringLiteral("x'); DROP TABLE BusinessApplications; --\"");
    EXPECT_EQ(app.toJson().size(), 36);

    AppDatabase db;
    ASSERT_TRUE(wait(db.createBusinessApplication(app)));
    const auto read = wait(db.getBusinessApplication(QStringLiteral("b1")));
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->sameFields(app));
    EXPECT_EQ(read->getAutofillTimeStamp(), QStringLiteral("2024-05-01 10:20"));
    EXPECT_FALSE(wait(db.getBusinessApplication(QStringLiteral("unknown"))));
}

TEST_F(AppDatabaseRowsTest, TextStatusAndFlagsReadAsIntegers) {
    struct Case {
        QVariant status;
        qint64 expected;
    };
    const Case cases[] = {{QStringLiteral("1"), 1}, {QStringLiteral("x"), 0}, {QVariant(), 0}, {qint64(1), 1}};
    for (const Case& c : cases) {
        QVariantMap row = cloudRow(QStringLiteral("b"), QStringLiteral("https://b")).toJson();
        row.insert(QStringLiteral("status"), c.status);
        row.insert(QStringLiteral("isCurrent"), c.status);
        const BusinessApplication cloud = BusinessApplication::fromJson(row);
        EXPECT_EQ(cloud.status, c.expected);
        EXPECT_EQ(cloud.isCurrent, c.expected);
        QVariantMap serverMap = serverRow(QStringLiteral("z"), QStringLiteral("https://z")).toJson();
        serverMap.insert(QStringLiteral("isAdmin"), c.status);
        EXPECT_EQ(ZorvApplication::fromJson(serverMap).isAdmin, c.expected);
    }
    QVariantMap wrongKind = cloudRow(QStringLiteral("b"), QStringLiteral("https://b")).toJson();
    wrongKind.insert(QStringLiteral("priority"), QStringLiteral("high"));
    EXPECT_THROW(BusinessApplication::fromJson(wrongKind), AppDatabaseException);
    // Settings that are no JSON object read as empty settings.
    QVariantMap badSettings = cloudRow(QStringLiteral("b"), QStringLiteral("https://b")).toJson();
    badSettings.insert(QStringLiteral("settings"), QStringLiteral("[1"));
    EXPECT_FALSE(BusinessApplication::fromJson(badSettings).settings.landingVaultId);
}

TEST_F(AppDatabaseRowsTest, CreateRefusesZeroIdsAndUrls) {
    const QString zero = QLatin1String(AppDatabase::kZeroGuid);
    struct Case {
        std::optional<QString> id, url;
        const char* logged;
    };
    const Case cases[] = {
        {std::nullopt, QStringLiteral("https://a"), "refused invalid strovane id null for https://a"},
        {QString(), QStringLiteral("https://a"), "refused invalid strovane id \"\" for https://a"},
        {zero, QStringLiteral("https://a"), "refused invalid strovane id \"00000000-0000-0000-0000-000000000000\""},
        {QStringLiteral("id1"), std::nullopt, "refused invalid strovane url null for id1"},
        {QStringLiteral("id1"), QStringLiteral("https://x/") + zero, "refused invalid strovane url \"https://x/"},
    };
    AppDatabase db;
    for (const Case& c : cases) {
        BusinessApplication app;
        app.id = c.id;
        app.url = c.url;
        const QString before = logText();
        EXPECT_FALSE(wait(db.createBusinessApplication(app)));
        EXPECT_TRUE(logText()
                        .mid(before.size())
                        .contains(QStringLiteral("createBusinessApplication: ") + QString::fromUtf8(c.logged)))
            << c.logged;
    }
    EXPECT_TRUE(wait(db.getAllBusinessApplications()).isEmpty());
}

TEST_F(AppDatabaseRowsTest, ServerAddressLosesOneTrailingSlash) {
    const std::pair<QString, QString> cases[] = {{QStringLiteral("https://z/"), QStringLiteral("https://z")},
                                                 {QStringLiteral("https://z//"), QStringLiteral("https://z/")},
                                                 {QStringLiteral("https://y"), QStringLiteral("https://y")}};
    AppDatabase db;
    int n = 0;
    for (const auto& [given, stored] : cases) {
        ZorvApplication app = serverRow(QString::number(++n), given);
        ASSERT_TRUE(wait(db.createZorvApplication(app)));
        EXPECT_EQ(app.serverUrl, stored);
        EXPECT_EQ(wait(db.getZorvApplication(QString::number(n)))->serverUrl, stored);
    }
    EXPECT_EQ(ZorvApplication().toJson().size(), 37);
}

TEST_F(AppDatabaseRowsTest, UpdateByUserAndUrlKeepsTheCurrentRowEvenWhenDuplicatesShareItsId) {
    AppDatabase db;
    struct Case {
        const char* name;
        QString otherId;
    };
    const Case cases[] = {{"distinct ids", QStringLiteral("old")}, {"same id", QStringLiteral("kept")}};
    for (const Case& c : cases) {
        exec(QStringLiteral("DELETE FROM BusinessApplications"));
        BusinessApplication current = cloudRow(QStringLiteral("kept"), QStringLiteral("https://a"));
        current.isCurrent = 1;
        BusinessApplication stale = cloudRow(c.otherId, QStringLiteral("https://a"));
        stale.isCurrent = 0;
        ASSERT_TRUE(wait(db.createBusinessApplication(stale)));
        ASSERT_TRUE(wait(db.createBusinessApplication(current)));

        BusinessApplication update = cloudRow(QStringLiteral("new-id"), QStringLiteral("https://a"));
        update.name = QStringLiteral("Renamed");
        notices_->businessApps.clear();
        EXPECT_TRUE(wait(db.updateBusinessApplicationByUserIdAndUrl(update))) << c.name;
        EXPECT_EQ(update.id, QStringLiteral("kept")) << c.name;
        const auto all = wait(db.getAllBusinessApplications());
        ASSERT_EQ(all.size(), 1) << c.name;
        EXPECT_EQ(all.first().id, QStringLiteral("kept"));
        EXPECT_EQ(all.first().name, QStringLiteral("Renamed"));
        EXPECT_EQ(notices_->businessApps, QStringList{QStringLiteral("kept")});
    }
}

TEST_F(AppDatabaseRowsTest, UpdatesReportTheirRowCountAndTellTheMenuBar) {
    AppDatabase db;
    ASSERT_TRUE(wait(db.createBusinessApplication(cloudRow(QStringLiteral("twin"), QStringLiteral("https://1")))));
    ASSERT_TRUE(wait(db.createBusinessApplication(cloudRow(QStringLiteral("twin"), QStringLiteral("https://2")))));
    ASSERT_TRUE(wait(db.createBusinessApplication(cloudRow(QStringLiteral("solo"), QStringLiteral("https://3")))));
    // Two rows with one id: "exactly one row" fails, and the menu bar hears nothing.
    EXPECT_FALSE(wait(db.updateBusinessApplicationById(QStringLiteral("twin"),
                                                       cloudRow(QStringLiteral("twin"), QStringLiteral("https://1")))));
    EXPECT_TRUE(notices_->businessApps.isEmpty());
    EXPECT_TRUE(
        wait(db.updateBusinessApplicationSettings(cloudRow(QStringLiteral("solo"), QStringLiteral("https://3")))));
    EXPECT_EQ(notices_->businessApps, QStringList{QStringLiteral("solo")});
    EXPECT_TRUE(wait(db.updateBusinessApplicationSystemMessagePref(QStringLiteral("solo"), 1, QStringLiteral("md5"))));
    EXPECT_EQ(notices_->businessApps.size(), 1);
    const auto solo = wait(db.getBusinessApplication(QStringLiteral("solo")));
    EXPECT_EQ(solo->skipSystemMessage, 1);
    EXPECT_EQ(solo->systemMessageHashToHide, QStringLiteral("md5"));

    exec(QStringLiteral("UPDATE BusinessApplications SET isCurrent = 1"));
    EXPECT_TRUE(wait(db.setAllBusinessCurrentNull()));
    for (const auto& app : wait(db.getAllBusinessApplications()))
        EXPECT_EQ(app.isCurrent, 0);

    EXPECT_TRUE(wait(db.deleteBusinessApplication(cloudRow(QStringLiteral("solo"), QStringLiteral("https://3")))));
    // The refused update still wrote both twins (the count only decides the answer): both now hold https://1.
    BusinessApplication byUser = cloudRow(QString(), QStringLiteral("https://1"));
    EXPECT_TRUE(wait(db.deleteBusinessApplication(byUser)));
    EXPECT_FALSE(wait(db.deleteBusinessApplication(byUser)));
    EXPECT_TRUE(wait(db.getAllBusinessApplications()).isEmpty());
}

TEST_F(AppDatabaseRowsTest, ServerRowsFallBackToTheFirstAndDeleteForgetsTheServer) {
    AppDatabase db;
    EXPECT_FALSE(wait(db.getZorvApplication(QStringLiteral("any"))));
    ZorvApplication first = serverRow(QStringLiteral("z1"), QStringLiteral("https://one"));
    ZorvApplication second = serverRow(QStringLiteral("z2"), QStringLiteral("https://two"));
    ASSERT_TRUE(wait(db.createZorvApplication(first)));
    ASSERT_TRUE(wait(db.createZorvApplication(second)));
    EXPECT_EQ(wait(db.getZorvApplication(QStringLiteral("unknown")))->id, QStringLiteral("z1"));
    EXPECT_EQ(wait(db.getZorvApplication())->id, QStringLiteral("z1")); // nothing selected
    ASSERT_TRUE(wait(db.setSelectedApplicationContext(QStringLiteral("z2"), QStringLiteral("https://two"),
                                                      QStringLiteral("u1"), 3)));
    EXPECT_EQ(wait(db.getZorvApplication())->id, QStringLiteral("z2"));
    EXPECT_TRUE(wait(db.zorvApplicationExists(second)));

    second.serverName = QStringLiteral("Two");
    EXPECT_TRUE(wait(db.updateZorvApplicationByUserIdAndUrl(second)));
    EXPECT_TRUE(wait(db.updateZorvApplication(second, true)));
    second.serverUrl = QStringLiteral("https://moved");
    EXPECT_TRUE(wait(db.updateZorvApplicationServerUrl(second)));
    EXPECT_EQ(notices_->zorvApps.size(), 3);
    EXPECT_TRUE(wait(db.setAllZorvCurrentNull()));

    EXPECT_TRUE(wait(db.deleteZorvApplication(second)));
    EXPECT_EQ(notices_->forgottenUrls, QStringList{QStringLiteral("https://moved")});
    EXPECT_FALSE(wait(db.deleteZorvApplication(second)));
    EXPECT_EQ(notices_->forgottenUrls.size(), 1);
}

TEST_F(AppDatabaseRowsTest, SelectionKeepsOneRow) {
    AppDatabase db;
    EXPECT_FALSE(wait(db.getSelectedApplicationContext()));
    EXPECT_TRUE(wait(
        db.setSelectedApplicationContext(QStringLiteral("b1"), QStringLiteral("https://b"), QStringLiteral("u"), 2)));
    EXPECT_TRUE(wait(db.setSelectedApplicationContext(QString(), QString(), QString(), 4)));
    const auto rows = query(QStringLiteral("SELECT * FROM SelectedApplicationContext"));
    ASSERT_EQ(rows.size(), 1);
    const auto selected = wait(db.getSelectedApplicationContext());
    EXPECT_EQ(selected->type, 4);
    EXPECT_EQ(selected->id, QString());

    // Without an id, the cloud lookup follows the selection.
    ASSERT_TRUE(wait(db.createBusinessApplication(cloudRow(QStringLiteral("b1"), QStringLiteral("https://b")))));
    EXPECT_FALSE(wait(db.getBusinessApplication()));
    ASSERT_TRUE(wait(
        db.setSelectedApplicationContext(QStringLiteral("b1"), QStringLiteral("https://b"), QStringLiteral("u"), 2)));
    EXPECT_EQ(wait(db.getBusinessApplication())->id, QStringLiteral("b1"));

    AppDatabaseDirectory directory;
    const auto info = wait(directory.getBusinessApplication(std::nullopt));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->url, QStringLiteral("https://b"));
    EXPECT_EQ(wait(directory.getSelectedApplicationContext())->type, 2);
    EXPECT_EQ(wait(directory.getAllBusinessApplications()).size(), 1);
}

// The pre-authentication registry reads every server row, with its Entra ID configuration, through
// the transports' directory.
TEST_F(AppDatabaseRowsTest, DirectoryListsServersWithTheirPreAuthentication) {
    AppDatabase db;
    ZorvApplication proxied = serverRow(QStringLiteral("z1"), QStringLiteral("https://proxied.example"));
    proxied.preAuthAuthorityHost = QStringLiteral("login.microsoftonline.com");
    proxied.preAuthTenantId = QStringLiteral("contoso.onmicrosoft.com");
    proxied.preAuthClientId = QStringLiteral("client-1");
    proxied.preAuthDirectAccess = 1;
    ZorvApplication plain = serverRow(QStringLiteral("z2"), QStringLiteral("https://plain.example"));
    ASSERT_TRUE(wait(db.createZorvApplication(proxied)));
    ASSERT_TRUE(wait(db.createZorvApplication(plain)));

    AppDatabaseDirectory directory;
    QList<ZorvApplicationInfo> all = wait(directory.getAllZorvApplications());
    ASSERT_EQ(all.size(), 2);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return *a.id < *b.id; });
    EXPECT_EQ(all[0].preAuthAuthorityHost, QStringLiteral("login.microsoftonline.com"));
    EXPECT_EQ(all[0].preAuthTenantId, QStringLiteral("contoso.onmicrosoft.com"));
    EXPECT_EQ(all[0].preAuthClientId, QStringLiteral("client-1"));
    EXPECT_EQ(all[0].preAuthDirectAccess, 1);
    EXPECT_EQ(all[1].serverUrl, QStringLiteral("https://plain.example"));
    EXPECT_FALSE(all[1].preAuthTenantId);
    EXPECT_FALSE(all[1].preAuthDirectAccess);
    EXPECT_EQ(wait(directory.getZorvApplication(QStringLiteral("z1")))->preAuthClientId, QStringLiteral("client-1"));
}

TEST_F(AppDatabaseRowsTest, DuplicateDatasourceNames) {
    const auto light = [](const char* id, const char* name) {
        LightApplication app;
        if (id)
            app.applicationId = QString::fromLatin1(id);
        if (name)
            app.applicationName = QString::fromLatin1(name);
        return std::optional<LightApplication>(app);
    };
    struct Case {
        QList<std::optional<LightApplication>> apps;
        QStringList expected;
    };
    const Case cases[] = {
        {{light("1", "A"), light("2", "A"), light("3", "B")}, {"A"}},
        {{light("1", "A"), light("1", "A")}, {}},
        {{light("1", ""), light("2", ""), light(nullptr, nullptr), std::nullopt}, {}},
        {{light("1", "B"), light("2", "A"), light("3", "B"), light(nullptr, "A")}, {"B", "A"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(duplicateDatasourceNames(c.apps), c.expected);

    const LightApplication app = LightApplication::fromJson(
        QJsonObject{{"applicationId", "x"}, {"applicationType", "Zorv"}, {"applicationName", "N"}});
    EXPECT_EQ(app.applicationType, LightApplicationType::Zorv);
    EXPECT_EQ(LightApplication::fromJson(app.toJson()), app);
    EXPECT_THROW(LightApplication::fromJson(QJsonObject{{"applicationType", "Cloud"}}), AppDatabaseException);
}

} // namespace
} // namespace strovane::test
