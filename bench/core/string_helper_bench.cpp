#include "core/helpers/string_helper.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

// The tolerant reader cleans the text twice before Qt parses it; this shows what that costs on a
// vault-sized list of entries compared with the parse alone.
using strovane::StringHelper;

static QJsonArray entries(int count) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
        array.append(QJsonObject{{QStringLiteral("Id"), QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c%1").arg(i)},
                                 {QStringLiteral("Name"), QStringLiteral("Entry number %1 with a name").arg(i)},
                                 {QStringLiteral("Group"), QStringLiteral("Folder\\Sub folder")},
                                 {QStringLiteral("SafePassword"),
                                  StringHelper::writeSecurePasswordOrSensitive(QStringLiteral("c2VjcmV0c2VjcmV0"), 1)},
                                 {QStringLiteral("Tags"), QJsonArray{QStringLiteral("a"), QStringLiteral("b")}}});
    }
    return array;
}

static void BM_JsonDecodeSafe(benchmark::State& state) {
    const QString text = strovane::StringHelper::jsonEncodeSafe(entries(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(strovane::StringHelper::jsonDecodeSafe(text));
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(BM_JsonDecodeSafe)->Arg(100)->Arg(10000);

static void BM_JsonEncodeSafe(benchmark::State& state) {
    const QJsonArray value = entries(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(strovane::StringHelper::jsonEncodeSafe(value));
}
BENCHMARK(BM_JsonEncodeSafe)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
