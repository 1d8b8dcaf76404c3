#include "services/general/entries/entries_utils.h"

#include "model/connection/generated/all_records.h"

#include <QSet>

#include <algorithm>

namespace strovane {

using biz::DecryptedEntry;
using cm::ConnectionType;

namespace {

const QString kZeroId = QStringLiteral("00000000-0000-0000-0000-000000000000");

std::optional<qint64> metadataType(const DecryptedEntry& e) {
    return e.metadata ? e.metadata->connectionType : std::nullopt;
}

std::optional<QString> parentIdOf(const DecryptedEntry& e) {
    return e.metadata ? e.metadata->parentId : std::nullopt;
}

std::optional<QString> connectionId(const DecryptedEntry& e) {
    return e.connection ? e.connection->id() : std::nullopt;
}

std::optional<QString> connectionLink(const DecryptedEntry& e) {
    if (!e.connection)
        return std::nullopt;
    const std::optional<QString> link = e.connection->credentialConnectionID();
    if (!link || link->isEmpty())
        return std::nullopt;
    return link;
}

// The entry under `link`: through the index when given, else the first entry with that connection id.
std::optional<DecryptedEntry> lookUp(const QString& link, const Entries* entries, const ConnectionIndex* index) {
    if (!entries)
        return std::nullopt;
    if (index) {
        const auto it = index->constFind(link);
        if (it == index->constEnd() || *it < 0 || *it >= entries->size())
            return std::nullopt;
        return entries->at(*it);
    }
    for (const DecryptedEntry& e : *entries) {
        if (connectionId(e) == link)
            return e;
    }
    return std::nullopt;
}

template <typename Payload, typename Field> std::optional<QString> read(const Payload* payload, Field field) {
    if (!payload)
        return std::nullopt;
    return (payload->*field)();
}

PasswordValue text(const std::optional<QString>& v) {
    if (!v)
        return std::monostate{};
    return *v;
}

} // namespace

std::optional<DecryptedEntry> EntriesUtils::getLinkedCredential(const DecryptedEntry& entry, const Entries* entries,
                                                                const ConnectionIndex* byConnectionId) {
    if (!entry.connection)
        return std::nullopt;
    std::optional<QString> link;
    if (metadataType(entry) == 32) {
        const cm::DataEntryConnection* data = entry.connection->dataEntry();
        link = data ? data->credentialConnectionID() : std::nullopt;
    } else {
        link = entry.connection->credentialConnectionID();
    }
    if (!link || link->isEmpty())
        return std::nullopt;
    return lookUp(*link, entries, byConnectionId);
}

std::optional<QString> EntriesUtils::ownUsername(const DecryptedEntry& entry) {
    const cm::Connection* c = entry.connection ? &*entry.connection : nullptr;
    if (!c)
        return std::nullopt;
    if (entry.isFolder() || entry.isRoot()) {
        if (const auto v = read(c->groupDetails(), &cm::GroupConnection::userName))
            return v;
        return read(c->root(), &cm::RootConnection::userName);
    }
    const std::optional<ConnectionType> type = c->connectionType();
    if (!type)
        return std::nullopt;
    switch (*type) {
    case ConnectionType::VNC:
    case ConnectionType::AppleRemoteDesktop:
        return read(c->vnc(), &cm::VNCConnection::msUser);
    case ConnectionType::Telnet:
    case ConnectionType::SSHTunnel:
    case ConnectionType::SSHShell:
    case ConnectionType::PortForward:
        return read(c->terminal(), &cm::TerminalConnection::username);
    case ConnectionType::Sftp:
    case ConnectionType::FtpNative:
        return read(c->ftp(), &cm::FtpConnection::userName);
    case ConnectionType::Scp:
        return read(c->scp(), &cm::ScpConnection::userName);
    case ConnectionType::RDPConfigured:
        return read(c->rdp(), &cm::RDPConnection::userName);
    case ConnectionType::Host:
        return read(c->hostDetails(), &cm::HostConnection::userName);
    case ConnectionType::CommandLine:
        return read(c->cmd(), &cm::CmdConnection::userName);
    case ConnectionType::VPN:
        return read(c->vpn(), &cm::VPNConnection::userName);
    case ConnectionType::ProxyTunnel:
        return read(c->proxyTunnel(), &cm::ProxyTunnelConnection::username);
    case ConnectionType::SMB:
        return read(c->smb(), &cm::SMBConnection::userName);
    case ConnectionType::VMWare:
        return read(c->vmWare(), &cm::VMWareConnection::userName);
    case ConnectionType::WebDav:
        return read(c->webDav(), &cm::WebDavConnection::userName);
    case ConnectionType::PowerShellRemoteConsole:
        return read(c->powerShell(), &cm::PowerShellConnection::userName);
    case ConnectionType::Putty:
        return read(c->putty(), &cm::PuttyConnection::loginName);
    case ConnectionType::ADConsole:
        return read(c->activeDirectoryConsole(), &cm::ActiveDirectoryConsoleConnection::userName);
    case ConnectionType::HyperV:
        return read(c->hyperV(), &cm::HyperVConnection::userName);
    case ConnectionType::WindowsAdminCenter:
        return read(c->windowsAdminCenter(), &cm::WindowsAdminCenterConnection::userName);
    case ConnectionType::IDrac:
        return read(c->iDrac(), &cm::IDracConnection::userName);
    case ConnectionType::Ilo:
        return read(c->ilo(), &cm::ILOConnection::userName);
    case ConnectionType::Group:
        return read(c->groupDetails(), &cm::GroupConnection::userName);
    case ConnectionType::Contact:
        return read(c->metaInformation(), &cm::ConnectionMetaInformation::contactUsername);
    case ConnectionType::WebBrowser:
        return read(c->web(), &cm::WebConnection::userName);
    case ConnectionType::AddOn:
        return read(c->addOn(), &cm::AddOnConnection::userName);
    case ConnectionType::DataEntry: {
        const cm::DataEntryConnection* d = c->dataEntry();
        const cm::RecordList* infos = d ? d->connectionTypeInfos() : nullptr;
        if (!infos || infos->empty() || !(*infos)[0])
            return std::nullopt;
        const auto kind = infos->at<cm::DataEntryConnectionTypeInfo>(0)->dataEntryConnectionType();
        if (kind == cm::DataEntryConnectionType::Web)
            return d->webUserName();
        return std::nullopt;
    }
    case ConnectionType::Credential: {
        const cm::CredentialsConnection* cr = c->credentials();
        if (!cr)
            return std::nullopt;
        switch (cr->credentialType().value_or(cm::CredentialResolverConnectionType::Default)) {
        case cm::CredentialResolverConnectionType::PrivateKey:
            return cr->privateKeyOverrideUsername();
        case cm::CredentialResolverConnectionType::AzureServicePrincipal:
            return cr->clientID();
        default:
            return cr->userName();
        }
    }
    default:
        return std::nullopt;
    }
}

PasswordValue EntriesUtils::ownPassword(const DecryptedEntry& entry) {
    const cm::Connection* c = entry.connection ? &*entry.connection : nullptr;
    if (!c)
        return std::monostate{};
    if (entry.isFolder() || entry.isRoot()) {
        if (const auto v = read(c->groupDetails(), &cm::GroupConnection::safePassword))
            return *v;
        return text(read(c->root(), &cm::RootConnection::safePassword));
    }
    const std::optional<ConnectionType> type = c->connectionType();
    if (!type)
        return std::monostate{};
    switch (*type) {
    case ConnectionType::VNC:
        return text(read(c->vnc(), &cm::VNCConnection::safePassword));
    case ConnectionType::AppleRemoteDesktop:
        return text(read(c->vnc(), &cm::VNCConnection::msSafePassword));
    case ConnectionType::Telnet:
    case ConnectionType::SSHTunnel:
    case ConnectionType::SSHShell:
    case ConnectionType::PortForward:
        return text(read(c->terminal(), &cm::TerminalConnection::safePassword));
    case ConnectionType::TeamViewer:
        return text(read(c->teamViewer(), &cm::TeamViewerConnection::safePassword));
    case ConnectionType::Sftp:
    case ConnectionType::FtpNative:
        return text(read(c->ftp(), &cm::FtpConnection::safePassword));
    case ConnectionType::Scp:
        return text(read(c->scp(), &cm::ScpConnection::safePassword));
    case ConnectionType::RDPConfigured:
        return text(read(c->rdp(), &cm::RDPConnection::safePassword));
    case ConnectionType::Host:
        return text(read(c->hostDetails(), &cm::HostConnection::safePassword));
    case ConnectionType::CommandLine:
        return text(read(c->cmd(), &cm::CmdConnection::safePassword));
    case ConnectionType::VPN:
        return text(read(c->vpn(), &cm::VPNConnection::vpnSafePassword));
    case ConnectionType::ProxyTunnel:
        return text(read(c->proxyTunnel(), &cm::ProxyTunnelConnection::safePassword));
    case ConnectionType::SMB:
        return text(read(c->smb(), &cm::SMBConnection::safePassword));
    case ConnectionType::VMWare:
        return text(read(c->vmWare(), &cm::VMWareConnection::safePassword));
    case ConnectionType::WebDav:
        return text(read(c->webDav(), &cm::WebDavConnection::safePassword));
    case ConnectionType::PowerShellRemoteConsole:
        return text(read(c->powerShell(), &cm::PowerShellConnection::safePassword));
    case ConnectionType::Putty:
        return text(read(c->putty(), &cm::PuttyConnection::safePassword));
    case ConnectionType::ADConsole:
        return text(read(c->activeDirectoryConsole(), &cm::ActiveDirectoryConsoleConnection::safePassword));
    case ConnectionType::HyperV:
        return text(read(c->hyperV(), &cm::HyperVConnection::safePassword));
    case ConnectionType::WindowsAdminCenter:
        return text(read(c->windowsAdminCenter(), &cm::WindowsAdminCenterConnection::safePassword));
    case ConnectionType::IDrac:
        return text(read(c->iDrac(), &cm::IDracConnection::safePassword));
    case ConnectionType::Ilo:
        return text(read(c->ilo(), &cm::ILOConnection::safePassword));
    case ConnectionType::Group:
        return text(read(c->groupDetails(), &cm::GroupConnection::safePassword));
    case ConnectionType::Contact:
        return text(read(c->metaInformation(), &cm::ConnectionMetaInformation::safeContactPassword));
    case ConnectionType::WebBrowser:
        return text(read(c->web(), &cm::WebConnection::safePassword));
    case ConnectionType::AddOn:
        return text(read(c->addOn(), &cm::AddOnConnection::safePassword));
    case ConnectionType::DataEntry: {
        const cm::DataEntryConnection* d = c->dataEntry();
        const cm::RecordList* infos = d ? d->connectionTypeInfos() : nullptr;
        if (!infos || infos->empty() || !(*infos)[0])
            return std::monostate{};
        switch (infos->at<cm::DataEntryConnectionTypeInfo>(0)->dataEntryConnectionType().value_or(
            cm::DataEntryConnectionType::Default)) {
        case cm::DataEntryConnectionType::EmailAccount:
            return EmailAccountPasswordResult{d->emailPOP3EncryptedPassword(), d->emailIMAPEncryptedPassword(),
                                              d->emailSMTPEncryptedPassword()};
        case cm::DataEntryConnectionType::CreditCard:
            return CreditCardResult{d->safeCreditCardPassword(), d->safeCreditCardPin()};
        case cm::DataEntryConnectionType::Wifi:
            return text(d->safeWifiBaseStationPassword());
        case cm::DataEntryConnectionType::Web:
            return text(d->safeWebPassword());
        default:
            return std::monostate{};
        }
    }
    case ConnectionType::Credential: {
        const cm::CredentialsConnection* cr = c->credentials();
        if (!cr)
            return std::monostate{};
        switch (cr->credentialType().value_or(cm::CredentialResolverConnectionType::Default)) {
        case cm::CredentialResolverConnectionType::PrivateKey:
            return text(cr->safePrivateKeyOverridePassword());
        case cm::CredentialResolverConnectionType::AzureServicePrincipal:
            return text(cr->safeClientSecret());
        case cm::CredentialResolverConnectionType::PasswordList: {
            const cm::RecordList* list = cr->passwordList();
            if (!list)
                return std::monostate{};
            PasswordListItems items;
            for (const cm::RecordPtr& item : *list)
                items.items.append(item ? QString::fromUtf8(item->toJsonText()) : QString());
            return items;
        }
        case cm::CredentialResolverConnectionType::ApiKey:
            return text(cr->safeAPIKey());
        case cm::CredentialResolverConnectionType::OTP:
            return std::monostate{};
        default:
            return text(cr->safePassword());
        }
    }
    default:
        return std::monostate{};
    }
}

std::optional<QString> EntriesUtils::getUsernameByEntry(const DecryptedEntry& entry, const Entries* entries,
                                                        const ConnectionIndex* byConnectionId) {
    if (const auto linked = getLinkedCredential(entry, entries, byConnectionId)) {
        const cm::CredentialsConnection* cr = linked->connection ? linked->connection->credentials() : nullptr;
        return cr ? cr->userName() : std::nullopt;
    }
    if (metadataType(entry) == 42)
        return std::nullopt;
    return ownUsername(entry);
}

PasswordValue EntriesUtils::getPasswordByEntry(const DecryptedEntry& entry, const Entries* entries,
                                               const ConnectionIndex* byConnectionId) {
    if (const auto linked = getLinkedCredential(entry, entries, byConnectionId)) {
        const cm::CredentialsConnection* cr = linked->connection ? linked->connection->credentials() : nullptr;
        return text(cr ? cr->safePassword() : std::nullopt);
    }
    if (metadataType(entry) == 42)
        return std::monostate{};
    return ownPassword(entry);
}

bool EntriesUtils::hasValidPassword(const PasswordValue& value) {
    auto filled = [](const std::optional<QString>& s) {
        return s && !s->isEmpty();
    };
    if (const QString* s = std::get_if<QString>(&value))
        return !s->isEmpty();
    if (const auto* mail = std::get_if<EmailAccountPasswordResult>(&value))
        return filled(mail->pop3Password) || filled(mail->imapPassword) || filled(mail->smtpPassword);
    if (const auto* card = std::get_if<CreditCardResult>(&value))
        return filled(card->nip) || filled(card->password);
    return false;
}

std::optional<DecryptedEntry> EntriesUtils::getEntryByCredentialSource(const Entries& ancestors) {
    for (const DecryptedEntry& a : ancestors) {
        if (metadataType(a) == 42)
            continue;
        if (connectionLink(a) || hasValidPassword(getPasswordByEntry(a, &ancestors)))
            return a;
    }
    return std::nullopt;
}

DecryptedEntry EntriesUtils::getInheritedOrLinkedEntry(const DecryptedEntry& entry, const Entries* entries,
                                                       const ConnectionIndex* byConnectionId) {
    QSet<QString> visited;
    DecryptedEntry current = entry;
    while (true) {
        if (!entries || entries->isEmpty())
            return current;
        const std::optional<QString> link = connectionLink(current);
        if (!link)
            return current;
        std::optional<DecryptedEntry> target = lookUp(*link, entries, byConnectionId);
        if (!target) {
            if (*link != QLatin1String(inheritedLink))
                return current;
            target = getEntryByCredentialSource(getAncestors(current, *entries));
            if (!target)
                return current;
        }
        // A chain that comes back to an entry already passed loops for ever: it resolves to
        // nothing, so the asking entry answers with its own fields.
        const QString key = connectionId(current).value_or(current.id.value_or(QString()));
        visited.insert(key);
        const QString targetKey = connectionId(*target).value_or(target->id.value_or(QString()));
        if (visited.contains(targetKey))
            return entry;
        current = *target;
    }
}

std::optional<DecryptedEntry>
EntriesUtils::getRecursiveInheritedCredentialEntry(const std::optional<DecryptedEntry>& entry, const Entries& entries,
                                                   int depth) {
    if (!entry || depth >= maxInheritanceDepth)
        return std::nullopt;
    const Entries ancestors = getAncestors(*entry, entries);
    for (const DecryptedEntry& a : ancestors) {
        const std::optional<QString> link = connectionLink(a);
        if (link && isChild(a, *entry)) {
            if (*link == QLatin1String(inheritedLink))
                return getRecursiveInheritedCredentialEntry(a, ancestors, depth + 1);
            return a;
        }
        if (link)
            continue;
        if (a.isRoot())
            return a;
        const cm::GroupConnection* g = a.connection ? a.connection->groupDetails() : nullptr;
        if (g && (g->userName() || g->domain() || g->safePassword()))
            return a;
    }
    return std::nullopt;
}

bool EntriesUtils::isChild(const DecryptedEntry& parent, const DecryptedEntry& entry) {
    if (connectionId(entry) == connectionId(parent))
        return false;
    const std::optional<QString> parentId = parentIdOf(entry);
    if (parent.connection && parent.connection->connectionType() == ConnectionType::Root)
        return !parentId || *parentId == kZeroId || parentId == parent.id;
    if (!entry.isShortcutZorv)
        return parentId && parentId == parent.id;
    if (!parentId || parentId != parent.id)
        return false;
    const QString groups = entry.connection ? entry.connection->group().value_or(QString()) : QString();
    const QString parentGroup = parent.connection ? parent.connection->group().value_or(QString()) : QString();
    return groups.split(u';').contains(parentGroup);
}

Entries EntriesUtils::getAncestors(const DecryptedEntry& entry, const Entries& entries) {
    Entries result;
    QSet<QString> added;
    const DecryptedEntry* current = &entry;
    while (parentIdOf(*current)) {
        const DecryptedEntry* parent = nullptr;
        for (const DecryptedEntry& candidate : entries) {
            if (isChild(candidate, *current)) {
                parent = &candidate;
                break;
            }
        }
        if (!parent)
            break;
        const QString key = parent->id.value_or(QString());
        if (added.contains(key))
            break;
        added.insert(key);
        result.append(*parent);
        current = parent;
    }
    for (const DecryptedEntry& e : entries) {
        if (e.connection && e.connection->connectionType() == ConnectionType::Root) {
            result.append(e);
            break;
        }
    }
    return result;
}

ConnectionIndex EntriesUtils::indexByConnectionId(const Entries* entries) {
    ConnectionIndex index;
    if (!entries)
        return index;
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const std::optional<QString> id = connectionId(entries->at(i));
        if (id && !index.contains(*id))
            index.insert(*id, i);
    }
    return index;
}

