#include "app_database_fixture.h"

#include "core/secure_storage/protected_json_file_map_storage.h"
#include "core/secure_storage/secure_storage_backend.h"
#include "core/secure_storage/strovane_secure_storage.h"
#include "core/secure_storage/token_storage_helper.h"
#include "platform/data_protection/data_protector.h"

#include <algorithm>

namespace strovane::test {
namespace {

using namespace appdb;

class AppDatabaseAccountsTest : public AppDatabaseFixture {
protected:
    void SetUp() override {
        AppDatabaseFixture::SetUp();
        auto keyFile = std::make_shared<KeyFileKeySource>(home_.path() + QStringLiteral("/key"));
        auto protector = std::make_shared<DataProtector>(nullptr, keyFile);
        auto file = std::make_shared<ProtectedJsonFileMapStorage>(home_.path() + QStringLiteral("/store"), protector);
        tokens_ = std::make_shared<TokenStorageHelper>(std::make_shared<StrovaneSecureStorage>(
            std::make_shared<SecureStorageBackend>(file, std::make_shared<NullLegacySecureStore>())));
        db_ = std::make_unique<AppDatabase>(tokens_);
    }

    std::shared_ptr<TokenStorageHelper> tokens_;
    std::unique_ptr<AppDatabase> db_;
};

TEST_F(AppDatabaseAccountsTest, SavingSelectsTheAccountAndUpdatesAKnownOne) {
    const QuorlenAccount first = wait(db_->saveQuorlenAccount(QStringLiteral("a@x.test"), 0, QStringLiteral("Ann"),
                                                              std::nullopt, QStringLiteral("sub-a"), {}));
    const QuorlenAccount other =
        wait(db_->saveQuorlenAccount(QStringLiteral("b@x.test"), 0, std::nullopt, std::nullopt, std::nullopt, {}));
    EXPECT_EQ(wait(db_->getSelectedQuorlenAccount())->id, other.id);
    EXPECT_EQ(wait(db_->getQuorlenAccountById(first.id))->isSelected, 0);

    const QuorlenAccount again = wait(
        db_->saveQuorlenAccount(QStringLiteral("a@x.test"), 0, std::nullopt, QStringLiteral("pic"), std::nullopt, {}));
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.createdAt, first.createdAt);
    EXPECT_EQ(again.name, QStringLiteral("Ann")); // an absent value keeps the stored one
    EXPECT_EQ(again.picture, QStringLiteral("pic"));
    EXPECT_EQ(wait(db_->getQuorlenAccountById(first.id)).value(), again);
    EXPECT_EQ(wait(db_->getSelectedQuorlenAccount())->id, first.id);

