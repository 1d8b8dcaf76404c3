// A server vault tree of 10,000 nodes (100 folders of 99 entries, each entry with two states,
// permissions and a data map): read into nodes and written back against QJsonDocument::fromJson
// plus toJson(Compact) on the same bytes (goal: at most 2x), the bytes held per node against the
// node's compact JSON text, the cache conversion of the same tree stored in a temporary object store
// against the store's gets of the same rows (goal: the conversion costs no more than the gets), and
// merge and isCheckedOutByCurrentUser on every node (goal: under 5% of reading the tree).
#include "model/zorv/generated/all_records.h"
#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/zorv/from_ob.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <functional>

using namespace strovane;
using namespace strovane::zorv;

namespace {

constexpr int kFolders = 100;
constexpr int kEntriesPerFolder = 99;
constexpr int kNodes = 1 + kFolders * (1 + kEntriesPerFolder);

QByteArray entryJson(int folder, int entry) {
    return QStringLiteral(
               R"({"id":"e-%1-%2","parentId":"f-%1","repositoryId":"vault","name":"Entry %1.%2","group":"Folder %1",)"
               R"("connectionType":26,"connectionSubType":"Default","userName":"user%2","description":"Entry number %2",)"
               R"("sortPriority":%2,"status":0,"allTags":["tag%2","shared"],"data":{"host":"host%2.example.test",)"
               R"("port":%2,"passwords":[{"id":"p%2"}]},"permissions":{"canView":true,"canEdit":%3,"canExecute":true,)"
               R"("canViewPassword":true,"canCheckout":true},"connectionStateInformationDetail":[)"
               R"({"connectionID":"e-%1-%2","userID":"u%2","state":0,"comment":"checked out","machineName":"pc"},)"
               R"({"connectionID":"e-%1-%2","userID":"u7","state":2,"machineName":"pc2"}],"partialConnections":[]})")
        .arg(folder)
        .arg(entry)
        .arg(entry % 2 ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

const QByteArray& treeJson() {
    static const QByteArray tree = [] {
        QByteArray out = R"({"id":"root","repositoryId":"vault","name":"Vault","connectionType":92,)"
                         R"("permissions":{"canView":true},"partialConnections":[)";
        for (int f = 0; f < kFolders; ++f) {
            if (f)
                out += ',';
            out += QStringLiteral(R"({"id":"f-%1","parentId":"root","name":"Folder %1","connectionType":25,)"
                                  R"("permissions":{"canView":true,"canAdd":true},"partialConnections":[)")
                       .arg(f)
                       .toUtf8();
            for (int e = 0; e < kEntriesPerFolder; ++e) {
                if (e)
                    out += ',';
                out += entryJson(f, e);
            }
            out += "]}";
        }
        out += "]}";
        return out;
    }();
    return tree;
}

void forEachNode(const std::shared_ptr<PartialConnectionModel>& n,
                 const std::function<void(const PartialConnectionModel&)>& f) {
    f(*n);
    if (n->partialConnections)
        for (const auto& c : *n->partialConnections)
            forEachNode(c, f);
}

double secondsOf(const std::function<void()>& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ServerTreeRoundTrip(benchmark::State& state) {
    const QByteArray& json = treeJson();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        ours += secondsOf([&] {
            const auto tree = PartialConnectionModel::fromJson(QByteArrayView(json));
            benchmark::DoNotOptimize(tree.toJsonText());
        });
        bare +=
            secondsOf([&] { benchmark::DoNotOptimize(QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact)); });
    }
    state.counters["ratio_to_qjson_parse_and_write"] = ours / bare;
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ServerTreeRoundTrip)->Unit(benchmark::kMillisecond);

void BM_ServerTreeHeldBytesPerNode(benchmark::State& state) {
    const QByteArray& json = treeJson();
    double perNode = 0;
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        auto tree = std::make_shared<PartialConnectionModel>(PartialConnectionModel::fromJson(QByteArrayView(json)));
        const size_t after = mallinfo2().uordblks;
        benchmark::DoNotOptimize(tree);
        perNode = double(after - before) / kNodes;
    }
    state.counters["bytes_per_held_node"] = perNode;
    state.counters["bytes_per_json_node"] = double(json.size()) / kNodes;
}
BENCHMARK(BM_ServerTreeHeldBytesPerNode)->Iterations(1)->Unit(benchmark::kMillisecond);

// merge and the check-out test on every node, against reading the tree once.
void BM_ServerTreeMergeAndCheckOutScan(benchmark::State& state) {
    const QByteArray& json = treeJson();
    const auto tree = std::make_shared<PartialConnectionModel>(PartialConnectionModel::fromJson(QByteArrayView(json)));
    double read = 0;
    double scan = 0;
    for (auto _ : state) {
        // The baseline is read again in every iteration, so both sides see the same machine load.
        read += secondsOf([&] { benchmark::DoNotOptimize(PartialConnectionModel::fromJson(QByteArrayView(json))); });
        scan += secondsOf([&] {
            int held = 0;
            forEachNode(tree, [&](const PartialConnectionModel& n) {
                if (n.permissions) {
                    PartialConnectionPermissions merged =
                        PartialConnectionPermissions::merge(n.permissions.get(), n.permissions.get());
                    benchmark::DoNotOptimize(merged);
                }
                held += n.isCheckedOutByCurrentUser(QStringLiteral("u7"));
            });
            benchmark::DoNotOptimize(held);
        });
    }
    state.counters["share_of_reading"] = scan / read;
    state.SetItemsProcessed(state.iterations() * kNodes);
}
BENCHMARK(BM_ServerTreeMergeAndCheckOutScan)->Unit(benchmark::kMillisecond);

OBPartialConnectionModel rowOf(const PartialConnectionModel& n) {
    OBPartialConnectionModel row;
    row.connectionId = n.id;
    row.idString = n.id;
    row.repositoryId = n.repositoryId;
    row.name = n.name;
    row.group = n.group;
    row.userName = n.userName;
    row.description = n.description;
    row.connectionSubType = n.connectionSubType;
    row.connectionType = positionOf(n.connectionType);
    row.displayMode = positionOf(n.displayMode);
    row.templateSearchPathMode = positionOf(n.templateSearchPathMode);
    row.displayVirtualDesktop = positionOf(n.displayVirtualDesktop);
    row.resolvedCheckOutCommentMode = positionOf(n.resolvedCheckOutCommentMode);
    row.resolvedTemporaryAccessMode = positionOf(n.resolvedTemporaryAccessMode);
    row.resolvedCredentialSourceMode = positionOf(n.resolvedCredentialSourceMode);
    row.sortPriority = n.sortPriority;
    row.allTags = n.allTags;
    if (n.data) {
        JsonWriter w;
        writeValue(w, *n.data);
        row.data = QString::fromUtf8(w.take());
    }
    if (n.permissions)
        row.permissionsJson = QString::fromUtf8(n.permissions->toJsonText());
    if (n.connectionStateInformationDetail)
        for (const auto& s : *n.connectionStateInformationDetail) {
            OBConnectionStateInformationDetail d;
            d.connectionID = s->connectionID;
            d.userID = s->userID;
            d.comment = s->comment;
            d.machineName = s->machineName;
            d.state = positionOf(s->state);
            row.connectionStateInformationDetail.add(d);
        }
    if (n.partialConnections)
        for (const auto& c : *n.partialConnections)
            row.partialConnections.add(rowOf(*c));
    return row;
}

// The stored tree's cache conversion against the store's gets of the same rows.
void BM_ServerStoredTreeFromOB(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = obstore::Store::open(dir.filePath("store"), getObjectBoxModel());
    const auto tree = PartialConnectionModel::fromJson(QByteArrayView(treeJson()));
    OBPartialConnectionModelCollection root;
    root.partialConnectionId = tree.id;
    root.repositoryId = tree.repositoryId;
    for (const auto& c : *tree.partialConnections)
        root.partialConnections.add(rowOf(*c));
    const qint64 rootId = store->box<OBPartialConnectionModelCollection>().put(root);

    // Loads every row of the stored tree through its relations, as the conversion needs them.
    std::function<void(OBPartialConnectionModel&)> loadAll = [&](OBPartialConnectionModel& r) {
        r.connectionStateInformationDetail.items();
        for (const auto& c : r.partialConnections.items())
            loadAll(*c);
    };
    double gets = 0;
    double convert = 0;
    for (auto _ : state) {
        std::optional<OBPartialConnectionModelCollection> row;
        gets += secondsOf([&] {
            row = store->box<OBPartialConnectionModelCollection>().get(rootId);
            for (const auto& c : row->partialConnections.items())
                loadAll(*c);
        });
        convert += secondsOf([&] { benchmark::DoNotOptimize(partialConnectionModelCollectionFromOB(*row)); });
    }
    state.counters["conversion_to_gets"] = convert / gets;
    state.SetItemsProcessed(state.iterations() * kNodes);
    store->close();
}
BENCHMARK(BM_ServerStoredTreeFromOB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
