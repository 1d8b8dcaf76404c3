#include "core/rx/ref.h"

#include "core/rx/provider_container.h"

#include <stdexcept>

namespace strovane::rx {

ElementBase& Ref::self() const {
    if (!handle_ || !handle_->element) {
        throw std::logic_error("Ref used after its provider was disposed");
    }
    return *handle_->element;
}

bool Ref::mounted() const {
    return handle_ && handle_->element && !handle_->element->isDisposed();
}

ProviderContainer& Ref::container() const {
    return self().container();
}

ElementBase& Ref::watchElement(const ProviderBase& provider) {
    ElementBase& me = self();
    ElementBase& element = me.container().elementFor(provider);
    element.ensureFresh();
    me.addDependency(element);
    return element;
}

ElementBase& Ref::readElement(const ProviderBase& provider) {
    return self().container().readElement(provider);
}

void Ref::listenRaw(const ProviderBase& provider, RawListener listener, bool fireImmediately) {
    ElementBase& me = self();
    me.adoptSubscription(me.container().listenRaw(provider, std::move(listener), fireImmediately));
}

KeepAliveLink Ref::keepAlive() {
    return self().keepAlive();
}

void Ref::onDispose(std::function<void()> callback) {
    self().onDispose(std::move(callback));
}

void Ref::notifyListeners() {
    self().notifyInPlace();
}

void Ref::notifyChangedFrom(const void* prev, const void* next) {
    self().notifyChanged(prev, next);
}

bool Ref::isBuilding() const {
    return handle_ && handle_->element && handle_->element->isBuilding();
}

void Ref::invalidateSelf() {
    self().invalidate();
}

void Ref::invalidate(const ProviderBase& provider) {
    self().container().invalidate(provider);
}

} // namespace strovane::rx
