#pragma once

#include "model/business/decrypted_entry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace strovane {

struct CreditCardResult {
    std::optional<QString> password;
    std::optional<QString> nip;
    friend bool operator==(const CreditCardResult&, const CreditCardResult&) = default;
};

struct EmailAccountPasswordResult {
    std::optional<QString> pop3Password;
    std::optional<QString> imapPassword;
    std::optional<QString> smtpPassword;
    friend bool operator==(const EmailAccountPasswordResult&, const EmailAccountPasswordResult&) = default;
};

// The items of a password-list credential, as JSON texts of the PasswordListItem records.
struct PasswordListItems {
    QStringList items;
    friend bool operator==(const PasswordListItems&, const PasswordListItems&) = default;
};

// What getPasswordByEntry finds: nothing, a protected text, a card, an e-mail account or a list.
using PasswordValue =
    std::variant<std::monostate, QString, CreditCardResult, EmailAccountPasswordResult, PasswordListItems>;

using Entries = QList<biz::DecryptedEntry>;
// Connection id -> position in the entry list.
using ConnectionIndex = QHash<QString, qsizetype>;

// Where an entry's user name and password come from: its own fields, a linked credential entry,
// or a credential inherited from its folders. Entries are read, never changed.
class EntriesUtils {
public:
    EntriesUtils() = delete;

    static constexpr const char* inheritedLink = "1310CF82-6FAB-4B7A-9EEA-3E2E451CA2CF";
    static constexpr const char* noCredentialLink = "B87B29D9-9239-4D7B-86D8-9B53DCD3BA9F";
    static constexpr int maxInheritanceDepth = 24;

    static std::optional<biz::DecryptedEntry> getLinkedCredential(const biz::DecryptedEntry& entry,
                                                                  const Entries* entries,
                                                                  const ConnectionIndex* byConnectionId = nullptr);
    static std::optional<QString> getUsernameByEntry(const biz::DecryptedEntry& entry, const Entries* entries,
                                                     const ConnectionIndex* byConnectionId = nullptr);
    static PasswordValue getPasswordByEntry(const biz::DecryptedEntry& entry, const Entries* entries,
                                            const ConnectionIndex* byConnectionId = nullptr);
    // The entry that really holds the credential, following links to their end. A chain that loops
    // back is cut by a visited set and resolves to nothing: the entry itself is returned.
    static biz::DecryptedEntry getInheritedOrLinkedEntry(const biz::DecryptedEntry& entry, const Entries* entries,
                                                         const ConnectionIndex* byConnectionId = nullptr);
    // The first ancestor (nearest first) that supplies a credential, or nothing.
    static std::optional<biz::DecryptedEntry> getEntryByCredentialSource(const Entries& ancestors);
    static bool hasValidPassword(const PasswordValue& value);
    static std::optional<biz::DecryptedEntry>
    getRecursiveInheritedCredentialEntry(const std::optional<biz::DecryptedEntry>& entry, const Entries& entries,
                                         int depth = 0);

    // Hierarchy.
    static bool isChild(const biz::DecryptedEntry& parent, const biz::DecryptedEntry& entry);
    // Nearest parent first, the vault's root last.
    static Entries getAncestors(const biz::DecryptedEntry& entry, const Entries& entries);
    static ConnectionIndex indexByConnectionId(const Entries* entries);

    // Server folders by path: whether `entry` lies directly under `parent` (a folder's `Group` is its own full
    // path; the root holds the top level).
    static bool isChildFromGroup(const biz::DecryptedEntry* parent, const biz::DecryptedEntry* entry);
    // The first entry of the list that holds `entry` by path, or nothing (an empty `Group` has no parent).
    static std::optional<qsizetype> getParentFromGroup(const biz::DecryptedEntry* entry, const Entries& entries);
    // getParentFromGroup of every entry of the list at once, found through an index by path instead of a scan
    // per entry; same answers, by position.
    static QList<std::optional<qsizetype>> getParentsFromGroup(const Entries& entries);

private:
    static std::optional<QString> ownUsername(const biz::DecryptedEntry& entry);
    static PasswordValue ownPassword(const biz::DecryptedEntry& entry);
};

} // namespace strovane
