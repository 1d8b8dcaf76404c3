#include "model/resolve/entry_resolver.h"

#include "model/connection/generated/cmd_connection.h"
#include "model/connection/generated/connection_meta_information.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/data_entry_connection.h"
#include "model/connection/generated/ftp_connection.h"
#include "model/connection/generated/group_connection.h"
#include "model/connection/generated/host_connection.h"
#include "model/connection/generated/password_list_item.h"
#include "model/connection/generated/power_shell_connection.h"
#include "model/connection/generated/rdp_connection.h"
#include "model/connection/generated/scp_connection.h"
#include "model/connection/generated/team_viewer_connection.h"
#include "model/connection/generated/terminal_connection.h"
#include "model/connection/generated/vnc_connection.h"
#include "model/connection/generated/vpn_connection.h"
#include "model/resolve/model_helper.h"

#include <QRegularExpression>

#include <array>

namespace strovane::biz {

namespace {

using cm::ConnectionType;

constexpr std::array<const char*, 21> kVariableTexts = {"$HOST$",
                                                        "$DOMAIN$",
                                                        "$PORT$",
                                                        "$HOST_WITH_PORT$",
                                                        "$PARENT_HOST$",
                                                        "$PARENT_NAME$",
                                                        "$NAME$",
                                                        "$ALTERNATE_HOST$",
                                                        "$HOST_WITHOUT_DOMAIN$",
                                                        "$REPOSITORY_NAME$",
                                                        "$CREDENTIAL_EMAIL$",
                                                        "$CREDENTIAL_UPN$",
                                                        "$CONTACT_USERNAME$",
                                                        "$CONTACT_DOMAIN$",
                                                        "$VPN_USERNAME$",
                                                        "$VPN_DOMAIN$",
                                                        "$CUSTOM_FIELD1$",
                                                        "$CUSTOM_FIELD2$",
                                                        "$CUSTOM_FIELD3$",
                                                        "$CUSTOM_FIELD4$",
                                                        "$CUSTOM_FIELD5$"};

QString orEmpty(const std::optional<QString>& v) {
    return v ? *v : QString();
}

// A value that is absent or empty counts as missing where a rule falls back to another one.
std::optional<QString> present(std::optional<QString> v) {
    if (v && v->isEmpty())
        return std::nullopt;
    return v;
}

bool isWordChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// End (exclusive) of the "$word$" that starts at `i`, or -1 when none starts there.
qsizetype variableEnd(QStringView text, qsizetype i) {
    if (text[i] != u'$')
        return -1;
    qsizetype j = i + 1;
    while (j < text.size() && isWordChar(text[j]))
        ++j;
    if (j == i + 1 || j >= text.size() || text[j] != u'$')
        return -1;
    return j + 1;
}

std::optional<SupportedVariables> lookup(QStringView token) {
    for (size_t i = 0; i < kVariableTexts.size(); ++i)
        if (token == QLatin1String(kVariableTexts[i]))
            return static_cast<SupportedVariables>(i);
    return std::nullopt;
}

// Dart-style integer parse: surrounding blanks, an optional sign, decimal digits.
std::optional<qint64> parseInt(QStringView text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

bool isByte(QStringView part) {
    if (part.isEmpty() || part.size() > 3)
        return false;
    int v = 0;
    for (QChar c : part) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c.unicode() - u'0');
    }
    return v <= 255;
}

bool sourceModeIsNotSessionSpecific(const cm::Connection& c) {
    const auto mode = c.hostSourceMode();
    return mode && *mode != cm::HostSourceMode::SessionSpecific;
}

QString credentialHost(const cm::Connection& c) {
    if (sourceModeIsNotSessionSpecific(c))
        return {};
    const cm::CredentialsConnection* cred = c.credentials();
    if (!cred || cred->credentialType() != cm::CredentialResolverConnectionType::PasswordList || !cred->passwordList())
        return {};
    const cm::RecordList& items = *cred->passwordList();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto* item = items.at<cm::PasswordListItem>(i);
        if (item && present(item->host()))
            return *item->host();
    }
    return {};
}

