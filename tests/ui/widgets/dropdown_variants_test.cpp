#include "core/i18n/translate.h"
#include "support/fake_clock.h"
#include "support/wait.h"
#include "ui/widgets/w_dropdown_variants.h"
#include "widget_fixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListView>

namespace strovane {
namespace {

using namespace std::chrono_literals;

WDropdownMenuEntry entry(QString value, QString label = {}) {
    WDropdownMenuEntry e;
    e.label = label.isEmpty() ? value : label;
    e.value = std::move(value);
    return e;
}

const QString kAll = QStringLiteral("__ALL_ITEMS__");

std::vector<WDropdownMenuEntry> abc() {
    return {entry(QStringLiteral("a")), entry(QStringLiteral("b")), WDropdownSeparator(), entry(QStringLiteral("c"))};
}

TEST(MultiSelectRules, KeepTheAllMarkerExactlyWhenEverythingIsChosen) {
    struct Case {
        const char* name;
        QStringList selected;
        QString value;
        QStringList toggled;
        QStringList removed;
    };
    const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    const Case cases[] = {
        // Ticking the last unticked row collapses into the marker and entry order, whatever order.
        {"last one", {c, a}, b, {kAll, a, b, c}, {c, a}},
        // Unticking one while all are chosen leaves the others without the marker.
        {"from all", {kAll, a, b, c}, b, {a, c}, {a, c}},
        {"plain", {a}, a, {}, {}},
        // A value only in the full list drops out when the selection collapses.
        {"stray value", {QStringLiteral("z"), a, b}, c, {kAll, a, b, c}, {QStringLiteral("z"), a, b}},
        {"all chip", {kAll, a, b, c}, kAll, {}, {}},
    };
    for (const Case& k : cases) {
        if (k.value != kAll) {
            EXPECT_EQ(multi_select::toggled(abc(), k.selected, k.value), k.toggled) << k.name;
        }
        EXPECT_EQ(multi_select::removed(abc(), k.selected, k.value), k.removed) << k.name;
    }
}

class DropdownVariantsTest : public test::ThemedWindowTest {
protected:
    test::FakeClock clock;
    QList<QStringList> selections;

