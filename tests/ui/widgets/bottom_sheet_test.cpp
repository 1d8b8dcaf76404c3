#include "support/wait.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/w_bottom_sheet.h"
#include "widget_fixture.h"

#include <QFrame>
#include <QLabel>

namespace strovane {
namespace {

class BottomSheetTest : public test::ThemedWindowTest {};

TEST_F(BottomSheetTest, SitsOnTheBottomEdgeActsAndCloses) {
    int primary = 0;
    WBottomSheetConfig cfg;
    cfg.content = new QLabel(QStringLiteral("Pattern help"));
    cfg.titleKey = QStringLiteral("lblTitle");
    cfg.primaryActionLabel = QStringLiteral("lblOk");
    cfg.onPrimaryAction = [&] {
        ++primary;
    };
    cfg.secondaryActionLabel = QStringLiteral("lblCancel");
    auto task = WBottomSheet::show(window.get(), cfg);
    auto* sheet = window->findChild<FormDialog*>(QStringLiteral("w_bottom_sheet"));
    ASSERT_NE(sheet, nullptr);
    const QRect card = sheet->card()->geometry();
    EXPECT_EQ(card.bottom(), window->height() - 1);
    EXPECT_EQ(card.width(), window->width());
    auto* ok = sheet->findChild<QWidget*>(QStringLiteral("sheet_primary"));
    auto* cancel = sheet->findChild<QWidget*>(QStringLiteral("sheet_secondary"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // Full width and stacked: primary above secondary.
    EXPECT_LT(ok->y(), cancel->y());
    EXPECT_EQ(ok->width(), cancel->width());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(primary, 1);
    DesktopFormHelper::pop(ok, QVariant(7));
    EXPECT_EQ(test::wait(std::move(task)), std::optional<QVariant>(7));

    auto again = WBottomSheet::show(window.get(), {new QLabel, {}, true});
    auto* second = window->findChild<FormDialog*>(QStringLiteral("w_bottom_sheet"));
    QTest::mouseClick(second->findChild<QWidget*>(QStringLiteral("sheet_close")), Qt::LeftButton);
    EXPECT_EQ(test::wait(std::move(again)), std::nullopt);
}

} // namespace
} // namespace strovane
