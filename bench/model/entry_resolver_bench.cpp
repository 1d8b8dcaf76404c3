// Variable resolution over a synthetic vault of 10,000 entries (one in five with variables in its
// texts, parents found by id in a hash): every set text of every entry's connection, nested records
// included, resolved for its entry, and every entry's resolved connection view built and resolved,
// against reading the same vault's connections in the same run. The views should cost at most half
// of the reading.
#include "model/connection/generated/connection.h"
#include "model/resolve/model_helper.h"
#include "model/resolve/resolved_connection.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <memory>
#include <vector>

using namespace strovane;
using namespace strovane::biz;

namespace {

constexpr int kEntries = 10'000;
constexpr int kFolders = 100;

class VaultEntry;
QHash<QString, const VaultEntry*>& index() {
    static QHash<QString, const VaultEntry*> byId;
    return byId;
}

class VaultEntry : public ResolvableEntry {
public:
    explicit VaultEntry(DecryptedEntry e) : m_entry(std::move(e)) {}
    const DecryptedEntry& decrypted() const override { return m_entry; }
    const ResolvableEntry* parent() const override {
        const auto& meta = m_entry.metadata;
        return meta && meta->parentId ? index().value(*meta->parentId) : nullptr;
    }
    const ResolvableEntry* entryById(const QString& id) const override { return index().value(id); }
    std::optional<QString> vaultName() const override { return QStringLiteral("Bench vault"); }
    std::optional<QString> resolvedName() const override { return std::nullopt; }

private:
    DecryptedEntry m_entry;
};

QByteArray connectionJson(int i) {
    const bool folder = i < kFolders;
    const bool vars = i % 5 == 0;
    const QString host = vars ? QStringLiteral("$PARENT_HOST$-%1").arg(i) : QStringLiteral("srv%1.corp.test").arg(i);
    const QString user = vars ? QStringLiteral("$CONTACT_USERNAME$") : QStringLiteral("user%1").arg(i);
    const QString desc = vars ? QStringLiteral("$NAME$ on $HOST_WITH_PORT$ in $PARENT_NAME$ ($REPOSITORY_NAME$)")
                              : QStringLiteral("Host %1 of the lab").arg(i);
    if (folder)
        return QStringLiteral(R"({"ConnectionType":25,"GroupDetails":{"Host":"site%1.corp.test","Domain":"CORP"}})")
            .arg(i)
            .toUtf8();
    return QStringLiteral(R"({"ConnectionType":77,"Description":"%1","Group":"Site %2\\Hosts",)"
                          R"("MetaInformation":{"ContactLinkID":"e%3","ContactUsername":"own%2"},)"
                          R"("Terminal":{"Host":"%4","HostPort":22,"Username":"%5","Account":"acct%2"}})")
        .arg(desc)
        .arg(i)
        .arg(i % kFolders)
        .arg(host, user)
        .toUtf8();
}

const std::vector<QByteArray>& vaultJson() {
    static const std::vector<QByteArray> v = [] {
        std::vector<QByteArray> out;
        for (int i = 0; i < kEntries; ++i)
            out.push_back(connectionJson(i));
        return out;
    }();
    return v;
}

const std::vector<std::unique_ptr<VaultEntry>>& vault() {
    static const std::vector<std::unique_ptr<VaultEntry>> v = [] {
        std::vector<std::unique_ptr<VaultEntry>> out;
        for (int i = 0; i < kEntries; ++i) {
            DecryptedEntry e;
            e.id = QStringLiteral("e%1").arg(i);
            e.connection = cm::Connection::fromJson(QByteArrayView(vaultJson()[size_t(i)]));
            e.metadata = EntryMetaData{};
            e.metadata->name = QStringLiteral("Entry %1").arg(i);
            if (i >= kFolders)
                e.metadata->parentId = QStringLiteral("e%1").arg(i % kFolders);
            out.push_back(std::make_unique<VaultEntry>(std::move(e)));
            index().insert(*out.back()->decrypted().id, out.back().get());
        }
        return out;
    }();
    return v;
}

// Resolves every text of the record and of the records nested in it; returns how many it resolved.
size_t resolveTexts(const ResolvableEntry& entry, const cm::Record& r) {
    size_t n = 0;
    for (const cm::FieldStore::Item& item : r.store().items()) {
        if (const auto* text = std::get_if<QString>(&item.value)) {
            benchmark::DoNotOptimize(ModelHelper::defineConnectionFieldResolver(&entry, *text));
            ++n;
        } else if (const auto* nested = std::get_if<cm::RecordPtr>(&item.value)) {
            if (*nested)
                n += resolveTexts(entry, *nested->get());
        }
    }
    return n;
}

void BM_ReadVaultConnections(benchmark::State& state) {
    const auto& json = vaultJson();
    for (auto _ : state)
        for (const QByteArray& j : json)
            benchmark::DoNotOptimize(cm::Connection::fromJson(QByteArrayView(j)));
}
BENCHMARK(BM_ReadVaultConnections)->Unit(benchmark::kMillisecond);

void BM_ResolveVaultTexts(benchmark::State& state) {
    const auto& entries = vault();
    size_t texts = 0;
    for (auto _ : state) {
        texts = 0;
        for (const auto& e : entries)
            texts += resolveTexts(*e, *e->decrypted().connection);
    }
    state.counters["texts"] = double(texts);
}
BENCHMARK(BM_ResolveVaultTexts)->Unit(benchmark::kMillisecond);

void BM_ResolveVaultViews(benchmark::State& state) {
    const auto& entries = vault();
    for (auto _ : state)
        for (const auto& e : entries) {
            ResolvedConnection view(&*e->decrypted().connection, e.get());
            view.init();
            benchmark::DoNotOptimize(view);
        }
}
BENCHMARK(BM_ResolveVaultViews)->Unit(benchmark::kMillisecond);

// The same views built and resolved in one call, without the unresolved copy in between.
void BM_ResolveVaultViewsAtOnce(benchmark::State& state) {
    const auto& entries = vault();
    for (auto _ : state)
        for (const auto& e : entries)
            benchmark::DoNotOptimize(ResolvedConnection::resolved(*e->decrypted().connection, e.get()));
}
BENCHMARK(BM_ResolveVaultViewsAtOnce)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
