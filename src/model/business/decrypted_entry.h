#pragma once

// The decrypted entry every screen works with, for both back ends, with its state record, its
// attachment records and the small helpers that travel with it.

#include "model/business/generated/all_records.h"
#include "model/connection/generated/attachment_item.h"
#include "model/connection/generated/connection.h"
#include "model/connection/generated/connection_handbook_page.h"
#include "model/connection/generated/enums/connection_type.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMap>

#include <functional>
#include <memory>
#include <optional>

namespace strovane::biz {

// An attachment with its decrypted item and its password key.
struct DecryptedAttachment : Attachment {
    std::optional<cm::AttachmentItem> item;
    std::optional<QString> passwordKey;

    // The decrypted items compare by what they hold.
    friend bool operator==(const DecryptedAttachment& a, const DecryptedAttachment& b);
};

// A documentation page with its decrypted content.
struct DecryptedHandbookPage : HandbookPage {
    std::optional<cm::ConnectionHandbookPage> page;
};

// Health flags of an entry, one bit each (positions 0..7).
enum class UnhealthyFlags {
    None,
    Corrupt,
    VaultVersionMismatch,
    ConnectionTypeNotSet,
    WrongEntryType,
    ParentNotFound,
    PasswordOrSensitiveKeyNotSet,
    PasswordOrSensitiveKeyInvalid
};
struct UnhealthyFlagsHelper {
    static qint64 getIntByEnum(UnhealthyFlags flag);
};

struct PermissionModel {
    // {"viewVault": true}: the permission of a user who may only view a vault.
    static QJsonObject restrictedVaultPermissions();
    // Whether `permission` (a user's vault role written to JSON) is view-only. "roleId" is removed
    // from the map, as callers expect.
    static bool isRestricted(QJsonObject* permission);
};

// The entry kinds that this client can add and edit on a Zorv server.
struct ZorvSupportedEntryTypes {
    static bool isSupportedForEdit(std::optional<cm::ConnectionType> type, const std::optional<QString>& subType);
};

// What the server-support check needs from the server side: the cached "add and edit" version flag
// and the server's version gate. Supplied by the server shell; absent until it exists.
class ZorvAddEditSupport {
public:
    virtual ~ZorvAddEditSupport() = default;
    virtual bool isVersionSupportedForAddEdit() const = 0;
    virtual void setIsVersionSupportedForAddEdit() = 0;
    // Completes (through `done`) with whether the server is recent enough to add and edit entries.
    virtual void isServerAtLeastAddEdit(std::function<void(bool)> done) = 0;
};

class DecryptedEntry;

// Whether the client shows and handles an entry's type itself. Supplied by the entries helpers;
// the check may settle an unset credential type on the entry, hence the mutable entry.
class EntrySupport {
public:
    virtual ~EntrySupport() = default;
    virtual bool isEntrySupported(DecryptedEntry& entry) const = 0;
};

class DecryptedEntry : public Entry {
public:
    DecryptedEntry() = default;

    std::optional<cm::Connection> connection;
    std::optional<QString> connectionTypeLabelKey;
    std::optional<QString> parentVaultId;
    std::optional<QString> parentVaultName;
    std::optional<QList<DecryptedAttachment>> attachements;
    // The entry's own version; written under "version" in place of the base record's text.
    std::optional<qint64> version;
    bool isDeleted = false;
    bool isVirtualFolder = false;
    std::optional<QString> originalID;
    qint64 unhealthyFlags = 0;
    std::shared_ptr<EntryState> resolvedState;
    bool isFavoriteEntry = false;
    bool isShortcutZorv = false;
    bool isSensitivePromptViewed = false;
    bool isPasswordPromptViewed = false;
    bool isFromTemplate = false;
    bool hasResolvablePassword = false;
    std::optional<bool> resolvedCanViewPassword;
    std::optional<bool> resolvedCanViewSensitive;

    // A copy whose connection, metadata and audit are fresh objects; the client-side results
    // (template origin, resolvable password, precomputed rights) start over.
    DecryptedEntry clone() const;

    std::optional<cm::ConnectionType> connectionType() const;
    // The data-entry kind (code of DataEntryConnectionType) of the first type info of a data entry.
    std::optional<qint64> dataEntrySubType() const;

    bool isFolder() const;
    bool isRoot() const;
    bool isEntry() const { return !isFolder() && !isRoot(); }
    bool isSession() const;
    bool isPamEntry() const;
    bool isWebLegacy() const;
    bool isCustomOtherDataEntry() const;
    bool isSecureNote() const;
    bool isWIFI() const;
    bool isDriverLicense() const;
    bool isSocialSecurityNumber() const;
    bool isPassport() const;
    bool isCreditCard() const;
    bool isUsernamePasswordOrPasswordList() const;
    bool isRestrictedEntry() const;
    // Sessions and entries of types the client does not handle are opened by the external
    // remote-connection manager or Skiplane instead.
    bool shouldOpenWithYelgoOrSkiplane(const EntrySupport& support);

    // Expiry against the given instant (microseconds since the epoch, UTC), and against now.
    bool isExpiredAt(qint64 nowUtcMicroseconds) const;
    bool isExpiringAt(qint64 nowUtcMicroseconds) const;
    std::optional<QDateTime> expiringDate() const;
    std::optional<QString> expirationStatusAt(qint64 nowUtcMicroseconds) const;
    bool isExpired() const;
    bool isExpiring() const;
    std::optional<QString> expirationStatus() const;

    bool isOpenedByMe(const std::optional<QString>& userId) const;
    bool isLockedByMe(const std::optional<QString>& userId) const;

    // Whether this client can add and edit the entry on its Zorv server. `support` may be null
    // while the server shell does not provide it; the entry then counts as not editable.
    void isSupportedZorv(ZorvAddEditSupport* support, std::function<void(bool)> done) const;

    void appendVersionMember(QByteArray& out) const override;

private:
    std::optional<QString> credentialTypeName() const;
    std::optional<QDateTime> expiryDate() const;
};

// A connection (or metadata) with every non-null value of `other` laid over it; nested objects
// merge key by key, lists are replaced whole.
cm::Connection mergedWithNonNullFrom(const cm::Connection& self, const cm::Connection& other);
EntryMetaData mergedWithNonNullFrom(const EntryMetaData& self, const EntryMetaData& other);
QJsonObject deepPreferAWithBNonNull(const QJsonObject& a, const QJsonObject& b);

// A batch of cloud entries for the bulk decryption, with the key and, where the platform wants
// one, the token that lets a worker thread use the platform's services.
struct DecryptionTask {
    QList<Entry> items;
    QByteArray key;
    std::optional<quint64> platformToken;
};

// One recently used entry of the signed-in user, as the user service builds it.
struct RecentEntry {
    std::optional<QString> vaultId;
    std::shared_ptr<DecryptedEntry> entry;
    std::optional<QDateTime> date;
};

// The smallest form of a cloud entry that the cross-vault search needs.
struct LightEntry {
    QString id;
    QString data;
    std::optional<QString> name;

    // Decrypts each entry's data with the data-source key and keeps the JSON objects that have at
    // least one member, by entry id. Entries that do not decrypt are left out. Safe on worker threads.
    static QMap<QString, QJsonObject> batchDecryptToJsonSync(const QList<LightEntry>& entries, const QByteArray& key);
};

} // namespace strovane::biz