namespace {

bool isGroupType(const DecryptedEntry& e) {
    return e.connection && e.connection->connectionType() == ConnectionType::Group;
}

QString groupOf(const DecryptedEntry& e) {
    return e.connection ? e.connection->group().value_or(QString()) : QString();
}

QString nameOf(const DecryptedEntry& e) {
    return e.connection ? e.connection->name().value_or(QString()) : QString();
}

} // namespace

bool EntriesUtils::isChildFromGroup(const DecryptedEntry* parent, const DecryptedEntry* entry) {
    if (!parent || !entry)
        return false;
    if (connectionId(*parent) == connectionId(*entry))
        return false;
    if (!parent->connection)
        return false;
    const std::optional<ConnectionType> parentType = parent->connection->connectionType();
    const bool parentIsRoot = parentType == ConnectionType::Root;
    if (!parentIsRoot && parentType != ConnectionType::Group)
        return false;
    const bool entryIsFolder = isGroupType(*entry);
    const QString group = groupOf(*entry);
    const QString parentGroup = groupOf(*parent);
    if (entryIsFolder && !parentIsRoot && group == parentGroup)
        return false;
    if (entryIsFolder) {
        if (parentIsRoot)
            return group == nameOf(*entry);
        return group == parentGroup + QStringLiteral("\\") + nameOf(*entry);
    }
    if (parentIsRoot)
        return group.isEmpty();
    return group == parentGroup;
}

