#pragma once

#include <QHash>
#include <QString>

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace strovane::rx {

class ElementBase;
class ProviderContainer;

// How long a provider's state lives once nothing uses it any more.
enum class Lifetime {
    KeepAlive,   // created on first read, lives as long as its container
    AutoDispose, // disposed (on the next event-loop turn) when nothing watches, listens or keeps it
};
inline constexpr Lifetime KeepAlive = Lifetime::KeepAlive;
inline constexpr Lifetime AutoDispose = Lifetime::AutoDispose;

namespace detail {

// Identity of a provider or a family; copies of a descriptor share it.
std::uint64_t nextProviderId();

template <class T> struct IsPair : std::false_type {};
template <class A, class B> struct IsPair<std::pair<A, B>> : std::true_type {};

} // namespace detail

// Text of a family argument, used in a member's text form "name(arg)". Types with a toString()
// member or a free toString() found by lookup print through it; pairs print as "(a, b)".
template <class A> QString argToString(const A& a) {
    if constexpr (std::is_same_v<A, QString>) {
        return a;
    } else if constexpr (std::is_same_v<A, bool>) {
        return a ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_arithmetic_v<A>) {
        return QString::number(a);
    } else if constexpr (std::is_enum_v<A>) {
        return QString::number(static_cast<std::underlying_type_t<A>>(a));
    } else if constexpr (detail::IsPair<A>::value) {
        return QLatin1Char('(') + argToString(a.first) + QStringLiteral(", ") + argToString(a.second) +
               QLatin1Char(')');
    } else if constexpr (requires { a.toString(); }) {
        return a.toString();
    } else {
        return toString(a);
    }
}

template <class A> std::size_t argHash(const A& a) {
    if constexpr (detail::IsPair<A>::value) {
        return argHash(a.first) * 31u + argHash(a.second);
    } else if constexpr (requires { qHash(a, std::size_t{0}); }) {
        return qHash(a, std::size_t{0});
    } else {
        return std::hash<A>{}(a);
    }
}

// The argument of a family member, type-erased so the container can key its elements by it.
class ArgBase {
public:
    virtual ~ArgBase() = default;
    virtual bool equals(const ArgBase& other) const = 0;
    virtual std::size_t hash() const = 0;
    virtual QString toString() const = 0;
};

template <class A> class ArgHolder final : public ArgBase {
public:
    explicit ArgHolder(A value) : value_(std::move(value)) {}
    const A& value() const { return value_; }
    bool equals(const ArgBase& other) const override {
        auto* o = dynamic_cast<const ArgHolder*>(&other);
        return o && o->value_ == value_;
    }
    std::size_t hash() const override { return argHash(value_); }
    QString toString() const override { return argToString(value_); }

private:
    A value_;
};

// A provider: a descriptor that tells a container how to build one piece of state. Its identity is
// its own id, or for a family member the family's id plus the argument. Descriptors are cheap to
// copy; a container keeps a copy of each one it built.
class ProviderBase {
public:
    virtual ~ProviderBase() = default;

    const QString& name() const { return name_; }
    Lifetime lifetime() const { return lifetime_; }
    std::uint64_t id() const { return id_; }
    const std::shared_ptr<const ArgBase>& arg() const { return arg_; }
    bool isFamilyMember() const { return arg_ != nullptr; }

    // "name", or "name(arg)" for a family member.
    QString toString() const;

    bool operator==(const ProviderBase& other) const;
    std::size_t hash() const;

    // Providers whose override in a nested container makes this provider local to that container.
    const std::vector<const ProviderBase*>& dependencies() const { return dependencies_; }

    virtual std::unique_ptr<ElementBase> createElement() const = 0;
    virtual std::shared_ptr<const ProviderBase> clone() const = 0;

protected:
    ProviderBase(QString name, Lifetime lifetime);
    // A family member: shares the family's id.
    ProviderBase(QString name, Lifetime lifetime, std::uint64_t familyId, std::shared_ptr<const ArgBase> arg);

    std::vector<const ProviderBase*> dependencies_;

private:
    QString name_;
    Lifetime lifetime_;
    std::uint64_t id_;
    std::shared_ptr<const ArgBase> arg_;
};

// Replaces a provider inside one container (and the containers nested in it): it holds a
// descriptor of the same identity that builds the state differently.
class Override {
public:
    explicit Override(std::shared_ptr<const ProviderBase> provider) : provider_(std::move(provider)) {}
    const ProviderBase& provider() const { return *provider_; }
    const std::shared_ptr<const ProviderBase>& providerPtr() const { return provider_; }

private:
    std::shared_ptr<const ProviderBase> provider_;
};

// Base of a family: a provider per argument. The family itself prints as its name.
class FamilyBase {
public:
    const QString& name() const { return name_; }
    Lifetime lifetime() const { return lifetime_; }
    std::uint64_t id() const { return id_; }
    QString toString() const { return name_; }

protected:
    FamilyBase(QString name, Lifetime lifetime);

private:
    QString name_;
    Lifetime lifetime_;
    std::uint64_t id_;
};

} // namespace strovane::rx
