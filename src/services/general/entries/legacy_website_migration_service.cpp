#include "services/general/entries/legacy_website_migration_service.h"

#include "core/log/log_helper.h"
#include "model/connection/generated/all_records.h"
#include "services/general/entries/entry_type_migration_helper.h"

#include <vector>

namespace strovane {

namespace {

struct Pool {
    qsizetype next = 0;
    int converted = 0;
};

// One worker: takes the next index between two suspensions, so no index is handled twice.
QCoro::Task<void> worker(std::shared_ptr<Pool> pool, LegacyWebsiteMigrationService::Task task, qsizetype count) {
    while (true) {
        const qsizetype index = pool->next++;
        if (index >= count)
            break;
        bool done = false;
        try {
            auto run = task(index);
            done = co_await std::move(run);
        } catch (const std::exception& e) {
            LogHelper::writeInLog(QStringLiteral("Legacy Website migration failed for one entry: ") +
                                  QString::fromUtf8(e.what()));
        }
        if (done)
            ++pool->converted;
    }
}

} // namespace

QSet<QString>& LegacyWebsiteMigrationService::inFlight() {
    static QSet<QString> vaults;
    return vaults;
}

QString LegacyWebsiteMigrationService::sizeBucket(int converted) {
    if (converted <= 10)
        return QStringLiteral("1-10");
    if (converted <= 100)
        return QStringLiteral("11-100");
    if (converted <= 1000)
        return QStringLiteral("101-1000");
    return QStringLiteral("1001+");
}

QCoro::Task<int> LegacyWebsiteMigrationService::runPool(Task task, qsizetype count) {
    auto pool = std::make_shared<Pool>();
    const qsizetype workers = std::min<qsizetype>(kMaxWorkers, count);
    std::vector<QCoro::Task<void>> running;
    running.reserve(size_t(workers));
    for (qsizetype i = 0; i < workers; ++i)
        running.push_back(worker(pool, task, count));
    for (QCoro::Task<void>& w : running)
        co_await std::move(w);
    co_return pool->converted;
}

QCoro::Task<int>
LegacyWebsiteMigrationService::migrateCloudVault(biz::AuthenticatedUser user, QList<biz::DecryptedEntry>* entries,
                                                 bool isOffline, Save save, biz::Vault vault,
                                                 std::shared_ptr<LegacyWebsiteMigrationContext> context) {
    if (isOffline)
        co_return 0;
    const QString vaultId = vault.id.value_or(QString());
    if (vaultId.isEmpty() || !entries || !context)
        co_return 0;
    if (inFlight().contains(vaultId))
        co_return 0;
    inFlight().insert(vaultId);
    int converted = 0;
    try {
        // Positions, not copies: a saved entry takes the stored connection in the caller's list.
        auto candidates = std::make_shared<QList<qsizetype>>();
        for (qsizetype i = 0; i < entries->size(); ++i) {
            const biz::DecryptedEntry& e = entries->at(i);
            if (EntryTypeMigrationHelper::isLegacyWebEntry(&e) && context->canEditEntry(user, vault, e))
                candidates->append(i);
        }
        if (!candidates->isEmpty()) {
            Task task = [entries, candidates, save](qsizetype n) -> QCoro::Task<bool> {
                const qsizetype index = candidates->at(n);
                biz::DecryptedEntry copy = entries->at(index).clone();
                EntryTypeMigrationHelper::convertWebToWebBrowser(copy);
                const std::optional<cm::Connection> converted = copy.connection;
                auto store = save(std::move(copy));
                const std::optional<biz::DecryptedEntry> stored = co_await std::move(store);
                if (!stored)
                    co_return false;
                (*entries)[index].connection = stored->connection ? stored->connection : converted;
                co_return true;
            };
            auto run = runPool(task, candidates->size());
            converted = co_await std::move(run);
            report(converted, candidates->size(), vault, *context);
        }
    } catch (const std::exception& e) {
        LogHelper::writeInLog(QStringLiteral("Legacy Website migration failed for vault ") + vaultId +
                              QStringLiteral(": ") + QString::fromUtf8(e.what()));
        converted = 0;
    }
    inFlight().remove(vaultId);
    co_return converted;
}

void LegacyWebsiteMigrationService::report(int converted, qsizetype candidates, const biz::Vault& vault,
                                           LegacyWebsiteMigrationContext& context) {
    QString line = QStringLiteral("Legacy Website migration: converted %1 of %2 deprecated Website entries in vault "
                                  "\"%3\" (%4)")
                       .arg(converted)
                       .arg(candidates)
                       .arg(vault.name.value_or(QString()), vault.id.value_or(QString()));
    const qsizetype failed = candidates - converted;
    if (failed >= 1)
        line += QStringLiteral(", %1 failed and will be retried on the next vault open").arg(failed);
    LogHelper::writeInLog(line, LogLevel::info);
    if (converted > 0)
        context.writeFeatureEvent(QStringLiteral("WebsiteToWebBrowserMigration"), sizeBucket(converted),
                                  QStringLiteral("cloud"), QString::number(failed));
}

} // namespace strovane
