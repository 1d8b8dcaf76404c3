#include "ui/widgets/desktop_tab_bar.h"
#include "widget_fixture.h"

#include <QLabel>
#include <QPointer>

namespace strovane {
namespace {

class TabBarTest : public test::ThemedWindowTest {
protected:
    static std::vector<QWidget*> pages(int n) {
        std::vector<QWidget*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(new QLabel(QStringLiteral("page %1").arg(i)));
        return out;
    }
    const QStringList abc{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
};

TEST_F(TabBarTest, SelectionFollowsTheLabelWhenTheNumberOfTabsChanges) {
    struct Case {
        int selected;
        int expected;
    };
    for (const Case k : {Case{1, 1}, Case{2, 0}}) {
        auto p = pages(3);
        DesktopCustomTabBar bar(abc, p, false, window.get());
        bar.show();
        QTest::mouseClick(bar.strip(), Qt::LeftButton, {}, bar.tabRect(k.selected).center());
        ASSERT_EQ(bar.currentIndex(), k.selected);
        bar.setTabs({QStringLiteral("A"), QStringLiteral("B")}, {p[0], p[1]});
        EXPECT_EQ(bar.currentIndex(), k.expected) << k.selected;
    }
}

TEST_F(TabBarTest, PagesKeepTheirStateAndOnlyTheDroppedPageGoes) {
    auto p = pages(3);
    DesktopCustomTabBar bar(abc, p, true, window.get());
    bar.resize(400, 200);
    bar.show();
    static_cast<QLabel*>(p[1])->setText(QStringLiteral("edited"));
    auto* fourth = new QLabel(QStringLiteral("page 3"));
    bar.setTabs(abc + QStringList{QStringLiteral("D")}, {p[0], p[1], p[2], fourth});
    EXPECT_EQ(bar.page(1), p[1]);
    EXPECT_EQ(static_cast<QLabel*>(bar.page(1))->text(), QStringLiteral("edited"));
    QPointer<QWidget> dropped(fourth);
    QPointer<QWidget> kept(p[2]);
    bar.setTabs(abc, {p[0], p[1], p[2]});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dropped.isNull());
    EXPECT_FALSE(kept.isNull());
    // Keyboard: the strip moves the selection with the arrow keys; only the current page shows.
    bar.strip()->setFocus();
    QTest::keyClick(bar.strip(), Qt::Key_Right);
    EXPECT_EQ(bar.currentIndex(), 1);
    EXPECT_TRUE(p[1]->isVisibleTo(&bar));
    EXPECT_FALSE(p[0]->isVisibleTo(&bar));
}

TEST_F(TabBarTest, ToggleGroupReportsTapsAndLeavesTheSelectionToItsOwner) {
    QList<int> taps;
    DesktopCustomToggleButtonGroup group(
        {QStringLiteral("Form"), QStringLiteral("Basic authentication")}, [&](int i) { taps << i; }, 0, window.get());
    group.show();
    // Every segment is as wide as the widest.
    EXPECT_EQ(group.segmentRect(0).width(), group.segmentRect(1).width());
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.segmentRect(0).center());
    QTest::mouseClick(&group, Qt::LeftButton, {}, group.segmentRect(1).center());
    EXPECT_EQ(taps, (QList<int>{0, 1}));
    EXPECT_EQ(group.selectedIndex(), 0);
    group.setFocus();
    QTest::keyClick(&group, Qt::Key_Right);
    EXPECT_EQ(taps.last(), 1);
}

} // namespace
} // namespace strovane
