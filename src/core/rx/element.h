#pragma once

#include "core/rx/provider_base.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace strovane::rx {

class ElementBase;

namespace detail {
// Shared by an element and every handle that may outlive it (refs, links, subscriptions); the
// pointer is cleared when the element is disposed.
struct ElementHandle {
    ElementBase* element = nullptr;
};
} // namespace detail

// Called with the previous and the new value of a provider (type-erased). `next` is null when the
// provider's build failed; `prev` is null on the first call of a listener that fires at once.
using RawListener = std::function<void(const void* prev, const void* next)>;

// Keeps an auto-dispose provider alive until closed. Copies share one link; closing twice, or
// closing after the provider was disposed, does nothing.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    void close();
    bool isOpen() const;

private:
    friend class ElementBase;
    struct State {
        std::shared_ptr<detail::ElementHandle> handle;
        bool open = true;
    };
    std::shared_ptr<State> state_;
};

// A listener on one provider, removed when this object is closed or destroyed.
class [[nodiscard]] ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::shared_ptr<detail::ElementHandle> handle, std::uint64_t id);
    ProviderSubscription(ProviderSubscription&& other) noexcept;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription();

    void close();
    bool isOpen() const;

private:
    std::shared_ptr<detail::ElementHandle> handle_;
    std::uint64_t id_ = 0;
};

// The state of one provider inside one container, and its place in the dependency graph.
// All of it runs on the one thread that owns the container.
class ElementBase {
public:
    ElementBase();
    virtual ~ElementBase();
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;

    const ProviderBase& provider() const { return *provider_; }
    ProviderContainer& container() const { return *container_; }
    const std::shared_ptr<detail::ElementHandle>& handle() const { return handle_; }

    bool isBuilding() const { return building_; }
    bool isDisposed() const { return disposed_; }

    // Builds on first use and again when a watched provider changed since the last build.
    void ensureFresh();
    // Rethrows the failure of the last build, if it failed.
    void rethrowIfError() const;
    bool hasError() const { return error_ != nullptr; }

    std::uint64_t addListener(RawListener listener);
    void removeListener(std::uint64_t id);
    std::size_t listenerCount() const { return liveListeners_; }

    // Records that the build now running (or the last one) watches `dependency`.
    void addDependency(ElementBase& dependency);
    // Adds a listener that lives until the next build or disposal of this element.
    void adoptSubscription(ProviderSubscription subscription);

    // Tells listeners and dependents that the value changed from `prev` to `next`.
    void notifyChanged(const void* prev, const void* next);
    // Tells them that the current value changed in place.
    void notifyInPlace();

    KeepAliveLink keepAlive();
    void onDispose(std::function<void()> callback);
    // Throws the state away; it is built again at once when something listens, else on next read.
    void invalidate();

    // Disposes the element now if nothing uses it and its lifetime allows; otherwise later or never.
    void maybeScheduleDispose();
    bool isUnused() const;

protected:
    // Computes the new state; a thrown exception becomes the element's error.
    virtual void performBuild() = 0;
    // Publishes the result of performBuild() once dependencies are settled; true when it notified.
    virtual bool finishBuild(bool firstBuild) = 0;
    // Pointer to the current value, or null when there is none.
    virtual const void* valuePtr() const = 0;
    // Detaches objects that may outlive the element (notifiers).
    virtual void unmount() {}

    class Ref& ref();

private:
    friend class ProviderContainer;
    friend class KeepAliveLink;

    struct Listener {
        RawListener fn;
        bool dead = false;
    };

    void attach(ProviderContainer* container, std::shared_ptr<const ProviderBase> provider);
    void rebuild();
    void markDirty();
    void runDisposeCallbacks();
    void releaseStaleDependencies();
    void dispose();
    void closeLink();

    ProviderContainer* container_ = nullptr;
    std::shared_ptr<const ProviderBase> provider_;
    std::shared_ptr<detail::ElementHandle> handle_;
    std::unique_ptr<class Ref> ref_;

    std::map<std::uint64_t, Listener> listeners_;
    std::uint64_t nextListenerId_ = 1;
    std::size_t liveListeners_ = 0;
    int notifyDepth_ = 0;
    std::size_t deadListeners_ = 0;

    std::unordered_map<ElementBase*, std::uint64_t> dependencies_; // watched element -> build generation
    std::unordered_set<ElementBase*> dependents_;
    std::vector<std::function<void()>> onDispose_;
    std::vector<ProviderSubscription> ownedSubscriptions_;
    int keepAliveLinks_ = 0;

    std::exception_ptr error_;
    std::uint64_t buildGeneration_ = 0;
    bool initialized_ = false;
    bool building_ = false;
    bool dirty_ = false;
    bool disposed_ = false;
    bool disposalPending_ = false;
};

} // namespace strovane::rx
