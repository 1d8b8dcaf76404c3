#include "state/app/application_notifier.h"

#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace strovane {
namespace {

// The view state only holds and compares these pointers; a token object stands in for each model.
template <typename T> std::shared_ptr<const T> token() {
    auto owner = std::make_shared<int>(0);
    return std::shared_ptr<const T>(owner, reinterpret_cast<const T*>(owner.get()));
}

appdb::BusinessApplication cloud(const char* id) {
    appdb::BusinessApplication app;
    if (id)
        app.id = QString::fromLatin1(id);
    return app;
}
appdb::ZorvApplication server(const char* id) {
    appdb::ZorvApplication app;
    app.id = QString::fromLatin1(id);
    return app;
}

class ApplicationNotifierTest : public ::testing::Test {
protected:
    std::optional<QString> currentId;
    ApplicationNotifier notifier{[this] {
        return currentId;
    }};
    QSignalSpy changes{&notifier, &rx::ChangeNotifier::changed};
};

TEST_F(ApplicationNotifierTest, StatesAreAddedOnceAndKeepWhatTheyHold) {
    notifier.addAppState({cloud("c1"), cloud(nullptr)}, {server("z1")});
    EXPECT_EQ(changes.count(), 1);
    ASSERT_TRUE(notifier.getAppStateBySpaceId(QStringLiteral("c1")));
    EXPECT_EQ(notifier.getAppStateBySpaceId(QStringLiteral("z1"))->menuIndex, MenuIndex::empty);

    currentId = QStringLiteral("c1");
    const auto vault = token<Vault>();
    const auto entry = token<DecryptedEntry>();
    notifier.setCurrentAppStateVault(vault);
    notifier.setCurrentAppStateEntry(entry);
    notifier.addAppState({cloud("c1"), cloud("c2")}, {});
    const AppState* state = notifier.getAppStateBySpaceId(QStringLiteral("c1"));
    EXPECT_EQ(state->vault, vault);
    EXPECT_EQ(state->entry, entry);
    EXPECT_TRUE(notifier.getAppStateBySpaceId(QStringLiteral("c2")));
    EXPECT_EQ(notifier.getCurrentAppState(), state);
}

TEST_F(ApplicationNotifierTest, CurrentStateOperations) {
    notifier.addAppState({cloud("c1")}, {server("z1")});
    changes.clear();
    // Without a current application every operation only notifies.
    notifier.setCurrentAppStateEntry(token<DecryptedEntry>());
    notifier.setCurrentAppStateMenuIndex(MenuIndex::vaults);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_FALSE(notifier.getCurrentAppState());
    EXPECT_FALSE(notifier.getAppStateBySpaceId(QStringLiteral("c1"))->entry);

    currentId = QStringLiteral("z1");
    const auto serverVault = token<ZorvVault>();
    notifier.setCurrentAppStateVault(serverVault);
    notifier.setCurrentAppStateVault(token<int>()); // another kind: nothing changes
    EXPECT_EQ(notifier.getCurrentAppState()->zorvVault, serverVault);
    EXPECT_FALSE(notifier.getCurrentAppState()->vault);

    notifier.setCurrentAppStateEntry(token<DecryptedEntry>());
    notifier.setCurrentAppStateMenuIndex(MenuIndex::reports);
    EXPECT_EQ(notifier.getCurrentAppState()->menuIndex, MenuIndex::reports);
    EXPECT_FALSE(notifier.getCurrentAppState()->entry);
    notifier.setCurrentAppStateEntry(token<DecryptedEntry>());
    notifier.setCurrentAppStatePartialConnection(nullptr);
    EXPECT_FALSE(notifier.getCurrentAppState()->entry);
    EXPECT_EQ(changes.count(), 8);

    notifier.setWindowMaximized(true);
    notifier.setSkipForcePrompt(true);
    EXPECT_TRUE(notifier.getWindowMaximized());
    EXPECT_TRUE(notifier.skipForcePrompt());
}

TEST_F(ApplicationNotifierTest, ReloadRequestsArriveFromTheEventLoop) {
    QSignalSpy reloads(&notifier, &ApplicationNotifier::reloadAppList);
    notifier.dispatchReloadAppListController();
    EXPECT_EQ(reloads.count(), 0);
    EXPECT_TRUE(test::spinUntil([&] { return reloads.count() == 1; }));
}

TEST_F(ApplicationNotifierTest, UnlockGate) {
    const SharedResult<bool> pending = notifier.gate();
    notifier.resetCompleter(); // before any completion: the same pending gate
    EXPECT_TRUE(notifier.gate() == pending);

    bool released = false;
    auto waiter = [](SharedResult<bool> gate, bool& flag) -> QCoro::Task<void> {
        co_await gate;
        flag = true;
    }(notifier.gate(), released);
    notifier.complete();
    notifier.complete();
    EXPECT_TRUE(notifier.completed());
    test::wait(std::move(waiter));
    EXPECT_TRUE(released);

    notifier.resetCompleter();
    EXPECT_FALSE(notifier.completed());
    EXPECT_FALSE(notifier.gate().isCompleted());
    EXPECT_FALSE(notifier.gate() == pending);
}

} // namespace
} // namespace strovane
