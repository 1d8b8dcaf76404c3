#include "core/rx/rx.h"
#include "rx_test_support.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

#include <stdexcept>
#include <utility>
#include <vector>

using namespace strovane::rx;
using strovane::rx::test::turn;

namespace {

struct Record {
    QString name;
    QStringList tags;
    bool operator==(const Record&) const = default;
};

// A type without equality: every published value counts as a change.
struct Opaque {
    int n = 0;
};

class RecordNotifier : public Notifier<Record> {
public:
    using Notifier::setState;
    int builds = 0;

protected:
    Record build() override {
        ++builds;
        return Record{"a", {"x"}};
    }
};
inline const NotifierProvider<RecordNotifier> recordProvider{"recordNotifierProvider", KeepAlive};

class OpaqueNotifier : public Notifier<Opaque> {
public:
    using Notifier::setState;

protected:
    Opaque build() override { return {}; }
};
inline const NotifierProvider<OpaqueNotifier> opaqueProvider{"opaqueNotifierProvider", KeepAlive};

class FormStateForWatch : public Notifier<bool> {
public:
    void set(bool v) { setState(v); }

protected:
    bool build() override { return false; }
};

} // namespace

// ---- notification only on a real change --------------------------------------------------------

TEST(RxChange, SetStateNotifiesOnlyWhenTheValueDiffers) {
    struct Case {
        const char* what;
        Record next;
        int notifications;
    };
    const std::vector<Case> cases = {
        {"equal copy", Record{"a", {"x"}}, 0},
        {"other name", Record{"b", {"x"}}, 1},
        {"list differs in order", Record{"a", {"x", "y"}}, 1},
    };
    for (const Case& c : cases) {
        ProviderContainer container;
        std::vector<std::pair<Record, Record>> seen;
        auto sub = container.listen(recordProvider,
                                    [&](const Record* prev, const Record& next) { seen.emplace_back(*prev, next); });
        container.notifier(recordProvider).setState(c.next);
        ASSERT_EQ(int(seen.size()), c.notifications) << c.what;
        if (c.notifications) {
            EXPECT_EQ(seen[0].first, (Record{"a", {"x"}})) << c.what;
            EXPECT_EQ(seen[0].second, c.next) << c.what;
        }
    }
}

TEST(RxChange, ForcedNotifyAndTypesWithoutEqualityAlwaysNotify) {
    ProviderContainer container;
    int recordCalls = 0;
    int opaqueCalls = 0;
    int changedSignals = 0;
    auto s1 = container.listen(recordProvider, [&](const Record* prev, const Record& next) {
        ++recordCalls;
        EXPECT_EQ(prev, &next); // changed in place: one object
    });
    auto s2 = container.listen(opaqueProvider, [&](const Opaque*, const Opaque&) { ++opaqueCalls; });
    QObject::connect(&container.notifier(recordProvider), &NotifierBase::changed, [&] { ++changedSignals; });

    container.notifier(recordProvider).notifyListeners();
    container.notifier(opaqueProvider).setState(Opaque{0});
    EXPECT_EQ(recordCalls, 1);
    EXPECT_EQ(changedSignals, 1);
    EXPECT_EQ(opaqueCalls, 1);
}

TEST(RxChange, StateProviderHoldsPlainState) {
    const StateProvider<std::optional<int>> enforced{"enforcedSettingsProvider", KeepAlive, std::optional<int>{}};
    ProviderContainer container;
    EXPECT_FALSE(container.read(enforced).has_value());
    int calls = 0;
    auto sub = container.listen(enforced, [&](const auto*, const auto&) { ++calls; });
    container.notifier(enforced).setState(3);
    container.notifier(enforced).update([](const std::optional<int>& v) { return v; });
    EXPECT_EQ(container.read(enforced), 3);
    EXPECT_EQ(calls, 1);
}

// ---- listen(prev, next) -------------------------------------------------------------------------

TEST(RxListen, ReportsPreviousAndNextAndFiresImmediatelyOnlyWhenAsked) {
    const StateProvider<int> counter{"counter", KeepAlive, 1};
    ProviderContainer container;
    std::vector<std::pair<std::optional<int>, int>> lazy;
    std::vector<std::pair<std::optional<int>, int>> eager;
    auto record = [](auto& into) {
        return [&into](const int* prev, const int& next) {
            into.emplace_back(prev ? std::optional<int>(*prev) : std::nullopt, next);
        };
    };
    auto a = container.listen(counter, record(lazy));
    auto b = container.listen(counter, record(eager), true);
    container.notifier(counter).setState(2);
    a.close();
    container.notifier(counter).setState(3);

    using P = std::pair<std::optional<int>, int>;
    EXPECT_EQ(lazy, (std::vector<P>{{1, 2}}));
    EXPECT_EQ(eager, (std::vector<P>{{std::nullopt, 1}, {1, 2}, {2, 3}}));
}

