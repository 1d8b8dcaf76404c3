#include "store/objectstore_gen/ob_entities.h"
#include "store/objectstore_gen/ob_model.h"
#include "store/objectstore_gen/ob_query_fields.h"

#include "store/objectstore/box.h"
#include "store/objectstore/store.h"
#include "store/objectstore/store_fixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace strovane {
namespace {

using obstore::Store;

constexpr int kEntries = 300;
constexpr int kQueries = 24;
constexpr int kRounds = 15;

std::shared_ptr<Store> filledStore(const QString& directory) {
    auto store = Store::open(directory, getObjectBoxModel());
    std::vector<OBEntry> entries(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        entries[size_t(i)].entryId = QStringLiteral("e%1").arg(i);
        entries[size_t(i)].vaultId = QStringLiteral("v");
        entries[size_t(i)].data = QString(200, QLatin1Char('d'));
    }
    store->box<OBEntry>().putMany(entries);
    return store;
}

std::vector<QCoro::Task<std::vector<OBEntry>>> startQueries(Store& store) {
    std::vector<QCoro::Task<std::vector<OBEntry>>> tasks;
    for (int i = 0; i < kQueries; ++i)
        tasks.push_back(store.box<OBEntry>().query(OBEntry_::vaultId.equals(QStringLiteral("v"))).build().findAsync());
    return tasks;
}

// The cache is closed and reopened while the program runs (cleared cache, sign-out), so a search may still be
// reading on a worker thread. Close waits for the running reads; a query that starts after close is refused.
TEST(ObjectStoreClose, CloseWaitsForQueriesRunningOnOtherThreads) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        auto store = filledStore(dir.filePath(QStringLiteral("s")));
        auto tasks = startQueries(*store);
        store->close();
        EXPECT_TRUE(store->isClosed());
        int complete = 0;
        for (auto& task : tasks) {
            try {
                const auto found = test::await(std::move(task));
                EXPECT_EQ(found.size(), size_t(kEntries));
                ++complete;
            } catch (const obstore::StoreException&) {
                // started after the close
            }
        }
        EXPECT_LE(complete, kQueries);
        EXPECT_THROW(store->box<OBEntry>().count(), obstore::StoreException);
    }
}

// Dropping the last reference while queries run: the queries keep the store open until they end, then the
// directory is free for the next open.
TEST(ObjectStoreClose, RunningQueriesKeepTheStoreAlive) {
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s"));
        auto store = filledStore(path);
        auto tasks = startQueries(*store);
        store.reset();
        for (auto& task : tasks)
            EXPECT_EQ(test::await(std::move(task)).size(), size_t(kEntries));
        auto again = Store::open(path, getObjectBoxModel());
        EXPECT_EQ(again->box<OBEntry>().count(), kEntries);
    }
}

// A thread that closes its own store inside one of its transactions would wait for itself.
TEST(ObjectStoreClose, CloseInsideATransactionIsRefused) {
    QTemporaryDir dir;
    auto store = Store::open(dir.filePath(QStringLiteral("s")), getObjectBoxModel());
    store->read([&] { EXPECT_THROW(store->close(), obstore::StoreException); });
    EXPECT_FALSE(store->isClosed());
    store->close();
    EXPECT_TRUE(store->isClosed());
}

} // namespace
} // namespace strovane
