#pragma once

// Finds the cloud entry that really holds another entry's credentials or one-time-password secret:
// a linked entry (in the same or another vault), an ancestor folder or the vault root, the host,
// the personal credential entry, or an entry found by name in the user's own vault.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/authenticated_user.h"
#include "model/business/generated/system_settings.h"
#include "model/business/generated/vault.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace strovane::biz {

// What one cloud data source knows at the start of an operation.
struct LinkedCredentialContext {
    std::optional<SystemSettings> settings;
    std::optional<AuthenticatedUser> user;
    QList<Vault> vaults;
};

// The reads a source makes of its data source: decrypted entries and the user, settings and
// vaults. Supplied by the cloud entries, users, settings and vaults services.
class LinkedCredentialReads {
public:
    virtual ~LinkedCredentialReads() = default;
    virtual QCoro::Task<std::optional<DecryptedEntry>> entry(QString vaultId, QString entryId) = 0;
    virtual QCoro::Task<std::optional<DecryptedEntry>> rootEntry(QString vaultId) = 0;
    // The first entry of the vault whose name equals `name` exactly, decrypted, with its parent
    // vault id set.
    virtual QCoro::Task<std::optional<DecryptedEntry>> entryByName(QString vaultId, QString name) = 0;
    virtual QCoro::Task<LinkedCredentialContext> loadContext() = 0;
};

struct VaultFacts {
    bool isActive = false;
    bool isDeleted = false;
    bool isOwnUserVault = false;
    bool isShared = false;
};

// The reads of one cloud data source for one caller's operation. The user, settings and vaults
// are loaded once, on first use, and shared by every later (and concurrent) caller.
class CloudLinkedCredentialSource {
public:
    // Without reads (no data source) entries are never found and the context is empty.
    explicit CloudLinkedCredentialSource(std::shared_ptr<LinkedCredentialReads> reads);

    QCoro::Task<std::optional<DecryptedEntry>> entry(QString vaultId, QString entryId);
    QCoro::Task<std::optional<DecryptedEntry>> rootEntry(QString vaultId);
    QCoro::Task<std::optional<DecryptedEntry>> entryByName(QString vaultId, QString name);
    QCoro::Task<std::optional<VaultFacts>> vault(QString vaultId);
    QCoro::Task<std::optional<QString>> allowedUserVaultId();

private:
    QCoro::Task<void> ensureContext();

    std::shared_ptr<LinkedCredentialReads> reads_;
    std::optional<LinkedCredentialContext> context_;
    std::optional<QFuture<void>> pending_;
};

// How a one-time password is computed and where its secret is held. The secret is not decrypted.
struct OtpSettings {
    std::optional<QString> account;
    QString algorithm;
    QString digits;
    DecryptedEntry holder;
    std::optional<QString> issuer;
    qint64 period = 30;
    QString safeKey;
};

class LinkedCredentialResolver {
public:
    LinkedCredentialResolver() = delete;

    static constexpr int kMaxDepth = 25;

    // `entries` are decrypted entries the caller already holds (any vault); they are searched
    // before anything is fetched. `vaultId` stands in for an entry without a parent vault id.
    static QCoro::Task<std::optional<DecryptedEntry>> resolveCredential(DecryptedEntry entry,
                                                                        QList<DecryptedEntry> entries,
                                                                        CloudLinkedCredentialSource* source,
                                                                        std::optional<QString> vaultId);
    static QCoro::Task<std::optional<OtpSettings>> resolveOtp(DecryptedEntry entry, QList<DecryptedEntry> entries,
                                                              CloudLinkedCredentialSource* source,
                                                              std::optional<QString> vaultId);
    static bool hasLinkedCredential(const DecryptedEntry& entry);
};

} // namespace strovane::biz