TEST(RxListen, ListenInsideABuildEndsWithThatBuild) {
    const StateProvider<int> source{"source", KeepAlive, 0};
    const StateProvider<int> trigger{"trigger", KeepAlive, 0};
    std::vector<int> heard;
    const Provider<int> listener{"listener", KeepAlive, [&](Ref& ref) {
                                     ref.listen(source, [&](const int*, const int& next) { heard.push_back(next); });
                                     return ref.watch(trigger);
                                 }};
    ProviderContainer container;
    auto keep = container.listen(listener, [](const int*, const int&) {});
    container.notifier(source).setState(1);
    container.notifier(trigger).setState(1); // rebuild: the first listen is closed, a new one opened
    container.notifier(source).setState(2);
    EXPECT_EQ(heard, (std::vector<int>{1, 2}));
}

// ---- dependency rebuild and re-tracking ----------------------------------------------------------

TEST(RxDependencies, RebuildsOnWatchedChangeAndRetracksEachBuild) {
    const StateProvider<bool> useA{"useA", KeepAlive, true};
    const StateProvider<int> a{"a", KeepAlive, 1};
    const StateProvider<int> b{"b", KeepAlive, 10};
    int builds = 0;
    const Provider<int> chosen{"chosen", KeepAlive, [&](Ref& ref) {
                                   ++builds;
                                   return ref.watch(useA) ? ref.watch(a) : ref.watch(b);
                               }};
    ProviderContainer container;
    std::vector<int> values;
    auto sub = container.listen(chosen, [&](const int*, const int& v) { values.push_back(v); });
    EXPECT_EQ(builds, 1);

    container.notifier(b).setState(11); // not watched yet
    EXPECT_EQ(builds, 1);
    container.notifier(a).setState(2);
    EXPECT_EQ(builds, 2);
    container.notifier(useA).setState(false); // now watches b, no longer a
    EXPECT_EQ(builds, 3);
    container.notifier(a).setState(3);
    EXPECT_EQ(builds, 3);
    container.notifier(b).setState(12);
    EXPECT_EQ(builds, 4);
    EXPECT_EQ(values, (std::vector<int>{2, 11, 12}));
}

TEST(RxDependencies, ReadDoesNotSubscribeAndEqualResultsDoNotPropagate) {
    const StateProvider<int> n{"n", KeepAlive, 1};
    int parityBuilds = 0;
    int readerBuilds = 0;
    const Provider<bool> isOdd{"isOdd", KeepAlive, [&](Ref& ref) {
                                   ++parityBuilds;
                                   return ref.watch(n) % 2 == 1;
                               }};
    int downstreamBuilds = 0;
    const Provider<QString> label{"label", KeepAlive, [&](Ref& ref) {
                                      ++downstreamBuilds;
                                      return ref.watch(isOdd) ? QString("odd") : QString("even");
                                  }};
    const Provider<int> reader{"reader", KeepAlive, [&](Ref& ref) {
                                   ++readerBuilds;
                                   return ref.read(n);
                               }};
    ProviderContainer container;
    auto s1 = container.listen(label, [](const QString*, const QString&) {});
    auto s2 = container.listen(reader, [](const int*, const int&) {});
    container.notifier(n).setState(3); // still odd: label does not rebuild
    EXPECT_EQ(parityBuilds, 2);
    EXPECT_EQ(downstreamBuilds, 1);
    EXPECT_EQ(readerBuilds, 1);
    EXPECT_EQ(container.read(reader), 1);
    container.notifier(n).setState(4);
    EXPECT_EQ(container.read(label), "even");
    EXPECT_EQ(downstreamBuilds, 2);
}

