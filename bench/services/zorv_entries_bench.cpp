// A server vault's whole entry list: decoding against QJsonDocument on the same bytes, decrypt-and-build on
// 1 to 4 workers against one thread, and how late a 1 ms UI timer runs while a 10k list loads.
//
//   build/bench/zorv_entries_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "core/crypto/crypto_utils.h"
#include "services/zorv/zorv_entries_parser.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace strovane;
using zorv::ZorvEntriesParser;

namespace {

QByteArray connectionText(int i) {
    return QStringLiteral(R"({"ConnectionType":1,"Name":"host-%1","Group":"Servers\\Linux\\Rack %2","ID":"%3",)"
                          R"("Url":"host-%1.harbour.example","Description":"Primary node %1 of the rack",)"
                          R"("Credentials":{"UserName":"svc-%1","Domain":"HARBOUR"},"Port":3389,"SortPriority":%4})")
        .arg(i)
        .arg(i % 40)
        .arg(QStringLiteral("a0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')))
        .arg(i % 7)
        .toUtf8();
}

QByteArray entryList(int count) {
    QByteArray out = "[";
    for (int i = 0; i < count; ++i) {
        QJsonObject entry{
            {"id", QStringLiteral("a0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'))},
            {"version", "3"},
            {"data", QString::fromUtf8(connectionText(i))},
            {"metadata", QJsonObject{{"name", QStringLiteral("host-%1").arg(i)},
                                     {"connectionType", 1},
                                     {"parentId", "a0000000-0000-4000-8000-000000000001"}}},
            {"aggregatedUserPermissions", QJsonObject{{"viewEntries", true}, {"editEntries", i % 2 == 0}}},
        };
        out += (i ? "," : "") + QJsonDocument(entry).toJson(QJsonDocument::Compact);
    }
    return out + "]";
}

void BM_DecodeEntryList(benchmark::State& state) {
    const QByteArray bytes = entryList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZorvEntriesParser::decodeAndParseJson(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// Raw baseline: Qt's own JSON parser on the same bytes.
void BM_DecodeEntryList_QJsonDocumentBaseline(benchmark::State& state) {
    const QByteArray bytes = entryList(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

struct Encrypted {
    QList<biz::Entry> entries;
    QByteArray key;
};

const Encrypted& encryptedEntries() {
    static const Encrypted e = [] {
        Encrypted out;
        out.key = CryptoUtils::generateKey(32);
        out.entries = ZorvEntriesParser::decodeAndParseJson(entryList(10000));
        for (biz::Entry& entry : out.entries) {
            entry.data = CryptoUtils::encryptData(CryptoInput(entry.data->toUtf8()), CryptoInput(out.key));
        }
        return out;
    }();
    return e;
}

// workers = 1 is the one-thread baseline of the same run.
void BM_DecryptAndBuild10k(benchmark::State& state) {
    if (!CryptoUtils::libraryAvailable()) {
        state.SkipWithError("no cryptography library");
        return;
    }
    const Encrypted& e = encryptedEntries();
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const int workers = static_cast<int>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZorvEntriesParser::parseDecryptedEntries(e.entries, e.key, true, workers, &pool));
    }
    state.SetItemsProcessed(state.iterations() * e.entries.size());
}

// The worst lateness of a 1 ms timer on the UI thread while a 10k list is decoded and built in the background.
void BM_UiTimerLatenessDuring10kLoad(benchmark::State& state) {
    const QByteArray bytes = entryList(10000);
    qint64 worstUs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        qint64 worst = 0;
        QTimer timer;
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last - 1'000'000);
            last = now;
        });
        timer.start();
        bool done = false;
        auto load = [&]() -> QCoro::Task<void> {
            QList<biz::Entry> entries = co_await ZorvEntriesParser::parseInBackground(bytes);
            auto built =
                co_await ZorvEntriesParser::parseDecryptedEntriesInBackground(std::move(entries), std::nullopt, false);
            benchmark::DoNotOptimize(built);
            done = true;
        };
        auto task = load();
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        timer.stop();
        worstUs = std::max(worstUs, worst / 1000);
    }
    state.counters["worst_lateness_us"] = static_cast<double>(worstUs);
}

} // namespace

BENCHMARK(BM_DecodeEntryList)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeEntryList_QJsonDocumentBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptAndBuild10k)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UiTimerLatenessDuring10kLoad)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
