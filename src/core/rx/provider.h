#pragma once

#include "core/rx/provider_container.h"

#include <concepts>
#include <functional>
#include <optional>

namespace strovane::rx {

namespace detail {
struct MemberTag {};

// Watchers are told only of values that differ; a type without equality always counts as changed.
template <class T> bool differs(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return !(a == b);
    } else {
        return true;
    }
}
} // namespace detail

template <class T> class ValueElement final : public ElementBase {
public:
    using Builder = std::function<T(Ref&)>;
    explicit ValueElement(Builder builder) : builder_(std::move(builder)) {}

    const T& value() {
        rethrowIfError();
        return *value_;
    }

protected:
    void performBuild() override { next_.emplace(builder_(ref())); }
    bool finishBuild(bool firstBuild) override {
        std::optional<T> prev = std::move(value_);
        value_ = std::move(next_);
        next_.reset();
        if (!firstBuild && (!prev || detail::differs(*prev, *value_))) {
            notifyChanged(prev ? &*prev : nullptr, &*value_);
            return true;
        }
        return false;
    }
    const void* valuePtr() const override { return value_ ? &*value_ : nullptr; }

private:
    Builder builder_;
    std::optional<T> value_;
    std::optional<T> next_;
};

// A value computed by a builder; the builder runs again when a provider it watches changes.
template <class T> class Provider : public ProviderBase {
public:
    using Value = T;
    using Notifier = void;
    using Builder = std::function<T(Ref&)>;
    template <class Arg> using FamilyBuilder = std::function<T(Ref&, const Arg&)>;

    Provider(QString name, Lifetime lifetime, Builder builder)
        : ProviderBase(std::move(name), lifetime), builder_(std::move(builder)) {}
    Provider(detail::MemberTag, const FamilyBase& family, std::shared_ptr<const ArgBase> arg, Builder builder)
        : ProviderBase(family.name(), family.lifetime(), family.id(), std::move(arg)), builder_(std::move(builder)) {}

    template <class Arg>
    static Provider member(const FamilyBase& family, const Arg& arg, const FamilyBuilder<Arg>& builder) {
        return Provider(detail::MemberTag{}, family, std::make_shared<ArgHolder<Arg>>(arg),
                        [builder, arg](Ref& ref) { return builder(ref, arg); });
    }

    // Builds the provider from another builder inside a nested container.
    Override overrideWith(Builder builder) const {
        auto copy = std::make_shared<Provider>(*this);
        copy->builder_ = std::move(builder);
        return Override(std::move(copy));
    }
    Override overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref&) { return value; });
    }

    // Declares providers this one reads which nested containers may override.
    Provider& dependsOn(std::initializer_list<const ProviderBase*> dependencies) {
        dependencies_.assign(dependencies);
        return *this;
    }

    std::unique_ptr<ElementBase> createElement() const override { return std::make_unique<ValueElement<T>>(builder_); }
    std::shared_ptr<const ProviderBase> clone() const override { return std::make_shared<Provider>(*this); }

    static const T& valueOf(ElementBase& element) { return static_cast<ValueElement<T>&>(element).value(); }

private:
    Builder builder_;
};

} // namespace strovane::rx