TEST(RxDependencies, DiamondBuildsOncePerChange) {
    const StateProvider<int> root{"root", KeepAlive, 1};
    const Provider<int> left{"left", KeepAlive, [&](Ref& ref) {
                                 return ref.watch(root) + 1;
                             }};
    const Provider<int> right{"right", KeepAlive, [&](Ref& ref) {
                                  return ref.watch(root) * 10;
                              }};
    int builds = 0;
    std::vector<int> seen;
    const Provider<int> sum{"sum", KeepAlive, [&](Ref& ref) {
                                ++builds;
                                return ref.watch(left) + ref.watch(right);
                            }};
    ProviderContainer container;
    auto sub = container.listen(sum, [&](const int*, const int& v) { seen.push_back(v); });
    container.notifier(root).setState(2);
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(seen, (std::vector<int>{23}));
}

TEST(RxDependencies, NotifierBuildStartsOverWhenAWatchedProviderChanges) {
    static const StateProvider<QString> user{"user", KeepAlive, QString("ann")};
    class Greeting : public Notifier<QString> {
    public:
        using Notifier::setState;

    protected:
        QString build() override { return "hello " + ref().watch(user); }
    };
    const NotifierProvider<Greeting> greeting{"greetingProvider", KeepAlive};
    ProviderContainer container;
    auto sub = container.listen(greeting, [](const QString*, const QString&) {});
    Greeting* before = &container.notifier(greeting);
    container.notifier(greeting).setState("changed locally");
    container.notifier(user).setState("bob");
    EXPECT_EQ(container.read(greeting), "hello bob");
    EXPECT_EQ(&container.notifier(greeting), before); // same notifier, state from build()
}

TEST(RxDependencies, WatchingANotifierKeepsItWithoutRebuildingOnItsChanges) {
    const NotifierProvider<FormStateForWatch> lock{"appLockStateNotifierProvider", AutoDispose};
    int builds = 0;
    const Provider<FormStateForWatch*> utils{"appUtilsProvider", AutoDispose, [&](Ref& ref) {
                                                 ++builds;
                                                 return &ref.watchNotifier(lock);
                                             }};
    ProviderContainer container;
    auto sub = container.listen(utils, [](auto*, const auto&) {});
    turn();
    ASSERT_TRUE(container.exists(lock));
    container.read(utils)->set(true);
    EXPECT_EQ(builds, 1);
    sub.close();
    turn();
    EXPECT_FALSE(container.exists(lock));
}

TEST(RxDependencies, BuildFailuresRethrowOnReadAndRecover) {
    const StateProvider<int> n{"n", KeepAlive, -1};
    const Provider<int> checked{"checked", KeepAlive, [&](Ref& ref) {
                                    int v = ref.watch(n);
                                    if (v < 0) {
                                        throw std::runtime_error("negative");
                                    }
                                    return v;
                                }};
    const Provider<int> twice{"twice", KeepAlive, [&](Ref& ref) {
                                  return ref.watch(checked) * 2;
                              }};
    ProviderContainer container;
    EXPECT_THROW(container.read(twice), std::runtime_error);
    int heard = 0;
    auto sub = container.listen(checked, [&](const int*, const int&) { ++heard; });
    container.notifier(n).setState(4);
    EXPECT_EQ(container.read(twice), 8);
    EXPECT_EQ(heard, 1);
}

TEST(RxDependencies, SelfDependencyIsReported) {
    static const Provider<int>* self = nullptr;
    const Provider<int> loop{"loop", KeepAlive, [](Ref& ref) {
                                 return ref.watch(*self) + 1;
                             }};
    self = &loop;
    ProviderContainer container;
    EXPECT_THROW(container.read(loop), std::logic_error);
}

// ---- lifetimes and disposal ----------------------------------------------------------------------

TEST(RxLifetime, AutoDisposeIsDeferredToTheNextTurn) {
    int builds = 0;
    int disposals = 0;
    const Provider<int> screenState{"screenState", AutoDispose, [&](Ref& ref) {
                                        ++builds;
                                        ref.onDispose([&] { ++disposals; });
                                        return builds;
                                    }};
    const Provider<int> appState{"appState", KeepAlive, [](Ref&) {
                                     return 7;
                                 }};
    ProviderContainer container;

    // Read without a watcher: gone after the turn, rebuilt fresh on the next read.
    EXPECT_EQ(container.read(screenState), 1);
    EXPECT_TRUE(container.exists(screenState));
    turn();
    EXPECT_FALSE(container.exists(screenState));
    EXPECT_EQ(disposals, 1);

    // A watcher that leaves and a new one that comes in the same turn: no churn.
    auto first = container.listen(screenState, [](const int*, const int&) {});
    EXPECT_EQ(builds, 2);
    first.close();
    auto second = container.listen(screenState, [](const int*, const int&) {});
    turn();
    EXPECT_TRUE(container.exists(screenState));
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(disposals, 1);

    second.close();
    EXPECT_TRUE(container.exists(screenState));
    turn();
    EXPECT_FALSE(container.exists(screenState));
    EXPECT_EQ(disposals, 2);

    container.read(appState);
    turn();
    EXPECT_TRUE(container.exists(appState));
}

