#pragma once

#include "core/rx/ref.h"

#include <QPointer>

#include <memory>
#include <unordered_map>
#include <vector>

class QObject;

namespace strovane::rx {

// Holds the state of every provider that was read through it. A container made with a parent is a
// nested scope: providers overridden in it (and providers that declare an overridden provider as a
// dependency) live in it; every other provider is taken from the parent. A nested container must be
// destroyed before its parent.
class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, ProviderContainer* parent = nullptr);
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    ProviderContainer* parent() const { return parent_; }

    template <class P> const typename P::Value& read(const P& provider) { return P::valueOf(readElement(provider)); }
    template <class P> typename P::Notifier& notifier(const P& provider) {
        return P::notifierOf(readElement(provider));
    }
    // Calls `f(const Value* prev, const Value& next)` on every change while the subscription is open.
    template <class P, class F> ProviderSubscription listen(const P& provider, F&& f, bool fireImmediately = false) {
        return listenRaw(provider, detail::typedListener<typename P::Value>(std::forward<F>(f)), fireImmediately);
    }
    ProviderSubscription listenRaw(const ProviderBase& provider, RawListener listener, bool fireImmediately = false);

    void invalidate(const ProviderBase& provider);
    // Whether the provider currently has state (in this container or the one it resolves to).
    bool exists(const ProviderBase& provider) const;

    // The element of `provider` in the container that owns it, created (not built) when missing.
    ElementBase& elementFor(const ProviderBase& provider);
    // The element built and ready to read; an auto-dispose one nobody uses is disposed next turn.
    ElementBase& readElement(const ProviderBase& provider);

    // Lets widgets below `root` find this container (as a window's or screen's provider scope).
    void attachTo(QObject* root);
    // The container attached to `object` or its nearest ancestor, or null.
    static ProviderContainer* of(const QObject* object);

private:
    friend class ElementBase;

    struct KeyHash {
        std::size_t operator()(const ProviderBase* p) const { return p->hash(); }
    };
    struct KeyEq {
        bool operator()(const ProviderBase* a, const ProviderBase* b) const { return *a == *b; }
    };

    ProviderContainer* owner(const ProviderBase& provider);
    const ProviderContainer* owner(const ProviderBase& provider) const;
    bool isLocal(const ProviderBase& provider) const;
    const Override* findOverride(const ProviderBase& provider) const;
    void scheduleDisposal(ElementBase* element);
    void processDisposals();
    void disposeElement(ElementBase* element);

    ProviderContainer* parent_;
    std::vector<Override> overrides_;
    // Keys point at each element's own copy of its provider.
    std::unordered_map<const ProviderBase*, std::unique_ptr<ElementBase>, KeyHash, KeyEq> elements_;
    std::vector<ElementBase*> pendingDisposals_;
    std::unique_ptr<QObject> context_; // receives the queued disposal pass; gone with the container
    bool disposalPosted_ = false;
    QPointer<QObject> attachedTo_;
};

} // namespace strovane::rx
