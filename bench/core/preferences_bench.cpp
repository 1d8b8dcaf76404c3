#include "core/prefs/shared_preferences.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// A preference write re-reads and replaces the whole file; this shows what that costs as the
// store grows.
static void BM_PreferenceWrite(benchmark::State& state) {
    QTemporaryDir dir;
    strovane::SharedPreferences prefs(dir.filePath(QStringLiteral("prefs.json")));
    for (int i = 0; i < state.range(0); ++i)
        prefs.setString(QStringLiteral("key%1").arg(i), QStringLiteral("value %1").arg(i));
    qint64 n = 0;
    for (auto _ : state)
        prefs.setInt(QStringLiteral("counter"), ++n);
}
BENCHMARK(BM_PreferenceWrite)->Arg(10)->Arg(200);

BENCHMARK_MAIN();
