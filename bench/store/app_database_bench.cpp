#include "store/appdb/app_database.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

// 1,000 data-source rows written and read back by id through AppDatabase (bound values, the database thread,
// coroutines) beside raw prepared sqlite3 statements on the calling thread, with the same columns and the same
// default journal. Goal: within 1.5x of raw.

namespace {

using namespace strovane;

constexpr int kRows = 1000;

// A fresh per-user data folder, so each run starts from a new file.
struct FreshHome {
    QTemporaryDir dir;
    FreshHome() { qputenv("XDG_DATA_HOME", dir.path().toUtf8()); }
};

appdb::BusinessApplication row(int i) {
    appdb::BusinessApplication app;
    app.id = QStringLiteral("id-%1").arg(i);
    app.url = QStringLiteral("https://org%1.example").arg(i);
    app.userId = QStringLiteral("user");
    app.name = QStringLiteral("Organisation %1").arg(i);
    app.email = QStringLiteral("someone@example.com");
    app.settings.landingVaultId = QStringLiteral("vault");
    return app;
}

QCoro::Task<void> writeAndRead(appdb::AppDatabase& db) {
    for (int i = 0; i < kRows; ++i) {
        auto create = db.createBusinessApplication(row(i));
        co_await std::move(create);
    }
    for (int i = 0; i < kRows; ++i) {
        auto read = db.getBusinessApplication(QStringLiteral("id-%1").arg(i));
        const auto app = co_await std::move(read);
        benchmark::DoNotOptimize(app);
    }
}

void BM_AppDatabaseWritesAndReads(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FreshHome home;
        appdb::AppDatabase::resetForTesting();
        appdb::AppDatabase db;
        test::wait(appdb::AppDatabase::database());
        state.ResumeTiming();
        test::wait(writeAndRead(db));
        state.PauseTiming();
        appdb::AppDatabase::resetForTesting();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_AppDatabaseWritesAndReads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSqliteWritesAndReads(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        FreshHome home;
        appdb::AppDatabase::resetForTesting();
        test::wait(appdb::AppDatabase::database()); // the same schema, created by the program
        appdb::AppDatabase::resetForTesting();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(appdb::AppDatabase::databasePath()).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        QVariantMap columns = row(0).toJson();
        QStringList names = columns.keys();
        QString sql = QStringLiteral("INSERT INTO BusinessApplications (") + names.join(',') + ") VALUES (" +
                      QStringList(names.size(), QStringLiteral("?")).join(',') + ')';
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &insert, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM BusinessApplications WHERE id = ?", -1, &select, nullptr);
        state.ResumeTiming();
        for (int i = 0; i < kRows; ++i) {
            const QVariantMap values = row(i).toJson();
            int index = 1;
            for (const QString& name : std::as_const(names)) {
                const QVariant v = values.value(name);
                if (v.isNull()) {
                    sqlite3_bind_null(insert, index);
                } else if (v.metaType().id() == QMetaType::LongLong) {
                    sqlite3_bind_int64(insert, index, v.toLongLong());
                } else {
                    const QByteArray text = v.toString().toUtf8();
                    sqlite3_bind_text(insert, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
                }
                ++index;
            }
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        for (int i = 0; i < kRows; ++i) {
            const QByteArray id = QStringLiteral("id-%1").arg(i).toUtf8();
            sqlite3_bind_text(select, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            while (sqlite3_step(select) == SQLITE_ROW) {
                for (int c = 0; c < sqlite3_column_count(select); ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(select, c));
            }
            sqlite3_reset(select);
        }
        state.PauseTiming();
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close_v2(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows * 2);
}
BENCHMARK(BM_RawSqliteWritesAndReads)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