TEST(RxLifetime, DependentsKeepDependenciesAliveAndReleaseThemTogether) {
    int baseDisposals = 0;
    const Provider<int> base{"base", AutoDispose, [&](Ref& ref) {
                                 ref.onDispose([&] { ++baseDisposals; });
                                 return 2;
                             }};
    const Provider<int> derived{"derived", AutoDispose, [&](Ref& ref) {
                                    return ref.watch(base) * 2;
                                }};
    ProviderContainer container;
    auto sub = container.listen(derived, [](const int*, const int&) {});
    turn();
    EXPECT_TRUE(container.exists(base));
    sub.close();
    turn(); // derived goes, and with it the last use of base
    EXPECT_FALSE(container.exists(derived));
    EXPECT_FALSE(container.exists(base));
    EXPECT_EQ(baseDisposals, 1);
}

TEST(RxLifetime, ReleasedDependencyOfARebuildIsDisposed) {
    const StateProvider<bool> useDetail{"useDetail", KeepAlive, true};
    const Provider<int> detail{"detail", AutoDispose, [](Ref&) {
                                   return 5;
                               }};
    const Provider<int> view{"view", KeepAlive, [&](Ref& ref) {
                                 return ref.watch(useDetail) ? ref.watch(detail) : 0;
                             }};
    ProviderContainer container;
    auto sub = container.listen(view, [](const int*, const int&) {});
    container.notifier(useDetail).setState(false);
    turn();
    EXPECT_FALSE(container.exists(detail));
}

TEST(RxLifetime, KeepAliveLinkHoldsUntilClosed) {
    KeepAliveLink link;
    int disposals = 0;
    const Provider<int> held{"held", AutoDispose, [&](Ref& ref) {
                                 link = ref.keepAlive();
                                 ref.onDispose([&] { ++disposals; });
                                 return 1;
                             }};
    ProviderContainer container;
    container.read(held);
    turn();
    EXPECT_TRUE(container.exists(held));
    EXPECT_TRUE(link.isOpen());
    link.close();
    link.close(); // twice: no effect
    turn();
    EXPECT_FALSE(container.exists(held));
    EXPECT_EQ(disposals, 1);
    EXPECT_FALSE(link.isOpen());
}

namespace {
class FormState : public Notifier<bool> {
public:
    void markChanged() {
        if (mounted()) {
            setState(true);
        }
    }

protected:
    bool build() override { return false; }
};
} // namespace

TEST(RxLifetime, MountedTurnsFalseAfterDisposalAndFreshStateFollows) {
    const NotifierProvider<FormState> formState{"formStateNotifierProvider", AutoDispose};
    ProviderContainer container;
    auto sub = container.listen(formState, [](const bool*, const bool&) {});
    QPointer<FormState> notifier = &container.notifier(formState);
    notifier->markChanged();
    EXPECT_TRUE(container.read(formState));
    Ref heldRef = notifier->ref();

    sub.close();
    turn();
    EXPECT_FALSE(container.exists(formState));
    EXPECT_FALSE(heldRef.mounted());
    ASSERT_TRUE(notifier); // deleted later, not under a caller's feet
    EXPECT_FALSE(notifier->mounted());
    notifier->markChanged(); // no effect on a disposed notifier
    EXPECT_THROW(heldRef.read(formState), std::logic_error);

    EXPECT_FALSE(container.read(formState)); // a new notifier starts from build()
    EXPECT_NE(&container.notifier(formState), notifier.data());
}

TEST(RxLifetime, ContainerDisposesDependentsBeforeTheirInputs) {
    QStringList order;
    const Provider<int> input{"input", KeepAlive, [&](Ref& ref) {
                                  ref.onDispose([&] { order.push_back("input"); });
                                  return 1;
                              }};
    const Provider<int> user{"user", KeepAlive, [&](Ref& ref) {
                                 ref.onDispose([&] { order.push_back("user"); });
                                 return ref.watch(input);
                             }};
    {
        ProviderContainer container;
        container.read(user);
    }
    EXPECT_EQ(order, (QStringList{"user", "input"}));
}

// ---- families ------------------------------------------------------------------------------------

