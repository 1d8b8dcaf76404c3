// Reads and writes a synthetic vault of 10,000 entries through the generated connection model.
// Reports entries per second, the bytes one held entry costs, and how our read compares with a
// bare QJsonDocument::fromJson over the same bytes (goal: at most 2x; an entry with a dozen
// members set below 4 KiB).
#include "model/connection/generated/connection.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/pam_connection.h"
#include "model/connection/generated/putty_connection.h"
#include "model/connection/generated/rdp_connection.h"
#include "model/connection/generated/web_connection.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <vector>

using namespace strovane;
using namespace strovane::cm;

namespace {

constexpr int kEntries = 10'000;

QByteArray entryJson(int i) {
    Connection c;
    c.setId(QStringLiteral("6b1f%1-2c3d-4e5f-8a9b-0c1d2e3f4a5b").arg(i, 4, 10, QLatin1Char('0')));
    c.setName(QStringLiteral("Server %1 (production)").arg(i));
    c.setGroup(QStringLiteral("Customers\\Site %1\\Servers").arg(i % 50));
    c.setRepositoryID(QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(i % 10, 2, 10, QLatin1Char('0')));
    c.setConnectionType(i % 3 == 0 ? ConnectionType::WebBrowser
                                   : (i % 3 == 1 ? ConnectionType::RDPConfigured : ConnectionType::Credential));
    c.setUrl(QStringLiteral("srv%1.corp.example.test").arg(i));
    c.setHostPort(3389);
    c.setDescription(QStringLiteral("Primary host for the billing service, rack %1").arg(i % 40));
    c.setCreationDateTime(DateTime::parse(u"2024-05-06T07:08:09.123Z"));
    c.setUpdateDateTime(DateTime::parse(u"2025-01-02T03:04:05Z"));
    c.setSortPriority(i % 7);
    c.setHasRDP(i % 3 == 1);

    ConnectionMetaInformation meta;
    meta.setKeywords(QStringLiteral("prod billing site%1").arg(i % 50));
    meta.setCompany(QStringLiteral("Operations"));
    c.setMetaInformation(meta);

    if (i % 3 == 0) {
        WebConnection web;
        web.setUserName(QStringLiteral("admin%1").arg(i));
        web.setSafePassword(QStringLiteral("AQAAAAEAACcQAAAAEK5n3Kx0V7h1c2Vjcm%1==").arg(i));
        web.setShowToolbar(true);
        web.setZoomFactor(100);
        c.setWeb(web);
    }
    // Credentials, RDP, PuTTY and PAM payloads as other clients write them.
    c.setCredentials(CredentialsConnection::fromJson(QByteArrayView(
        QStringLiteral(
            R"({"UnknownProperties":null,"CredentialType":0,"UserName":"svc_%1","Domain":"CORP",)"
            R"("SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==","PromptForPassword":false})")
            .arg(i)
            .toUtf8())));
    if (i % 3 == 1)
        c.setRdp(RDPConnection::fromJson(QByteArrayView(
            QStringLiteral(
                R"({"UnknownProperties":null,"UserName":"admin%1","Domain":"CORP","ScreenSizingMode":1,)"
                R"("SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==","KeepAliveInterval":60,)"
                R"("RedirectedDrives":["C:",null],"AlternateKeyMask":131072,"GatewayUsageMethod":1,"IsEmpty":false})")
                .arg(i)
                .toUtf8())));
    if (i % 5 == 2)
        c.setPutty(PuttyConnection::fromJson(QByteArrayView(
            QStringLiteral(R"({"UnknownProperties":null,"Host":"jump%1.corp.example.test","Port":22,"ProtocolType":0,)"
                           R"("LoginName":"root","SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==",)"
                           R"("KeepAliveInterval":30,"FontName":"Consolas","FontSize":11.0,"SessionData":{"x":[1,2]}})")
                .arg(i)
                .toUtf8())));
    if (i % 7 == 3)
        c.setPam(PamConnection::fromJson(QByteArrayView(
            QStringLiteral(
                R"({"UnknownProperties":null,"Username":"svc_sql%1","Domain":"CORP","PamType":1,"Status":8,)"
                R"("SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==","EnabledTemplateCommandType":[1,2],)"
                R"("Heartbeat":{"ScheduleAtDateTime":"2025-01-02T03:04:05Z","ScheduleFrequency":1,"ScheduleMode":1},)"
                R"("Checkouts":[{"ID":"c%1","Status":1,"Duration":60,"CheckoutDateTime":"2025-01-02T03:04:05Z",)"
                R"("TicketsSelection":[{"Code":"T-1"}]}],"LastPasswordUpdate":"2025-01-01T00:00:00Z"})")
                .arg(i)
                .toUtf8())));
    return c.toJsonText();
}

const std::vector<QByteArray>& vault() {
    static const std::vector<QByteArray> entries = [] {
        std::vector<QByteArray> v;
        v.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i)
            v.push_back(entryJson(i));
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

double qjsonSeconds() {
    const auto start = std::chrono::steady_clock::now();
    for (const QByteArray& e : vault())
        benchmark::DoNotOptimize(QJsonDocument::fromJson(e));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ReadVaultIntoModels(benchmark::State& state) {
    const auto& entries = vault();
    double ours = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& e : entries)
            benchmark::DoNotOptimize(Connection::fromJson(QByteArrayView(e)));
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double perRun = ours / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(int64_t(state.iterations() * vaultBytes()));
    state.counters["ratio_to_qjson_parse"] = perRun / qjsonSeconds();
    state.counters["bytes_per_json_entry"] = double(vaultBytes()) / kEntries;
}
BENCHMARK(BM_ReadVaultIntoModels)->Unit(benchmark::kMillisecond);

void BM_QJsonDocumentParse(benchmark::State& state) {
    const auto& entries = vault();
    for (auto _ : state)
        for (const QByteArray& e : entries)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(e));
    state.SetItemsProcessed(state.iterations() * kEntries);
    state.SetBytesProcessed(int64_t(state.iterations() * vaultBytes()));
}
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond);

void BM_WriteVaultFromModels(benchmark::State& state) {
    std::vector<Connection> models;
    models.reserve(kEntries);
    for (const QByteArray& e : vault())
        models.push_back(Connection::fromJson(QByteArrayView(e)));
    for (auto _ : state)
        for (const Connection& c : models)
            benchmark::DoNotOptimize(c.toJsonText());
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_WriteVaultFromModels)->Unit(benchmark::kMillisecond);

void BM_HeldBytesPerEntry(benchmark::State& state) {
    const auto& entries = vault();
    double perEntry = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        std::vector<Connection> held;
        held.reserve(kEntries);
        for (const QByteArray& e : entries)
            held.push_back(Connection::fromJson(QByteArrayView(e)));
        const size_t after = mallinfo2().uordblks;
        perEntry = double(after - before) / kEntries;
        benchmark::DoNotOptimize(held);
    }
    state.counters["bytes_per_held_entry"] = perEntry;
    // Fourteen members on every entry, plus the RDP, PuTTY and PAM payloads on a share of them.
    state.counters["members_set_per_entry"] = 14;
}
BENCHMARK(BM_HeldBytesPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
