#include "core/rx/rx.h"
#include "rx_test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

using namespace strovane::rx;
using strovane::rx::test::turn;

namespace {

struct RxConsumerView : ::testing::Test {
    StateProvider<bool> showDetail{"showDetail", KeepAlive, true};
    StateProvider<int> counter{"counter", KeepAlive, 0};
    int detailBuilds = 0;
    int detailDisposals = 0;
    Provider<QString> detail{"detailProvider", AutoDispose, [this](Ref& ref) {
                                 ++detailBuilds;
                                 ref.onDispose([this] { ++detailDisposals; });
                                 return QString("detail");
                             }};
    ProviderContainer container;
    QObject widget;
    QStringList shown;
    Consumer* consumer = nullptr;

    void SetUp() override {
        consumer = new Consumer(
            container,
            [this] {
                QString text = QString::number(consumer->watch(counter));
                if (consumer->watch(showDetail)) {
                    text += " " + consumer->watch(detail);
                }
                shown << text;
            },
            &widget);
        consumer->rebuild();
    }
};

} // namespace

TEST_F(RxConsumerView, ChangesInOneTurnGiveOneRebuild) {
    EXPECT_EQ(shown, QStringList{"0 detail"});
    container.notifier(counter).setState(1);
    container.notifier(counter).setState(2);
    EXPECT_TRUE(consumer->isRebuildScheduled());
    EXPECT_EQ(shown.size(), 1); // queued, not run inside the change
    turn();
    EXPECT_EQ(shown, (QStringList{"0 detail", "2 detail"}));
    container.notifier(counter).setState(2); // no real change: nothing queued
    EXPECT_FALSE(consumer->isRebuildScheduled());
}

TEST_F(RxConsumerView, RebuildKeepsWatchedAutoDisposeProvidersAndReleasesDroppedOnes) {
    container.notifier(counter).setState(1);
    turn();
    turn();
    EXPECT_EQ(detailBuilds, 1); // still watched across the rebuild: never disposed in between
    EXPECT_EQ(detailDisposals, 0);

    container.notifier(showDetail).setState(false);
    turn(); // the rebuild no longer watches it
    EXPECT_EQ(shown.last(), "1");
    turn();
    EXPECT_FALSE(container.exists(detail));
    EXPECT_EQ(detailDisposals, 1);
}

TEST_F(RxConsumerView, DestroyingTheWidgetReleasesItsSubscriptions) {
    delete consumer;
    container.notifier(counter).setState(5);
    turn();
    EXPECT_EQ(shown.size(), 1);
    EXPECT_FALSE(container.exists(detail));
}

TEST(RxConsumer, ListenCallsBackAtOnceAndContainerIsFoundFromTheWidgetTree) {
    const StateProvider<int> counter{"counter", KeepAlive, 0};
    ProviderContainer container;
    QObject window;
    QObject* screen = new QObject(&window);
    container.attachTo(&window);
    EXPECT_EQ(ProviderContainer::of(screen), &container);

    Consumer consumer(*ProviderContainer::of(screen), {}, nullptr);
    std::vector<int> heard;
    consumer.listen(counter, [&](const int*, const int& v) { heard.push_back(v); });
    container.notifier(counter).setState(3);
    EXPECT_EQ(heard, std::vector<int>{3});
}

namespace {
class VaultModel : public ChangeNotifier {
public:
    explicit VaultModel(QStringList* log) : log_(log) { log_->append("VaultModel created"); }
    ~VaultModel() override { log_->append("VaultModel destroyed"); }
    QStringList vaults;

private:
    QStringList* log_;
};
class UserModel : public ChangeNotifier {
public:
    explicit UserModel(QStringList* log) : log_(log) { log_->append("UserModel created"); }
    ~UserModel() override { log_->append("UserModel destroyed"); }

private:
    QStringList* log_;
};
class GroupModel : public ChangeNotifier {};
} // namespace

TEST(RxChangeNotifiers, RegistryCreatesInOrderFindsByTypeAndDisposesInReverse) {
    QStringList log;
    {
        ChangeNotifierRegistry registry;
        QObject window;
        QObject* navigator = new QObject(&window);
        registry.add<VaultModel>(&log);
        registry.add<UserModel>(&log);
        registry.attachTo(&window);
        EXPECT_EQ(log, (QStringList{"VaultModel created", "UserModel created"}));

        ChangeNotifierRegistry* found = ChangeNotifierRegistry::of(navigator);
        ASSERT_EQ(found, &registry);
        EXPECT_NE(found->find<UserModel>(), nullptr);
        EXPECT_EQ(found->find<GroupModel>(), nullptr);
        EXPECT_THROW(found->get<GroupModel>(), std::logic_error);
        EXPECT_THROW(registry.add<VaultModel>(&log), std::logic_error);

        // Every notifyListeners() reaches a watching consumer, even without a value change.
        ProviderContainer container;
        auto& vaults = registry.get<VaultModel>();
        int builds = 0;
        Consumer consumer(
            container, [&] { ++builds; }, nullptr);
        consumer.rebuild();
        consumer.watch(vaults);
        vaults.notifyListeners();
        turn();
        EXPECT_EQ(builds, 2); // the rebuild did not watch again: the next notification is not heard
        vaults.notifyListeners();
        turn();
        EXPECT_EQ(builds, 2);
    }
    EXPECT_EQ(log.mid(2), (QStringList{"UserModel destroyed", "VaultModel destroyed"}));
}
