#include "support/fake_clock.h"
#include "ui/widgets/w_tooltip.h"
#include "widget_fixture.h"

#include <QLabel>

namespace strovane {
namespace {

using namespace std::chrono_literals;

class TooltipTest : public test::ThemedWindowTest {
protected:
    QLabel* child = nullptr;
    test::FakeClock clock;

    WTooltip* attach(QPoint at = {20, 20}) {
        child = new QLabel(QStringLiteral("entry"), window.get());
        child->setGeometry(QRect(at, QSize(100, 24)));
        child->show();
        return WTooltip::attach(
            child, {QStringLiteral("explains the entry"), {}, 500ms, 200ms, WTooltipPlacement::beside, &clock});
    }
};

TEST_F(TooltipTest, NoMessageNoContentNoTooltip) {
    auto* bare = new QLabel(window.get());
    EXPECT_EQ(WTooltip::attach(bare, {}), nullptr);
    EXPECT_EQ(WTooltip::of(bare), nullptr);
}

TEST_F(TooltipTest, ShowsAfterTheDelayAndNotWhenCrossedQuickly) {
    WTooltip* tip = attach();
    enter(child);
    clock.advance(499ms);
    leave(child);
    clock.advance(1s);
    EXPECT_FALSE(tip->isShowing());

    enter(child);
    clock.advance(500ms);
    ASSERT_TRUE(tip->isShowing());
    ASSERT_NE(tip->panel(), nullptr);
    // Room on the right: beside the child, 8 pixels off its right edge.
    EXPECT_EQ(tip->panel()->pos(), QPoint(child->geometry().right() + 1 + 8, 20));
}

TEST_F(TooltipTest, CrossingOntoTheTooltipKeepsItAndLeavingClosesLater) {
    WTooltip* tip = attach();
    enter(child);
    clock.advance(500ms);
    ASSERT_TRUE(tip->isShowing());
    QWidget* panel = tip->panel();
    leave(child);
    clock.advance(60ms);
    enter(panel);
    clock.advance(500ms);
    EXPECT_TRUE(tip->isShowing());
    leave(panel);
    clock.advance(99ms);
    EXPECT_TRUE(tip->isShowing());
    clock.advance(1ms);
    EXPECT_FALSE(tip->isShowing());
}

TEST_F(TooltipTest, ReleasedWhileWaitingNeverShows) {
    WTooltip* tip = attach();
    enter(child);
    delete tip;
    clock.advance(1s);
    EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("w_tooltip_panel")), nullptr);
}

TEST(TooltipPlacement, LeftSideNearTheRightEdge) {
    const QSize panel(150, 40);
    // 250 pixels of room: on the left, centred on the child, growing from its left edge.
    const QRect nearEdge(650, 100, 100, 20);
    EXPECT_EQ(WTooltip::besidePosition(nearEdge, 1000, panel), QPoint(650 - 8 - 150, 110 - 20));
    EXPECT_FALSE(WTooltip::growsFromRight(nearEdge, 1000));
    const QRect atEdge(800, 100, 100, 20);
    EXPECT_TRUE(WTooltip::growsFromRight(atEdge, 1000));
    const QRect roomy(100, 100, 100, 20);
    EXPECT_EQ(WTooltip::besidePosition(roomy, 1000, panel), QPoint(208, 100));
}

} // namespace
} // namespace strovane
