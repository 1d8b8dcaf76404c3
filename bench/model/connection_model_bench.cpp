// Reads and writes a synthetic vault of 10,000 entries through the generated connection model:
// web, RDP, credential entries (an outside-provider block and a ten-item password list) and data
// entries of several kinds, with PuTTY and PAM payloads on a share of them. Reports entries per second, the bytes one
// held entry costs, and how our read compares with a bare QJsonDocument::fromJson over the same bytes (goal: at most
// 2x; an entry with a dozen members set below 4 KiB).
#include "model/connection/generated/connection.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/data_entry_connection.h"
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

// A credential linked to a KeePass database, with a password list of ten items.
QByteArray credentialsJson(int i) {
    QByteArray items;
    for (int n = 0; n < 10; ++n) {
        if (n)
            items += ',';
        items += QStringLiteral(R"({"Id":"item-%1-%2","Name":"Account %2","User":"user%2","Domain":"CORP",)"
                                R"("SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==",)"
                                R"("Description":"Rotated monthly","SortPriority":%2,"UnknownProperties":null})")
                     .arg(i)
                     .arg(n)
                     .toUtf8();
    }
    return QStringLiteral(
               R"({"UnknownProperties":null,"CredentialType":1,"UserName":"svc_%1","Domain":"CORP",)"
               R"("PromptForPassword":false,"PasswordListSortPriority":1,"PasswordList":[%2],)"
               R"("KeePassAlwaysAskPassword":false,"KeepassDatabase":"\\files\\vaults\\site%3.kdbx",)"
               R"("KeepassName":"svc_%1","KeePassMethod":1,"KeepassUuid":"9d3c5a0b4f2e4d8c9a7b6e5f4d3c2b%4",)"
               R"("KeePassUseMyAccountSettings":true,"KeePassPassword":null})")
        .arg(i)
        .arg(QString::fromUtf8(items))
        .arg(i % 50)
        .arg(i % 100, 2, 10, QLatin1Char('0'))
        .toUtf8();
}

// Data entries of four kinds: bank account, payment card, secure note and Wi-Fi.
QByteArray dataEntryJson(int i) {
    static const char* const kinds[] = {
        R"("ConnectionTypeInfos":[{"Data":null,"DataEntryConnectionType":4,"SafeData":null,"SubConnectionType":null,)"
        R"("UnknownProperties":null}],"BankName":"First Bank","BankAccountNumber":"0042-%1","BankSWIFT":"FBKAUS33",)"
        R"("BankPhone":"+1 555 0100","SafeBankPin":"AQAAAAEAACcQAAAAEMJ2Y2x==")",
        R"("ConnectionTypeInfos":[{"DataEntryConnectionType":2}],"CreditCardOwner":"A. Person %1",)"
        R"("CreditCardExpirationDate":"2027-08-31T00:00:00","CreditCardType":"Visa","CreditCardIssuingBank":"First Bank",)"
        R"("SafeCreditCard":"AQAAAAEAACcQAAAAEKZz0c2V==","CreditCardHideSensitive":true)",
        R"("ConnectionTypeInfos":[{"DataEntryConnectionType":10}],"SecureNoteType":2,"Employee":"staff %1",)"
        R"("SecureNoteRtf":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==","SecureNoteIsProtected":true)",
        R"("ConnectionTypeInfos":[{"DataEntryConnectionType":15}],"WifiNetworkName":"site-%1","WifiWirelessSecurity":3,)"
        R"("SafeWifiWirelessNetworkPassword":"AQAAAAEAACcQAAAAEK5n3Kx==","WifiHiddenMode":false)",
    };
    return (QByteArray(R"({"UnknownProperties":null,)") + QString::fromUtf8(kinds[(i / 4) % 4]).arg(i).toUtf8() + "}");
}