TEST(RxFamily, MembersAreTheSameProviderWhenArgumentsAreEqual) {
    int builds = 0;
    const Family<QString, Provider<QString>> title{"titleProvider", KeepAlive, [&](Ref&, const QString& id) {
                                                       ++builds;
                                                       return "entry " + id;
                                                   }};
    const Family<std::pair<QString, QString>, Provider<QString>> selection{
        "zorvSelectedEntryProvider", AutoDispose, [](Ref&, const std::pair<QString, QString>& key) {
            return key.first + ':' + key.second;
        }};
    ProviderContainer container;

    EXPECT_TRUE(title("1") == title(QString("1")));
    EXPECT_FALSE(title("1") == title("2"));
    EXPECT_EQ(title("1").hash(), title("1").hash());
    EXPECT_EQ(container.read(title("1")), "entry 1");
    EXPECT_EQ(container.read(title("1")), "entry 1");
    EXPECT_EQ(container.read(title("2")), "entry 2");
    EXPECT_EQ(builds, 2);

    EXPECT_EQ(title.toString(), "titleProvider");
    EXPECT_EQ(title("1").toString(), "titleProvider(1)");
    EXPECT_EQ(selection({"app", "vault"}).toString(), "zorvSelectedEntryProvider((app, vault))");
    EXPECT_EQ(container.read(selection({"app", "vault"})), "app:vault");
    EXPECT_EQ(recordProvider.toString(), "recordNotifierProvider");

    // Two families never share members, whatever their arguments.
    const Family<QString, Provider<QString>> other{"titleProvider", KeepAlive, [](Ref&, const QString&) {
                                                       return QString();
                                                   }};
    EXPECT_FALSE(other("1") == title("1"));
}

namespace {
struct Params {
    QString entryId;
    bool flag = false;
    QStringList extra; // not part of the identity
    bool operator==(const Params& o) const { return entryId == o.entryId && flag == o.flag; }
    QString toString() const { return "Params(entryId: " + entryId + ")"; }
};
std::size_t qHash(const Params& p, std::size_t seed) {
    return ::qHash(p.entryId, seed) ^ ::qHash(p.flag, seed);
}

class Counter : public Notifier<int> {
public:
    explicit Counter(const QString& id) : start_(id.toInt()) {}
    void increment() { setState(state() + 1); }

protected:
    int build() override { return start_; }

private:
    int start_;
};
} // namespace

TEST(RxFamily, CustomEqualityDecidesIdentityAndNotifierFamiliesTakeTheArgument) {
    int builds = 0;
    const Family<Params, Provider<int>> groups{"credentialGroupProvider", KeepAlive, [&](Ref&, const Params&) {
                                                   return ++builds;
                                               }};
    const Family<QString, NotifierProvider<Counter>> counters{"counterProvider", AutoDispose};
    ProviderContainer container;
    EXPECT_EQ(container.read(groups(Params{"e1", true, {"a"}})), 1);
    EXPECT_EQ(container.read(groups(Params{"e1", true, {"b"}})), 1);
    EXPECT_EQ(container.read(groups(Params{"e1", false, {}})), 2);
    EXPECT_EQ(groups(Params{"e1", false, {}}).toString(), "credentialGroupProvider(Params(entryId: e1))");

    EXPECT_EQ(container.read(counters("5")), 5);
    container.notifier(counters("5")).increment();
    EXPECT_EQ(container.read(counters("5")), 6);
    EXPECT_EQ(container.read(counters("9")), 9);
}

// ---- nested containers and overrides -------------------------------------------------------------

namespace {
struct EntryArgs {
    QString entry;
    bool operator==(const EntryArgs&) const = default;
};
inline const Provider<EntryArgs> entryArgsProvider{"entryArgsProvider", AutoDispose, [](Ref&) -> EntryArgs {
                                                       throw std::logic_error("unimplemented");
                                                   }};

class KeyEditor : public Notifier<QString> {
protected:
    QString build() override { return "editing " + ref().watch(entryArgsProvider).entry; }
};
inline const auto keyEditorProvider = [] {
    NotifierProvider<KeyEditor> p{"keyEditorProvider", AutoDispose};
    p.dependsOn({&entryArgsProvider});
    return p;
}();
} // namespace

