#include "core/theme/w_colors.h"
#include "support/wait.h"
#include "ui/widgets/w_button.h"
#include "ui/widgets/w_icon_button.h"
#include "ui/widgets/w_popup_menu.h"
#include "ui/widgets/w_split_filled_button.h"
#include "ui/widgets/w_text_field.h"
#include "ui/widgets/w_tooltip.h"
#include "widget_fixture.h"

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace strovane {
namespace {

using test::ThemedWindowTest;
using S = WidgetState;

class ControlsTest : public ThemedWindowTest {
protected:
    template <class W> W* add(W* w, QPoint at = {20, 20}) {
        w->setParent(window.get());
        w->move(at);
        w->resize(w->sizeHint());
        w->show();
        return w;
    }
};

TEST_F(ControlsTest, WButtonClicksKeysAndDisabledColours) {
    int presses = 0;
    auto* primary = add(new WButton({QStringLiteral("Save"), [&] {
                                         ++presses;
                                     }}));
    QTest::mouseClick(primary, Qt::LeftButton);
    primary->setFocus();
    QTest::keyClick(primary, Qt::Key_Space);
    EXPECT_EQ(presses, 2);
    // A press released outside does nothing.
    QTest::mousePress(primary, Qt::LeftButton);
    QTest::mouseRelease(primary, Qt::LeftButton, {}, QPoint(-5, -5));
    EXPECT_EQ(presses, 2);

    auto* disabled = add(new WButton({QStringLiteral("Off"), {}, WButtonStyle::secondary}), {20, 80});
    QTest::mouseClick(disabled, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    const ButtonStyle off = disabled->currentStyle();
    EXPECT_EQ(off.foreground.resolve(disabled->states()), WColors::text100());
    EXPECT_EQ(off.side(disabled->states()), WColors::border200());
    EXPECT_EQ(off.overlay.resolve(S::disabled | S::hovered), std::nullopt);

    const ButtonStyle on = primary->currentStyle();
    EXPECT_EQ(on.background.resolve({})->rgba(), 0xFF0068C3u);
    EXPECT_NEAR(on.overlay.resolve(S::hovered)->alphaF(), 0.1, 0.01);
    EXPECT_NEAR(on.overlay.resolve(S::hovered | S::pressed)->alphaF(), 0.2, 0.01);
    EXPECT_GE(primary->sizeHint().height(), 32);
}

TEST_F(ControlsTest, WButtonCentredCaptionWrapsInsteadOfWidening) {
    auto* b = add(new WButton({QStringLiteral("A rather long caption that cannot fit on one line"), [] {},
                               WButtonStyle::primary, WButtonSize::standard, std::nullopt, true}));
    EXPECT_TRUE(b->hasHeightForWidth());
    EXPECT_GT(b->heightForWidth(120), b->heightForWidth(1000));
    EXPECT_NEAR(b->heightForWidth(1000), b->sizeHint().height(), 1);
}

TEST_F(ControlsTest, WIconButtonColours) {
    const QColor orange = QColor::fromRgba(0xFFFF7717);
    auto* coloured = add(new WIconButton({QStringLiteral("t"), [] {}, WIcons::close, 16, orange}));
    EXPECT_EQ(coloured->getEffectiveColor(true), orange);
    EXPECT_NEAR(coloured->getEffectiveColor(false)->alphaF(), 0.8, 0.01);
    EXPECT_NEAR(coloured->hoverBackground().alphaF(), 0.2, 0.01);
    auto* disabled = add(new WIconButton({QStringLiteral("t"), {}, WIcons::close, 16, orange}));
    EXPECT_EQ(disabled->getEffectiveColor(true), std::nullopt);
    EXPECT_EQ(disabled->drawnColor(), colors().textDisabled);
    auto* plain = add(new WIconButton({QString(), [] {}, WIcons::close, 16, {}}));
    EXPECT_EQ(plain->getEffectiveColor(true), colors().textStrong);
    EXPECT_EQ(plain->getEffectiveColor(false), std::nullopt);
    EXPECT_EQ(plain->hoverBackground(), colors().fillHover);
}

TEST_F(ControlsTest, WRefreshButtonRunsOnceAndSurvivesRemoval) {
    int runs = 0;
    auto* button = add(new WRefreshButton({[&]() -> QCoro::Task<void> {
                                               ++runs;
                                               QTimer timer;
                                               timer.setSingleShot(true);
                                               timer.start(30);
                                               co_await timer;
                                           },
                                           false, 16}));
    QTest::mouseClick(button->iconButton(), Qt::LeftButton);
    EXPECT_TRUE(button->isRefreshing());
    auto second = button->handlePress();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !button->isRefreshing(); }, 2000));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(WRefreshButton::spinnerSide(30), 24);
    EXPECT_EQ(WRefreshButton::spinnerSide(8), 10);

    // Removed while its refresh runs: the refresh ends without touching the button.
    QPointer<WRefreshButton> gone(button);
    auto task = button->handlePress();
    delete button;
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2 && task.isReady(); }, 2000));
    EXPECT_TRUE(gone.isNull());
}

