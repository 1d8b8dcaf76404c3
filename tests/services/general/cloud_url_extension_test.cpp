#include "services/general/extensions/cloud_url_extension.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

class CloudUrlExtensionTest : public ::testing::Test {
protected:
    void SetUp() override {
        CloudUrlExtension::configure(CloudDomains(), [this] { return useDev_; });
    }
    void TearDown() override { CloudUrlExtension::configure(CloudDomains(), {}); }
    bool useDev_ = false;
};

TEST_F(CloudUrlExtensionTest, TypedAddressesBecomeOrganisationAddresses) {
    struct Case {
        QString typed;
        std::optional<bool> staging;
        QString expected;
    };
    const QList<Case> cases = {
        {"https://acme.quorlen.cloud/", std::nullopt, "https://acme.quorlen.cloud"},
        {"HTTP://own.example.org//", std::nullopt, "HTTP://own.example.org/"},
        {"  acme  ", std::nullopt, "https://acme.quorlen.cloud"},
        {"acme", true, "https://acme.quorlen-staging.cloud"},
        {"https:/acme", std::nullopt, "https://acme.quorlen.cloud"},
        {"http//acme/", std::nullopt, "https://acme.quorlen.cloud"},
        {"team.QUORLEN.com", std::nullopt, "https://team.QUORLEN.com"},
        {"  / ", std::nullopt, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudUrlExtension::toCloudUrl(c.typed, c.staging), c.expected) << c.typed.toStdString();
    useDev_ = true;
    EXPECT_EQ(CloudUrlExtension::toCloudUrl("acme"), QStringLiteral("https://acme.quorlen-staging.cloud"));
    EXPECT_EQ(CloudUrlExtension::toCloudUrl("acme", false), QStringLiteral("https://acme.quorlen.cloud"));
}

TEST_F(CloudUrlExtensionTest, MigrationStaysWithinTheCloudDomainOrTheSameHostAndPort) {
    struct Case {
        QString candidate;
        QString current;
        bool safe;
    };
    const QList<Case> cases = {
        {"https://other.quorlen.cloud", "https://acme.quorlen.cloud", true},
        {"other", "acme", true},
        {"https://acme.quorlen-staging.cloud", "https://acme.quorlen.cloud", false},
        {"https://acme.evil.example", "https://acme.quorlen.cloud", false},
        {"https://vault.example.org", "https://vault.example.org:443", true},
        {"https://vault.example.org:8443", "https://vault.example.org", false},
        {"http://vault.example.org", "https://vault.example.org", false},
        {"https://user:pw@vault.example.org", "https://vault.example.org", false},
        {"https://elsewhere.example.org", "https://vault.example.org", false},
        {"", "https://vault.example.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloudUrlExtension::isSafeCloudMigrationTargetFrom(c.candidate, c.current), c.safe)
            << c.candidate.toStdString() << " from " << c.current.toStdString();
}

TEST_F(CloudUrlExtensionTest, EmptyTenantIsTheZeroGuidAsLastPathSegment) {
    EXPECT_TRUE(
        CloudUrlExtension::hasEmptyCloudTenant("https://a.quorlen.cloud/00000000-0000-0000-0000-000000000000/"));
    EXPECT_TRUE(
        CloudUrlExtension::hasEmptyCloudTenant("https://a.quorlen.cloud/x/00000000-0000-0000-0000-000000000000"));
    EXPECT_FALSE(
        CloudUrlExtension::hasEmptyCloudTenant("https://a.quorlen.cloud/00000000-0000-0000-0000-000000000000/x"));
    EXPECT_FALSE(CloudUrlExtension::hasEmptyCloudTenant("https://a.quorlen.cloud"));
    EXPECT_EQ(CloudUrlExtension::apexDomain("a.b.quorlen.cloud"), QStringLiteral("quorlen.cloud"));
    EXPECT_EQ(CloudUrlExtension::apexDomain("localhost"), QStringLiteral("localhost"));
}

} // namespace