TEST(RxScope, OverridesLiveInTheNestedContainerOnly) {
    int sharedBuilds = 0;
    const Provider<int> shared{"shared", KeepAlive, [&](Ref&) {
                                   return ++sharedBuilds;
                               }};
    const Provider<int> setting{"setting", KeepAlive, [](Ref&) {
                                    return 1;
                                }};
    const Provider<int> derived{"derived", KeepAlive, [&](Ref& ref) {
                                    return ref.watch(setting) * 100;
                                }};

    ProviderContainer root;
    ProviderContainer screen({setting.overrideWithValue(2)}, &root);
    EXPECT_EQ(screen.read(setting), 2);
    EXPECT_EQ(root.read(setting), 1);
    // Not overridden here: taken from the root, built once for both.
    EXPECT_EQ(screen.read(shared), 1);
    EXPECT_EQ(root.read(shared), 1);
    EXPECT_EQ(sharedBuilds, 1);
    // A provider that declares no dependency on the override stays the root's.
    EXPECT_EQ(screen.read(derived), 100);
}

TEST(RxScope, UnimplementedProviderNeedsAScopedOverrideAndDependentsAreScoped) {
    ProviderContainer root;
    EXPECT_THROW(root.read(keyEditorProvider), std::logic_error);

    ProviderContainer first({entryArgsProvider.overrideWithValue({"key-1"})}, &root);
    ProviderContainer second({entryArgsProvider.overrideWithValue({"key-2"})}, &root);
    EXPECT_EQ(first.read(keyEditorProvider), "editing key-1");
    EXPECT_EQ(second.read(keyEditorProvider), "editing key-2");
    EXPECT_NE(&first.notifier(keyEditorProvider), &second.notifier(keyEditorProvider));
}

TEST(RxScope, FamilyMemberAndNotifierOverrides) {
    class Fixed : public Counter {
    public:
        Fixed() : Counter("42") {}
    };
    const Family<QString, NotifierProvider<Counter>> counters{"counterProvider", KeepAlive};
    ProviderContainer container({counters("1").overrideWith([] { return std::make_unique<Fixed>(); })});
    EXPECT_EQ(container.read(counters("1")), 42);
    EXPECT_EQ(container.read(counters("2")), 2);
}

TEST(RxScope, DestroyingANestedContainerReleasesWhatItUsedOfTheParent) {
    int disposals = 0;
    const Provider<int> session{"session", AutoDispose, [&](Ref& ref) {
                                    ref.onDispose([&] { ++disposals; });
                                    return 1;
                                }};
    const Provider<int> setting{"setting", KeepAlive, [](Ref&) {
                                    return 1;
                                }};
    const auto local = [&] {
        Provider<int> p{"local", KeepAlive, [&](Ref& ref) {
                            return ref.watch(session) + ref.watch(setting);
                        }};
        p.dependsOn({&setting});
        return p;
    }();
    ProviderContainer root;
    {
        ProviderContainer screen({setting.overrideWithValue(10)}, &root);
        EXPECT_EQ(screen.read(local), 11);
        turn();
        EXPECT_TRUE(root.exists(session)); // watched by the screen's provider
        EXPECT_FALSE(root.exists(local));
    }
    turn();
    EXPECT_FALSE(root.exists(session));
    EXPECT_EQ(disposals, 1);
}

TEST(RxLifetime, InvalidateStartsTheStateOver) {
    int builds = 0;
    int disposals = 0;
    const Provider<int> counted{"counted", KeepAlive, [&](Ref& ref) {
                                    ref.onDispose([&] { ++disposals; });
                                    return ++builds;
                                }};
    ProviderContainer container;
    std::vector<int> seen;
    auto sub = container.listen(counted, [&](const int*, const int& v) { seen.push_back(v); });
    container.invalidate(counted); // watched: built again at once
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(disposals, 1);
    sub.close();
    container.invalidate(counted); // unwatched: built again on the next read
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(container.read(counted), 3);
}

// ---- RefHolder -----------------------------------------------------------------------------------

TEST(RxRefHolder, FailsBeforeStartUpStoresTheContainer) {
    RefHolder::clear();
    try {
        RefHolder::ref();
        FAIL() << "expected a failure";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "RefHolder not initialized");
    }
    {
        ProviderContainer container;
        const Provider<bool> refHolder{"refHolderProvider", KeepAlive, [](Ref& ref) {
                                           RefHolder::set(ref.container());
                                           return true;
                                       }};
        container.read(refHolder);
        EXPECT_EQ(&RefHolder::ref(), &container);
    }
    // A destroyed container does not stay behind in the holder.
    EXPECT_FALSE(RefHolder::isInitialized());
}
