// Sorting 10,000 users by folded name, against sorting their plain names.
#include "state/client/user_model.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <algorithm>

namespace {

using namespace strovane;

constexpr int kUsers = 10000;

QString nameFor(int i) {
    static const QStringList first = {QStringLiteral("Émile"), QStringLiteral("anna"),  QStringLiteral("Zoë"),
                                      QStringLiteral("björn"), QStringLiteral("Chloé"), QStringLiteral("david")};
    // Spread the names so that the sort has real work.
    return first[i % first.size()] + QLatin1Char(' ') + QString::number((i * 7919) % kUsers);
}

QList<SharedUser> makeUsers() {
    QList<SharedUser> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
        auto user = std::make_shared<biz::User>();
        user->name = nameFor(i);
        users.append(user);
    }
    return users;
}

void BM_UserModelSortByName(benchmark::State& state) {
    const QList<SharedUser> users = makeUsers();
    for (auto _ : state) {
        state.PauseTiming();
        QList<SharedUser> copy = users;
        state.ResumeTiming();
        UserModel::sortByName(copy);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_UserModelSortByName)->Unit(benchmark::kMillisecond);

void BM_SortPlainNames(benchmark::State& state) {
    QStringList names;
    for (int i = 0; i < kUsers; ++i)
        names.append(nameFor(i));
    for (auto _ : state) {
        state.PauseTiming();
        QStringList copy = names;
        copy.detach();
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SortPlainNames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
