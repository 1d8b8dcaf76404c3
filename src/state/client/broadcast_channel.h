#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace strovane {

// An event channel without replay: an event reaches the listeners subscribed when it is added, after the adding
// call has returned (from the event loop); a later listener gets no earlier event, and an event nobody listens to is
// lost. UI thread only.
template <class T> class BroadcastChannel {
    struct Listener {
        std::function<void(const T&)> callback;
        bool active = true;
    };

public:
    // Cancels its listener when dropped or cancelled.
    class Subscription {
    public:
        Subscription() = default;
        explicit Subscription(std::shared_ptr<Listener> listener) : listener_(std::move(listener)) {}
        Subscription(Subscription&&) noexcept = default;
        Subscription& operator=(Subscription&& other) noexcept {
            cancel();
            listener_ = std::move(other.listener_);
            return *this;
        }
        ~Subscription() { cancel(); }
        void cancel() {
            if (listener_)
                listener_->active = false;
            listener_.reset();
        }

    private:
        std::shared_ptr<Listener> listener_;
    };

    [[nodiscard]] Subscription listen(std::function<void(const T&)> callback) {
        auto listener = std::make_shared<Listener>(Listener{std::move(callback)});
        listeners_.push_back(listener);
        return Subscription(listener);
    }

    void add(T event) {
        std::erase_if(listeners_, [](const std::shared_ptr<Listener>& l) { return !l->active; });
        if (listeners_.empty())
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [targets = listeners_, event = std::move(event)] {
                for (const std::shared_ptr<Listener>& listener : targets) {
                    if (listener->active)
                        listener->callback(event);
                }
            },
            Qt::QueuedConnection);
    }

    bool hasListener() const {
        for (const auto& listener : listeners_) {
            if (listener->active)
                return true;
        }
        return false;
    }

private:
    std::vector<std::shared_ptr<Listener>> listeners_;
};

// The payload of a channel whose events carry nothing.
struct NoPayload {};

} // namespace strovane
