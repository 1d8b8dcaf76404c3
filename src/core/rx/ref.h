#pragma once

#include "core/rx/element.h"

#include <functional>
#include <memory>

namespace strovane::rx {

class ProviderContainer;

namespace detail {
// Wraps a typed (prev, next) callback as a raw listener; a failed build (null `next`) is skipped.
template <class V, class F> RawListener typedListener(F&& f) {
    return [f = std::forward<F>(f)](const void* prev, const void* next) mutable {
        if (next) {
            f(static_cast<const V*>(prev), *static_cast<const V*>(next));
        }
    };
}
} // namespace detail

// What a provider's builder or notifier uses to reach other providers. Watching subscribes the
// current build, so it runs again when the watched value changes; dependencies are tracked anew on
// every build. A Ref is a cheap handle: copies stay safe to hold (mounted() turns false) after the
// provider was disposed.
class Ref {
public:
    explicit Ref(std::shared_ptr<detail::ElementHandle> handle) : handle_(std::move(handle)) {}

    template <class P> const typename P::Value& watch(const P& provider) { return P::valueOf(watchElement(provider)); }
    template <class P> const typename P::Value& read(const P& provider) { return P::valueOf(readElement(provider)); }
    // The notifier object of a notifier provider, without subscribing.
    template <class P> typename P::Notifier& notifier(const P& provider) {
        return P::notifierOf(readElement(provider));
    }
    // The notifier object, kept alive until the next build or disposal; unlike watch(), a change of
    // the notifier's state does not run this build again.
    template <class P> typename P::Notifier& watchNotifier(const P& provider) {
        listenRaw(
            provider, [](const void*, const void*) {}, false);
        return P::notifierOf(readElement(provider));
    }
    // Calls `f(const Value* prev, const Value& next)` on every change until the next build or disposal.
    template <class P, class F> void listen(const P& provider, F&& f, bool fireImmediately = false) {
        listenRaw(provider, detail::typedListener<typename P::Value>(std::forward<F>(f)), fireImmediately);
    }

    // Keeps this (auto-dispose) provider alive until the link is closed.
    KeepAliveLink keepAlive();
    // False once the provider was disposed.
    bool mounted() const;
    // Runs before the next build and at disposal.
    void onDispose(std::function<void()> callback);
    // Tells watchers that the current value was changed in place.
    void notifyListeners();
    void invalidateSelf();
    void invalidate(const ProviderBase& provider);
    ProviderContainer& container() const;

private:
    friend class NotifierBase;
    void notifyChangedFrom(const void* prev, const void* next);
    bool isBuilding() const;

    ElementBase& self() const;
    ElementBase& watchElement(const ProviderBase& provider);
    ElementBase& readElement(const ProviderBase& provider);
    void listenRaw(const ProviderBase& provider, RawListener listener, bool fireImmediately);

    std::shared_ptr<detail::ElementHandle> handle_;
};

} // namespace strovane::rx
