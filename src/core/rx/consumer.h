#pragma once

#include "core/rx/provider_container.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace strovane::rx {

class ChangeNotifier;

// Connects a QObject (usually a widget) to providers. The object's build function calls watch()
// for what it shows; when any watched provider or change notifier changes, one rebuild is queued
// for the next event-loop turn (several changes in one turn give one rebuild). Subscriptions of
// the previous build are released only after the new build has subscribed, so an auto-dispose
// provider that is still watched is never dropped in between.
//
//   consumer_ = new rx::Consumer(container, [this] { build(); }, this);
//   consumer_->rebuild();
//   void MyView::build() { label_->setText(consumer_->watch(titleProvider)); }
//
// A consumer must not outlive its container (widgets go before their window's container).
class Consumer : public QObject {
    Q_OBJECT

public:
    Consumer(ProviderContainer& container, std::function<void()> build, QObject* parent = nullptr);
    ~Consumer() override;

    ProviderContainer& container() const { return *container_; }

    // Runs the build function now.
    void rebuild();
    // Queues one rebuild for the next event-loop turn, unless one is queued already.
    void scheduleRebuild();
    bool isRebuildScheduled() const { return rebuildScheduled_; }
    int buildCount() const { return buildCount_; }

    // Subscribes the current build (or, outside a build, until the next build ends).
    template <class P> const typename P::Value& watch(const P& provider) { return P::valueOf(watchElement(provider)); }
    void watch(ChangeNotifier& notifier);

    template <class P> const typename P::Value& read(const P& provider) { return container_->read(provider); }
    template <class P> typename P::Notifier& notifier(const P& provider) { return container_->notifier(provider); }
    // Calls `f(const Value* prev, const Value& next)` on every change for the life of this consumer.
    template <class P, class F> void listen(const P& provider, F&& f, bool fireImmediately = false) {
        listens_.push_back(container_->listen(provider, std::forward<F>(f), fireImmediately));
    }

private:
    struct Watched {
        ProviderSubscription subscription;
        std::uint64_t generation = 0;
    };
    struct WatchedNotifier {
        QPointer<ChangeNotifier> notifier;
        QMetaObject::Connection connection;
        std::uint64_t generation = 0;
    };

    ElementBase& watchElement(const ProviderBase& provider);
    void releaseStale();

    ProviderContainer* container_;
    std::function<void()> build_;
    std::unordered_map<ElementBase*, Watched> watched_;
    std::vector<WatchedNotifier> watchedNotifiers_;
    std::vector<ProviderSubscription> listens_;
    std::uint64_t generation_ = 0;
    int buildCount_ = 0;
    bool rebuildScheduled_ = false;
};

} // namespace strovane::rx
