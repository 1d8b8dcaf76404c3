#pragma once

#include "core/rx/provider.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace strovane::rx {

class NotifierElement;

// Base of every notifier: a QObject holding one immutable state value. It emits changed() after
// every published change; watchers through the container hear of it too.
class NotifierBase : public QObject {
    Q_OBJECT

public:
    ~NotifierBase() override;

    // The notifier's handle to the container (watch, read, listen, keepAlive, onDispose ...).
    Ref& ref();
    // False before the first build and once the provider was disposed; a notifier checks it after
    // every awaited step and drops a late result.
    bool mounted() const;
    // Tells watchers that the state object was changed in place.
    void notifyListeners();

signals:
    void changed();

protected:
    NotifierBase() = default;

    // Element hooks: run build() into the state, then publish it once dependencies are settled.
    virtual void runBuild() = 0;
    virtual bool finishBuild(bool firstBuild) = 0;
    virtual const void* statePtr() const = 0;

    void publish(const void* prev, const void* next);
    bool isBuilding() const;

private:
    friend class NotifierElement;
    std::optional<Ref> ref_;
};

// A notifier whose build() gives the initial state; operations replace it with setState().
template <class S> class Notifier : public NotifierBase {
public:
    using State = S;

    const S& state() const {
        if (!state_) {
            throw std::logic_error("Notifier read before its first build");
        }
        return *state_;
    }

protected:
    virtual S build() = 0;

    // Publishes `next`; watchers are told only when it differs from the current state.
    void setState(S next) {
        if (state_ && !detail::differs(*state_, next)) {
            return;
        }
        std::optional<S> prev = std::move(state_);
        state_ = std::move(next);
        if (prev && !isBuilding()) {
            publish(&*prev, &*state_);
        }
    }

    void runBuild() override {
        S next = build();
        prev_ = std::move(state_);
        state_ = std::move(next);
    }
    bool finishBuild(bool) override {
        if (!prev_) {
            return false;
        }
        std::optional<S> prev = std::move(prev_);
        prev_.reset();
        if (detail::differs(*prev, *state_)) {
            publish(&*prev, &*state_);
            return true;
        }
        return false;
    }
    const void* statePtr() const override { return state_ ? &*state_ : nullptr; }

private:
    std::optional<S> state_;
    std::optional<S> prev_;
};

class NotifierElement final : public ElementBase {
public:
    using Factory = std::function<std::unique_ptr<NotifierBase>()>;
    explicit NotifierElement(Factory factory) : factory_(std::move(factory)) {}
    ~NotifierElement() override;

    NotifierBase& notifier() {
        rethrowIfError();
        return *notifier_;
    }

protected:
    void performBuild() override;
    bool finishBuild(bool firstBuild) override;
    const void* valuePtr() const override;
    void unmount() override;

private:
    Factory factory_;
    std::unique_ptr<NotifierBase> notifier_;
};

// The provider of a notifier class `N` (derived from Notifier<S> or AsyncNotifier<T>). The notifier
// is created on first read and lives until the provider is disposed; build() runs again, and the
// state starts over, when a provider it watches changes.
template <class N> class NotifierProvider : public ProviderBase {
public:
    using Notifier = N;
    using Value = typename N::State;
    using Factory = std::function<std::unique_ptr<N>()>;
    template <class Arg> using FamilyBuilder = std::function<std::unique_ptr<N>(const Arg&)>;

    NotifierProvider(QString name, Lifetime lifetime, Factory factory = defaultFactory())
        : ProviderBase(std::move(name), lifetime), factory_(std::move(factory)) {}
    NotifierProvider(detail::MemberTag, const FamilyBase& family, std::shared_ptr<const ArgBase> arg, Factory factory)
        : ProviderBase(family.name(), family.lifetime(), family.id(), std::move(arg)), factory_(std::move(factory)) {}

    // A family member's notifier is made from the argument: by `builder`, else by N(arg).
    template <class Arg>
    static NotifierProvider member(const FamilyBase& family, const Arg& arg, const FamilyBuilder<Arg>& builder) {
        Factory factory;
        if (builder) {
            factory = [builder, arg] {
                return builder(arg);
            };
        } else {
            factory = [arg] {
                return std::make_unique<N>(arg);
            };
        }
        return NotifierProvider(detail::MemberTag{}, family, std::make_shared<ArgHolder<Arg>>(arg), std::move(factory));
    }

    Override overrideWith(Factory factory) const {
        auto copy = std::make_shared<NotifierProvider>(*this);
        copy->factory_ = std::move(factory);
        return Override(std::move(copy));
    }

    NotifierProvider& dependsOn(std::initializer_list<const ProviderBase*> dependencies) {
        dependencies_.assign(dependencies);
        return *this;
    }

    std::unique_ptr<ElementBase> createElement() const override {
        return std::make_unique<NotifierElement>(
            [factory = factory_] { return std::unique_ptr<NotifierBase>(factory()); });
    }
    std::shared_ptr<const ProviderBase> clone() const override { return std::make_shared<NotifierProvider>(*this); }

    static const Value& valueOf(ElementBase& element) { return notifierOf(element).state(); }
    static N& notifierOf(ElementBase& element) {
        return static_cast<N&>(static_cast<NotifierElement&>(element).notifier());
    }

private:
    static Factory defaultFactory() {
        if constexpr (std::is_default_constructible_v<N>) {
            return [] {
                return std::make_unique<N>();
            };
        } else {
            return {};
        }
    }

    Factory factory_;
};

// The notifier behind a StateProvider: a plain state holder whose state anyone may set.
template <class T> class StateController final : public Notifier<T> {
public:
    using Initial = std::function<T(Ref&)>;
    explicit StateController(Initial initial) : initial_(std::move(initial)) {}

    void setState(T next) { Notifier<T>::setState(std::move(next)); }
    template <class F> void update(F&& f) { setState(f(this->state())); }

protected:
    T build() override { return initial_(this->ref()); }

private:
    Initial initial_;
};

// A plain state holder (the older kind of provider): its value starts from `initial` and is
// replaced through container.notifier(provider).setState(...).
template <class T> class StateProvider : public NotifierProvider<StateController<T>> {
    using Base = NotifierProvider<StateController<T>>;

public:
    StateProvider(QString name, Lifetime lifetime, typename StateController<T>::Initial initial)
        : Base(std::move(name), lifetime,
               [initial = std::move(initial)] { return std::make_unique<StateController<T>>(initial); }) {}
    StateProvider(QString name, Lifetime lifetime, T initial)
        : StateProvider(std::move(name), lifetime, [initial = std::move(initial)](Ref&) { return initial; }) {}
};

} // namespace strovane::rx