    // The same address on the staging service is another account.
    const QuorlenAccount staging =
        wait(db_->saveQuorlenAccount(QStringLiteral("a@x.test"), 1, std::nullopt, std::nullopt, std::nullopt, {}));
    EXPECT_NE(staging.id, first.id);
    EXPECT_EQ(wait(db_->getAllQuorlenAccounts()).size(), 3);
    EXPECT_EQ(again.toString(), QStringLiteral("QuorlenAccount(id: ") + first.id +
                                    ", email: a@x.test, name: Ann, subject: sub-a, isSelected: 1, isStaging: 0)");
}

TEST_F(AppDatabaseAccountsTest, AnAccountRowWithoutStagingValueIsFoundAsProduction) {
    wait(AppDatabase::database());
    exec(QStringLiteral("INSERT INTO QuorlenAccounts (id, email, isStaging) VALUES ('legacy', 'l@x.test', NULL)"));
    const QuorlenAccount saved =
        wait(db_->saveQuorlenAccount(QStringLiteral("l@x.test"), 0, std::nullopt, std::nullopt, std::nullopt, {}));
    EXPECT_EQ(saved.id, QStringLiteral("legacy"));
    EXPECT_EQ(wait(db_->getAllQuorlenAccounts()).size(), 1);
}

TEST_F(AppDatabaseAccountsTest, TokenSetsMergeAliasesAndKeepWhatIsNotGiven) {
    struct Step {
        QJsonObject given;
        QJsonObject expectedSubset;
        bool expiresAboutAnHour;
    };
    const Step steps[] = {
        {{{"access_token", "A1"}, {"refresh_token", "R1"}, {"id_token", "I1"}, {"debugAccessTokenExpiry", "5"}},
         {{"accessToken", "A1"}, {"refreshToken", "R1"}, {"idToken", "I1"}},
         true},
        {{{"accessToken", "A2"}, {"access_token", "ignored"}, {"expiresAt", "2030-01-01T00:00:00.000000"}},
         {{"accessToken", "A2"},
          {"refreshToken", "R1"},
          {"idToken", "I1"},
          {"expiresAt", "2030-01-01T00:00:00.000000"}},
         false},
        {{{"refreshToken", "R3"}, {"keyPair", "kp"}},
         {{"accessToken", "A2"},
          {"refreshToken", "R3"},
          {"keyPair", "kp"},
          {"expiresAt", "2030-01-01T00:00:00.000000"}},
         false},
    };
    QString id;
    for (const Step& step : steps) {
        id = wait(db_->saveQuorlenAccount(QStringLiteral("t@x.test"), 0, std::nullopt, std::nullopt, std::nullopt,
                                          step.given))
                 .id;
        const std::optional<QJsonObject> stored = wait(db_->getQuorlenAccountTokens(id));
        ASSERT_TRUE(stored);
        for (auto it = step.expectedSubset.begin(); it != step.expectedSubset.end(); ++it)
            EXPECT_EQ(stored->value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_FALSE(stored->contains(QStringLiteral("debugAccessTokenExpiry")));
        if (step.expiresAboutAnHour) {
            const QDateTime expires = QDateTime::fromString(
                stored->value(QStringLiteral("expiresAt")).toString().left(23), Qt::ISODateWithMs);
            const qint64 seconds = QDateTime::currentDateTime().secsTo(expires);
            EXPECT_GT(seconds, 3500);
            EXPECT_LE(seconds, 3600);
        }
    }
    // No key, token or other secret reaches the log; the e-mail and the storage key do.
    const QString log = logText();
    EXPECT_TRUE(log.contains(QStringLiteral("_saveQuorlenAccountTokens - Saving tokens for t@x.test with key: "
                                            "quorlen_account.") +
                             id));
    for (const char* secret : {"A1", "R1", "I1", "A2", "R3", "kp"})
        EXPECT_FALSE(log.contains(QLatin1String(secret) + QLatin1Char('\n'))) << secret;

    EXPECT_TRUE(wait(db_->deleteQuorlenAccount(id)));
    EXPECT_FALSE(tokens_->getTokens(QStringLiteral("quorlen_account.") + id));
    EXPECT_FALSE(wait(db_->deleteQuorlenAccount(id)));
    EXPECT_FALSE(wait(db_->getQuorlenAccountTokens(id)));
}

TEST_F(AppDatabaseAccountsTest, SwitchingSelectsOneAccount) {
    const QuorlenAccount a =
        wait(db_->saveQuorlenAccount(QStringLiteral("a@x.test"), 0, std::nullopt, std::nullopt, std::nullopt, {}));
    wait(db_->saveQuorlenAccount(QStringLiteral("b@x.test"), 0, std::nullopt, std::nullopt, std::nullopt, {}));
    EXPECT_FALSE(wait(db_->switchAccount(QStringLiteral("nobody"))));
    const auto switched = wait(db_->switchAccount(a.id));
    ASSERT_TRUE(switched);
    EXPECT_EQ(switched->isSelected, 1);
    const auto all = wait(db_->getAllQuorlenAccounts());
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](const QuorlenAccount& x) { return x.isSelected == 1; }), 1);
    EXPECT_EQ(wait(db_->getSelectedQuorlenAccount())->lastAuthenticated, switched->lastAuthenticated);
}

