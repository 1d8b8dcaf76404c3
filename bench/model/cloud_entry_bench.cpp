// The cloud entry record at vault scale: 10,000 entries as the vault-entries call sends them (a
// bare array; 2-4 KB of data, metadata and both permission objects), read and written against
// QJsonDocument::fromJson on the same bytes (goal: 2x at most); batch decryption against a plain
// decrypt-and-parse loop (goal: 1.5x); the restricted-entry test against reading (goal: below 5%).
// Run: build/bench/cloud_entry_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "core/crypto/crypto_utils.h"
#include "core/helpers/string_helper.h"
#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace strovane;
using namespace strovane::biz;

namespace {

constexpr int kEntries = 10'000;

QByteArray entryJson(int i) {
    // 2-4 KB of Base64 payload, as an encrypted connection comes.
    const QByteArray data =
        QByteArray(2048 + (i * 37) % 2048, 'A' + char(i % 26)).toBase64().left(2048 + (i * 37) % 2048);
    return QStringLiteral(
               R"({"id":"6b1f%1-2c3d-4e5f-8a9b-0c1d2e3f4a5b","audit":{"createdBy":"u-%2","createdByUsername":"ann",)"
               R"("createdDate":"2024-05-06T07:08:09.123Z","createdOn":1714979289,"modifiedBy":"u-%2",)"
               R"("modifiedDate":"2025-01-02T03:04:05Z","modifiedOn":1735787045},"data":"%3",)"
               R"("metadata":{"description":"Primary host %1","name":"Server %1","version":3,"sensitiveKey":"sk%1",)"
               R"("passwordKey":"pk%1","type":1,"permissions":{"groups":{},"users":{"u-%2":{"roleId":"r","viewEntries":true}}},)"
               R"("parentId":"p-%4","vaultVersion":2,"connectionType":1,"targetEntryId":null},"sensitiveKey":"s%1",)"
               R"("passwordKey":"k%1","attachments":[],"version":"v%1",)"
               R"("aggregatedUserPermissions":{"addEntries":true,"deleteEntries":false,"editEntries":true,"viewEntries":true,)"
               R"("viewPassword":true,"viewSensitive":true},)"
               R"("aggregatedUserTemporaryPermissions":{"viewPassword":{"expireInMinutes":30,"value":true}}})")
        .arg(i, 4, 10, QLatin1Char('0'))
        .arg(i % 50)
        .arg(QString::fromLatin1(data))
        .arg(i % 200)
        .toUtf8();
}

const QByteArray& vaultJson() {
    static const QByteArray json = [] {
        QByteArray out = "[";
        for (int i = 0; i < kEntries; ++i) {
            if (i)
                out += ',';
            out += entryJson(i);
        }
        return out + "]";
    }();
    return json;
}

void BM_CloudEntry_Read(benchmark::State& state) {
    const QByteArray& json = vaultJson();
    for (auto _ : state) {
        QList<Entry> entries = readArrayDocument<Entry>(QByteArrayView(json));
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(state.iterations() * json.size());
}
BENCHMARK(BM_CloudEntry_Read)->Unit(benchmark::kMillisecond);

void BM_CloudEntry_QJsonDocumentBaseline(benchmark::State& state) {
    const QByteArray& json = vaultJson();
    for (auto _ : state) {
        QJsonDocument doc = QJsonDocument::fromJson(json);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CloudEntry_QJsonDocumentBaseline)->Unit(benchmark::kMillisecond);

void BM_CloudEntry_Write(benchmark::State& state) {
    const QList<Entry> entries = readArrayDocument<Entry>(QByteArrayView(vaultJson()));
    for (auto _ : state) {
        QByteArray out = writeList(entries);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CloudEntry_Write)->Unit(benchmark::kMillisecond);

void BM_CloudEntry_IsRestrictedEntry(benchmark::State& state) {
    QList<DecryptedEntry> entries;
    for (Entry& e : readArrayDocument<Entry>(QByteArrayView(vaultJson()))) {
        DecryptedEntry d;
        static_cast<Entry&>(d) = std::move(e);
        entries.append(std::move(d));
    }
    for (auto _ : state) {
        int restricted = 0;
        for (const DecryptedEntry& e : entries)
            restricted += e.isRestrictedEntry();
        benchmark::DoNotOptimize(restricted);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_CloudEntry_IsRestrictedEntry)->Unit(benchmark::kMillisecond);

struct Encrypted {
    QByteArray key;
    QList<LightEntry> entries;
};

const Encrypted& encryptedVault() {
    static const Encrypted vault = [] {
        Encrypted v;
        v.key = CryptoUtils::generateKey(32);
        for (int i = 0; i < kEntries; ++i) {
            const QString clear =
                QStringLiteral(R"({"Name":"Server %1","ConnectionType":1,"Url":"srv%1.corp.example.test",)"
                               R"("Description":"%2"})")
                    .arg(i)
                    .arg(QString(1500, QLatin1Char('d')));
            v.entries.append({QStringLiteral("e%1").arg(i), *CryptoUtils::encryptData(clear, v.key), std::nullopt});
        }
        return v;
    }();
    return vault;
}

void BM_LightEntry_BatchDecrypt(benchmark::State& state) {
    const Encrypted& v = encryptedVault();
    for (auto _ : state) {
        auto out = LightEntry::batchDecryptToJsonSync(v.entries, v.key);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LightEntry_BatchDecrypt)->Unit(benchmark::kMillisecond);

void BM_LightEntry_PlainLoopBaseline(benchmark::State& state) {
    const Encrypted& v = encryptedVault();
    for (auto _ : state) {
        int kept = 0;
        for (const LightEntry& e : v.entries) {
            const auto clear = CryptoUtils::decryptDataDesktopSync(e.data, v.key);
            kept += QJsonDocument::fromJson(clear->toUtf8()).isObject();
        }
        benchmark::DoNotOptimize(kept);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LightEntry_PlainLoopBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
