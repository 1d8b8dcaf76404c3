#include "core/rx/provider_base.h"

#include <atomic>

namespace strovane::rx {

std::uint64_t detail::nextProviderId() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

ProviderBase::ProviderBase(QString name, Lifetime lifetime)
    : name_(std::move(name)), lifetime_(lifetime), id_(detail::nextProviderId()) {}

ProviderBase::ProviderBase(QString name, Lifetime lifetime, std::uint64_t familyId, std::shared_ptr<const ArgBase> arg)
    : name_(std::move(name)), lifetime_(lifetime), id_(familyId), arg_(std::move(arg)) {}

QString ProviderBase::toString() const {
    if (!arg_) {
        return name_;
    }
    return name_ + QLatin1Char('(') + arg_->toString() + QLatin1Char(')');
}

bool ProviderBase::operator==(const ProviderBase& other) const {
    if (id_ != other.id_) {
        return false;
    }
    if (!arg_ || !other.arg_) {
        return !arg_ && !other.arg_;
    }
    return arg_->equals(*other.arg_);
}

std::size_t ProviderBase::hash() const {
    std::size_t h = std::hash<std::uint64_t>{}(id_);
    return arg_ ? h ^ (arg_->hash() + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)) : h;
}

FamilyBase::FamilyBase(QString name, Lifetime lifetime)
    : name_(std::move(name)), lifetime_(lifetime), id_(detail::nextProviderId()) {}

} // namespace strovane::rx
