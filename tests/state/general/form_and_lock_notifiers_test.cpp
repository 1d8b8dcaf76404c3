#include "state/general/form_and_lock_notifiers.h"

#include "core/session/desktop_screen_lock_service.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QStringList describe(const QList<FormButtonState>& buttons) {
    QStringList out;
    for (const FormButtonState& b : buttons)
        out.append(b.label + (b.isEnabled ? QStringLiteral(" on") : QStringLiteral(" off")));
    return out;
}

TEST(FormButtonsNotifierTest, EachPageStartsWithItsOwnDisabledButtons) {
    rx::ProviderContainer container;
    auto keep = container.listen(formButtonsNotifierProvider, [](const auto*, const auto&) {});
    EXPECT_TRUE(container.read(formButtonsNotifierProvider).isEmpty());

    container.notifier(quorlenSendSelectedViewProvider).setState(SendPageName::sendByEmail);
    EXPECT_EQ(describe(container.read(formButtonsNotifierProvider)), QStringList{"lblSubmit off"});
    container.read(formButtonsNotifierProvider).first().onPressed(); // does nothing, and does not crash

    int pressed = 0;
    container.notifier(formButtonsNotifierProvider).updateFormButton("lblSubmit", true, [&] { ++pressed; });
    EXPECT_EQ(describe(container.read(formButtonsNotifierProvider)), QStringList{"lblSubmit on"});
    container.read(formButtonsNotifierProvider).first().onPressed();
    EXPECT_EQ(pressed, 1);

    container.notifier(quorlenSendSelectedViewProvider).setState(SendPageName::createShareableLink);
    EXPECT_EQ(describe(container.read(formButtonsNotifierProvider)), QStringList{"lblCreateLink off"});
    container.notifier(quorlenSendSelectedViewProvider).setState(SendPageName::main);
    EXPECT_TRUE(container.read(formButtonsNotifierProvider).isEmpty());
}

TEST(DesktopScreenLockedTest, FollowsLockAndSleepAndTellsOnlyChanges) {
    DesktopScreenLockService service;
    service.handleNative("onLockStateChanged", QVariantMap{{"locked", true}});
    rx::ProviderContainer container(
        {desktopScreenLockServiceProvider.overrideWith([&](rx::Ref&) { return &service; })});
    QList<bool> seen;
    auto keep = container.listen(desktopScreenLockedProvider, [&](const bool*, const bool& v) { seen.append(v); });
    EXPECT_TRUE(container.read(desktopScreenLockedProvider));

    service.handleNative("onLockStateChanged", QVariantMap{{"locked", false}});
    service.handleNative("onSleepStateChanged", QVariantMap{{"sleeping", false}});
    service.handleNative("onLockStateChanged", QVariantMap{{"locked", true}});
    service.handleNative("onSleepStateChanged", QVariantMap{{"sleeping", true}});
    EXPECT_EQ(seen, (QList<bool>{false, true}));
    EXPECT_TRUE(container.read(desktopScreenLockedProvider));
}

} // namespace
} // namespace strovane
