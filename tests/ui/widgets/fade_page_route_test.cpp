#include "support/wait.h"
#include "ui/theme/month_picker_settings.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/fade_page_route.h"
#include "widget_fixture.h"

#include <QLabel>
#include <QTimer>

namespace strovane {
namespace {

class FadePageRouteTest : public test::ThemedWindowTest {};

TEST_F(FadePageRouteTest, BarrierFollowsTheThemeAndOnlyPopCloses) {
    EXPECT_EQ(FadePageRoute::barrierColor(window.get()), QColor(Qt::white));
    setDark();
    EXPECT_EQ(FadePageRoute::barrierColor(window.get()), QColor(Qt::black));

    auto* page = new QLabel(QStringLiteral("Import"));
    FadePageRoute route(100, page);
    EXPECT_EQ(route.transitionDuration(), 100);
    bool tapped = false;
    QTimer::singleShot(0, [&] {
        FormDialog* shown = FadePageRoute::current(window.get());
        ASSERT_NE(shown, nullptr);
        // A tap beside the page does not close it.
        QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(2, 2));
        tapped = FadePageRoute::current(window.get()) != nullptr;
        EXPECT_EQ(page->window(), window.get());
        DesktopFormHelper::pop(page, QVariant(7));
    });
    const std::optional<QVariant> result = test::wait(route.push(window.get()));
    EXPECT_TRUE(tapped);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toInt(), 7);
}

TEST_F(FadePageRouteTest, MonthPickerSelectsOnThePrimaryColour) {
    const MonthPickerDialogSettings light = getMonthPickerDialogSettings(window.get());
    EXPECT_EQ(light.dateButtonsSettings.selectedMonthBackgroundColor, QColor(0x0068C3));
    EXPECT_EQ(light.dateButtonsSettings.selectedYearBackgroundColor, QColor(0x0068C3));
    // Everything else stays the picker's own.
    EXPECT_FALSE(light.dialogSettings.backgroundColor.has_value());
    EXPECT_FALSE(light.dateButtonsSettings.selectedMonthTextColor.has_value());
    setDark();
    EXPECT_EQ(getMonthPickerDialogSettings(window.get()).dateButtonsSettings.selectedMonthBackgroundColor,
              QColor(0x3AA3FF));
}

} // namespace
} // namespace strovane
