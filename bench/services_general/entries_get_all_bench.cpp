// Listing a 10,000-entry cloud vault through EntriesService.getAll from the local store, sorted, against a bare
// store read plus std::sort in the same run (resolving user names is measured by entries_resolution_bench). The cloud
// side answers at once and its "decryption" reads the stored JSON text, so what is measured is the service's own work
// over the store.
#include "services/general/entries/cloud_entries_backend.h"
#include "services/general/entries/entries_service.h"
#include "services/general/entries/entries_utils.h"
#include "services/zorv/zorv_entries_parser.h"
#include "store/service/local_database_service.h"
#include "store/service/object_box_service.h"
#include "store/store_notices.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace strovane;
using strovane::test::wait;

namespace {

const QString kApp = QStringLiteral("bench-org");
const QString kVault = QStringLiteral("bench-vault");

class InstantCloud : public CloudEntriesBackend {
public:
    QCoro::Task<QByteArray> getEncryptionKey(appdb::BusinessApplication) override { co_return QByteArray("k"); }
    QCoro::Task<std::optional<biz::TransactionStates>> getTransactionStates(QString) override {
        biz::TransactionStates states;
        biz::VaultTransactionState state;
        state.vaultId = kVault;
        state.tick = 1;
        states.vaults.emplace();
        states.vaults->insert(kVault, state);
        co_return states;
    }
    QCoro::Task<CloudEntriesFetchResult> getAllResult(QString, appdb::BusinessApplication, bool) override {
        co_return CloudEntriesFetchResult{{}, true};
    }
    QCoro::Task<CloudEntriesFetchResult> getOfflineEntriesResult(QString, appdb::BusinessApplication) override {
        co_return CloudEntriesFetchResult{{}, true};
    }
    QCoro::Task<QList<biz::EntryState>> getEntryStates(QString, appdb::BusinessApplication) override {
        co_return QList<biz::EntryState>();
    }
    QCoro::Task<QList<biz::DecryptedEntry>> buildEntriesWithDecryptedData(QList<biz::Entry> entries, QByteArray,
                                                                          QList<biz::EntryState>,
                                                                          appdb::BusinessApplication) override {
        QList<biz::DecryptedEntry> out;
        out.reserve(entries.size());
        for (const biz::Entry& e : entries)
            out.append(zorv::ZorvEntriesParser::buildDecryptedEntryFromResult(e, e.data));
        co_return out;
    }
    QCoro::Task<std::optional<biz::SystemSettings>> getSystemSettings(appdb::BusinessApplication) override {
        co_return std::nullopt;
    }
    QCoro::Task<bool> canAccessOffline(appdb::BusinessApplication) override { co_return true; }
};

biz::Entry make(const QString& id, const QString& parent, int code, const QString& name, const QString& json) {
    biz::Entry e;
    e.id = id;
    e.audit = biz::Audit();
    biz::EntryMetaData meta;
    meta.name = name;
    meta.type = 1;
    meta.connectionType = code;
    meta.parentId = parent;
    e.metadata = meta;
    e.data = json;
    return e;
}

// 100 folders with their own credentials, 1,900 credentials, 7,999 sessions: a third link a credential, a third
// inherit from their folder, a third carry their own.
QList<biz::Entry> vaultEntries() {
    QList<biz::Entry> out;
    out.append(make("root", {}, 92, "[Root]", R"({"ConnectionType":92,"ID":"root"})"));
    for (int f = 0; f < 100; ++f)
        out.append(
            make(QStringLiteral("f%1").arg(f), "root", 25, QStringLiteral("Folder %1").arg(f),
                 QStringLiteral(R"({"ConnectionType":25,"ID":"f%1","GroupDetails":{"UserName":"fu%1"}})").arg(f)));
    for (int c = 0; c < 1900; ++c)
        out.append(
            make(QStringLiteral("c%1").arg(c), QStringLiteral("f%1").arg(c % 100), 26,
                 QStringLiteral("Credential %1").arg(c),
                 QStringLiteral(R"({"ConnectionType":26,"ID":"c%1","Credentials":{"UserName":"user%1"}})").arg(c)));
    for (int s = 0; s < 7999; ++s) {
        QString link;
        if (s % 3 == 1)
            link = QStringLiteral(R"(,"CredentialConnectionID":"c%1")").arg(s % 1900);
        else if (s % 3 == 2)
            link = QStringLiteral(R"(,"CredentialConnectionID":"%1")").arg(EntriesUtils::inheritedLink);
        out.append(make(
            QStringLiteral("s%1").arg(s), QStringLiteral("f%1").arg(s % 100), 77, QStringLiteral("Session %1").arg(s),
            QStringLiteral(R"({"ConnectionType":77,"ID":"s%1"%2,"Terminal":{"Username":"own%1"}})").arg(s).arg(link)));
    }
    return out;
}

appdb::BusinessApplication application() {
    appdb::BusinessApplication app;
    app.id = kApp;
    return app;
}

void BM_GetAllAndSort(benchmark::State& state) {
    EntriesService service(std::make_shared<InstantCloud>());
    GetAllOptions options;
    options.businessApplication = application();
    for (auto _ : state) {
        QList<biz::DecryptedEntry> entries = wait(service.getAll(kVault, options));
        EntriesService::sortEntries(entries);
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_GetAllAndSort)->Unit(benchmark::kMillisecond);

// The floor of the above: the stored rows read and sorted by name, nothing built.
void BM_BareStoreReadAndSort(benchmark::State& state) {
    const appdb::BusinessApplication app = application();
    for (auto _ : state) {
        QList<biz::Entry> entries = wait(LocalDatabaseService::getEntriesFromVaultId(kVault, app));
        std::sort(entries.begin(), entries.end(),
                  [](const biz::Entry& a, const biz::Entry& b) { return a.metadata->name < b.metadata->name; });
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_BareStoreReadAndSort)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    QCoreApplication app(argc, argv);
    wait(ObjectBoxService::openObjectBoxStore(kApp));
    biz::Vault vault;
    vault.id = kVault;
    biz::VaultTransactionState state;
    state.vaultId = kVault;
    state.tick = 1;
    vault.vaultTransactionStates = state;
    wait(LocalDatabaseService::putVault(vault, kApp));
    const QList<biz::Entry> entries = vaultEntries();
    wait(LocalDatabaseService::putEntries(kVault, QList<std::optional<biz::Entry>>(entries.begin(), entries.end()),
                                          application()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wait(ObjectBoxService::closeAll());
    return 0;
}
