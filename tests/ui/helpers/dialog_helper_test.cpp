#include "core/i18n/app_localizations.h"
#include "ui/helpers/dialog_helper.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace strovane {
namespace {

class DialogHelperTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QLineEdit* field = nullptr;

    void SetUp() override {
        window->resize(800, 600);
        field = new QLineEdit(window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->addWidget(field);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
    }

    StrovaneDialog* dialog() const { return window ? window->findChild<StrovaneDialog*>() : nullptr; }

    static QString textOf(QWidget* parent, const char* name) {
        auto* label = parent->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<none>");
    }

    // The task's answer once the event loop has delivered it; the dialog is gone by then.
    static bool answer(QCoro::Task<bool> task) { return QCoro::waitFor(std::move(task)); }
};

TEST_F(DialogHelperTest, AnswerFollowsTheButtonOrTheDismissal) {
    struct Case {
        const char* name;
        std::function<void(StrovaneDialog*)> act;
        bool confirmed;
    };
    const Case cases[] = {
        {"ok", [](StrovaneDialog* d) { QTest::mouseClick(d->okButton(), Qt::LeftButton); }, true},
        {"cancel", [](StrovaneDialog* d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); }, false},
        {"enter on ok", [](StrovaneDialog* d) { QTest::keyClick(d->okButton(), Qt::Key_Return); }, true},
        {"escape", [](StrovaneDialog* d) { QTest::keyClick(d->okButton(), Qt::Key_Escape); }, false},
        {"barrier click", [](StrovaneDialog* d) { QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5)); }, false},
    };
    for (const Case& c : cases) {
        auto task = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("Title"), QStringLiteral("Body"));
        StrovaneDialog* shown = dialog();
        ASSERT_NE(shown, nullptr) << c.name;
        EXPECT_TRUE(shown->isVisible()) << c.name;
        c.act(shown);
        EXPECT_EQ(answer(std::move(task)), c.confirmed) << c.name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialog(), nullptr) << c.name;
        // The focus goes back to where it was before the dialog.
        EXPECT_EQ(QApplication::focusWidget(), field) << c.name;
    }
}

TEST_F(DialogHelperTest, NotDismissibleIgnoresEscapeAndBarrier) {
    StrovaneDialogOptions options;
    options.dismissible = false;
    auto task = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("T"), QStringLiteral("C"), options);
    StrovaneDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    QTest::keyClick(shown->okButton(), Qt::Key_Escape);
    QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isReady());
    EXPECT_TRUE(shown->isVisible());
    QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    EXPECT_TRUE(answer(std::move(task)));
}

TEST_F(DialogHelperTest, TextsAreTranslatedAndButtonsFollowTheOptions) {
    AppLocalizations::setCurrent(AppLocalizations::load(Locale(QStringLiteral("en"), QStringLiteral("US"))));
    StrovaneDialogOptions options;
    options.showCancel = false;
    options.okButtonTitle = QStringLiteral("Delete now");
    options.isDestructiveAction = true;
    auto task = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("lblError"),
                                                 QStringLiteral("CannotFindTheLogFile"), options);
    StrovaneDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(textOf(shown, "dialogTitle"), QStringLiteral("Error"));
    EXPECT_EQ(textOf(shown, "dialogContent"), QStringLiteral("Cannot find the log file."));
    EXPECT_EQ(shown->okButton()->text(), QStringLiteral("Delete now"));
    EXPECT_EQ(shown->cancelButton(), nullptr);
    QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    EXPECT_TRUE(answer(std::move(task)));

    auto second = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("T"), QStringLiteral("C"));
    ASSERT_NE(dialog()->cancelButton(), nullptr);
    EXPECT_EQ(dialog()->okButton()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog()->cancelButton()->text(), QStringLiteral("Cancel"));
    QTest::mouseClick(dialog()->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(answer(std::move(second)));
    AppLocalizations::setCurrent(nullptr);
}

TEST_F(DialogHelperTest, CoversTheWindowWithACentredCardAndKeepsTabInside) {
    auto task = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("T"), QStringLiteral("C"));
    StrovaneDialog* shown = dialog();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->parentWidget(), window.get());
    EXPECT_FALSE(shown->isWindow());
    EXPECT_EQ(shown->geometry(), window->rect());
    EXPECT_EQ(shown->card()->width(), 350);
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->geometry(), window->rect());
    EXPECT_NEAR(shown->card()->geometry().center().x(), 500, 2);

    EXPECT_EQ(QApplication::focusWidget(), shown->okButton());
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), field);
        EXPECT_TRUE(shown->isAncestorOf(QApplication::focusWidget()));
    }
    // Typing does not reach the field behind the barrier.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_TRUE(field->text().isEmpty());
    QTest::mouseClick(shown->okButton(), Qt::LeftButton);
    EXPECT_TRUE(answer(std::move(task)));
}

TEST_F(DialogHelperTest, WindowClosedUnderAnOpenDialogAnswersFalse) {
    auto task = DialogHelper::showStrovaneDialog(window.get(), QStringLiteral("T"), QStringLiteral("C"));
    ASSERT_NE(dialog(), nullptr);
    window.reset();
    EXPECT_FALSE(answer(std::move(task)));
}

TEST(DialogHelperNoContextTest, AnswersFalseWithoutAContext) {
    EXPECT_FALSE(QCoro::waitFor(DialogHelper::showStrovaneDialog(nullptr, QStringLiteral("T"), QStringLiteral("C"))));
}

} // namespace
} // namespace strovane
