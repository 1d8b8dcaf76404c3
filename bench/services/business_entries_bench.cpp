// 10,000 cloud entries of a streamed many-vault answer (1,000 vaults of 10 entries, data encrypted with the
// organisation key): parse the answer in slices and decrypt and build every entry on a pool of 1 to 4 workers,
// against the raw baseline of the same run: decrypt each entry and QJsonDocument::fromJson its plaintext on one
// thread. The answer's bytes are in hand (no network), as after the fetch.
//
//   build/bench/business_entries_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include "core/crypto/crypto_utils.h"
#include "services/business/business_entries_parsing.h"
#include "services/business/business_entries_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace strovane;

namespace {

constexpr int kVaults = 1000;
constexpr int kPerVault = 10;

QString connectionText(int i) {
    return QStringLiteral(
               R"({"ConnectionType":26,"Name":"account-%1","Group":"Teams\\Ops\\Rack %2","ID":"%3",)"
               R"("Description":"Shared account %1 of the rack, rotated monthly by the operations team",)"
               R"("Credentials":{"UserName":"svc-%1","Domain":"HARBOUR","Password":"{\"Data\":\"%4\",\"Type\":1}"},)"
               R"("Url":"https://host-%1.harbour.example/login","SortPriority":%5})")
        .arg(i)
        .arg(i % 40)
        .arg(QStringLiteral("e0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')))
        .arg(QString(QByteArray(48, char('A' + i % 26)).toBase64()))
        .arg(i % 7);
}

struct Fixture {
    QByteArray key;
    QByteArray body;
    QList<biz::Entry> entries;
};

const Fixture& fixture() {
    static const Fixture f = [] {
        Fixture out;
        out.key = CryptoUtils::generateKey(32);
        QJsonArray items;
        for (int v = 0; v < kVaults; ++v) {
            QJsonObject byId;
            for (int e = 0; e < kPerVault; ++e) {
                const int i = v * kPerVault + e;
                const QString id = QStringLiteral("e0000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
                const QJsonObject entry{
                    {"id", id},
                    {"data", *CryptoUtils::encryptData(CryptoInput(connectionText(i).toUtf8()), CryptoInput(out.key))},
                    {"metadata",
                     QJsonObject{{"name", QStringLiteral("account-%1").arg(i)}, {"type", 1}, {"connectionType", 26}}},
                    {"audit",
                     QJsonObject{{"createdDate", "2025-01-02T03:04:05Z"}, {"modifiedDate", "2025-01-02T03:04:05Z"}}},
                    {"aggregatedUserPermissions", QJsonObject{{"viewEntries", true}, {"viewPassword", i % 2 == 0}}},
                };
                byId.insert(id, QJsonObject{{"entry", entry}});
            }
            items.append(QJsonObject{{"vaultId", QStringLiteral("v%1").arg(v)}, {"entries", byId}});
        }
        out.body = QJsonDocument(items).toJson(QJsonDocument::Compact);
        for (const QJsonValue& item : items) {
            const QJsonObject byId = item.toObject().value("entries").toObject();
            for (auto it = byId.begin(); it != byId.end(); ++it) {
                out.entries.append(biz::Entry::fromJson(it.value().toObject().value("entry").toObject()));
            }
        }
        return out;
    }();
    return f;
}

template <class T> T run(QCoro::Task<T> task) {
    std::optional<T> out;
    auto drive = [&]() -> QCoro::Task<void> {
        out = co_await std::move(task);
    };
    auto driver = drive();
    while (!out) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return std::move(*out);
}

// Parse the answer on the pool, then decrypt and build every entry on the pool.
void BM_StreamedParseDecryptBuild10k(benchmark::State& state) {
    if (!CryptoUtils::libraryAvailable()) {
        state.SkipWithError("no cryptography library");
        return;
    }
    const Fixture& f = fixture();
    QThreadPool pool;
    pool.setMaxThreadCount(static_cast<int>(state.range(0)));
    biz::BusinessEntriesService service;
    service.setWorkerPool(&pool);
    for (auto _ : state) {
        biz::VaultEntriesMap map = run(biz::entries_parsing::processStreamed(f.body, &pool));
        QList<biz::Entry> all;
        all.reserve(kVaults * kPerVault);
        for (auto& [vault, list] : map) {
            all += list;
        }
        QList<biz::DecryptedEntry> built = run(service.buildDecryptedEntries(std::move(all), f.key));
        if (built.size() != kVaults * kPerVault) {
            state.SkipWithError("entries went missing");
            return;
        }
        benchmark::DoNotOptimize(built);
    }
    state.SetItemsProcessed(state.iterations() * kVaults * kPerVault);
}

// Raw baseline: decrypt each entry and parse its plaintext with QJsonDocument, one thread, nothing built.
void BM_RawDecryptAndQJsonDocument10k(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        for (const biz::Entry& entry : f.entries) {
            const std::optional<QString> plain = CryptoUtils::decryptDataDesktopSync(entry.data, f.key);
            benchmark::DoNotOptimize(QJsonDocument::fromJson(plain->toUtf8()));
        }
    }
    state.SetItemsProcessed(state.iterations() * f.entries.size());
}

} // namespace

BENCHMARK(BM_RawDecryptAndQJsonDocument10k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StreamedParseDecryptBuild10k)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
