#include "core/rx/element.h"

#include "core/rx/provider_container.h"
#include "core/rx/ref.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

namespace strovane::rx {

namespace {

// Elements whose watched providers changed and that something still listens to, rebuilt in turn.
// A build that reads a provider still waiting in the queue rebuilds that one first (reads are
// always fresh), so a provider that watches two changed ones builds once. All containers share
// the queue: a nested container's element may watch one of the parent's.
struct RebuildQueue {
    std::deque<ElementBase*> items;
    bool flushing = false;
};

RebuildQueue& rebuildQueue() {
    thread_local RebuildQueue queue;
    return queue;
}

} // namespace

// ---- KeepAliveLink ----------------------------------------------------------------------------

void KeepAliveLink::close() {
    if (!state_ || !state_->open) {
        return;
    }
    state_->open = false;
    if (ElementBase* element = state_->handle->element) {
        element->closeLink();
    }
}

bool KeepAliveLink::isOpen() const {
    return state_ && state_->open && state_->handle->element;
}

// ---- ProviderSubscription ---------------------------------------------------------------------

ProviderSubscription::ProviderSubscription(std::shared_ptr<detail::ElementHandle> handle, std::uint64_t id)
    : handle_(std::move(handle)), id_(id) {}

ProviderSubscription::ProviderSubscription(ProviderSubscription&& other) noexcept
    : handle_(std::move(other.handle_)), id_(other.id_) {
    other.id_ = 0;
}

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::move(other.handle_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

ProviderSubscription::~ProviderSubscription() {
    close();
}

void ProviderSubscription::close() {
    if (handle_ && handle_->element && id_ != 0) {
        handle_->element->removeListener(id_);
    }
    handle_.reset();
    id_ = 0;
}

bool ProviderSubscription::isOpen() const {
    return handle_ && handle_->element && id_ != 0;
}

// ---- ElementBase ------------------------------------------------------------------------------

ElementBase::ElementBase() : handle_(std::make_shared<detail::ElementHandle>()) {
    handle_->element = this;
    ref_ = std::make_unique<Ref>(handle_);
}

ElementBase::~ElementBase() {
    handle_->element = nullptr;
    auto& queue = rebuildQueue().items;
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
}

Ref& ElementBase::ref() {
    return *ref_;
}

void ElementBase::attach(ProviderContainer* container, std::shared_ptr<const ProviderBase> provider) {
    container_ = container;
    provider_ = std::move(provider);
}

void ElementBase::ensureFresh() {
    if (disposed_) {
        throw std::logic_error("Provider " + provider_->toString().toStdString() + " was disposed");
    }
    if (building_) {
        throw std::logic_error("Provider " + provider_->toString().toStdString() + " depends on itself");
    }
    if (!initialized_ || dirty_) {
        rebuild();
    }
}

void ElementBase::rethrowIfError() const {
    if (error_) {
        std::rethrow_exception(error_);
    }
}

void ElementBase::rebuild() {
    runDisposeCallbacks();
    ownedSubscriptions_.clear();
    ++buildGeneration_;
    building_ = true;
    dirty_ = false;
    bool failed = false;
    try {
        performBuild();
    } catch (...) {
        error_ = std::current_exception();
        failed = true;
    }
    building_ = false;
    // Dependencies the new build no longer watched are released only now, so one it watched
    // again was never without a dependent in between.
    releaseStaleDependencies();
    const bool first = !initialized_;
    initialized_ = true;
    if (failed) {
        if (!first) {
            notifyChanged(valuePtr(), nullptr);
        }
        return;
    }
    const bool hadError = error_ != nullptr;
    error_ = nullptr;
    const bool notified = finishBuild(first);
    if (hadError && !first && !notified) {
        // Recovering from a failure is a change even when the value equals the last good one.
        notifyInPlace();
    }
}

void ElementBase::runDisposeCallbacks() {
    auto callbacks = std::move(onDispose_);
    onDispose_.clear();
    for (auto& callback : callbacks) {
        callback();
    }
}

void ElementBase::releaseStaleDependencies() {
    for (auto it = dependencies_.begin(); it != dependencies_.end();) {
        if (it->second != buildGeneration_) {
            ElementBase* dependency = it->first;
            it = dependencies_.erase(it);
            dependency->dependents_.erase(this);
            dependency->maybeScheduleDispose();
        } else {
            ++it;
        }
    }
}

std::uint64_t ElementBase::addListener(RawListener listener) {
    const std::uint64_t id = nextListenerId_++;
    listeners_.emplace(id, Listener{std::move(listener)});
    ++liveListeners_;
    return id;
}

void ElementBase::removeListener(std::uint64_t id) {
    auto it = listeners_.find(id);
    if (it == listeners_.end() || it->second.dead) {
        return;
    }
    --liveListeners_;
    if (notifyDepth_ > 0) {
        // The loop that calls listeners may be inside this very listener: erase it afterwards.
        it->second.dead = true;
        ++deadListeners_;
    } else {
        listeners_.erase(it);
    }
    maybeScheduleDispose();
}

void ElementBase::addDependency(ElementBase& dependency) {
    auto [it, inserted] = dependencies_.try_emplace(&dependency, buildGeneration_);
    it->second = buildGeneration_;
    if (inserted) {
        dependency.dependents_.insert(this);
    }
}

void ElementBase::adoptSubscription(ProviderSubscription subscription) {
    ownedSubscriptions_.push_back(std::move(subscription));
}

void ElementBase::notifyInPlace() {
    const void* value = valuePtr();
    notifyChanged(value, value);
}

void ElementBase::notifyChanged(const void* prev, const void* next) {
    if (disposed_) {
        return;
    }
    {
        ++notifyDepth_;
        struct Guard {
            ElementBase* self;
            ~Guard() {
                if (--self->notifyDepth_ == 0 && self->deadListeners_ > 0) {
                    std::erase_if(self->listeners_, [](const auto& entry) { return entry.second.dead; });
                    self->deadListeners_ = 0;
                }
            }
        } guard{this};
        // Listeners added while notifying hear from the next change on.
        const std::uint64_t end = nextListenerId_;
        for (auto it = listeners_.begin(); it != listeners_.end() && it->first < end;) {
            const std::uint64_t id = it->first;
            if (!it->second.dead) {
                it->second.fn(prev, next);
            }
            it = listeners_.upper_bound(id);
        }
    }
    if (dependents_.empty()) {
        return;
    }
    const std::vector<ElementBase*> dependents(dependents_.begin(), dependents_.end());
    for (ElementBase* dependent : dependents) {
        dependent->markDirty();
    }
    auto& queue = rebuildQueue();
    if (queue.flushing) {
        return;
    }
    queue.flushing = true;
    struct FlushGuard {
        ~FlushGuard() { rebuildQueue().flushing = false; }
    } flushGuard;
    while (!queue.items.empty()) {
        ElementBase* element = queue.items.front();
        queue.items.pop_front();
        if (element->dirty_ && !element->disposed_ && !element->building_) {
            element->rebuild();
        }
    }
}

void ElementBase::markDirty() {
    if (building_ || dirty_ || disposed_ || !initialized_) {
        return;
    }
    dirty_ = true;
    if (liveListeners_ > 0 || !dependents_.empty()) {
        rebuildQueue().items.push_back(this);
    }
}

void ElementBase::invalidate() {
    if (!initialized_ || disposed_) {
        return;
    }
    if (building_) {
        throw std::logic_error("Provider " + provider_->toString().toStdString() + " invalidated while building");
    }
    dirty_ = true;
    if (liveListeners_ > 0 || !dependents_.empty()) {
        rebuild();
    }
}

KeepAliveLink ElementBase::keepAlive() {
    ++keepAliveLinks_;
    KeepAliveLink link;
    link.state_ = std::make_shared<KeepAliveLink::State>();
    link.state_->handle = handle_;
    return link;
}

void ElementBase::closeLink() {
    if (keepAliveLinks_ > 0) {
        --keepAliveLinks_;
    }
    maybeScheduleDispose();
}

void ElementBase::onDispose(std::function<void()> callback) {
    onDispose_.push_back(std::move(callback));
}

bool ElementBase::isUnused() const {
    return liveListeners_ == 0 && dependents_.empty() && keepAliveLinks_ == 0;
}

void ElementBase::maybeScheduleDispose() {
    if (disposed_ || disposalPending_ || provider_->lifetime() != Lifetime::AutoDispose || !isUnused()) {
        return;
    }
    container_->scheduleDisposal(this);
}

void ElementBase::dispose() {
    if (disposed_) {
        return;
    }
    disposed_ = true;
    runDisposeCallbacks();
    ownedSubscriptions_.clear();
    for (auto& [dependency, generation] : dependencies_) {
        dependency->dependents_.erase(this);
        dependency->maybeScheduleDispose();
    }
    dependencies_.clear();
    unmount();
    handle_->element = nullptr;
    auto& queue = rebuildQueue().items;
    queue.erase(std::remove(queue.begin(), queue.end(), this), queue.end());
}

} // namespace strovane::rx
