#include "core/rx/notifier.h"

#include <stdexcept>

namespace strovane::rx {

NotifierBase::~NotifierBase() = default;

Ref& NotifierBase::ref() {
    if (!ref_) {
        throw std::logic_error("Notifier used before its provider built it");
    }
    return *ref_;
}

bool NotifierBase::mounted() const {
    return ref_ && ref_->mounted();
}

void NotifierBase::notifyListeners() {
    const void* state = statePtr();
    publish(state, state);
}

void NotifierBase::publish(const void* prev, const void* next) {
    if (mounted()) {
        ref_->notifyChangedFrom(prev, next);
    }
    emit changed();
}

bool NotifierBase::isBuilding() const {
    return ref_ && ref_->isBuilding();
}

NotifierElement::~NotifierElement() {
    unmount();
}

void NotifierElement::performBuild() {
    if (!notifier_) {
        if (!factory_) {
            throw std::logic_error("Notifier provider " + provider().toString().toStdString() +
                                   " has no way to create its notifier");
        }
        notifier_ = factory_();
        notifier_->ref_.emplace(ref());
    }
    notifier_->runBuild();
}

bool NotifierElement::finishBuild(bool firstBuild) {
    return notifier_->finishBuild(firstBuild);
}

const void* NotifierElement::valuePtr() const {
    return notifier_ ? notifier_->statePtr() : nullptr;
}

void NotifierElement::unmount() {
    // A notifier may be mid-way through an awaited operation: it learns of the disposal through
    // mounted() and is deleted on a later event-loop turn, not under its own feet.
    if (notifier_) {
        notifier_.release()->deleteLater();
    }
}

} // namespace strovane::rx
