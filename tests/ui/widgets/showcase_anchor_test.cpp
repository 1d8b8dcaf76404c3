#include "support/fake_clock.h"
#include "ui/widgets/showcase_anchor.h"
#include "widget_fixture.h"

#include <QApplication>
#include <QTest>

#include <map>
#include <vector>

namespace strovane {
namespace {

using namespace std::chrono_literals;

// The tour as the registry runs it: one current step, the anchor attached last shows it.
class TourRegistry : public ShowcaseRegistryInterface {
public:
    std::vector<ShowcaseId> steps;
    size_t current = 0;
    std::map<ShowcaseId, std::vector<ShowcaseAnchorHandle*>> anchors;

    void attach(ShowcaseId id, ShowcaseAnchorHandle* a) override { anchors[id].push_back(a); }
    void detach(ShowcaseId id, ShowcaseAnchorHandle* a) override { std::erase(anchors[id], a); }
    bool isVisibleFor(ShowcaseId id, const ShowcaseAnchorHandle* a) const override {
        if (current >= steps.size() || steps[current] != id)
            return false;
        const auto it = anchors.find(id);
        return it != anchors.end() && !it->second.empty() && it->second.back() == a;
    }
    void complete(ShowcaseId) override {
        ++current;
        for (auto& [id, list] : anchors)
            for (ShowcaseAnchorHandle* a : list)
                a->refreshShowcase();
    }
};

TEST(PortalCalloutArrow, CentreIsClampedToItsSide) {
    EXPECT_EQ(PortalCallout::clampArrowCenter(5.0, 100), 15);
    EXPECT_EQ(PortalCallout::clampArrowCenter(95.0, 100), 85);
    EXPECT_EQ(PortalCallout::clampArrowCenter(std::nullopt, 100), 50);
}

class ShowcaseAnchorTest : public test::ThemedWindowTest {
protected:
    test::FakeClock clock;
    TourRegistry registry;

    QWidget* control(int x) {
        auto* w = new QWidget(window.get());
        w->setGeometry(x, 40, 100, 30);
        w->show();
        return w;
    }
    ShowcaseAnchor* anchor(QWidget* w, ShowcaseId id) {
        return ShowcaseAnchor::attach(
            w, {id, QStringLiteral("Your vaults are listed here."), CalloutArrowSide::top, 280, &registry, &clock});
    }
};

TEST_F(ShowcaseAnchorTest, OnlyTheLastAnchorShowsAndAppearsAfterItsDelay) {
    registry.steps = {ShowcaseId::vault, ShowcaseId::account};
    auto* first = anchor(control(20), ShowcaseId::vault);
    auto* second = anchor(control(300), ShowcaseId::vault);
    first->refreshShowcase();
    EXPECT_EQ(first->callout(), nullptr);
    ASSERT_NE(second->callout(), nullptr);
    PortalCallout* callout = second->callout();
    // Below its control (arrow on top), 8 pixels apart, the arrow at the control's centre; until
    // it enters it waits 20 pixels nearer the control.
    EXPECT_EQ(callout->y(), 40 + 30 + 8 - 20);
    EXPECT_DOUBLE_EQ(callout->arrowCenterDrawn(),
                     PortalCallout::clampArrowCenter(300 + 50 - callout->x(), callout->width()));
    clock.advance(299ms);
    EXPECT_EQ(callout->fade(), 0);
    clock.advance(1ms);
    EXPECT_EQ(callout->fade(), 1);
    EXPECT_EQ(callout->y(), 40 + 30 + 8);
}

TEST_F(ShowcaseAnchorTest, ClosingMovesTheTourToTheNextAnchor) {
    registry.steps = {ShowcaseId::vault, ShowcaseId::account};
    auto* vault = anchor(control(20), ShowcaseId::vault);
    auto* account = anchor(control(400), ShowcaseId::account);
    ASSERT_NE(vault->callout(), nullptr);
    EXPECT_EQ(account->callout(), nullptr);
    clock.advance(300ms);
    QTest::mouseClick(vault->callout()->actionButton(), Qt::LeftButton);
    EXPECT_EQ(vault->callout(), nullptr);
    EXPECT_NE(account->callout(), nullptr);
    // A removed control takes its anchor off the registry.
    delete account->parent();
    EXPECT_TRUE(registry.anchors[ShowcaseId::account].empty());
}

} // namespace
} // namespace strovane
