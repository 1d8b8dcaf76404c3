#include "core/rx/ref_holder.h"

#include <stdexcept>

namespace strovane::rx {

namespace {
ProviderContainer* holder = nullptr;
} // namespace

ProviderContainer& RefHolder::ref() {
    if (!holder) {
        throw std::logic_error("RefHolder not initialized");
    }
    return *holder;
}

void RefHolder::set(ProviderContainer& container) {
    holder = &container;
}

bool RefHolder::isInitialized() {
    return holder != nullptr;
}

void RefHolder::clear() {
    holder = nullptr;
}

void RefHolder::clearIf(const ProviderContainer* container) {
    if (holder == container) {
        holder = nullptr;
    }
}

} // namespace strovane::rx