    WMultiSelectDropdown* multi(std::vector<WDropdownMenuEntry> entries, QStringList selected, bool allChip = true) {
        WMultiSelectDropdown::Config cfg;
        cfg.entries = std::move(entries);
        cfg.selectedValues = std::move(selected);
        cfg.showAllEntriesChipWhenAllSelected = allChip;
        cfg.clock = &clock;
        auto holder = std::make_shared<WMultiSelectDropdown*>(nullptr);
        // The caller passes each proposed selection back, as a screen rebuilding the field does.
        cfg.onSelectionChanged = [this, holder](const QStringList& v) {
            selections << v;
            (*holder)->setSelectedValues(v);
        };
        auto* d = new WMultiSelectDropdown(cfg, window.get());
        *holder = d;
        d->setGeometry(20, 20, 320, d->sizeHint().height());
        d->show();
        return d;
    }
};

TEST_F(DropdownVariantsTest, MultiSelectChipsAndMenuStayInStepWithTheCaller) {
    auto* d = multi(abc(), {kAll, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    EXPECT_EQ(d->chipLabels(), QStringList{Translate(QStringLiteral("lblIncludeAllEntries"))});
    // Removing the single all-entries chip empties the selection.
    d->removeChip(kAll);
    EXPECT_EQ(selections.last(), QStringList{});
    EXPECT_TRUE(d->chipLabels().isEmpty());

    QTest::mouseClick(d->body(), Qt::LeftButton, {}, QPoint(40, 10));
    ASSERT_TRUE(d->isMenuOpen());
    ASSERT_NE(d->selectAllBox(), nullptr);
    d->selectAllBox()->click();
    EXPECT_EQ(selections.last().first(), kAll);
    // Unticking a row by mouse keeps the menu open and drops the marker.
    d->tickRow(0);
    EXPECT_TRUE(d->isMenuOpen());
    EXPECT_EQ(selections.last(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_FALSE(d->selectAllBox()->isChecked());
    EXPECT_EQ(d->chipLabels(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    // The separator is no row that can be ticked.
    const int before = static_cast<int>(selections.size());
    d->tickRow(2);
    EXPECT_EQ(selections.size(), before);
}

TEST_F(DropdownVariantsTest, MultiSelectChipDeleteButtonAndSmallLists) {
    auto* d = multi(abc(), {kAll, QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, false);
    EXPECT_EQ(d->chipLabels(), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The delete glyph of the first chip sits at its right end.
    const int fm = QFontMetrics(WTextStyle{13, 400, 1.35}.font()).horizontalAdvance(QStringLiteral("a"));
    const int chipWidth = 10 + fm + 6 + 16 + 6;
    QTest::mouseClick(d->body(), Qt::LeftButton, {}, QPoint(12 + chipWidth - 6 - 8, 5 + 13));
    EXPECT_EQ(selections.last(), (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_FALSE(d->isMenuOpen());

    auto* one = multi({entry(QStringLiteral("a"))}, {});
    one->toggleMenu();
    EXPECT_TRUE(one->isMenuOpen());
    EXPECT_EQ(one->selectAllBox(), nullptr);
    EXPECT_EQ(one->filterBox(), nullptr);
}

TEST_F(DropdownVariantsTest, ItemsStandInOnlyWithoutEntries) {
    WDropdown::Config cfg;
    cfg.items = {{QStringLiteral("Unspecified"), QStringLiteral("0")}, {QString(), QStringLiteral("1")}};
    WDropdown fromItems(cfg, window.get());
    ASSERT_EQ(fromItems.model()->shownCount(), 2);
    EXPECT_EQ(fromItems.model()->entryAt(1).label, QString());
    EXPECT_EQ(fromItems.model()->entryAt(1).value, QVariant(QStringLiteral("1")));
    cfg.entries = {entry(QStringLiteral("x"))};
    WDropdown both(cfg, window.get());
    EXPECT_EQ(both.model()->shownCount(), 1);
}

TEST_F(DropdownVariantsTest, InlineSearchFiltersAfterTheQuietPeriodAndWritesTheValue) {
    WInlineSearchDropdown::Config cfg;
    cfg.entries = {entry(QStringLiteral("g-1"), QStringLiteral("Berlin")),
                   entry(QStringLiteral("g-2"), QStringLiteral("Bern")),
                   entry(QStringLiteral("g-3"), QStringLiteral("Zürich"))};
    cfg.clock = &clock;
    auto* d = new WInlineSearchDropdown(cfg, window.get());
    d->setGeometry(20, 20, 320, d->sizeHint().height());
    d->show();
    d->textBox()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(d->isMenuOpen());
    EXPECT_EQ(d->model()->shownCount(), 3);
    QTest::keyClicks(d->textBox(), QStringLiteral("zur"));
    clock.advance(249ms);
    EXPECT_EQ(d->model()->shownCount(), 3);
    clock.advance(1ms);
    ASSERT_EQ(d->model()->shownCount(), 1);
    d->pickRow(0);
    EXPECT_EQ(d->text(), QStringLiteral("g-3"));
    EXPECT_FALSE(d->isMenuOpen());
}

TEST_F(DropdownVariantsTest, RemoteSearchWaitsForThreeCharactersAndAPause) {
    QStringList searched;
    std::vector<WRemoteSearchResult> reply{{QStringLiteral("Quorlen"), QStringLiteral("quorlen.example"), {}, false}};
    QList<QString> picked;
    WRemoteSearchDropdown::Config cfg;
    cfg.hint = QStringLiteral("Name");
    cfg.clock = &clock;
    cfg.onSearch = [&](QString text) -> QCoro::Task<std::vector<WRemoteSearchResult>> {
        searched << text;
        co_return text == QStringLiteral("none") ? std::vector<WRemoteSearchResult>{} : reply;
    };
    cfg.onSelected = [&](const WRemoteSearchResult& r) {
        picked << r.brandName;
    };
    auto* d = new WRemoteSearchDropdown(cfg, window.get());
    d->setGeometry(20, 20, 320, d->sizeHint().height());
    d->show();
    QTest::keyClicks(d->textBox(), QStringLiteral("qu"));
    clock.advance(600ms);
    EXPECT_TRUE(searched.isEmpty());
    EXPECT_FALSE(d->isMenuOpen());
    QTest::keyClicks(d->textBox(), QStringLiteral("o"));
    clock.advance(499ms);
    EXPECT_TRUE(searched.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(searched, QStringList{QStringLiteral("quo")});
    ASSERT_TRUE(d->isMenuOpen());
    EXPECT_EQ(d->phase(), WRemoteSearchDropdown::Phase::results);

    d->pickResult(0);
    EXPECT_EQ(d->textBox()->text(), QStringLiteral("Quorlen"));
    EXPECT_EQ(picked, QList<QString>{QStringLiteral("Quorlen")});
    EXPECT_FALSE(d->isMenuOpen());
    clock.advance(1s);
    EXPECT_EQ(searched.size(), 1); // the written name starts no search

    // An empty reply closes the menu rather than listing "no results"; a short text does as well.
    d->textBox()->clear();
    QTest::keyClicks(d->textBox(), QStringLiteral("none"));
    clock.advance(500ms);
    EXPECT_FALSE(d->isMenuOpen());
    EXPECT_EQ(d->phase(), WRemoteSearchDropdown::Phase::results);
    QTest::keyClick(d->textBox(), Qt::Key_Backspace);
    QTest::keyClick(d->textBox(), Qt::Key_Backspace);
    clock.advance(500ms);
    EXPECT_EQ(d->phase(), WRemoteSearchDropdown::Phase::hint);
    EXPECT_EQ(searched.last(), QStringLiteral("none"));
}

} // namespace
} // namespace strovane
