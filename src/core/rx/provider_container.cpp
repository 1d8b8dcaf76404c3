#include "core/rx/provider_container.h"

#include "core/rx/ref_holder.h"

#include <QObject>
#include <QVariant>

#include <algorithm>

namespace strovane::rx {

namespace {
const char* const containerProperty = "_strovane_rx_container";
} // namespace

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ProviderContainer* parent)
    : parent_(parent), overrides_(std::move(overrides)), context_(std::make_unique<QObject>()) {}

ProviderContainer::~ProviderContainer() {
    RefHolder::clearIf(this);
    if (attachedTo_) {
        attachedTo_->setProperty(containerProperty, QVariant());
    }
    // Dependents go before what they depend on, so a dispose callback may still read its inputs.
    while (!elements_.empty()) {
        std::vector<ElementBase*> leaves;
        for (auto& [key, element] : elements_) {
            if (element->dependents_.empty()) {
                leaves.push_back(element.get());
            }
        }
        if (leaves.empty()) {
            leaves.push_back(elements_.begin()->second.get());
        }
        for (ElementBase* element : leaves) {
            disposeElement(element);
        }
    }
}

bool ProviderContainer::isLocal(const ProviderBase& provider) const {
    if (!parent_ || findOverride(provider)) {
        return true;
    }
    return std::any_of(
        provider.dependencies().begin(), provider.dependencies().end(), [this](const ProviderBase* dependency) {
            if (findOverride(*dependency)) {
                return true;
            }
            // An overridden family member makes dependents of the family local too.
            return std::any_of(overrides_.begin(), overrides_.end(),
                               [dependency](const Override& o) { return o.provider().id() == dependency->id(); }) ||
                   isLocal(*dependency);
        });
}

const Override* ProviderContainer::findOverride(const ProviderBase& provider) const {
    for (const Override& o : overrides_) {
        if (o.provider() == provider) {
            return &o;
        }
    }
    return nullptr;
}

ProviderContainer* ProviderContainer::owner(const ProviderBase& provider) {
    ProviderContainer* c = this;
    while (!c->isLocal(provider)) {
        c = c->parent_;
    }
    return c;
}

const ProviderContainer* ProviderContainer::owner(const ProviderBase& provider) const {
    const ProviderContainer* c = this;
    while (!c->isLocal(provider)) {
        c = c->parent_;
    }
    return c;
}

ElementBase& ProviderContainer::elementFor(const ProviderBase& provider) {
    ProviderContainer* c = owner(provider);
    if (auto it = c->elements_.find(&provider); it != c->elements_.end()) {
        return *it->second;
    }
    const Override* o = c->findOverride(provider);
    std::shared_ptr<const ProviderBase> own = o ? o->providerPtr() : provider.clone();
    std::unique_ptr<ElementBase> element = own->createElement();
    element->attach(c, own);
    ElementBase* raw = element.get();
    c->elements_.emplace(own.get(), std::move(element));
    return *raw;
}

ElementBase& ProviderContainer::readElement(const ProviderBase& provider) {
    ElementBase& element = elementFor(provider);
    element.ensureFresh();
    element.maybeScheduleDispose();
    return element;
}

ProviderSubscription ProviderContainer::listenRaw(const ProviderBase& provider, RawListener listener,
                                                  bool fireImmediately) {
    ElementBase& element = elementFor(provider);
    element.ensureFresh();
    // A failed build has no value to report; the listener hears from the next change.
    if (fireImmediately && !element.hasError()) {
        listener(nullptr, element.valuePtr());
    }
    return ProviderSubscription(element.handle(), element.addListener(std::move(listener)));
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    const ProviderContainer* c = owner(provider);
    auto it = c->elements_.find(&provider);
    if (it != c->elements_.end()) {
        it->second->invalidate();
    }
}

bool ProviderContainer::exists(const ProviderBase& provider) const {
    const ProviderContainer* c = owner(provider);
    return c->elements_.contains(&provider);
}

void ProviderContainer::scheduleDisposal(ElementBase* element) {
    element->disposalPending_ = true;
    pendingDisposals_.push_back(element);
    if (!disposalPosted_) {
        disposalPosted_ = true;
        QMetaObject::invokeMethod(
            context_.get(), [this] { processDisposals(); }, Qt::QueuedConnection);
    }
}

void ProviderContainer::processDisposals() {
    disposalPosted_ = false;
    // Disposing one element may release the last use of another; it goes in the same pass.
    while (!pendingDisposals_.empty()) {
        ElementBase* element = pendingDisposals_.back();
        pendingDisposals_.pop_back();
        element->disposalPending_ = false;
        if (!element->disposed_ && element->isUnused() && element->provider().lifetime() == Lifetime::AutoDispose) {
            disposeElement(element);
        }
    }
}

void ProviderContainer::disposeElement(ElementBase* element) {
    element->dispose();
    pendingDisposals_.erase(std::remove(pendingDisposals_.begin(), pendingDisposals_.end(), element),
                            pendingDisposals_.end());
    auto it = elements_.find(&element->provider());
    if (it != elements_.end()) {
        elements_.erase(it);
    }
}

void ProviderContainer::attachTo(QObject* root) {
    attachedTo_ = root;
    root->setProperty(containerProperty, QVariant::fromValue(static_cast<void*>(this)));
}

ProviderContainer* ProviderContainer::of(const QObject* object) {
    for (; object; object = object->parent()) {
        QVariant value = object->property(containerProperty);
        if (value.isValid()) {
            return static_cast<ProviderContainer*>(value.value<void*>());
        }
    }
    return nullptr;
}

} // namespace strovane::rx
