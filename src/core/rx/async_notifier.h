#pragma once

#include "core/rx/async_value.h"
#include "core/rx/notifier.h"
#include "core/rx/signal_relay.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace strovane::rx {

// A notifier whose build() is a coroutine. Its state is loading until the build finishes, then data
// or error. A rebuild shows loading (keeping the last data) and a result that arrives after a newer
// build started, or after disposal, is dropped.
template <class T> class AsyncNotifier : public NotifierBase {
public:
    using Data = T;
    using State = AsyncValue<T>;

    const AsyncValue<T>& state() const { return state_; }

protected:
    virtual QCoro::Task<T> build() = 0;

    void setState(AsyncValue<T> next) {
        if (!detail::differs(state_, next)) {
            return;
        }
        AsyncValue<T> prev = std::move(state_);
        state_ = std::move(next);
        if (!isBuilding()) {
            publish(&prev, &state_);
        }
    }

    void runBuild() override {
        const std::uint64_t generation = ++generation_;
        prev_ = state_;
        state_ = state_.asLoading();
        // The task starts at once; a build that never suspends settles before runBuild returns.
        settle(QPointer<NotifierBase>(this), this, generation, build());
    }
    bool finishBuild(bool firstBuild) override {
        std::optional<AsyncValue<T>> prev = std::move(prev_);
        prev_.reset();
        if (!firstBuild && prev && detail::differs(*prev, state_)) {
            publish(&*prev, &state_);
            return true;
        }
        return false;
    }
    const void* statePtr() const override { return &state_; }

private:
    static QCoro::Task<> settle(QPointer<NotifierBase> guard, AsyncNotifier* self, std::uint64_t generation,
                                QCoro::Task<T> task) {
        std::optional<AsyncValue<T>> result;
        try {
            result.emplace(AsyncValue<T>::data(co_await task));
        } catch (...) {
            result.emplace(AsyncValue<T>::error(std::current_exception()));
        }
        if (!guard || self->generation_ != generation || !self->mounted()) {
            co_return;
        }
        self->setState(result->withPrevious(self->state_));
    }

    AsyncValue<T> state_ = AsyncValue<T>::loading();
    std::optional<AsyncValue<T>> prev_;
    std::uint64_t generation_ = 0;
};

template <class N> using AsyncNotifierProvider = NotifierProvider<N>;

namespace detail {
template <class T> class FutureNotifier final : public AsyncNotifier<T> {
public:
    using Builder = std::function<QCoro::Task<T>(Ref)>;
    explicit FutureNotifier(Builder builder) : builder_(std::move(builder)) {}

protected:
    QCoro::Task<T> build() override { return builder_(this->ref()); }

private:
    Builder builder_;
};
} // namespace detail

// An asynchronous value computed by a coroutine builder. The builder takes its Ref by value, so the
// handle stays valid across awaits (check ref.mounted() after each one).
template <class T> class FutureProvider : public NotifierProvider<detail::FutureNotifier<T>> {
    using Base = NotifierProvider<detail::FutureNotifier<T>>;

public:
    using Builder = std::function<QCoro::Task<T>(Ref)>;
    template <class Arg> using FamilyBuilder = std::function<QCoro::Task<T>(Ref, Arg)>;

    FutureProvider(QString name, Lifetime lifetime, Builder builder)
        : Base(std::move(name), lifetime, factoryOf(std::move(builder))) {}

    template <class Arg>
    static FutureProvider member(const FamilyBase& family, const Arg& arg, const FamilyBuilder<Arg>& builder) {
        return FutureProvider(detail::MemberTag{}, family, std::make_shared<ArgHolder<Arg>>(arg),
                              [builder, arg](Ref ref) { return builder(std::move(ref), arg); });
    }

    Override overrideWith(Builder builder) const { return Base::overrideWith(factoryOf(std::move(builder))); }
    Override overrideWithValue(T value) const {
        return overrideWith([value = std::move(value)](Ref) -> QCoro::Task<T> { co_return value; });
    }

    std::shared_ptr<const ProviderBase> clone() const override { return std::make_shared<FutureProvider>(*this); }

private:
    FutureProvider(detail::MemberTag tag, const FamilyBase& family, std::shared_ptr<const ArgBase> arg, Builder builder)
        : Base(tag, family, std::move(arg), factoryOf(std::move(builder))) {}

    static typename Base::Factory factoryOf(Builder builder) {
        return [builder = std::move(builder)] {
            return std::make_unique<detail::FutureNotifier<T>>(builder);
        };
    }
};

// Waits until the asynchronous provider has settled (data or error) and returns its data or
// rethrows its error. The provider is kept alive while waiting; `container` must outlive the wait.
template <class P> QCoro::Task<typename P::Notifier::Data> future(ProviderContainer& container, P provider) {
    detail::SignalRelay relay;
    ProviderSubscription subscription =
        container.listen(provider, [&relay](const auto*, const auto&) { emit relay.fired(); });
    while (true) {
        const auto& value = container.read(provider);
        if (!value.isLoading()) {
            co_return value.requireValue();
        }
        co_await qCoro(&relay, &detail::SignalRelay::fired);
    }
}

// Like future(container, provider), and the calling build also watches the provider, so it runs
// again when the provider changes.
template <class P> QCoro::Task<typename P::Notifier::Data> future(Ref ref, P provider) {
    ref.watch(provider);
    return future(ref.container(), std::move(provider));
}

} // namespace strovane::rx
