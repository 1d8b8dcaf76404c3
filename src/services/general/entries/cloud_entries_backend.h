#pragma once

// What the entries service needs of the cloud organisation's REST services: the organisation key, the vault
// change ticks, the entry lists, the entry states, the bulk decryption and the system settings. The cloud
// services fill it; the entries service holds no cloud code of its own.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/all_records.h"
#include "store/appdb/application_rows.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace strovane {

// One vault's entries as the cloud sent them; `failed` is set when the service answered other than 200 (the
// entries are then empty).
struct CloudEntriesFetchResult {
    QList<biz::Entry> entries;
    bool failed = false;
};

class CloudEntriesBackend {
public:
    virtual ~CloudEntriesBackend() = default;

    // The organisation's key; throws when it is missing.
    virtual QCoro::Task<QByteArray> getEncryptionKey(appdb::BusinessApplication application) = 0;
    // The change ticks of every vault of the organisation; none when the service did not answer.
    virtual QCoro::Task<std::optional<biz::TransactionStates>> getTransactionStates(QString applicationId) = 0;
    // GET "/vaults/<vaultId>/entries"; without `keepRoot` the "[Root]" entries are left out.
    virtual QCoro::Task<CloudEntriesFetchResult> getAllResult(QString vaultId, appdb::BusinessApplication application,
                                                              bool keepRoot) = 0;
    // GET "/offline/vaults/<vaultId>/entries", root entries included.
    virtual QCoro::Task<CloudEntriesFetchResult> getOfflineEntriesResult(QString vaultId,
                                                                         appdb::BusinessApplication application) = 0;
    // GET "/vaults/<vaultId>/entry-states"; empty on any other answer.
    virtual QCoro::Task<QList<biz::EntryState>> getEntryStates(QString vaultId,
                                                               appdb::BusinessApplication application) = 0;
    // Every entry decrypted with the key, each given its state (matched by id); one result per entry, in order.
    // An entry whose data does not decrypt comes back flagged unhealthy with an empty connection.
    virtual QCoro::Task<QList<biz::DecryptedEntry>>
    buildEntriesWithDecryptedData(QList<biz::Entry> entries, QByteArray key, QList<biz::EntryState> states,
                                  appdb::BusinessApplication application) = 0;
    // The organisation's system settings (the stored copy when offline); none when unknown.
    virtual QCoro::Task<std::optional<biz::SystemSettings>>
    getSystemSettings(appdb::BusinessApplication application) = 0;
    // Whether the organisation's signed-in user may keep entries offline.
    virtual QCoro::Task<bool> canAccessOffline(appdb::BusinessApplication application) = 0;
};

} // namespace strovane