TEST_F(AppDatabaseAccountsTest, RecentConnections) {
    const auto cloud = [](const char* name, const char* url) {
        return BusinessRecent{QString::fromLatin1(name), QString::fromLatin1(url), QDateTime::currentDateTime()};
    };
    EXPECT_TRUE(wait(db_->createBusinessRecent(cloud("Org", "https://a"))));
    EXPECT_TRUE(wait(db_->createBusinessRecent(cloud("Org", "https://a"))));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM BusinessRecentConnection")).size(), 1);
    EXPECT_TRUE(wait(db_->createBusinessRecent(cloud("Renamed", "https://a"))));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM BusinessRecentConnection")).size(), 2);
    const auto recents = wait(db_->getBusinessRecent());
    ASSERT_EQ(recents.size(), 1);
    EXPECT_EQ(recents.first().name, QStringLiteral("Org"));
    ASSERT_TRUE(recents.first().created);

    const QDateTime later = QDateTime::currentDateTime().addDays(1);
    EXPECT_TRUE(
        wait(db_->createZorvRecent({QStringLiteral("https://z"), QStringLiteral("Z"), QDateTime::currentDateTime()})));
    EXPECT_TRUE(wait(db_->createZorvRecent({QStringLiteral("https://z"), std::nullopt, later})));
    const auto servers = wait(db_->getZorvRecent());
    ASSERT_EQ(servers.size(), 1);
    EXPECT_FALSE(servers.first().serverName);
    EXPECT_EQ(servers.first().created->toMSecsSinceEpoch(), later.toMSecsSinceEpoch());
    EXPECT_EQ(wait(db_->deleteZorvRecent(servers.first())), 1);
    EXPECT_EQ(wait(db_->deleteZorvRecent(servers.first())), 0);
}

TEST_F(AppDatabaseAccountsTest, AuthenticatorEntriesReadEachRowOnItsOwn) {
    wait(AppDatabase::database());
    const QVariantList rows[] = {
        {"e1", "totp", "B", 1, QByteArray("\x0a\xff", 2), "Custom"},
        {"e2", "weird", "A", 1, QVariant(), QVariant()},
        {"e3", "sso", "C", 0, QVariant(), "Web"},
        {"e4", "hotp", "D", 0, QVariant(), QVariant()}, // neither push nor sso: not listed
    };
    for (const QVariantList& row : rows)
        exec(QStringLiteral("INSERT INTO AuthenticatorEntries (id, type, name, push, imageCustom, imageType) VALUES "
                            "(?, ?, ?, ?, ?, ?)"),
             row);
    const QString before = logText();
    const auto entries = wait(AppDatabase::getPushNotificationEntries());
    ASSERT_EQ(entries.size(), 3);
    ASSERT_TRUE(entries[0]);
    EXPECT_FALSE(entries[1]);
    ASSERT_TRUE(entries[2]);
    EXPECT_EQ(logText().mid(before.size()).count(QStringLiteral("Error getPushNotificationEntries: ")), 1);
    EXPECT_EQ(entries[0]->imageCustom, QByteArray("\x0a\xff", 2));
    EXPECT_EQ(entries[0]->entryOrder, QStringLiteral("0"));
    EXPECT_EQ(entries[2]->imageType, AuthenticatorImageType::Web);

    // Bytes travel in JSON as upper-case hexadecimal and come back the same.
    const QVariantMap json = entries[0]->toJson();
    EXPECT_EQ(json.size(), 25);
    EXPECT_EQ(json.value(QStringLiteral("imageCustom")).toString(), QStringLiteral("0AFF"));
    EXPECT_EQ(TwoFactorEntry::fromJson(json).imageCustom, QByteArray("\x0a\xff", 2));
    EXPECT_EQ(Uint8ListConverter::fromJson(QVariantList{10, 255}), QByteArray("\x0a\xff", 2));
    EXPECT_THROW(Uint8ListConverter::fromJson(QStringLiteral("0G")), AppDatabaseException);
    EXPECT_LT(entries[0]->compareTo(*entries[2]), 0);

    EXPECT_TRUE(wait(AppDatabase::deletePushNotificationEntry(QStringLiteral("e1"))));
    EXPECT_FALSE(wait(AppDatabase::deletePushNotificationEntry(QStringLiteral("e1"))));
}

} // namespace
} // namespace strovane::test
