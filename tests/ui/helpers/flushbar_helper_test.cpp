#include "core/theme/theme_helper.h"
#include "ui/helpers/flushbar_helper.h"
#include "ui/helpers/overlay_layer.h"
#include "ui/helpers/ui_theme.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace strovane {
namespace {

using namespace std::chrono_literals;

class FlushbarHelperTest : public ::testing::Test {
protected:
    QWidget window;

    void SetUp() override {
        window.resize(1000, 700);
        window.show();
    }

    // The toast showing now; a dropped one may linger until the event loop deletes it.
    QWidget* toast() { return OverlayLayer::of(&window)->toast(); }
    QString textOf(const char* name) {
        auto* label = toast() ? toast()->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }
    static FlushbarOptions lasting(FlushbarOptions options = {}) {
        options.duration = 1h; // stays while the test looks at it
        return options;
    }
};

TEST_F(FlushbarHelperTest, ShowsAtTheTopRightAndGoesAfterItsDuration) {
    FlushbarOptions options;
    options.duration = 30ms;
    FlushbarHelper::showFlushbar(&window, QStringLiteral("Saved"), ThemeHelper::getSuccessColor(Brightness::light),
                                 options);
    QPointer<QWidget> shown = toast();
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_FALSE(shown->isWindow());
    EXPECT_EQ(shown->width(), 400);
    EXPECT_EQ(shown->geometry().right(), window.width() - OverlayLayer::kToastMargin - 1);
    EXPECT_EQ(shown->y(), OverlayLayer::kToastMargin);
    EXPECT_EQ(textOf("flushbarMessage"), QStringLiteral("Saved"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, 5000));
}

TEST_F(FlushbarHelperTest, TitleFollowsTheTypeOrTheColour) {
    struct Case {
        QColor color;
        std::optional<ToastType> type;
        const char* title;
    };
    const Case cases[] = {
        {ThemeHelper::getSuccessColor(Brightness::dark), std::nullopt, "lblSuccess"},
        {ThemeHelper::getErrorColor(Brightness::light), std::nullopt, "lblError"},
        {ThemeHelper::getWarningColor(Brightness::dark), std::nullopt, "lblWarning"},
        {QColor(Qt::magenta), ToastType::caution, "lblWarning"},
        {QColor(Qt::magenta), ToastType::success, "lblSuccess"},
        {QColor(Qt::magenta), std::nullopt, "<none>"},
    };
    for (const Case& c : cases) {
        FlushbarOptions options;
        options.toastType = c.type;
        FlushbarHelper::showFlushbar(&window, QStringLiteral("m"), c.color, lasting(options));
        EXPECT_EQ(textOf("flushbarTitle"), QLatin1String(c.title)) << c.title;
    }
    FlushbarOptions untitled;
    untitled.showTitle = false;
    FlushbarHelper::showFlushbar(&window, QStringLiteral("m"), ThemeHelper::getSuccessColor(Brightness::dark),
                                 lasting(untitled));
    EXPECT_EQ(textOf("flushbarTitle"), QStringLiteral("<none>"));
    FlushbarOptions named;
    named.title = QStringLiteral("Heads up");
    FlushbarHelper::showFlushbar(&window, QStringLiteral("m"), ThemeHelper::getSuccessColor(Brightness::dark),
                                 lasting(named));
    EXPECT_EQ(textOf("flushbarTitle"), QStringLiteral("Heads up"));
}

TEST_F(FlushbarHelperTest, ANewToastDropsTheOneShowing) {
    FlushbarHelper::showFlushbar(&window, QStringLiteral("first"), QColor(), lasting());
    QPointer<QWidget> first = toast();
    FlushbarHelper::showFlushbar(&window, QStringLiteral("second"), QColor(), lasting());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(window.findChildren<QWidget*>(QStringLiteral("strovaneFlushbar")).size(), 1);
    EXPECT_EQ(textOf("flushbarMessage"), QStringLiteral("second"));
}

TEST_F(FlushbarHelperTest, StaysAtTheTopRightWhenTheWindowResizes) {
    FlushbarHelper::showFlushbar(&window, QStringLiteral("m"), QColor(), lasting());
    window.resize(1200, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(toast()->geometry().right(), 1200 - OverlayLayer::kToastMargin - 1);
}

} // namespace
} // namespace strovane