std::optional<qsizetype> EntriesUtils::getParentFromGroup(const DecryptedEntry* entry, const Entries& entries) {
    if (!entry || groupOf(*entry).isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (isChildFromGroup(&entries.at(i), entry))
            return i;
    }
    return std::nullopt;
}

QList<std::optional<qsizetype>> EntriesUtils::getParentsFromGroup(const Entries& entries) {
    // Every entry that can be a parent by path, under the path its children carry: a folder under its own
    // `Group`, the root under the empty text. Each candidate list keeps list order, so the first candidate that
    // passes the full test is the one a scan would find.
    QHash<QString, QList<qsizetype>> byPath;
    QList<qsizetype> roots;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DecryptedEntry& e = entries.at(i);
        if (!e.connection)
            continue;
        const std::optional<ConnectionType> type = e.connection->connectionType();
        if (type == ConnectionType::Group)
            byPath[groupOf(e)].append(i);
        else if (type == ConnectionType::Root)
            roots.append(i);
    }
    QList<std::optional<qsizetype>> parents(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const DecryptedEntry& e = entries.at(i);
        const QString group = groupOf(e);
        if (group.isEmpty())
            continue;
        // A folder sits under the folder whose path is its own less its name, or under the root at the top; any
        // other entry sits under the folder whose path equals its own.
        QList<qsizetype> candidates;
        if (isGroupType(e)) {
            const QString suffix = QStringLiteral("\\") + nameOf(e);
            if (group.endsWith(suffix))
                candidates += byPath.value(group.chopped(suffix.size()));
            if (group == nameOf(e))
                candidates += roots;
            std::sort(candidates.begin(), candidates.end());
        } else {
            candidates = byPath.value(group);
        }
        for (qsizetype c : candidates) {
            if (isChildFromGroup(&entries.at(c), &e)) {
                parents[i] = c;
                break;
            }
        }
    }
    return parents;
}

} // namespace strovane
