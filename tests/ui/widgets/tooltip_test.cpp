#include "support/fake_clock.h"
#include "ui/widgets/portal_tooltip.h"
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

namespace strovane {
namespace {

class PortalTooltipTest : public test::ThemedWindowTest {
protected:
    test::FakeClock clock;
    QLabel* child = nullptr;
    PortalTooltip* attach(PortalTooltipTrigger trigger) {
        child = new QLabel(QStringLiteral("vault"), window.get());
        child->setGeometry(100, 100, 80, 24);
        child->show();
        return PortalTooltip::attach(child, {[] { return new QLabel(QStringLiteral("details")); },
                                             trigger,
                                             PortalDirection::right,
                                             8,
                                             std::chrono::milliseconds(250),
                                             {},
                                             &clock});
    }
};

TEST_F(PortalTooltipTest, HoverShowsAfterTheDelayAndHidesOnLeave) {
    PortalTooltip* tip = attach(PortalTooltipTrigger::hover);
    enter(child);
    clock.advance(std::chrono::milliseconds(249));
    EXPECT_FALSE(tip->isVisible());
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->panel()->x(), 100 + 80 + 8);
    // Leaving towards the panel hides it at once.
    leave(child);
    EXPECT_FALSE(tip->isVisible());
}

TEST_F(PortalTooltipTest, TapTogglesAndAClickOutsideHides) {
    PortalTooltip* tip = attach(PortalTooltipTrigger::tap);
    QTest::mouseClick(child, Qt::LeftButton);
    ASSERT_TRUE(tip->isVisible());
    QTest::mouseClick(tip->panel(), Qt::LeftButton);
    EXPECT_TRUE(tip->isVisible());
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_FALSE(tip->isVisible());
    QTest::mouseClick(child, Qt::LeftButton);
    QTest::mouseClick(child, Qt::LeftButton);
    EXPECT_FALSE(tip->isVisible());
}

TEST(PortalTooltipPlacement, DirectionsAndClamping) {
    const QSize overlay(1000, 800);
    const QRect target(100, 100, 80, 20);
    const QSize panel(200, 60);
    EXPECT_EQ(PortalTooltip::placement(target, panel, overlay, PortalDirection::right, 10), QPoint(190, 80));
    EXPECT_EQ(PortalTooltip::placement(target, panel, overlay, PortalDirection::down, 5), QPoint(40, 125));
    // Up and left run off the overlay and are pulled back inside.
    EXPECT_EQ(PortalTooltip::placement(target, panel, overlay, PortalDirection::up, 15), QPoint(40, 25));
    EXPECT_EQ(PortalTooltip::placement(target, panel, overlay, PortalDirection::left, 8), QPoint(0, 80));
    EXPECT_EQ(PortalTooltip::placement(QRect(950, 780, 40, 20), panel, overlay, PortalDirection::down, 8),
              QPoint(800, 740));
}

} // namespace
} // namespace strovane
