#include "support/fake_clock.h"
#include "ui/widgets/w_dropdown.h"
#include "widget_fixture.h"

#include <QLineEdit>
#include <QListView>

namespace strovane {
namespace {

using namespace std::chrono_literals;

WDropdownMenuEntry entry(QVariant value, QString label, bool enabled = true) {
    WDropdownMenuEntry e;
    e.value = std::move(value);
    e.label = std::move(label);
    e.enabled = enabled;
    return e;
}

TEST(DropdownMatching, FoldsCaseAndAccentsAndNeverMatchesValues) {
    struct Case {
        QString label;
        QString search;
        bool matches;
    };
    const Case cases[] = {
        {QStringLiteral("Crème"), QStringLiteral("creme"), true},
        {QStringLiteral("CRÈME"), QStringLiteral("creme"), true},
        {QStringLiteral("Crème"), QStringLiteral("ème"), true},
        {QStringLiteral("Crème"), QStringLiteral("xyz"), false},
        // A label that is a key matches by its own text (and by its translation, when one exists).
        {QStringLiteral("lblRefresh"), QStringLiteral("lblref"), true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(matchesSearch(entry(QStringLiteral("v"), k.label), k.search), k.matches) << k.label.toStdString();
    EXPECT_FALSE(
        matchesSearch(entry(QStringLiteral("secret-value"), QStringLiteral("Label")), QStringLiteral("secret")));
}

class DropdownTest : public test::ThemedWindowTest {
protected:
    test::FakeClock clock;
    QList<QVariant> changes;
    QList<bool> menuStates;

    WDropdown* make(std::vector<WDropdownMenuEntry> entries, QVariant value = {}, bool search = true) {
        WDropdown::Config cfg;
        cfg.value = std::move(value);
        cfg.entries = std::move(entries);
        cfg.searchEnabled = search;
        cfg.hint = QStringLiteral("lblSelect");
        cfg.onChanged = [this](const QVariant& v) {
            changes << v;
        };
        cfg.onMenuStateChange = [this](bool open) {
            menuStates << open;
        };
        cfg.clock = &clock;
        auto* d = new WDropdown(std::move(cfg), window.get());
        d->setGeometry(20, 20, 300, d->sizeHint().height());
        d->show();
        return d;
    }
    static QStringList shownLabels(WDropdown* d) {
        QStringList out;
        for (int i = 0; i < d->model()->shownCount(); ++i)
            out << d->model()->index(i).data(WDropdownModel::KeyRole).toString();
        return out;
    }
};

TEST_F(DropdownTest, FilterBoxOnlyWithTwoEntries) {
    auto* one = make({entry(1, QStringLiteral("One"))});
    EXPECT_FALSE(one->hasFilterBox());
    auto* two = make({entry(1, QStringLiteral("One")), WDropdownSeparator()});
    EXPECT_TRUE(two->hasFilterBox());
    auto* none = make({});
    none->toggleMenu();
    ASSERT_TRUE(none->isMenuOpen());
    EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("wdropdown_no_results"))->isVisible());
}

TEST_F(DropdownTest, DebouncedFilteringSeparatorsAndHeadings) {
    auto* d =
        make({entry(QStringLiteral("DropdownTitle"), QStringLiteral("Fruit"), false), entry(1, QStringLiteral("Apple")),
              WDropdownSeparator(), entry(2, QStringLiteral("Crème brûlée")), entry(3, QStringLiteral("Grape"))});
    QTest::mouseClick(d->body(), Qt::LeftButton);
    ASSERT_TRUE(d->isMenuOpen());
    EXPECT_EQ(menuStates, QList<bool>{true});
    EXPECT_EQ(d->model()->shownCount(), 5);
    // Three keystrokes, each within the quiet period of the last: one filter, by the whole text.
    QTest::keyClick(d->filterBox(), Qt::Key_R);
    clock.advance(200ms);
    QTest::keyClick(d->filterBox(), Qt::Key_A);
    clock.advance(200ms);
    QTest::keyClick(d->filterBox(), Qt::Key_P);
    clock.advance(249ms);
    EXPECT_EQ(d->model()->shownCount(), 5);
    clock.advance(1ms);
    EXPECT_EQ(shownLabels(d), QStringList{"wdropdown_option_3"});
    d->filterBox()->setText(QStringLiteral("FRU"));
    clock.advance(250ms);
    EXPECT_EQ(shownLabels(d), QStringList{"wdropdown_option_DropdownTitle"});

    // Every opening starts with an empty filter and all entries.
    d->toggleMenu();
    EXPECT_FALSE(d->isMenuOpen());
    EXPECT_EQ(menuStates, (QList<bool>{true, false}));
    d->toggleMenu();
    EXPECT_TRUE(d->filterBox()->text().isEmpty());
    EXPECT_EQ(d->model()->shownCount(), 5);
}

TEST_F(DropdownTest, PickingDisabledHeadingsAndFollowingTheValue) {
    auto* d = make({entry(QStringLiteral("DropdownTitle"), QStringLiteral("Group"), false),
                    entry(42, QStringLiteral("Answer")), entry(7, QStringLiteral("Off"), false)},
                   QVariant(99));
    EXPECT_TRUE(d->showsHint());
    d->toggleMenu();
    EXPECT_EQ(d->model()->index(1).data(WDropdownModel::KeyRole).toString(), QStringLiteral("wdropdown_option_42"));
    d->pickRow(0);
    d->pickRow(2);
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(d->isMenuOpen());
    // A click on the row picks it; closing on a pick does not tell the state callback.
    QListView* list = d->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(d->model()->index(1)).center());
    EXPECT_EQ(changes, QList<QVariant>{42});
    EXPECT_FALSE(d->isMenuOpen());
    EXPECT_EQ(menuStates, QList<bool>{true});
    EXPECT_EQ(d->selectedLabel(), QStringLiteral("Answer"));

    // A value no entry holds clears the shown choice.
    WDropdown::Config cfg = d->config();
    cfg.value = QVariant(1000);
    d->setConfig(cfg);
    EXPECT_TRUE(d->selectedLabel().isEmpty());
    EXPECT_TRUE(d->showsHint());
}

TEST_F(DropdownTest, KeyboardOpensAndPicks) {
    auto* d = make({entry(1, QStringLiteral("One")), entry(2, QStringLiteral("Two"))});
    d->body()->setFocus();
    QTest::keyClick(d->body(), Qt::Key_Space);
    ASSERT_TRUE(d->isMenuOpen());
    QTest::keyClick(d->filterBox(), Qt::Key_Down);
    QTest::keyClick(d->list(), Qt::Key_Down);
    QTest::keyClick(d->list(), Qt::Key_Return);
    EXPECT_EQ(changes, QList<QVariant>{2});
}

TEST_F(DropdownTest, DisabledAndLoadingFieldsIgnoreTaps) {
    auto* d = make({entry(1, QStringLiteral("One")), entry(2, QStringLiteral("Two"))});
    WDropdown::Config cfg = d->config();
    cfg.loading = true;
    d->setConfig(cfg);
    QTest::mouseClick(d->body(), Qt::LeftButton);
    EXPECT_FALSE(d->isMenuOpen());
    cfg.loading = false;
    cfg.enabled = false;
    d->setConfig(cfg);
    QTest::mouseClick(d->body(), Qt::LeftButton);
    EXPECT_FALSE(d->isMenuOpen());
}

} // namespace
} // namespace strovane
