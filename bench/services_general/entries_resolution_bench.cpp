// Resolving the user name of every entry of a 10,000-entry cloud vault through credential links,
// against a bare pass of hash lookups over the same entries.
#include "services/general/entries/entries_utils.h"

#include <benchmark/benchmark.h>

using namespace strovane;

namespace {

biz::DecryptedEntry make(const QString& id, const QString& parent, int code, const QByteArray& json) {
    biz::DecryptedEntry e;
    e.id = id;
    e.connection = cm::Connection::fromJson(QByteArrayView(json));
    e.metadata = biz::EntryMetaData::fromJson(QByteArrayView("{\"connectionType\":" + QByteArray::number(code) +
                                                             ",\"parentId\":\"" + parent.toUtf8() + "\"}"));
    return e;
}

// 100 folders, 1,900 credentials, 8,000 sessions: half link a credential, half carry their own.
const Entries& vault() {
    static const Entries entries = [] {
        Entries out;
        out.append(make("root", "00000000-0000-0000-0000-000000000000", 92, R"({"ConnectionType":92,"ID":"root"})"));
        for (int f = 0; f < 100; ++f)
            out.append(make(QStringLiteral("f%1").arg(f), "root", 25,
                            QStringLiteral(R"({"ConnectionType":25,"ID":"f%1"})").arg(f).toUtf8()));
        for (int c = 0; c < 1900; ++c)
            out.append(make(QStringLiteral("c%1").arg(c), QStringLiteral("f%1").arg(c % 100), 26,
                            QStringLiteral(R"({"ConnectionType":26,"ID":"c%1","Credentials":{"UserName":"user%1"}})")
                                .arg(c)
                                .toUtf8()));
        for (int s = 0; s < 7999; ++s) {
            const QString link = s % 2 ? QStringLiteral(R"(,"CredentialConnectionID":"c%1")").arg(s % 1900) : QString();
            out.append(make(QStringLiteral("s%1").arg(s), QStringLiteral("f%1").arg(s % 100), 77,
                            QStringLiteral(R"({"ConnectionType":77,"ID":"s%1"%2,"Terminal":{"Username":"own%1"}})")
                                .arg(s)
                                .arg(link)
                                .toUtf8()));
        }
        return out;
    }();
    return entries;
}

void BM_ResolveEveryUserName(benchmark::State& state) {
    const Entries& entries = vault();
    for (auto _ : state) {
        const ConnectionIndex index = EntriesUtils::indexByConnectionId(&entries);
        qsizetype found = 0;
        for (const biz::DecryptedEntry& e : entries) {
            const biz::DecryptedEntry holder = EntriesUtils::getInheritedOrLinkedEntry(e, &entries, &index);
            found += EntriesUtils::getUsernameByEntry(holder, &entries, &index).has_value();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(BM_ResolveEveryUserName)->Unit(benchmark::kMillisecond);

// The floor: one hash lookup of every entry's link, nothing resolved.
void BM_BareHashLookups(benchmark::State& state) {
    const Entries& entries = vault();
    for (auto _ : state) {
        QHash<QString, qsizetype> index;
        for (qsizetype i = 0; i < entries.size(); ++i)
            index.insert(entries[i].connection->id().value_or(QString()), i);
        qsizetype found = 0;
        for (const biz::DecryptedEntry& e : entries)
            found += index.contains(e.connection->credentialConnectionID().value_or(QString()));
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(BM_BareHashLookups)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
