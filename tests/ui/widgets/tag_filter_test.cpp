#include "core/i18n/translate.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/widgets/entry_tags_filter_button.h"
#include "widget_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace strovane {
namespace {

using tag_filter::kNoTag;

TEST(TagFilterRules, NoTagRowFirstAndSearchIgnoresCase) {
    const QStringList tags{QStringLiteral("prod"), QStringLiteral("Production-EU"), QStringLiteral("lab")};
    struct Case {
        QString search;
        QStringList rows;
    };
    const Case cases[] = {
        {QString(), {kNoTag, QStringLiteral("prod"), QStringLiteral("Production-EU"), QStringLiteral("lab")}},
        {QStringLiteral("PROD"), {kNoTag, QStringLiteral("prod"), QStringLiteral("Production-EU")}},
        {QStringLiteral("ucti"), {kNoTag, QStringLiteral("Production-EU")}},
        {QStringLiteral("zzz"), {kNoTag}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tag_filter::visibleItems(tags, k.search), k.rows) << k.search.toStdString();
    EXPECT_EQ(tag_filter::visibleItems({}, QString()), QStringList{kNoTag});
    EXPECT_EQ(tag_filter::label(kNoTag), Translate(QStringLiteral("lblNoTag")));
}

class TagFilterTest : public test::ThemedWindowTest {
protected:
    QList<QStringList> reports;
    EntryTagsFilterButton* make(QStringList selected = {}) {
        auto* b = new EntryTagsFilterButton(
            {QStringLiteral("a"), QStringLiteral("b")}, std::move(selected),
            [this](const QStringList& t) { reports << t; }, window.get());
        b->move(600, 20);
        b->show();
        QApplication::processEvents();
        return b;
    }
    static QListWidgetItem* row(TagCheckList* list, const QString& item) {
        for (int i = 0; i < list->rows()->count(); ++i)
            if (list->rows()->item(i)->data(Qt::UserRole).toString() == item)
                return list->rows()->item(i);
        return nullptr;
    }
    static void clickRow(TagCheckList* list, const QString& item) {
        QListWidget* rows = list->rows();
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualItemRect(row(list, item)).center());
    }
};

TEST_F(TagFilterTest, TicksAreReportedAtOnceAndClearEmptiesThem) {
    auto* b = make();
    EXPECT_FALSE(b->badge()->isVisibleTo(b));
    QTest::mouseClick(b->button(), Qt::LeftButton);
    ASSERT_TRUE(b->isPanelShown());
    TagCheckList* list = b->panel();
    EXPECT_FALSE(list->clearButton()->isVisibleTo(list));
    clickRow(list, QStringLiteral("a"));
    clickRow(list, QStringLiteral("b"));
    clickRow(list, QStringLiteral("a"));
    EXPECT_EQ(reports, (QList<QStringList>{
                           {QStringLiteral("a")}, {QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("b")}}));
    EXPECT_TRUE(b->badge()->isVisibleTo(b));
    ASSERT_TRUE(list->clearButton()->isVisibleTo(list));
    QTest::mouseClick(list->clearButton(), Qt::LeftButton);
    EXPECT_EQ(reports.last(), QStringList{});
    EXPECT_FALSE(list->clearButton()->isVisibleTo(list));
    // Only the no-tag marker ticked still shows the badge.
    clickRow(list, kNoTag);
    EXPECT_EQ(reports.last(), QStringList{kNoTag});
    EXPECT_TRUE(b->badge()->isVisibleTo(b));
}

TEST_F(TagFilterTest, ReopeningStartsFreshAndOwnerChangesAreTakenOver) {
    auto* b = make({QStringLiteral("b")});
    b->toggle();
    TagCheckList* list = b->panel();
    QTest::keyClicks(list->searchBox(), QStringLiteral("A"));
    EXPECT_EQ(list->rows()->count(), 2);
    // A tap outside the panel only closes it.
    QTest::mouseClick(window.get()->findChild<QWidget*>(QStringLiteral("tag_filter_barrier")), Qt::LeftButton, {},
                      QPoint(10, 500));
    QApplication::processEvents();
    EXPECT_FALSE(b->isPanelShown());
    b->toggle();
    list = b->panel();
    EXPECT_TRUE(list->searchBox()->text().isEmpty());
    EXPECT_EQ(row(list, QStringLiteral("b"))->checkState(), Qt::Checked);
    b->setTags({QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("a")});
    EXPECT_EQ(list->selected(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(row(list, QStringLiteral("a"))->checkState(), Qt::Checked);
    EXPECT_EQ(row(list, QStringLiteral("b"))->checkState(), Qt::Unchecked);
    // Placed down and to the left of the button, 8 below it.
    const QRect button(OverlayLayer::of(b)->mapFrom(b->button(), QPoint(0, 0)), b->button()->size());
    EXPECT_EQ(list->pos(), EntryTagsFilterButton::panelPosition(button));
    EXPECT_EQ(list->y(), button.bottom() + 9);
}

} // namespace
} // namespace strovane