QString rdpHost(const cm::Connection& c) {
    if (sourceModeIsNotSessionSpecific(c) || !c.url())
        return {};
    return EntryResolver::extractHostOrSchemeFromUrl(c);
}

template <class Sub> QString textOf(const Sub* sub, std::optional<QString> (Sub::*get)() const) {
    return sub ? orEmpty((sub->*get)()) : QString();
}

template <class Sub> qint64 portOf(const Sub* sub, std::optional<qint64> (Sub::*get)() const) {
    return sub ? (sub->*get)().value_or(0) : 0;
}

const cm::Connection* connectionOf(const ResolvableEntry& e) {
    const auto& c = e.decrypted().connection;
    return c ? &*c : nullptr;
}

const cm::ConnectionMetaInformation* metaOf(const ResolvableEntry& e) {
    const cm::Connection* c = connectionOf(e);
    return c ? c->metaInformation() : nullptr;
}

QString nameOf(const ResolvableEntry& e) {
    const auto& meta = e.decrypted().metadata;
    return meta ? orEmpty(meta->name) : QString();
}

// One call of the resolver: the pass budget belongs to it alone.
class Resolution {
public:
    QString pass(const ResolvableEntry& entry, const QString& text);

private:
    QString valueOf(const ResolvableEntry& entry, SupportedVariables v);
    QString contactValue(const ResolvableEntry& entry, bool domain);

    int m_passes = 1;
};

QString Resolution::pass(const ResolvableEntry& entry, const QString& text) {
    struct Match {
        qsizetype at;
        qsizetype length;
    };
    std::vector<Match> matches;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = variableEnd(text, i);
        if (end < 0)
            continue;
        matches.push_back({i, end - i});
        i = end - 1;
    }
    // A text without variables costs no pass.
    if (matches.empty() || m_passes > EntryResolver::kMaxPasses)
        return text;
    ++m_passes;
    QString work = text;
    for (const Match& m : matches) {
        const QStringView token = QStringView(text).mid(m.at, m.length);
        const std::optional<SupportedVariables> v = lookup(token);
        if (!v)
            continue; // an unsupported word is its own value
        QString value = valueOf(entry, *v);
        if (EntryResolver::containsYelgoVariable(value))
            value = pass(entry, value);
        const qsizetype at = work.indexOf(token);
        if (at < 0)
            continue;
        if (value.size() > m.length && work.size() - m.length + value.size() > EntryResolver::kMaxResolvedLength)
            break;
        work.replace(at, m.length, value);
    }
    return work;
}

QString Resolution::contactValue(const ResolvableEntry& entry, bool domain) {
    const cm::ConnectionMetaInformation* own = metaOf(entry);
    auto read = [domain](const cm::ConnectionMetaInformation* meta) -> std::optional<QString> {
        if (!meta)
            return std::nullopt;
        return present(domain ? meta->contactDomain() : meta->contactUsername());
    };
    std::optional<QString> value;
    if (own) {
        if (const std::optional<QString> link = present(own->contactLinkID()))
            if (const ResolvableEntry* contact = entry.entryById(*link))
                value = read(metaOf(*contact));
    }
    if (!value)
        value = read(own);
    return pass(entry, orEmpty(value));
}

