#pragma once

// Converts a cloud vault's legacy website entries into web-browser entries in the background, each through the
// caller's save function, and reports the outcome once per vault.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/vault.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace strovane {

// What the migration needs of the cloud permissions and of the usage events; the cloud services and the
// application helpers fill it.
class LegacyWebsiteMigrationContext {
public:
    virtual ~LegacyWebsiteMigrationContext() = default;
    // Whether the user holds the right to edit the entry in the vault.
    virtual bool canEditEntry(const biz::AuthenticatedUser& user, const biz::Vault& vault,
                              const biz::DecryptedEntry& entry) = 0;
    virtual void writeFeatureEvent(const QString& type, const QString& subtype, const QString& subtype2,
                                   const QString& subtype3) = 0;
};

class LegacyWebsiteMigrationService {
public:
    LegacyWebsiteMigrationService() = delete;

    static constexpr int kMaxWorkers = 16;

    // Stores a converted copy; the stored entry, or nothing when storing failed.
    using Save = std::function<QCoro::Task<std::optional<biz::DecryptedEntry>>(biz::DecryptedEntry)>;
    using Task = std::function<QCoro::Task<bool>(qsizetype)>;

    // The number of entries converted and saved; `entries` take the stored connections of those.
    static QCoro::Task<int> migrateCloudVault(biz::AuthenticatedUser user, QList<biz::DecryptedEntry>* entries,
                                              bool isOffline, Save save, biz::Vault vault,
                                              std::shared_ptr<LegacyWebsiteMigrationContext> context);
    // Runs `task` over indexes 0..count-1 with at most 16 in flight; the number that answered true.
    static QCoro::Task<int> runPool(Task task, qsizetype count);
    // "1-10", "11-100", "101-1000", "1001+".
    static QString sizeBucket(int converted);
    static bool isInFlight(const QString& vaultId) { return inFlight().contains(vaultId); }

private:
    static QSet<QString>& inFlight();
    static void report(int converted, qsizetype candidates, const biz::Vault& vault,
                       LegacyWebsiteMigrationContext& context);
};

} // namespace strovane
