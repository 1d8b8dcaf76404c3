#include "model/zorv/dashboard.h"
#include "model/zorv/generated/all_records.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

DashboardWidgetDto dto(const char* json) {
    return DashboardWidgetDto::fromJson(QByteArrayView(json));
}

TEST(ServerDashboardTest, WidgetDefaultsAndMerge) {
    const DashboardWidgetDto empty = dto("{}");
    EXPECT_FALSE(empty.id || empty.position || empty.version || empty.visibility || empty.name || empty.widgetInfo);
    EXPECT_EQ(empty.defaultVisibility, cm::DashboardWidgetVisibility::Always);
    EXPECT_EQ(empty.type, cm::DashboardWidgetType::Counter);
    EXPECT_TRUE(empty.includeInPrivate);
    EXPECT_FALSE(empty.isYelgo || empty.isCustomWidget);

    const DashboardWidgetDto catalogue = serverDashboardWidgetDtos().at(1); // entries, position 1
    const DashboardWidgetDto stored =
        dto(R"({"id":"828af86b-79d5-4582-a8af-de2cc40f35ff","name":"renamed","visibility":2,"includeInPrivate":false,
               "defaultVisibility":3,"isYelgo":true})");
    const DashboardWidgetDto merged = catalogue.copyWith(stored);
    EXPECT_EQ(merged.position, 1);
    EXPECT_EQ(merged.visibility, cm::DashboardWidgetVisibility::Never);
    EXPECT_EQ(merged.name, "lblEntries");
    EXPECT_EQ(merged.widgetInfo, biz::DashboardWidgetInfo::EntriesCounter);
    EXPECT_FALSE(merged.includeInPrivate);
    EXPECT_TRUE(merged.isYelgo);
    EXPECT_EQ(merged.defaultVisibility, cm::DashboardWidgetVisibility::IfNotEmpty);
}

TEST(ServerDashboardTest, CataloguesAndNewLayouts) {
    const QList<DashboardWidgetDto> server = serverDashboardWidgetDtos();
    ASSERT_EQ(server.size(), 26);
    EXPECT_EQ(server[0].id, "d9c175b9-4211-48d7-824e-e0d3d903d907");
    EXPECT_FALSE(server[0].position);
    EXPECT_EQ(server[8].defaultVisibility, cm::DashboardWidgetVisibility::Default);
    EXPECT_EQ(server[19].widgetInfo, biz::DashboardWidgetInfo::RecentActivitesList);
    EXPECT_EQ(server.last().position, 201);
    const QList<biz::DashboardWidgetConfigurationModel> cloud = biz::cloudDashboardWidgetConfigurations();
    ASSERT_EQ(cloud.size(), 16);
    EXPECT_EQ(cloud.last().visibility, cm::DashboardWidgetVisibility::Never);
    EXPECT_EQ(test::keysOf(cloud[0].toJsonText()),
              (QStringList{"BeginGroup", "ID", "Position", "Version", "Visibility", "label", "type",
                           "defaultVisibilityLabelKey", "isCustom"}));

    const auto a = DashboardWidgetLayoutDto::newEmpty(QStringLiteral("My dashboard"));
    const auto b = DashboardWidgetLayoutDto::newEmpty(QStringLiteral("My dashboard"));
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.vaultId, "00000000-0000-0000-0000-000000910ba1");
    EXPECT_EQ(a.layoutType, cm::CustomWidgetAvailabilityType::User);
    EXPECT_EQ(a.dashboardWidgetConfigurations->size(), 26);
    const auto system = DashboardWidgetLayoutDto::newConfiguredDashboard(QStringLiteral("v"), QStringLiteral("System"));
    EXPECT_EQ(system.vaultId, "v");
    EXPECT_FALSE(system.layoutType);

    EXPECT_TRUE(DashboardWidgetLayoutDto::fromJson(QByteArrayView("{}"))
                    .toJsonText()
                    .contains(R"("dashboardWidgetConfigurations":null)"));
    EXPECT_TRUE(DashboardWidgetLayoutDto::fromJson(QByteArrayView(R"({"dashboardWidgetConfigurations":[]})"))
                    .toJsonText()
                    .contains(R"("dashboardWidgetConfigurations":[])"));
    EXPECT_EQ(CustomWidgetBatchRequest().toJsonText(),
              R"({"widgetsToCreate":[],"widgetsToUpdate":[],"widgetsToDelete":[]})");
    // A custom widget leaves out what it does not have.
    EXPECT_EQ(biz::DashboardWidget::fromJson(QByteArrayView(R"({"id":"w"})")).toJsonText(),
              R"({"dashboardWidgetType":0,"defaultVisibility":1,"id":"w","isCustomWidget":false})");
}

} // namespace
} // namespace strovane::zorv