TEST_F(ControlsTest, WRefreshButtonFailureClearsTheFlagAndReachesTheCaller) {
    auto* button = add(new WRefreshButton({[]() -> QCoro::Task<void> {
                                               throw std::runtime_error("offline");
                                               co_return;
                                           },
                                           false, 16}));
    EXPECT_THROW(test::wait(button->handlePress()), std::runtime_error);
    EXPECT_FALSE(button->isRefreshing());
}

TEST_F(ControlsTest, SplitButtonMenuAndDisabledState) {
    int main = 0;
    int alt = 0;
    auto* split =
        add(new WSplitFilledButton({QStringLiteral("Save"), [&] { ++main; }, true, {{QStringLiteral("Save as"), [&] {
                                                                                         ++alt;
                                                                                     }}}}));
    split->resize(split->sizeHint());
    QApplication::processEvents();
    QTest::mouseClick(split->mainButton(), Qt::LeftButton);
    EXPECT_EQ(main, 1);
    QTest::mouseClick(split->menuButton(), Qt::LeftButton);
    ASSERT_TRUE(split->menuButton()->isMenuOpen());
    auto* row = split->menuButton()->menu()->findChild<WMenuRow*>();
    ASSERT_NE(row, nullptr);
    // The menu's left edge lines up with the main part.
    EXPECT_EQ(split->menuButton()->menu()->x(), split->mapTo(window.get(), QPoint(0, 0)).x());
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(alt, 1);
    EXPECT_FALSE(split->menuButton()->isMenuOpen());

    auto* off = add(new WSplitFilledButton({QStringLiteral("Save"), [&] { ++main; }, false, {}}), {20, 100});
    QTest::mouseClick(off->mainButton(), Qt::LeftButton);
    QTest::mouseClick(off->menuButton(), Qt::LeftButton);
    EXPECT_EQ(main, 1);
    EXPECT_FALSE(off->menuButton()->isMenuOpen());
    EXPECT_EQ(off->dividerBackground(), colors().fillDisabled);
    EXPECT_EQ(split->dividerBackground(), colors().brandPrimary);
}

TEST_F(ControlsTest, SuffixToggleSegmentsAndCorners) {
    QList<int> pressed;
    auto* toggle = add(new WFieldSuffixToggleButtons(
        {{QStringLiteral("Text"), QStringLiteral("Sensitive")}, [&](int i) { pressed << i; }, {true, false}, 8}));
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(1).center());
    QTest::mouseClick(toggle, Qt::LeftButton, {}, toggle->segmentRect(0).center());
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Right);
    QTest::keyClick(toggle, Qt::Key_Return);
    EXPECT_EQ(pressed, (QList<int>{1, 0, 1}));
    EXPECT_EQ(toggle->inkRadii(0), (CornerRadii{8, 0, 8, 0}));
    EXPECT_EQ(toggle->inkRadii(1), (CornerRadii{0, 8, 0, 8}));
    EXPECT_EQ(toggle->backgroundRadii(0), CornerRadii{});
    EXPECT_EQ(toggle->backgroundRadii(1), (CornerRadii{0, 8, 0, 8}));
}

TEST_F(ControlsTest, GlowPulseRestsEnabledDropsShadowsWhenOff) {
    auto* glow = add(new GlowPulseOnEnable(new QWidget, true));
    EXPECT_DOUBLE_EQ(glow->controllerValue(), 1.0);
    const auto resting = GlowPulseOnEnable::shadowsAt(1.0, true, Qt::blue);
    ASSERT_EQ(resting.size(), 3u);
    EXPECT_NEAR(resting[0].color.alphaF(), 0.28, 0.01);
    EXPECT_EQ(resting[1].color.alpha(), 0);
    glow->setEnabledFlag(false);
    EXPECT_DOUBLE_EQ(glow->controllerValue(), 0.0);
    EXPECT_TRUE(GlowPulseOnEnable::shadowsAt(0.0, false, Qt::blue).empty());
    // Animations off: switching on lands at rest.
    glow->setEnabledFlag(true);
    EXPECT_DOUBLE_EQ(glow->controllerValue(), 1.0);
    EXPECT_DOUBLE_EQ(GlowPulseOnEnable::scaleAt(0.32), 1.035);
    EXPECT_DOUBLE_EQ(GlowPulseOnEnable::scaleAt(1.0), 1.0);
}

