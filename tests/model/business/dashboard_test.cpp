#include "model/business/dashboard.h"
#include "model/business/generated/dashboard_widget.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::biz {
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

TEST(CloudDashboardRecordsTest, CustomWidgetFiltersGoThroughTheConnectionModelsOwnReaderAndWriter) {
    const auto widget = DashboardWidget::fromJson(
        QByteArrayView(R"({"id":"w","filters":{"NameToSearch":"web","RequireAllTags":true}})"));
    ASSERT_TRUE(widget.filters);
    EXPECT_EQ(widget.filters->nameToSearch(), "web");
    const QByteArray written = widget.toJsonText();
    EXPECT_TRUE(written.contains(R"("filters":{)")) << written.constData();
    EXPECT_EQ(DashboardWidget::fromJson(QByteArrayView(written)).filters->requireAllTags(), true);

    EXPECT_THROW(DashboardWidget::fromJson(QByteArrayView(R"({"filters":"web"})")), cm::ReadError);
    EXPECT_THROW(DashboardWidget::fromJson(QByteArrayView(R"({"filters":{"RequireAllTags":"yes"}})")), cm::ReadError);
    EXPECT_FALSE(DashboardWidget::fromJson(QByteArrayView(R"({"filters":null})")).filters);
}

} // namespace
} // namespace strovane::biz
