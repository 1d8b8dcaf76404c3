#pragma once

// The reactive state container: providers, notifiers, families, the container and its Qt side.
//
// Declaring providers (at namespace scope, so they outlive every container):
//
//   class ZorvCheckoutNotifier : public rx::Notifier<ZorvCheckoutState> {
//   public:
//       void setCheckoutPartial(...) { setState(...); }   // watchers hear only of a different value
//   protected:
//       ZorvCheckoutState build() override { return {}; }
//   };
//   inline const rx::NotifierProvider<ZorvCheckoutNotifier> zorvCheckoutNotifierProvider{
//       "zorvCheckoutNotifierProvider", rx::KeepAlive};
//   inline const rx::Provider<bool> isPamProvider{"isPamProvider", rx::AutoDispose,
//       [](rx::Ref& ref) { return ref.watch(zorvCheckoutNotifierProvider).partialConnection != nullptr; }};
//   inline const rx::Family<QString, rx::FutureProvider<Templates>> zorvTemplatesProvider{
//       "zorvTemplatesProvider", rx::AutoDispose,
//       [](rx::Ref ref, QString vaultId) -> QCoro::Task<Templates> { ... }};
//   inline const rx::StateProvider<std::optional<EnforcementResult>> enforcedSettingsProvider{
//       "enforcedSettingsProvider", rx::KeepAlive, std::optional<EnforcementResult>{}};
//
// Reading: container.read(p), container.notifier(p).operation(), container.listen(p, f) (a
// subscription that ends when destroyed), rx::future(container, asyncProvider) to await a value.
// Inside builders and notifiers: ref.watch / read / listen / keepAlive / onDispose / mounted.
//
// Rules worth knowing:
// - Everything runs on the thread that owns the container (the UI thread); nothing is locked.
// - An auto-dispose provider that nothing watches, listens to or keeps alive is disposed on the
//   next event-loop turn; its notifier is detached (mounted() false) and deleted later still.
// - Coroutines: a FutureProvider builder takes its Ref by value. A notifier coroutine that touches
//   `this` after an await holds a QPointer to itself and checks it, then checks mounted().
// - Nested scopes: ProviderContainer child({p.overrideWithValue(v)}, &parent). A provider that
//   reads an overridden one and must be local to the scope declares it with dependsOn().
// - Widgets: rx::Consumer runs the widget's build function and queues one rebuild per turn when
//   anything it watched changes. ProviderContainer::of(widget) finds the window's container.
// - RefHolder::ref() gives code outside the widget tree the root container.
#include "core/rx/async_notifier.h"
#include "core/rx/async_value.h"
#include "core/rx/change_notifier.h"
#include "core/rx/consumer.h"
#include "core/rx/family.h"
#include "core/rx/notifier.h"
#include "core/rx/notifier_pin.h"
#include "core/rx/provider.h"
#include "core/rx/provider_container.h"
#include "core/rx/ref_holder.h"