TEST_F(ControlsTest, TextFieldFocusGlowActionsAndSubmit) {
    QStringList submitted;
    int saves = 0;
    auto* field = add(new WTextField({QStringLiteral("name"),
                                      QString(),
                                      WTextStyle{14, 400, 1.35},
                                      nullptr,
                                      0,
                                      [&](const QString& t) { submitted << t; },
                                      {WTextFieldAction::iconAction(WIcon{0xE9E7}, [&] { ++saves; }),
                                       WTextFieldAction::iconAction(WIcons::close, {}, QStringLiteral("Cancel"))},
                                      false}));
    field->resize(300, field->sizeHint().height());
    auto buttons = field->actionButtons();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_FALSE(buttons[0]->isLast());
    EXPECT_TRUE(buttons[1]->isLast());
    EXPECT_FALSE(field->hasFieldFocus());
    field->lineEdit()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFieldFocus(); }, 1000));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("s"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(submitted, QStringList{"names"});
    QTest::mouseClick(buttons[0], Qt::LeftButton);
    QTest::mouseClick(buttons[1], Qt::LeftButton);
    EXPECT_EQ(saves, 1);
    // The disabled action keeps its tooltip and never takes the hover colours.
    enter(buttons[1]);
    EXPECT_EQ(buttons[1]->background(), colors().fillDisabled);
    EXPECT_EQ(buttons[1]->contentColor(), colors().textDisabled);
    EXPECT_NE(WTooltip::of(buttons[1]), nullptr);
    enter(buttons[0]);
    EXPECT_EQ(buttons[0]->background(), colors().accentBrand200);
    window->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFieldFocus(); }, 1000));
}

TEST_F(ControlsTest, PopupMenuTogglesAndDisabledIgnoresTaps) {
    int copies = 0;
    auto* menu = add(new WPopupMenu({{},
                                     {{QStringLiteral("Copy"),
                                       [&] {
                                           ++copies;
                                       }}},
                                     WIcon{59680},
                                     16,
                                     true,
                                     true,
                                     {},
                                     false,
                                     {},
                                     0}));
    QTest::mouseClick(menu, Qt::LeftButton);
    ASSERT_TRUE(menu->isMenuOpen());
    QTest::mouseClick(menu, Qt::LeftButton);
    EXPECT_FALSE(menu->isMenuOpen());
    QTest::mouseClick(menu, Qt::LeftButton);
    ASSERT_TRUE(menu->isMenuOpen());
    // Escape closes; a click elsewhere closes too.
    QTest::keyClick(menu->menu(), Qt::Key_Escape);
    EXPECT_FALSE(menu->isMenuOpen());
    QTest::mouseClick(menu, Qt::LeftButton);
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_FALSE(menu->isMenuOpen());
    EXPECT_EQ(copies, 0);

    auto* off = add(new WPopupMenu({{}, {}, WIcon{59680}, 16, false, true, {}, false, {}, 0}), {20, 100});
    enter(off);
    QTest::mouseClick(off, Qt::LeftButton);
    EXPECT_FALSE(off->isMenuOpen());
    EXPECT_EQ(off->glyphColor(), colors().textDisabled);
    auto* flat = add(new WPopupMenu({{}, {}, WIcon{59680}, 16, true, false, {}, false, {}, 0}), {20, 160});
    enter(flat);
    EXPECT_EQ(flat->glyphColor(), colors().textPrimary);
}

TEST(OverlayMenuPlacement, BelowFlippedAndClamped) {
    const QSize overlay(1000, 800);
    struct Case {
        QRect anchor;
        QSize menu;
        QPoint offset;
        QRect expected;
    };
    const Case cases[] = {
        {{100, 100, 40, 30}, {200, 300}, {}, {100, 130, 200, 300}},
        // No room below but room above: above the anchor.
        {{100, 700, 40, 30}, {200, 300}, {}, {100, 400, 200, 300}},
        // Off the right edge: pulled back inside.
        {{950, 100, 40, 30}, {200, 100}, {}, {800, 130, 200, 100}},
        // Shifted left by the offset (the split button's menu).
        {{300, 100, 32, 32}, {200, 100}, {-120, 2}, {180, 134, 200, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.anchor.y());
        EXPECT_EQ(OverlayMenu::placement(k.anchor, k.menu, overlay, k.offset), k.expected);
    }
}

} // namespace
} // namespace strovane
