#include "core/session/desktop_screen_lock_service.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace strovane {
namespace {

class ScreenLockTest : public ::testing::Test {
protected:
    ScreenLockTest() {
        QObject::connect(&service, &DesktopScreenLockService::stateChanged, [this](bool v) { published.append(v); });
    }
    void lock(const QVariant& args) { service.handleNative("onLockStateChanged", args); }
    void sleep(const QVariant& args) { service.handleNative("onSleepStateChanged", args); }

    DesktopScreenLockService service;
    QList<bool> published;
};

TEST_F(ScreenLockTest, FoldsLockAndSleep) {
    lock(QVariantMap{{"locked", false}});
    EXPECT_EQ(published, QList<bool>{false}); // the first event always publishes
    sleep(QVariantMap{{"sleeping", true}});
    lock(QVariantMap{{"locked", true}});  // locked while asleep: nothing new
    lock(QVariantMap{{"locked", false}}); // unlocked while still asleep: nothing new
    sleep(QVariantMap{{"sleeping", false}});
    EXPECT_EQ(published, (QList<bool>{false, true, false}));
    lock(QVariantMap{{"locked", true}});
    lock(QVariantMap{{"locked", true}});
    EXPECT_EQ(published, (QList<bool>{false, true, false, true}));
}

TEST_F(ScreenLockTest, UnreadableArgumentsCountAsFalse) {
    lock(QVariantMap{{"locked", true}});
    lock(QVariantMap{}); // no key
    EXPECT_FALSE(service.locked());
    lock(QVariantMap{{"locked", true}});
    lock(QVariant(QStringLiteral("not a map")));
    EXPECT_FALSE(service.locked());
    lock(QVariantMap{{"locked", "true"}}); // text, not a boolean
    EXPECT_FALSE(service.locked());
    service.handleNative("somethingElse", QVariantMap{{"locked", true}});
    EXPECT_EQ(published, (QList<bool>{true, false, true, false}));
}

TEST_F(ScreenLockTest, InitializeOnceWithOrWithoutABus) {
    service.initialize();
    service.initialize();
    EXPECT_TRUE(service.isInitialized());
    EXPECT_EQ(service.findChildren<QObject*>().size(), 1);
    EXPECT_TRUE(published.isEmpty());
}

} // namespace
} // namespace strovane
