#include "core/rx/consumer.h"

#include "core/rx/change_notifier.h"

#include <algorithm>

namespace strovane::rx {

Consumer::Consumer(ProviderContainer& container, std::function<void()> build, QObject* parent)
    : QObject(parent), container_(&container), build_(std::move(build)) {}

Consumer::~Consumer() {
    for (auto& entry : watchedNotifiers_) {
        QObject::disconnect(entry.connection);
    }
}

void Consumer::rebuild() {
    rebuildScheduled_ = false;
    ++generation_;
    ++buildCount_;
    if (build_) {
        build_();
    }
    releaseStale();
}

void Consumer::scheduleRebuild() {
    if (rebuildScheduled_) {
        return;
    }
    rebuildScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (rebuildScheduled_) {
                rebuild();
            }
        },
        Qt::QueuedConnection);
}

ElementBase& Consumer::watchElement(const ProviderBase& provider) {
    ElementBase& element = container_->elementFor(provider);
    element.ensureFresh();
    auto it = watched_.find(&element);
    if (it == watched_.end() || !it->second.subscription.isOpen()) {
        std::uint64_t id = element.addListener([this](const void*, const void*) { scheduleRebuild(); });
        watched_[&element] = Watched{ProviderSubscription(element.handle(), id), generation_};
    } else {
        it->second.generation = generation_;
    }
    return element;
}

void Consumer::watch(ChangeNotifier& notifier) {
    auto it = std::find_if(watchedNotifiers_.begin(), watchedNotifiers_.end(),
                           [&notifier](const WatchedNotifier& w) { return w.notifier == &notifier; });
    if (it != watchedNotifiers_.end()) {
        it->generation = generation_;
        return;
    }
    auto connection = connect(&notifier, &ChangeNotifier::changed, this, &Consumer::scheduleRebuild);
    watchedNotifiers_.push_back({&notifier, connection, generation_});
}

void Consumer::releaseStale() {
    std::erase_if(watched_, [this](const auto& entry) {
        return entry.second.generation != generation_ || !entry.second.subscription.isOpen();
    });
    std::erase_if(watchedNotifiers_, [this](const WatchedNotifier& w) {
        if (w.generation == generation_ && w.notifier) {
            return false;
        }
        QObject::disconnect(w.connection);
        return true;
    });
}

} // namespace strovane::rx