QString Resolution::valueOf(const ResolvableEntry& entry, SupportedVariables v) {
    const cm::Connection* c = connectionOf(entry);
    const cm::ConnectionMetaInformation* meta = metaOf(entry);
    auto customField = [meta](std::optional<bool> (cm::ConnectionMetaInformation::*hidden)() const,
                              std::optional<QString> (cm::ConnectionMetaInformation::*value)() const) {
        // A hidden custom field is never substituted.
        if (!meta || (meta->*hidden)().value_or(false))
            return QString();
        return orEmpty((meta->*value)());
    };
    using M = cm::ConnectionMetaInformation;
    switch (v) {
    case SupportedVariables::Host:
        return EntryResolver::resolveHost(c);
    case SupportedVariables::Domain:
        return EntryResolver::resolveDomain(c);
    case SupportedVariables::Port: {
        const qint64 port = EntryResolver::resolvePort(c);
        return port == 0 ? QString() : QString::number(port);
    }
    case SupportedVariables::HostWithPort:
        return EntryResolver::resolveHostWithPort(c);
    case SupportedVariables::ParentHost: {
        const ResolvableEntry* parent = entry.parent();
        return parent ? pass(*parent, EntryResolver::resolveHost(connectionOf(*parent))) : QString();
    }
    case SupportedVariables::ParentName: {
        const ResolvableEntry* parent = entry.parent();
        if (!parent)
            return {};
        if (const std::optional<QString> resolved = parent->resolvedName())
            return *resolved;
        return pass(*parent, nameOf(*parent));
    }
    case SupportedVariables::Name:
        return pass(entry, nameOf(entry));
    case SupportedVariables::AlternateHost:
        return c ? orEmpty(c->alternateHosts()) : QString();
    case SupportedVariables::HostWithoutDomain:
        return EntryResolver::resolveHostWithoutDomain(c);
    case SupportedVariables::RepositoryName:
        return orEmpty(entry.vaultName());
    case SupportedVariables::CredentialEmail:
        return textOf(meta, &M::associatedEmail);
    case SupportedVariables::CredentialUpn:
        return textOf(meta, &M::upn);
    case SupportedVariables::ContactUsername:
        return contactValue(entry, false);
    case SupportedVariables::ContactDomain:
        return contactValue(entry, true);
    case SupportedVariables::VpnUsername:
        return textOf(c ? c->vpn() : nullptr, &cm::VPNConnection::userName);
    case SupportedVariables::VpnDomain:
        return textOf(c ? c->vpn() : nullptr, &cm::VPNConnection::domain);
    case SupportedVariables::CustomField1:
        return customField(&M::customField1Hidden, &M::customField1Value);
    case SupportedVariables::CustomField2:
        return customField(&M::customField2Hidden, &M::customField2Value);
    case SupportedVariables::CustomField3:
        return customField(&M::customField3Hidden, &M::customField3Value);
    case SupportedVariables::CustomField4:
        return customField(&M::customField4Hidden, &M::customField4Value);
    case SupportedVariables::CustomField5:
        return customField(&M::customField5Hidden, &M::customField5Value);
    }
    return {};
}

} // namespace

const QStringList& EntryResolver::supportedVariableSet() {
    static const QStringList set = [] {
        QStringList out;
        for (const char* t : kVariableTexts)
            out.append(QString::fromLatin1(t));
        return out;
    }();
    return set;
}

const QStringList& EntryResolver::parentVariables() {
    static const QStringList list = [] {
        QStringList out;
        for (const QString& t : supportedVariableSet())
            if (t.contains(QLatin1String("PARENT")))
                out.append(t);
        return out;
    }();
    return list;
}

QString EntryResolver::variableText(SupportedVariables v) {
    return QString::fromLatin1(kVariableTexts[static_cast<size_t>(v)]);
}

QString EntryResolver::resolveAllVariables(const ResolvableEntry& entry, const QString& text) {
    if (!containsYelgoVariable(text))
        return text;
    Resolution r;
    return r.pass(entry, text);
}

bool EntryResolver::containsYelgoVariable(QStringView text) {
    // A variable text is "$", word characters and "$", so the only candidate starting at a "$"
    // is the run of word characters after it.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = variableEnd(text, i);
        if (end >= 0 && lookup(text.mid(i, end - i)))
            return true;
    }
    return false;
}

QStringList EntryResolver::extractYelgoVariables(QStringView text) {
    QStringList out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype end = variableEnd(text, i);
        if (end < 0)
            continue;
        out.append(text.mid(i, end - i).toString());
        i = end - 1;
    }
    return out;
}

