#include "support/wait.h"
#include "ui/helpers/dialog_helper.h"
#include "ui/widgets/desktop_form_helper.h"
#include "ui/widgets/w_styled_button.h"
#include "widget_fixture.h"

#include <QFrame>
#include <QLabel>

namespace strovane {
namespace {

class DesktopFormHelperTest : public test::ThemedWindowTest {
public:
    void SetUp() override {
        ThemedWindowTest::SetUp();
        window->resize(1000, 800);
        rx::RefHolder::set(container);
    }
    void TearDown() override {
        rx::RefHolder::clear();
        ThemedWindowTest::TearDown();
    }
    FormDialog* topForm() {
        FormDialog* top = nullptr;
        for (auto* f : window->findChildren<FormDialog*>(QString(), Qt::FindDirectChildrenOnly))
            if (f->isVisible())
                top = f;
        return top;
    }
    QSize cardSize() { return topForm()->card()->size(); }
    template <class T> QList<T*> inTop(const char* name) { return topForm()->findChildren<T*>(QLatin1String(name)); }
    void clickBarrier() {
        FormDialog* form = topForm();
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(form->width() - 3, form->height() - 3));
    }
    DesktopFormHelper helper;
};

TEST_F(DesktopFormHelperTest, FailsBeforeTheRootContainerIsSet) {
    rx::RefHolder::clear();
    try {
        test::wait(helper.showForm(window.get(), QStringLiteral("lblTitle"), new QLabel));
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RefHolder not initialized");
    }
    EXPECT_EQ(topForm(), nullptr);
}

TEST_F(DesktopFormHelperTest, GeneralFormGeometryBarsAndTitle) {
    struct Case {
        const char* name;
        std::optional<std::vector<QWidget*>> buttons;
        bool showClose;
        bool titleWidget;
        bool bar;
        int closeButtons;
    };
    const Case cases[] = {
        {"plain", std::nullopt, false, false, false, 0},
        {"close without buttons", std::nullopt, true, false, false, 0},
        {"empty buttons and close", std::vector<QWidget*>{}, true, false, true, 1},
        {"empty buttons", std::vector<QWidget*>{}, false, false, true, 0},
        {"title widget", std::nullopt, false, true, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DesktopFormHelper::FormOptions options;
        options.buttons = k.buttons;
        options.showClose = k.showClose;
        if (k.titleWidget)
            options.titleWidget = new QLabel(QStringLiteral("custom"));
        auto task = helper.showForm(window.get(), QStringLiteral("lblTitle"), new QLabel, options);
        ASSERT_NE(topForm(), nullptr);
        EXPECT_EQ(cardSize(), QSize(650, 520));
        EXPECT_EQ(inTop<QFrame>("form_button_bar").size(), k.bar ? 1 : 0);
        EXPECT_EQ(inTop<QWidget>("form_close_button").size(), k.closeButtons);
        EXPECT_EQ(inTop<QLabel>("form_title").size(), k.titleWidget ? 0 : 1);
        EXPECT_EQ(inTop<QWidget>("form_close").size(), k.titleWidget ? 0 : 1);
        DesktopFormHelper::pop(topForm());
        test::wait(std::move(task));
    }
}

TEST_F(DesktopFormHelperTest, ButtonsRunRightToLeftAndBarsSkipTab) {
    auto* first = new WStyledButton(WStyledButton::filled(), ButtonContent(QStringLiteral("First")), [] {});
    auto* second = new WStyledButton(WStyledButton::outlined(), ButtonContent(QStringLiteral("Second")), [] {});
    DesktopFormHelper::FormOptions options;
    options.buttons = std::vector<QWidget*>{first, second};
    options.showClose = true;
    auto task = helper.showForm(window.get(), QStringLiteral("lblTitle"), new QLabel, options);
    QApplication::processEvents();
    auto* close = inTop<QWidget>("form_close_button").value(0);
    ASSERT_NE(close, nullptr);
    EXPECT_GT(first->x(), second->x());
    EXPECT_GT(second->x(), close->x());
    EXPECT_EQ(first->focusPolicy(), Qt::ClickFocus);
    DesktopFormHelper::pop(topForm());
    test::wait(std::move(task));
}

TEST_F(DesktopFormHelperTest, ClosingPathsAndCallbacks) {
    struct Case {
        const char* name;
        std::function<void(DesktopFormHelperTest&)> close;
        bool closeFunctionRuns;
    };
    const Case cases[] = {
        {"barrier", [](DesktopFormHelperTest& t) { t.clickBarrier(); }, false},
        {"close icon",
         [](DesktopFormHelperTest& t) { QTest::mouseClick(t.inTop<QWidget>("form_close").value(0), Qt::LeftButton); },
         true},
        {"close button",
         [](DesktopFormHelperTest& t) {
             QTest::mouseClick(t.inTop<QWidget>("form_close_button").value(0), Qt::LeftButton);
         },
         false},
        {"body with a value",
         [](DesktopFormHelperTest& t) { DesktopFormHelper::pop(t.inTop<QLabel>("body").value(0), QVariant(5)); },
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int dismissed = 0;
        int closed = 0;
        DesktopFormHelper::FormOptions options;
        options.buttons = std::vector<QWidget*>{};
        options.showClose = true;
        options.dismissedFunction = [&] {
            ++dismissed;
        };
        options.closeFunction = [&] {
            ++closed;
        };
        auto* body = new QLabel;
        body->setObjectName(QStringLiteral("body"));
        auto task = helper.showForm(window.get(), QStringLiteral("lblTitle"), body, options);
        QApplication::processEvents();
        k.close(*this);
        test::wait(std::move(task));
        EXPECT_EQ(dismissed, 1);
        EXPECT_EQ(closed, k.closeFunctionRuns ? 1 : 0);
    }
}

TEST_F(DesktopFormHelperTest, FormsOverADialogGetTagsAndStayAbove) {
    auto confirm = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("t"), QStringLiteral("c"));
    auto a = helper.showForm(window.get(), QStringLiteral("lblTitle"), new QLabel);
    FormDialog* first = topForm();
    auto b = helper.showForm(window.get(), QStringLiteral("lblTitle"), new QLabel);
    FormDialog* second = topForm();
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->tag().startsWith(QStringLiteral("desktop-form-")));
    EXPECT_NE(first->tag(), second->tag());
    auto* dialog = window->findChild<StrovaneDialog*>();
    ASSERT_NE(dialog, nullptr);
    const auto children = window->children();
    EXPECT_GT(children.indexOf(second), children.indexOf(dialog));
    DesktopFormHelper::pop(second);
    DesktopFormHelper::pop(first);
    dialog->finish(false);
    test::wait(std::move(a));
    test::wait(std::move(b));
    EXPECT_FALSE(test::wait(std::move(confirm)));
}

TEST_F(DesktopFormHelperTest, OkCancelSizesAndResults) {
    {
        auto task = helper.showOkCancelForm(window.get(), QStringLiteral("lblTitle"), new QLabel, 220, 500);
        EXPECT_EQ(cardSize(), QSize(500, 220));
        clickBarrier();
        EXPECT_EQ(test::wait(std::move(task)), std::nullopt);
    }
    {
        DesktopFormHelper::OkCancelOptions options;
        options.showTopClose = true;
        auto task = helper.showOkCancelForm(window.get(), QStringLiteral("lblTitle"), new QLabel, 220, 500, options);
        QTest::mouseClick(inTop<QWidget>("form_close").value(0), Qt::LeftButton);
        EXPECT_EQ(test::wait(std::move(task)), std::optional<bool>(false));
    }
    {
        auto task = helper.showOkCancelForm(window.get(), QStringLiteral("lblTitle"), new QLabel, 220, 500);
        QTest::mouseClick(inTop<QWidget>("form_cancel").value(0), Qt::LeftButton);
        EXPECT_EQ(test::wait(std::move(task)), std::optional<bool>(false));
    }
    {
        int calls = 0;
        DesktopFormHelper::OkCancelOptions options;
        options.primaryCallback = [&]() -> QCoro::Task<void> {
            ++calls;
            co_return;
        };
        auto task = helper.showOkCancelForm(window.get(), QStringLiteral("lblTitle"), new QLabel, 220, 500, options);
        QTest::mouseClick(inTop<QWidget>("form_primary").value(0), Qt::LeftButton);
        EXPECT_EQ(test::wait(std::move(task)), std::optional<bool>(true));
        EXPECT_EQ(calls, 1);
    }
    {
        DesktopFormHelper::OkCancelOptions options;
        options.autoPopOnPrimaryCallback = false;
        options.primaryCallback = []() -> QCoro::Task<void> {
            co_return;
        };
        auto task = helper.showOkCancelForm(window.get(), QStringLiteral("lblTitle"), new QLabel, 220, 500, options);
        QTest::mouseClick(inTop<QWidget>("form_primary").value(0), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_NE(topForm(), nullptr);
        EXPECT_FALSE(task.isReady());
        DesktopFormHelper::pop(topForm(), true);
        EXPECT_EQ(test::wait(std::move(task)), std::optional<bool>(true));
    }
}

TEST_F(DesktopFormHelperTest, DynamicHeightAndDrawerWidths) {
    auto shortTask = helper.showFormDynamic(window.get(), QStringLiteral("lblTitle"), new QLabel);
    EXPECT_EQ(cardSize().height(), 150);
    EXPECT_EQ(cardSize().width(), 650);
    DesktopFormHelper::pop(topForm());
    test::wait(std::move(shortTask));
    auto* tall = new QWidget;
    tall->setMinimumHeight(2000);
    auto tallTask = helper.showFormDynamic(window.get(), QStringLiteral("lblTitle"), tall);
    EXPECT_EQ(cardSize().height(), 720);
    DesktopFormHelper::pop(topForm());
    test::wait(std::move(tallTask));

    auto drawer = helper.showMenuDrawer(window.get(), new QLabel);
    EXPECT_EQ(topForm()->card()->geometry(), QRect(0, 0, 350, 800));
    clickBarrier();
    EXPECT_EQ(test::wait(std::move(drawer)), std::nullopt);
    DesktopFormHelper::DrawerOptions wide;
    wide.isMenu = false;
    wide.widthMultiplier = 0.3;
    EXPECT_EQ(DesktopFormHelper::drawerWidth(wide, 1200), 360);
    wide.staticSize = 420;
    EXPECT_EQ(DesktopFormHelper::drawerWidth(wide, 1200), 420);
    DesktopFormHelper::DrawerOptions right;
    right.alignment = Qt::AlignRight | Qt::AlignVCenter;
    auto rightDrawer = helper.showMenuDrawer(window.get(), new QLabel, right);
    EXPECT_EQ(topForm()->card()->geometry(), QRect(650, 0, 350, 800));
    DesktopFormHelper::pop(topForm(), QVariant(3));
    EXPECT_EQ(test::wait(std::move(rightDrawer)), std::optional<QVariant>(3));
}

} // namespace
} // namespace strovane
