#pragma once

#include "model/business/generated/all_records.h"
#include "model/zorv/generated/zorv_vault.h"
#include "store/appdb/application_rows.h"
#include "store/objectstore_gen/ob_entities.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace strovane {

namespace obstore {
class Store;
}

// A cached entry found by name, with the vault it is cached under.
struct LocalSearchHit {
    biz::Entry entry;
    QString vaultId;
    QString vaultName;
    // The cloud vault as cached; none for a server entry.
    std::optional<biz::Vault> cloudVault;
    // The server vault as cached, named as shown; none for a cloud entry.
    std::optional<zorv::ZorvVault> zorvVault;
};

// Finds cached entries of one data source by name while the data source cannot be asked: the entry's name and the
// keyword are compared in lower case with accents folded, as a substring. Expired entries are skipped (not
// removed) when the store holds settings. Results follow the store order, without limit.
class LocalSearch {
public:
    LocalSearch() = delete;

    // The keyword is trimmed; entries whose vault is not cached are left out.
    static QCoro::Task<QList<LocalSearchHit>> findCloudEntries(appdb::BusinessApplication app, QString keyword);
    // The keyword is taken as typed; data is decrypted with the local server-data key; entries of the system vault
    // or of a vault that is not cached are left out, and a vault without name is shown as the private vault.
    static QCoro::Task<QList<LocalSearchHit>> findZorvEntries(appdb::ZorvApplication app, QString keyword);

    static QString fold(const QString& text);
    // The rows whose metadata name contains the folded keyword, expired ones (older than `days`) left out.
    static std::vector<OBEntry> matchingRows(obstore::Store& store, const QString& foldedKeyword,
                                             std::optional<int> days);

    static constexpr const char* kSystemVaultId = "00000000-0000-0000-0000-000000910ba1";
};

} // namespace strovane
