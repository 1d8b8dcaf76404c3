// Server release gates.

#include "services/zorv/zorv_fixture.h"
#include "services/zorv/zorv_version_gate.h"

namespace strovane::test {
namespace {

using zorv::ZorvFeature;
using zorv::ZorvVersionGate;

appdb::ZorvApplication serverAt(const std::optional<QString>& version, const QString& id = "a") {
    appdb::ZorvApplication app;
    app.id = id;
    app.serverVersion = version;
    return app;
}

TEST(ZorvVersionGateTest, ComparesPartByPartOverTheRequiredParts) {
    struct Case {
        std::optional<QString> server;
        const char* required;
        bool atLeast;
    } cases[] = {
        {"2025.2.0.16348", "2025.2.0.2", true},
        {"2025.2.0.16348", "2025.2.0", true},
        {"2025.2.0.1", "2025.2.0.16348", false},
        {"2026.2", "2026.2.0.0", true},
        {"2026.1.9.9", "2026.2.0.0", false},
        {"2026.2.0.0.7", "2026.2.0.0", true},
        {"2026.2.0.0.7", "2026.2.0.0.9", false},
        {"x.1", "0.1", true},
        {"x.1", "0.2", false},
        {"", "2099.1", true},
        {std::nullopt, "2099.1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZorvVersionGate::serverAtLeast(c.server, c.required), c.atLeast)
            << c.server.value_or("(none)").toStdString() << " vs " << c.required;
    }
    EXPECT_FALSE(ZorvVersionGate::serverAtLeast(std::nullopt, "1", false));
}

TEST(ZorvVersionGateTest, StrictGateAndAdministratorBypass) {
    EXPECT_FALSE(ZorvVersionGate::isApplicationAtLeastStrict(serverAt(std::nullopt)));
    EXPECT_FALSE(ZorvVersionGate::isApplicationAtLeastStrict(serverAt("2026.2.9.0")));
    EXPECT_TRUE(ZorvVersionGate::isApplicationAtLeastStrict(serverAt("2026.3.0.0")));
    EXPECT_TRUE(ZorvVersionGate::adminBypassesStrovaneGate(true, serverAt("2026.1.4.0")));
    EXPECT_FALSE(ZorvVersionGate::adminBypassesStrovaneGate(true, serverAt("2026.2.0.0")));
    EXPECT_FALSE(ZorvVersionGate::adminBypassesStrovaneGate(false, serverAt("2026.1.4.0")));
    // No known version counts as new enough, so no bypass either.
    EXPECT_FALSE(ZorvVersionGate::adminBypassesStrovaneGate(true, std::nullopt));
}

TEST(ZorvVersionGateTest, FeaturesCarryTheirMinimumVersionsAndNames) {
    EXPECT_EQ(zorv::minimumServerVersion(ZorvFeature::addEdit), "2023.2.9.0");
    EXPECT_EQ(zorv::minimumServerVersion(ZorvFeature::notifications), "2025.2.0.16348");
    EXPECT_EQ(zorv::minimumServerVersion(ZorvFeature::convertLegacyWebsite), "2026.2.3.0");
    EXPECT_EQ(static_cast<int>(ZorvFeature::sendWithFile), 5);
    EXPECT_EQ(zorv::toString(ZorvFeature::deleteSealedEntry), "ZorvFeature.deleteSealedEntry");
}

TEST(ZorvVersionGateTest, PollingKeepsServersThatOfferNotifications) {
    const auto ids = ZorvVersionGate::pollingIds(
        {serverAt("2025.2.0.16348", "new"), serverAt("2025.1.0.0", "old"), serverAt(std::nullopt, "unknown")});
    EXPECT_EQ(ids, (QSet<QString>{"new", "unknown"}));
}

class ZorvVersionGateAppTest : public ZorvServiceFixture {};

TEST_F(ZorvVersionGateAppTest, WithoutAnApplicationTheCurrentDataSourceIsRead) {
    EXPECT_TRUE(wait(ZorvVersionGate::isServerAtLeast(ZorvFeature::notifications)));
    appdb::ZorvApplication app = signIn();
    app.serverVersion = "2025.1.0.0";
    appdb::AppDatabase db;
    ASSERT_TRUE(wait(db.updateZorvApplicationById(*app.id, app)));
    EXPECT_FALSE(wait(ZorvVersionGate::isServerAtLeast(ZorvFeature::notifications)));
    EXPECT_TRUE(wait(ZorvVersionGate::isServerAtLeast(ZorvFeature::addEdit)));
}

} // namespace
} // namespace strovane::test
