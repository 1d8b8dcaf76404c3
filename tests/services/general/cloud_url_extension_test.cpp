#include "net/transport/dio_client_factory.h"
#include "services/general/urls/cloud_url_extension.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

class CloudUrlExtensionTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloudUrlExtension::setUseDevReader({});
        DioClientFactory::setCloudUrlRule({});
    }
};

TEST_F(CloudUrlExtensionTest, OrganisationNamesAndAddressesBecomeBaseAddresses) {
    struct Case {
        QString input;
        std::optional<bool> staging;
        QString expected;
    };
    const QList<Case> cases{
        {"https://acme.vandry.app/", std::nullopt, "https://acme.vandry.app"},
        {"http://127.0.0.1:8080", std::nullopt, "http://127.0.0.1:8080"},
        {"acme", false, "https://acme.vandry.app"},
        {"acme", true, "https://acme.vandry-dev.app"},
        {"htps://acme.vandry.app//", false, "https://acme.vandry.app"},
        {"  acme  ", false, "https://acme.vandry.app"},
        {"://", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CloudUrlExtension::toCloudUrl(c.input, c.staging), c.expected) << c.input.toStdString();
    }
    CloudUrlExtension::setUseDevReader([] { return true; });
    EXPECT_EQ(CloudUrlExtension::toCloudUrl("acme"), "https://acme.vandry-dev.app");

    CloudUrlExtension::install();
    EXPECT_EQ(DioClientFactory::toCloudUrl("acme"), "https://acme.vandry-dev.app");
}

TEST_F(CloudUrlExtensionTest, MigrationTargetsStayWithinTheCloudOrTheSameServer) {
    struct Case {
        QString target;
        QString current;
        bool safe;
    };
    const QList<Case> cases{
        {"https://new.vandry.app", "https://old.vandry.app", true},
        {"https://new.evil.example", "https://old.vandry.app", false},
        {"http://new.vandry.app", "https://old.vandry.app", false},
        {"https://user:pw@new.vandry.app", "https://old.vandry.app", false},
        {"https://vault.corp.example/new", "https://vault.corp.example/old", true},
        {"https://vault.corp.example:8443", "https://vault.corp.example", false},
        {"https://other.corp.example", "https://vault.corp.example", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CloudUrlExtension::isSafeCloudMigrationTargetFrom(c.target, c.current, false), c.safe)
            << c.target.toStdString();
    }
}

TEST_F(CloudUrlExtensionTest, EmptyTenantIsTheZeroIdAsLastSegment) {
    EXPECT_TRUE(CloudUrlExtension::hasEmptyCloudTenant("https://a.vandry.app/00000000-0000-0000-0000-000000000000/"));
    EXPECT_FALSE(CloudUrlExtension::hasEmptyCloudTenant("https://a.vandry.app/00000000-0000-0000-0000-000000000000/x"));
    EXPECT_FALSE(CloudUrlExtension::hasEmptyCloudTenant("https://a.vandry.app"));
}

} // namespace
} // namespace strovane
