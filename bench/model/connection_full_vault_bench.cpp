// Round trip of a synthetic vault of 10,000 writer-made entries in which every payload family of
// an entry occurs (one payload per entry, taken in turn, with up to eight of its texts set): read
// into models and written back, against QJsonDocument::fromJson plus toJson(Compact) over the same
// bytes in the same run (goal: at most 2x). Also reports the bytes one held entry costs.
#include "model/connection/generated/connection.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <vector>

using namespace strovane;
using namespace strovane::cm;

namespace {

constexpr int kEntries = 10'000;

// The payload keys of an entry: every nested record of Connection but the host's one-time password.
std::vector<const FieldMeta*> payloadFields() {
    std::vector<const FieldMeta*> out;
    const RecordMeta& m = Connection::staticMeta();
    for (quint16 i = 0; i < m.fieldCount; ++i)
        if (m.fields[i].type == FieldType::Record && std::string_view(m.fields[i].key) != "HostOTP")
            out.push_back(&m.fields[i]);
    return out;
}

QByteArray payloadJson(const RecordMeta& meta, int i) {
    std::unique_ptr<Record> r(meta.create());
    int set = 0;
    for (quint16 f = 0; f < meta.fieldCount && set < 8; ++f) {
        if (meta.fields[f].type != FieldType::Text)
            continue;
        r->setTextByMember(QString::fromLatin1(meta.fields[f].member),
                           QStringLiteral("%1 value %2").arg(QLatin1String(meta.fields[f].key)).arg(i));
        ++set;
    }
    return r->toJsonText();
}

QByteArray entryJson(int i, const std::vector<const FieldMeta*>& payloads) {
    const FieldMeta& p = *payloads[size_t(i) % payloads.size()];
    const QByteArray json =
        QStringLiteral(R"({"ID":"6b1f%1-2c3d-4e5f-8a9b-0c1d2e3f4a5b","Name":"Entry %1","Group":"Site %2\\Hosts",)"
                       R"("Url":"srv%1.corp.example.test","HostPort":22,"ConnectionType":%3,"SortPriority":%4,)"
                       R"("CreationDateTime":"2024-05-06T07:08:09.123Z","Description":"Host %1 of site %2",)")
            .arg(i)
            .arg(i % 50)
            .arg(i % 160)
            .arg(i % 7)
            .toUtf8() +
        '"' + QByteArray(p.key) + "\":" + payloadJson(*p.recordMeta, i) + '}';
    // Through the writer, so the bytes are what a vault written by this program holds.
    return Connection::fromJson(QByteArrayView(json)).toJsonText();
}

const std::vector<QByteArray>& vault() {
    static const std::vector<QByteArray> entries = [] {
        const auto payloads = payloadFields();
        std::vector<QByteArray> v;
        v.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i)
            v.push_back(entryJson(i, payloads));
        return v;
    }();
    return entries;
}

size_t vaultBytes() {
    size_t n = 0;
    for (const QByteArray& e : vault())
        n += size_t(e.size());
    return n;
}

double bareSeconds() {
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray& e : vault())
        benchmark::DoNotOptimize(QJsonDocument::fromJson(e).toJson(QJsonDocument::Compact));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_FullVaultRoundTrip(benchmark::State& state) {
    const auto& entries = vault();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& e : entries)
            benchmark::DoNotOptimize(Connection::fromJson(QByteArrayView(e)).toJsonText());
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        bare += bareSeconds();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(int64_t(state.iterations() * vaultBytes()));
    state.counters["ratio_to_qjson_parse_and_write"] = ours / bare;
    state.counters["payload_families"] = double(payloadFields().size());
    state.counters["bytes_per_json_entry"] = double(vaultBytes()) / kEntries;
}
BENCHMARK(BM_FullVaultRoundTrip)->Unit(benchmark::kMillisecond);

void BM_QJsonParseAndWrite(benchmark::State& state) {
    const auto& entries = vault();
    for (auto _ : state)
        for (const QByteArray& e : entries)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(e).toJson(QJsonDocument::Compact));
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(int64_t(state.iterations() * vaultBytes()));
}
BENCHMARK(BM_QJsonParseAndWrite)->Unit(benchmark::kMillisecond);

void BM_FullVaultHeldBytesPerEntry(benchmark::State& state) {
    const auto& entries = vault();
    double perEntry = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<Connection> held;
        held.reserve(entries.size());
        for (const QByteArray& e : entries)
            held.push_back(Connection::fromJson(QByteArrayView(e)));
        const size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(held);
        perEntry = double(after - before) / double(entries.size());
    }
    state.counters["bytes_per_held_entry"] = perEntry;
}
BENCHMARK(BM_FullVaultHeldBytesPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
