#pragma once

#include "core/rx/provider_base.h"

#include <utility>

namespace strovane::rx {

// One provider of kind P per argument. Two members are the same provider when their arguments are
// equal; a member prints as "name(arg)" and the family as "name". Arg needs ==, a hash (qHash or
// std::hash) and a text form (see argToString).
//
//   Family<QString, Provider<bool>> isOpenProvider{"isOpenProvider", AutoDispose,
//       [](Ref& ref, const QString& id) { ... }};
//   Family<QString, NotifierProvider<VaultNotifier>> vaultNotifierProvider{"vaultNotifierProvider", KeepAlive};
//   container.read(isOpenProvider("42"));
template <class Arg, class P> class Family : public FamilyBase {
public:
    using Builder = typename P::template FamilyBuilder<Arg>;

    Family(QString name, Lifetime lifetime, Builder builder = {})
        : FamilyBase(std::move(name), lifetime), builder_(std::move(builder)) {}

    P operator()(const Arg& arg) const { return P::member(*this, arg, builder_); }

private:
    Builder builder_;
};

} // namespace strovane::rx
