#include "model/zorv/dashboard.h"
#include "model/zorv/resolved_credentials.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

TEST(CloudDashboardRecordsTest, LayoutEntriesMergeAndNewDashboards) {
    const auto entry =
        DashboardWidgetConfigurationModel::fromJson(QByteArrayView(R"({"label":"lblEntries","Position":1})"));
    EXPECT_FALSE(entry.beginGroup);
    EXPECT_EQ(test::keysOf(entry.toJsonText()).size(), 9);
    DashboardWidgetConfigurationModel other;
    other.beginGroup = true;
    other.position = 7;
    other.visibility = cm::DashboardWidgetVisibility::Never;
    const auto merged = entry.copyWith(other);
    EXPECT_EQ(merged.label, "lblEntries");
    EXPECT_TRUE(merged.beginGroup);
    EXPECT_EQ(merged.position, 7);
    EXPECT_EQ(merged.visibility, cm::DashboardWidgetVisibility::Never);

    const auto a = DecryptedUserDashboard::newEmpty(QStringLiteral("u"), QStringLiteral("v"));
    const auto b = DecryptedUserDashboard::newEmpty(QStringLiteral("u"), QStringLiteral("v"));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.metadata->vaultId, "v");
    EXPECT_EQ(a.isConfiguredDashboard, false);
    EXPECT_EQ(a.dashboardWidgetConfigurations.size(), 16);
    EXPECT_FALSE(a.toJsonText().contains("\"data\"")); // left out when without value

    const auto system = DecryptedUserDashboard::newConfiguredDashboard(false, QStringLiteral("u"), QStringLiteral("S"));
    EXPECT_EQ(system.isConfiguredDashboard, true);
    EXPECT_EQ(system.metadata->name, "S");
    EXPECT_FALSE(system.metadata->userId);
    const auto user = DecryptedUserDashboard::newConfiguredDashboard(true, QStringLiteral("u"), QStringLiteral("S"));
    EXPECT_EQ(user.metadata->vaultId, "00000000-0000-0000-0000-000000910ba1");
}

TEST(ServerResolvedCredentialsTest, EqualityTakesTheSameNodeAndTheTextHidesThePassword) {
    auto node = std::make_shared<PartialConnectionModel>();
    node->id = QStringLiteral("n");
    ResolvedCredentials a;
    a.password = QStringLiteral("secret");
    a.userName = QStringLiteral("ann");
    a.linkedPartial = node;
    ResolvedCredentials b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.linkedPartial = std::make_shared<PartialConnectionModel>(*node);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.toString().contains("secret"));
    EXPECT_TRUE(a.toString().startsWith("ResolvedCredentials(domain: , password: ***, type: null"));
    EXPECT_TRUE(a.toString().endsWith("linkedPartial: PartialConnectionModel(n), isSealed: false)"));
}

} // namespace
} // namespace strovane::zorv