QByteArray entryJson(int i) {
    Connection c;
    c.setId(QStringLiteral("6b1f%1-2c3d-4e5f-8a9b-0c1d2e3f4a5b").arg(i, 4, 10, QLatin1Char('0')));
    c.setName(QStringLiteral("Server %1 (production)").arg(i));
    c.setGroup(QStringLiteral("Customers\\Site %1\\Servers").arg(i % 50));
    c.setRepositoryID(QStringLiteral("00000000-0000-0000-0000-0000000000%1").arg(i % 10, 2, 10, QLatin1Char('0')));
    const ConnectionType types[] = {ConnectionType::WebBrowser, ConnectionType::RDPConfigured,
                                    ConnectionType::Credential, ConnectionType::DataEntry};
    c.setConnectionType(types[i % 4]);
    c.setUrl(QStringLiteral("srv%1.corp.example.test").arg(i));
    c.setHostPort(3389);
    c.setDescription(QStringLiteral("Primary host for the billing service, rack %1").arg(i % 40));
    c.setCreationDateTime(DateTime::parse(u"2024-05-06T07:08:09.123Z"));
    c.setUpdateDateTime(DateTime::parse(u"2025-01-02T03:04:05Z"));
    c.setSortPriority(i % 7);
    c.setHasRDP(i % 4 == 1);

    ConnectionMetaInformation meta;
    meta.setKeywords(QStringLiteral("prod billing site%1").arg(i % 50));
    meta.setCompany(QStringLiteral("Operations"));
    c.setMetaInformation(meta);

    switch (i % 4) {
    case 0: {
        WebConnection web;
        web.setUserName(QStringLiteral("admin%1").arg(i));
        web.setSafePassword(QStringLiteral("AQAAAAEAACcQAAAAEK5n3Kx0V7h1c2Vjcm%1==").arg(i));
        web.setShowToolbar(true);
        web.setZoomFactor(100);
        c.setWeb(web);
        break;
    }
    case 1:
        c.setRdp(RDPConnection::fromJson(QByteArrayView(
            QStringLiteral(
                R"({"UnknownProperties":null,"UserName":"admin%1","Domain":"CORP","ScreenSizingMode":1,)"
                R"("SafePassword":"AQAAAAEAACcQAAAAEGx0aGlzaXNub3RhcmVhbHNlY3JldA==","KeepAliveInterval":60,)"
                R"("RedirectedDrives":["C:",null],"AlternateKeyMask":131072,"GatewayUsageMethod":1,"IsEmpty":false})")
                .arg(i)
                .toUtf8())));
        break;
    case 2:
        c.setCredentials(CredentialsConnection::fromJson(QByteArrayView(credentialsJson(i))));
        break;
    default:
        c.setDataEntry(DataEntryConnection::fromJson(QByteArrayView(dataEntryJson(i))));
        break;
    }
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

double heldBytesPerEntry(const std::vector<QByteArray>& entries) {
    const size_t before = mallinfo2().uordblks;
    std::vector<Connection> held;
    held.reserve(entries.size());
    for (const QByteArray& e : entries)
        held.push_back(Connection::fromJson(QByteArrayView(e)));
    const size_t after = mallinfo2().uordblks;
    benchmark::DoNotOptimize(held);
    return double(after - before) / double(entries.size());
}

void BM_HeldBytesPerEntry(benchmark::State& state) {
    // Entries with only the dozen members every entry sets, and the whole mixed vault.
    std::vector<QByteArray> plain;
    for (int i = 0; i < kEntries; ++i) {
        Connection c = Connection::fromJson(QByteArrayView(vault()[size_t(i)]));
        c.setWeb(nullptr);
        c.setRdp(nullptr);
        c.setCredentials(nullptr);
        c.setDataEntry(nullptr);
        c.setPutty(nullptr);
        c.setPam(nullptr);
        plain.push_back(c.toJsonText());
    }
    double dozen = 0;
    double mixed = 0;
    for (auto _ : state) {
        dozen = heldBytesPerEntry(plain);
        mixed = heldBytesPerEntry(vault());
    }
    state.counters["bytes_per_dozen_member_entry"] = dozen;
    state.counters["bytes_per_held_entry"] = mixed;
}
BENCHMARK(BM_HeldBytesPerEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
