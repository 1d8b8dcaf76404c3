#pragma once

#include "core/rx/rx.h"
#include "platform/appearance/platform_brightness.h"
#include "ui/theme/animation_policy.h"
#include "ui/theme/fonts.h"
#include "ui/theme/theme_providers.h"
#include "ui/theme/theme_scope.h"

#include <QEnterEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace strovane::test {

// A shown window with the program's theme, animations off.
class ThemedWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerThemeFonts();
        AnimationPolicy::setAnimationsEnabled(false);
        PlatformBrightness::instance().setOverride(false);
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        bindWindowTheme(window.get(), container, true);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        PlatformBrightness::instance().setOverride(std::nullopt);
    }
    void setDark() { container.notifier(themeModeNotifierProvider).setMode(ThemeMode::dark); }
    const WSemanticColors& colors() { return appTheme(window.get()).colors; }

    static void enter(QWidget* w) {
        QEnterEvent e(QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), w->mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(w, &e);
    }
    static void leave(QWidget* w) {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
    // Lays out and shows what was added to the window since it was shown.
    void settle() {
        window->adjustSize();
        window->resize(800, 600);
        QApplication::processEvents();
    }

    rx::ProviderContainer container;
    std::unique_ptr<QWidget> window;
};

} // namespace strovane::test