QString EntryResolver::resolveHost(const cm::Connection* c) {
    if (!c || !c->connectionType())
        return {};
    switch (*c->connectionType()) {
    case ConnectionType::Group:
        return textOf(c->groupDetails(), &cm::GroupConnection::host);
    case ConnectionType::CommandLine:
        return textOf(c->cmd(), &cm::CmdConnection::host);
    case ConnectionType::Credential:
        return credentialHost(*c);
    case ConnectionType::DataEntry: {
        const cm::DataEntryConnection* d = c->dataEntry();
        const cm::ConnectionMetaInformation* m = c->metaInformation();
        if (auto h = present(d ? d->host() : std::nullopt))
            return *h;
        if (auto h = present(m ? m->machineName() : std::nullopt))
            return *h;
        return textOf(m, &cm::ConnectionMetaInformation::ip);
    }
    case ConnectionType::Ftp:
    case ConnectionType::FtpNative:
    case ConnectionType::Sftp:
        return textOf(c->ftp(), &cm::FtpConnection::host);
    case ConnectionType::Host: {
        const cm::HostConnection* h = c->hostDetails();
        if (auto host = present(h ? h->host() : std::nullopt))
            return *host;
        return orEmpty(c->host());
    }
    case ConnectionType::Gateway:
        return textOf(c->rdp(), &cm::RDPConnection::gatewayHostname);
    case ConnectionType::PowerShell:
    case ConnectionType::PowerShellRemoteConsole:
        return textOf(c->powerShell(), &cm::PowerShellConnection::host);
    case ConnectionType::RDPConfigured:
        return rdpHost(*c);
    case ConnectionType::SSHTunnel:
    case ConnectionType::SSHShell:
    case ConnectionType::PortForward:
    case ConnectionType::Telnet:
        return textOf(c->terminal(), &cm::TerminalConnection::host);
    case ConnectionType::Scp:
        return textOf(c->scp(), &cm::ScpConnection::host);
    case ConnectionType::TeamViewer: {
        const QString id = textOf(c->teamViewer(), &cm::TeamViewerConnection::id);
        return isValidIP(id) || containsYelgoVariable(id) ? id : QString();
    }
    case ConnectionType::VNC:
        return textOf(c->vnc(), &cm::VNCConnection::host);
    default:
        return {};
    }
}

QString EntryResolver::resolveDomain(const cm::Connection* c) {
    if (!c || !c->connectionType())
        return {};
    switch (*c->connectionType()) {
    case ConnectionType::Group:
        return textOf(c->groupDetails(), &cm::GroupConnection::domain);
    case ConnectionType::DataEntry: {
        const cm::DataEntryConnection* d = c->dataEntry();
        if (auto v = present(d ? d->domain() : std::nullopt))
            return *v;
        return textOf(d, &cm::DataEntryConnection::webDomain);
    }
    case ConnectionType::Credential:
        return textOf(c->credentials(), &cm::CredentialsConnection::domain);
    case ConnectionType::Host:
        return textOf(c->hostDetails(), &cm::HostConnection::domain);
    case ConnectionType::CommandLine:
        return textOf(c->cmd(), &cm::CmdConnection::domain);
    case ConnectionType::Gateway:
        return textOf(c->rdp(), &cm::RDPConnection::gatewayDomain);
    case ConnectionType::PowerShell:
    case ConnectionType::PowerShellRemoteConsole:
        return textOf(c->powerShell(), &cm::PowerShellConnection::domain);
    case ConnectionType::RDPConfigured:
        return textOf(c->rdp(), &cm::RDPConnection::domain);
    case ConnectionType::SSHTunnel:
    case ConnectionType::SSHShell:
    case ConnectionType::PortForward:
    case ConnectionType::Telnet:
        return textOf(c->terminal(), &cm::TerminalConnection::domain);
    case ConnectionType::VNC:
        return textOf(c->vnc(), &cm::VNCConnection::msDomain);
    default:
        return {};
    }
}

