#pragma once

// Replacement of the "$WORD$" variables in an entry's texts by values taken from the entry, its
// parent folder, a linked contact and its vault.

#include "model/business/decrypted_entry.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace strovane::biz {

// What the resolver reads of an entry beyond its own decrypted data: its place in its vault.
// Every pointer it hands out stays valid while the resolution that asked for it runs.
class ResolvableEntry {
public:
    virtual ~ResolvableEntry() = default;
    // The entry's own private decrypted copy; its connection and metadata give the values.
    virtual const DecryptedEntry& decrypted() const = 0;
    // The entry of the vault whose id is the metadata's parent id, or null.
    virtual const ResolvableEntry* parent() const = 0;
    // The entry of the vault with this id; null for an empty id or when none has it.
    virtual const ResolvableEntry* entryById(const QString& id) const = 0;
    // The name of the entry's vault, or none.
    virtual std::optional<QString> vaultName() const = 0;
    // The name of the entry's resolved metadata, once that has been set.
    virtual std::optional<QString> resolvedName() const = 0;
};

// The supported variables, in their fixed order; each is its name in capitals between two "$".
enum class SupportedVariables {
    Host,
    Domain,
    Port,
    HostWithPort,
    ParentHost,
    ParentName,
    Name,
    AlternateHost,
    HostWithoutDomain,
    RepositoryName,
    CredentialEmail,
    CredentialUpn,
    ContactUsername,
    ContactDomain,
    VpnUsername,
    VpnDomain,
    CustomField1,
    CustomField2,
    CustomField3,
    CustomField4,
    CustomField5
};

class EntryResolver {
public:
    // One resolution makes at most this many replacement passes, nested values included; the
    // variables still present afterwards stay as written (a name that names itself, say).
    static constexpr int kMaxPasses = 5;
    // A replacement that would make a text longer than this (in UTF-16 units) is not made, and the
    // text keeps its remaining variables as written: a shared entry whose values refer to each
    // other must not make one resolution allocate without bound.
    static constexpr qsizetype kMaxResolvedLength = qsizetype(1) << 20;

    // The 21 variable texts, in member order.
    static const QStringList& supportedVariableSet();
    // The variable texts that need the entry's parent ("$PARENT_HOST$", "$PARENT_NAME$").
    static const QStringList& parentVariables();
    static QString variableText(SupportedVariables v);

    // The text with its supported variables replaced for `entry`; the text itself when it holds
    // none. The pass budget is counted for this call alone, so resolutions may run in parallel.
    static QString resolveAllVariables(const ResolvableEntry& entry, const QString& text);

    // Whether the text contains one of the supported variable texts.
    static bool containsYelgoVariable(QStringView text);
    // Every "$word$" of the text (word characters between two "$"), in order, duplicates and
    // unsupported words included.
    static QStringList extractYelgoVariables(QStringView text);

    // The rules per connection type; a missing connection, sub-model or value reads as empty
    // (port: 0).
    static QString resolveHost(const cm::Connection* connection);
    static QString resolveDomain(const cm::Connection* connection);
    static qint64 resolvePort(const cm::Connection* connection);
    static QString resolveHostWithPort(const cm::Connection* connection);
    static QString resolveHostWithoutDomain(const cm::Connection* connection);

    // True for texts of 2 to 4 dot-separated parts whose last part is a number from 0 to 255 or
    // empty (a partly typed address), the part before it not empty.
    static bool isValidIP(QStringView text);
    // The port of an RDP address: 3389 when it gives none or none that parses.
    static qint64 extractPort(const std::optional<QString>& url);
    static qint64 extractPortRegex(QStringView url);
    // The part of the connection's Url before its first ":" (empty without one).
    static QString extractHostOrSchemeFromUrl(const cm::Connection& connection);
};

} // namespace strovane::biz
