#include "core/os_credentials/windows_credentials_service.h"
#include "platform/os_credentials/os_account.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

using Attempts = QList<WindowsCredentialsService::Attempt>;

class FakeAccount : public OsAccount {
public:
    std::optional<QString> currentUserName() override { return user; }
    std::optional<QString> userPrincipalName() override { return principal; }
    DomainInfo domainInfo() override { return info; }
    bool logon(const QString& u, const QString& d, const QString& password) override {
        tried.append({u, d});
        return password == correctPassword && WindowsCredentialsService::Attempt{u, d} == acceptedAt;
    }
    bool domainMatters() const override { return windowsLike; }

    std::optional<QString> user;
    std::optional<QString> principal;
    DomainInfo info;
    QString correctPassword = QStringLiteral("right");
    WindowsCredentialsService::Attempt acceptedAt;
    bool windowsLike = true;
    Attempts tried;
};

TEST(WindowsCredentialsServiceTest, AttemptPlans) {
    struct Case {
        const char* name;
        QString user;
        std::optional<QString> principal;
        DomainInfo info;
        Attempts expected;
    };
    const Case cases[] = {
        {"local account in a workgroup",
         "alice",
         std::nullopt,
         {"WORKGROUP", "PC", false},
         {{"alice", "PC"}, {"alice", ""}}},
        {"domain account with a principal name",
         "bob",
         "bob@corp.example",
         {"CORP", "PC", true},
         {{"bob", "CORP"},
          {"bob@corp.example", "AzureAD"},
          {"bob@corp.example", "PC"},
          {"bob@corp.example", ""},
          {"bob", "AzureAD"},
          {"bob", "AzureAD"},
          {"bob", "PC"},
          {"bob", ""},
          {"bob", ""}}},
        {"cloud account named by mail",
         "carol@live.example",
         std::nullopt,
         {"WORKGROUP", "PC", false},
         {{"carol@live.example", "PC"},
          {"carol@live.example", "AzureAD"},
          {"carol@live.example", "PC"},
          {"carol@live.example", ""},
          {"carol", "PC"},
          {"carol", "AzureAD"},
          {"carol", ""},
          {"carol@live.example", ""}}},
    };
    for (const Case& c : cases) {
        FakeAccount account;
        account.user = c.user;
        account.principal = c.principal;
        account.info = c.info;
        WindowsCredentialsService service(std::shared_ptr<OsAccount>(&account, [](OsAccount*) {}));
        EXPECT_FALSE(service.verifyPassword("wrong")) << c.name;
        EXPECT_EQ(account.tried, c.expected) << c.name;
    }
}

TEST(WindowsCredentialsServiceTest, StopsAtFirstSuccessAndFailsWithoutUser) {
    FakeAccount account;
    account.user = QStringLiteral("dave@x.example");
    account.info = {"WORKGROUP", "PC", false};
    account.acceptedAt = {"dave@x.example", "AzureAD"};
    WindowsCredentialsService service(std::shared_ptr<OsAccount>(&account, [](OsAccount*) {}));
    EXPECT_TRUE(service.verifyPassword("right"));
    EXPECT_EQ(account.tried.size(), 2);

    FakeAccount nobody;
    WindowsCredentialsService none(std::shared_ptr<OsAccount>(&nobody, [](OsAccount*) {}));
    EXPECT_FALSE(none.verifyPassword("right"));
    EXPECT_TRUE(nobody.tried.isEmpty());
}

TEST(WindowsCredentialsServiceTest, DomainlessLogonTriesEachUserOnce) {
    FakeAccount account;
    account.user = QStringLiteral("erin");
    account.info = {"host", "host", false};
    account.windowsLike = false;
    WindowsCredentialsService service(std::shared_ptr<OsAccount>(&account, [](OsAccount*) {}));
    EXPECT_FALSE(service.verifyPassword("wrong"));
    EXPECT_EQ(account.tried, (Attempts{{"erin", "host"}}));
}

TEST(PamOsAccountTest, ReadsTheCurrentUserAndRefusesAnEmptyOne) {
    PamOsAccount account;
    EXPECT_TRUE(account.currentUserName().has_value());
    EXPECT_FALSE(account.domainInfo().joined);
    EXPECT_FALSE(account.logon(QString(), QString(), QStringLiteral("x")));
}

} // namespace
} // namespace strovane