qint64 EntryResolver::resolvePort(const cm::Connection* c) {
    if (!c || !c->connectionType())
        return 0;
    switch (*c->connectionType()) {
    case ConnectionType::CommandLine:
        return portOf(c->cmd(), &cm::CmdConnection::port);
    case ConnectionType::Ftp:
        if (c->subMode() == 3)
            return portOf(c->ftp(), &cm::FtpConnection::scpPort);
        return portOf(c->ftp(), &cm::FtpConnection::port);
    case ConnectionType::FtpNative:
    case ConnectionType::Sftp:
        return portOf(c->ftp(), &cm::FtpConnection::port);
    case ConnectionType::PowerShell:
    case ConnectionType::PowerShellRemoteConsole:
        return portOf(c->powerShell(), &cm::PowerShellConnection::port);
    case ConnectionType::RDPConfigured:
        return extractPort(c->url());
    case ConnectionType::Scp:
        return portOf(c->scp(), &cm::ScpConnection::port);
    case ConnectionType::PortForward:
    case ConnectionType::SSHShell:
    case ConnectionType::SSHTunnel:
    case ConnectionType::Telnet:
        return portOf(c->terminal(), &cm::TerminalConnection::hostPort);
    case ConnectionType::VNC:
        return portOf(c->vnc(), &cm::VNCConnection::port);
    default:
        return 0;
    }
}

QString EntryResolver::resolveHostWithPort(const cm::Connection* c) {
    const QString host = resolveHost(c);
    const qint64 port = resolvePort(c);
    return port == 0 ? host : host + QLatin1Char(':') + QString::number(port);
}

QString EntryResolver::resolveHostWithoutDomain(const cm::Connection* c) {
    const QString host = resolveHost(c);
    if (isValidIP(host))
        return host;
    const qsizetype dot = host.indexOf(u'.');
    const QString first = dot < 0 ? host : host.left(dot);
    return first.isEmpty() ? host : first;
}

bool EntryResolver::isValidIP(QStringView text) {
    const QList<QStringView> parts = text.split(u'.');
    if (parts.size() < 2 || parts.size() > 4)
        return false;
    if (parts[parts.size() - 2].isEmpty())
        return false;
    if (parts.last().isEmpty())
        return true;
    return isByte(parts.last());
}

qint64 EntryResolver::extractPort(const std::optional<QString>& url) {
    constexpr qint64 kDefault = 3389;
    if (!url || !url->contains(u':'))
        return kDefault;
    const QList<QStringView> parts = QStringView(*url).split(u':');
    if (parts.size() <= 2) {
        if (const auto port = parseInt(parts.last()))
            return *port;
        return extractPortRegex(*url);
    }
    // An IPv6 address: the port can only follow its closing bracket.
    const qsizetype bracket = url->lastIndexOf(u']');
    if (bracket < 0 || bracket == url->size() - 1)
        return kDefault;
    if (url->at(bracket + 1) != u':')
        return kDefault;
    return parseInt(QStringView(*url).mid(bracket + 2)).value_or(kDefault);
}

qint64 EntryResolver::extractPortRegex(QStringView url) {
    static const QRegularExpression re(QStringLiteral(R"((^(\w+):\/\/)?([^/]+)?:([0-9]+))"));
    const QRegularExpressionMatch m = re.match(url.toString());
    if (!m.hasMatch())
        return 3389;
    return parseInt(m.capturedView(4)).value_or(3389);
}

QString EntryResolver::extractHostOrSchemeFromUrl(const cm::Connection& c) {
    const QString url = orEmpty(c.url());
    const qsizetype colon = url.indexOf(u':');
    return colon < 0 ? url : url.left(colon);
}

std::optional<QString> ModelHelper::defineConnectionFieldResolver(const ResolvableEntry* entry,
                                                                  const std::optional<QString>& source) {
    if (!entry || !source || source->isEmpty())
        return std::nullopt;
    return EntryResolver::resolveAllVariables(*entry, *source);
}

} // namespace strovane::biz
