#pragma once

// The records the entry screens hand to their sub-screens, and small view models of single items.
// Entries and resolved entries are the objects the screens share, so they compare by identity;
// their text forms name an entry by id only, never its decrypted data.

#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry_role.h"
#include "model/business/generated/group.h"
#include "model/business/generated/user.h"
#include "model/business/generated/vault.h"
#include "model/connection/generated/password_list_item.h"
#include "model/resolve/entry_resolver.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace strovane::biz {

// A callback a screen hands to a sub-screen; two arguments are equal when they carry the same one.
template <class... Args> using ScreenCallback = std::shared_ptr<const std::function<void(Args...)>>;

// What the attachments sub-screen of an entry needs.
struct AttachmentArguments {
    std::optional<QList<DecryptedAttachment>> attachments;
    std::optional<bool> canManageAttachments;
    std::optional<bool> canViewSensitive;
    // Told the new number of attachments.
    ScreenCallback<int> onUpdateAttachmentCount;
    ScreenCallback<const QList<DecryptedAttachment>&> onAttachmentsChanged;

    friend bool operator==(const AttachmentArguments&, const AttachmentArguments&) = default;
    QString toString() const;
};

namespace dashboard {
// What the attachments sub-screen of a vault dashboard needs.
struct AttachmentArguments {
    std::optional<bool> canViewAttachments;
    std::optional<bool> canManageAttachments;
    ScreenCallback<int> onUpdateAttachmentCount;

    friend bool operator==(const AttachmentArguments&, const AttachmentArguments&) = default;
    QString toString() const;
};
size_t qHash(const AttachmentArguments& arguments, size_t seed = 0);
} // namespace dashboard

// How a documentation page opens: for reading, in the editor, or in the editor on a new page.
enum class DocumentationPageIntent { view, edit, add };
QString documentationPageIntentName(DocumentationPageIntent intent);

struct DocumentationArguments {
    std::optional<QString> handbookId;
    // Carried along, but not part of what the arguments are: equality and hash ignore it.
    std::shared_ptr<const DecryptedHandbookPage> handbook;
    std::optional<bool> canManageDocumentation;
    std::optional<DocumentationPageIntent> intent;
    std::optional<QString> entryId;
    std::optional<QString> vaultId;

    friend bool operator==(const DocumentationArguments& a, const DocumentationArguments& b);
    QString toString() const;
};
size_t qHash(const DocumentationArguments& arguments, size_t seed = 0);

// What the entry screens open an entry with.
struct EntryArguments {
    std::shared_ptr<DecryptedEntry> entry;
    std::shared_ptr<const ResolvableEntry> resolvedEntry;
    std::optional<Vault> currentVault;
    std::optional<QList<std::shared_ptr<DecryptedEntry>>> entries;
    std::optional<AttachmentArguments> attachmentArguments;

    // Every field set in `other` replaces this record's.
    EntryArguments merge(const std::optional<EntryArguments>& other) const;

    friend bool operator==(const EntryArguments&, const EntryArguments&) = default;
    QString toString() const;
};

// The parameters of an entry's one-time password as the search results show them.
struct OneTimePassword {
    QString secretKey;
    QString accountName;
    QString algorithm;  // "SHA1", "SHA256" or "SHA512"
    QString digits;     // "6", or "8" for eight-digit codes
    qint64 period = 30; // seconds
    QString applicationName;

    // None without a secret key; the algorithm defaults to "SHA1" and the period to 30 seconds.
    static std::optional<OneTimePassword> create(const std::optional<QString>& secretKey, const QString& accountName,
                                                 const std::optional<QString>& algorithm, bool eightDigits,
                                                 std::optional<qint64> period, const QString& applicationName);
    friend bool operator==(const OneTimePassword&, const OneTimePassword&) = default;
};

// One row of an entry's credential group (a text row, a password row, a row that opens the linked
// entry); the mobile entry screens define the kinds of row and how each shows.
class CredentialGroupTile {
public:
    virtual ~CredentialGroupTile() = default;
};

// The rows of an entry's credential group on the mobile entry screens, in the order they show.
struct CredentialGroupData {
    QList<std::shared_ptr<const CredentialGroupTile>> tiles;

    bool isEmpty() const { return tiles.isEmpty(); }
};

// A user or a group who holds, or may be given, a role on an entry.
using EntrySecurityMember = std::variant<Group, User>;

// One role of an entry's security screen: who may be added, who holds it, and the role.
struct EntrySecurityRoleModel {
    QList<EntrySecurityMember> available;
    QList<EntrySecurityMember> selected;
    EntryRole role;

    friend bool operator==(const EntrySecurityRoleModel&, const EntrySecurityRoleModel&) = default;
};

// One item of a password list as its screens show it; the password once revealed.
struct PasswordListItemVm {
    cm::PasswordListItem item;
    std::optional<QString> safePassword;
};

} // namespace strovane::biz
