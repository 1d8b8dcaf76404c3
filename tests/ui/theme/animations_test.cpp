#include "ui/theme/animation_policy.h"
#include "ui/theme/animations.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace strovane {
namespace {

// Tests run with animations off: everything appears at once and nothing breathes.
TEST(Animations, OffMeansInstant) {
    AnimationPolicy::setAnimationsEnabled(false);
    QWidget w;
    animations::fadeIn(&w, std::chrono::milliseconds(200));
    EXPECT_EQ(w.graphicsEffect(), nullptr);
    animations::Breathing pulse(0.5, std::chrono::milliseconds(800), std::chrono::milliseconds(400));
    int changes = 0;
    QObject::connect(&pulse, &animations::Breathing::changed, [&] { ++changes; });
    pulse.start();
    EXPECT_TRUE(pulse.isRunning());
    EXPECT_EQ(pulse.opacity(), 1.0);
    pulse.stop();
    EXPECT_FALSE(pulse.isRunning());
    EXPECT_EQ(pulse.opacity(), 1.0);
}

// With animations on, a fade starts from nothing and a pulse settles back at full opacity.
TEST(Animations, FadeStartsTransparentAndPulseSettles) {
    AnimationPolicy::setAnimationsEnabled(true);
    QWidget w;
    animations::fadeIn(&w, std::chrono::milliseconds(200));
    ASSERT_NE(w.graphicsEffect(), nullptr);
    animations::Breathing pulse(0.5, std::chrono::milliseconds(800), std::chrono::milliseconds(400));
    pulse.start();
    pulse.stop();
    EXPECT_EQ(pulse.opacity(), 1.0);
    AnimationPolicy::setAnimationsEnabled(false);
}

} // namespace
} // namespace strovane
