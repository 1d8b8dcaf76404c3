// Linked-credential resolution for cloud entries.

#include "services/business/linked_credential_resolver.h"

#include "core/log/log_helper.h"
#include "model/connection/generated/connection_otp.h"
#include "model/connection/generated/credentials_connection.h"
#include "model/connection/generated/data_entry_connection.h"
#include "model/connection/generated/enums/credential_source_mode.h"
#include "model/connection/generated/enums/otp_code_size.h"
#include "model/connection/generated/enums/otp_hash_algorithm.h"
#include "model/connection/generated/group_connection.h"
#include "model/connection/generated/root_connection.h"
#include "services/general/entries/entries_utils.h"

#include <QCoro/QCoroFuture>

#include <QHash>
#include <QPromise>
#include <QSet>

namespace strovane::biz {

namespace {

using cm::ConnectionType;
using cm::CredentialSourceMode;

const QString kNone = QStringLiteral("B87B29D9-9239-4D7B-86D8-9B53DCD3BA9F");
const QString kPrivateVaultSearch = QStringLiteral("88E4BE76-4C5B-4694-AA9C-D53B7E0FE0DC");
const QString kPersonal = QStringLiteral("245A4245-48E7-4DF5-9C4C-11861D8E1F81");
const QString kInherited = QStringLiteral("1310CF82-6FAB-4B7A-9EEA-3E2E451CA2CF");
const QString kLinkedHost = QStringLiteral("96F36952-FA6D-42DF-BB25-3316A9CD9498");
const QString kZeroGuid = QStringLiteral("00000000-0000-0000-0000-000000000000");

bool isOwnCredentialId(const QString& upper) {
    return upper == QStringLiteral("0C0C8D0A-CE6D-40E7-84D0-343D488E2DBA") || upper == kZeroGuid;
}

bool isUnsupportedId(const QString& upper) {
    return upper == QStringLiteral("56EDBCA3-E76A-457B-8F6A-6B78F3D084CE") ||
           upper == QStringLiteral("9F3C3BCF-068A-4927-B996-CA52154CAE3B") ||
           upper == QStringLiteral("0BCD4B51-1E29-4FCF-9B01-15684E1FA033");
}

enum class Link { credential, otp };

struct Step {
    std::optional<DecryptedEntry> entry;
    bool noCredential = true;
};

using Entries = QList<DecryptedEntry>;

std::optional<QString> nonEmpty(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

bool isDataEntry(const DecryptedEntry& e) {
    return e.connection && e.connection->connectionType() == ConnectionType::DataEntry;
}

bool isCredentialEntry(const std::optional<DecryptedEntry>& e) {
    return e && e->connection && e->connection->connectionType() == ConnectionType::Credential;
}

const cm::DataEntryConnection* dataSection(const DecryptedEntry& e) {
    return e.connection ? e.connection->dataEntry() : nullptr;
}

std::optional<QString> credentialLinkId(const DecryptedEntry& e) {
    if (!e.connection)
        return std::nullopt;
    if (isDataEntry(e)) {
        const cm::DataEntryConnection* d = dataSection(e);
        return d ? d->credentialConnectionID() : std::nullopt;
    }
    return e.connection->credentialConnectionID();
}

std::optional<QString> credentialRepositoryId(const DecryptedEntry& e) {
    if (!e.connection)
        return std::nullopt;
    if (isDataEntry(e)) {
        const cm::DataEntryConnection* d = dataSection(e);
        return d ? d->credentialRepositoryID() : std::nullopt;
    }
    return e.connection->credentialRepositoryID();
}

std::optional<QString> personalId(const DecryptedEntry& e) {
    if (!e.connection)
        return std::nullopt;
    if (isDataEntry(e)) {
        const cm::DataEntryConnection* d = dataSection(e);
        return d ? d->personalConnectionID() : std::nullopt;
    }
    return e.connection->personalConnectionID();
}

// The name to look for in the user vault: the field of the entry's own kind first, then the other.
std::optional<QString> userVaultSearchName(const DecryptedEntry& e) {
    if (!e.connection)
        return std::nullopt;
    const cm::DataEntryConnection* d = dataSection(e);
    const std::optional<QString> section = d ? nonEmpty(d->privateVaultSearchString()) : std::nullopt;
    const std::optional<QString> top = nonEmpty(e.connection->credentialPrivateVaultSearchString());
    if (isDataEntry(e))
        return section ? section : top;
    return top ? top : section;
}

std::optional<QString> parentIdOf(const DecryptedEntry& e) {
    return e.metadata ? e.metadata->parentId : std::nullopt;
}

std::optional<QString> ownDomain(const DecryptedEntry& e) {
    const cm::Connection* c = e.connection ? &*e.connection : nullptr;
    if (!c)
        return std::nullopt;
    if (e.isFolder() || e.isRoot()) {
        if (const cm::GroupConnection* g = c->groupDetails(); g && nonEmpty(g->domain()))
            return g->domain();
        const cm::RootConnection* r = c->root();
        return r ? r->domain() : std::nullopt;
    }
    const cm::CredentialsConnection* cr = c->credentials();
    return cr ? cr->domain() : std::nullopt;
}

bool hasOwnCredentials(const DecryptedEntry& e) {
    if (nonEmpty(EntriesUtils::getUsernameByEntry(e, nullptr)) || nonEmpty(ownDomain(e)))
        return true;
    const PasswordValue password = EntriesUtils::getPasswordByEntry(e, nullptr);
    const QString* text = std::get_if<QString>(&password);
    return text && !text->isEmpty();
}

// A fetched entry is usable only with its connection; it keeps the vault it was asked in.
std::optional<DecryptedEntry> settle(std::optional<DecryptedEntry> fetched, const QString& vaultId) {
    if (!fetched || !fetched->connection)
        return std::nullopt;
    if (!fetched->parentVaultId)
        fetched->parentVaultId = vaultId;
    return fetched;
}

void logFetchFailure(const QString& vaultId, const std::exception& e) {
    LogHelper::writeInLog(QStringLiteral("Unable to fetch a linked credential from vault ") + vaultId +
                          QStringLiteral(": ") + QString::fromUtf8(e.what()));
}

QCoro::Task<std::optional<DecryptedEntry>> guardedEntry(CloudLinkedCredentialSource* source, QString vaultId,
                                                        QString id) {
    try {
        std::optional<DecryptedEntry> fetched = co_await source->entry(vaultId, id);
        co_return settle(std::move(fetched), vaultId);
    } catch (const std::exception& e) {
        logFetchFailure(vaultId, e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<DecryptedEntry>> guardedRoot(CloudLinkedCredentialSource* source, QString vaultId) {
    try {
        std::optional<DecryptedEntry> fetched = co_await source->rootEntry(vaultId);
        co_return settle(std::move(fetched), vaultId);
    } catch (const std::exception& e) {
        logFetchFailure(vaultId, e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<DecryptedEntry>> guardedByName(CloudLinkedCredentialSource* source, QString vaultId,
                                                         QString name) {
    try {
        std::optional<DecryptedEntry> fetched = co_await source->entryByName(vaultId, name);
        co_return settle(std::move(fetched), vaultId);
    } catch (const std::exception& e) {
        logFetchFailure(vaultId, e);
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<DecryptedEntry>> sameVaultLookup(std::optional<QString> id, const Entries* entries,
                                                           std::optional<QString> vaultId,
                                                           CloudLinkedCredentialSource* source) {
    if (!id || id->isEmpty())
        co_return std::nullopt;
    for (const DecryptedEntry& e : *entries) {
        if (e.id == *id)
            co_return e;
    }
    if (!vaultId || vaultId->isEmpty())
        co_return std::nullopt;
    co_return co_await guardedEntry(source, *vaultId, *id);
}

QCoro::Task<std::optional<DecryptedEntry>> otherVaultLookup(QString id, QString repositoryId,
                                                            CloudLinkedCredentialSource* source) {
    const std::optional<VaultFacts> facts = co_await source->vault(repositoryId);
    if (!facts || facts->isDeleted)
        co_return std::nullopt;
    if (!facts->isShared && !facts->isActive)
        co_return std::nullopt;
    if (facts->isOwnUserVault) {
        const std::optional<QString> allowed = co_await source->allowedUserVaultId();
        if (!allowed)
            co_return std::nullopt;
    }
    std::optional<DecryptedEntry> found = co_await guardedEntry(source, repositoryId, id);
    if (!isCredentialEntry(found))
        co_return std::nullopt;
    co_return found;
}

QCoro::Task<std::optional<DecryptedEntry>> findInUserVault(QString name, CloudLinkedCredentialSource* source) {
    const std::optional<QString> userVault = co_await source->allowedUserVaultId();
    if (!userVault)
        co_return std::nullopt;
    std::optional<DecryptedEntry> found = co_await guardedByName(source, *userVault, name);
    if (!isCredentialEntry(found))
        co_return std::nullopt;
    co_return found;
}

// Nearest first; the vault root is fetched when the chain does not reach one.
QCoro::Task<Entries> ancestorsOf(DecryptedEntry entry, const Entries* entries, std::optional<QString> vaultId,
                                 CloudLinkedCredentialSource* source) {
    Entries out;
    QSet<QString> seen;
    bool rootCollected = false;
    DecryptedEntry current = std::move(entry);
    while (true) {
        const std::optional<QString> parentId = parentIdOf(current);
        if (!parentId || parentId->isEmpty() || *parentId == kZeroGuid)
            break;
        std::optional<DecryptedEntry> parent = co_await sameVaultLookup(parentId, entries, vaultId, source);
        if (!parent)
            break;
        const QString id = parent->id.value_or(QString());
        if (seen.contains(id)) {
            if (out.size() == 1)
                out.clear();
            break;
        }
        seen.insert(id);
        rootCollected = rootCollected || parent->isRoot();
        out.append(*parent);
        current = std::move(*parent);
    }
    if (!rootCollected && vaultId) {
        std::optional<DecryptedEntry> root = co_await guardedRoot(source, *vaultId);
        if (root)
            out.append(std::move(*root));
    }
    co_return out;
}

QCoro::Task<Step> resolveStep(DecryptedEntry entry, const Entries* entries, std::optional<QString> vaultId,
                              CloudLinkedCredentialSource* source, Link link, int depth);

QCoro::Task<Step> inheritedWalk(DecryptedEntry entry, const Entries* entries, std::optional<QString> vaultId,
                                CloudLinkedCredentialSource* source, int depth) {
    const Entries ancestors = co_await ancestorsOf(std::move(entry), entries, vaultId, source);
    for (const DecryptedEntry& ancestor : ancestors) {
        if (ancestor.isRoot())
            co_return Step{ancestor, false};
        if (nonEmpty(credentialLinkId(ancestor))) {
            Step step = co_await resolveStep(ancestor, entries, vaultId, source, Link::credential, depth);
            if (step.entry)
                co_return step;
        }
        if (hasOwnCredentials(ancestor))
            co_return Step{ancestor, false};
    }
    co_return Step{std::nullopt, true};
}

QCoro::Task<Step> resolveStep(DecryptedEntry entry, const Entries* entries, std::optional<QString> vaultId,
                              CloudLinkedCredentialSource* source, Link link, int depth) {
    if (depth + 1 >= LinkedCredentialResolver::kMaxDepth)
        co_return Step{std::nullopt, true};
    const cm::ConnectionOTP* otp = entry.connection ? entry.connection->otp() : nullptr;
    const std::optional<QString> linkId =
        link == Link::otp ? nonEmpty(otp ? otp->connectionID() : std::nullopt) : nonEmpty(credentialLinkId(entry));
    if (!linkId)
        co_return Step{std::nullopt, true};
    const QString upper = linkId->toUpper();
    if (upper == kNone || upper == kPrivateVaultSearch) {
        const std::optional<QString> name = userVaultSearchName(entry);
        if (!name)
            co_return Step{std::nullopt, true};
        std::optional<DecryptedEntry> found = co_await findInUserVault(*name, source);
        co_return Step{std::move(found), false};
    }
    if (isUnsupportedId(upper))
        co_return Step{std::nullopt, false};
    if (upper == kPersonal) {
        const std::optional<QString> personal = nonEmpty(personalId(entry));
        if (!personal)
            co_return Step{std::nullopt, true};
        std::optional<DecryptedEntry> found = co_await sameVaultLookup(personal, entries, vaultId, source);
        co_return Step{std::move(found), false};
    }
    if (isOwnCredentialId(upper))
        co_return Step{std::nullopt, true};
    if (upper == kInherited)
        co_return co_await inheritedWalk(std::move(entry), entries, vaultId, source, depth + 1);
    if (upper == kLinkedHost) {
        const std::optional<QString> host = entry.connection ? entry.connection->hostConnectionID() : std::nullopt;
        std::optional<DecryptedEntry> found = co_await sameVaultLookup(host, entries, vaultId, source);
        co_return Step{std::move(found), false};
    }
    const std::optional<QString> repository = link == Link::otp
                                                  ? nonEmpty(otp ? otp->credentialRepositoryID() : std::nullopt)
                                                  : nonEmpty(credentialRepositoryId(entry));
    if (repository) {
        std::optional<DecryptedEntry> found = co_await otherVaultLookup(*linkId, *repository, source);
        co_return Step{std::move(found), false};
    }
    std::optional<DecryptedEntry> found = co_await sameVaultLookup(linkId, entries, vaultId, source);
    co_return Step{std::move(found), false};
}

QString algorithmText(std::optional<cm::OTPHashAlgorithm> algorithm) {
    if (algorithm == cm::OTPHashAlgorithm::SHA256)
        return QStringLiteral("SHA256");
    if (algorithm == cm::OTPHashAlgorithm::SHA512)
        return QStringLiteral("SHA512");
    return QStringLiteral("SHA1");
}

QString digitsText(std::optional<cm::OTPCodeSize> size) {
    return size == cm::OTPCodeSize::Eight ? QStringLiteral("8") : QStringLiteral("6");
}

std::optional<OtpSettings> otpFromBlock(const DecryptedEntry& holder) {
    const cm::ConnectionOTP* otp = holder.connection ? holder.connection->otp() : nullptr;
    if (!otp)
        return std::nullopt;
    const QString secret = otp->safeKey().value_or(QString());
    if (secret.trimmed().isEmpty())
        return std::nullopt;
    OtpSettings out;
    out.account = otp->qrCodeAccountName();
    out.issuer = otp->qrCodeApplicationName();
    out.algorithm = algorithmText(otp->hashAlgorithm());
    out.digits = digitsText(otp->codeSize());
    out.period = otp->timeStep().value_or(30);
    out.holder = holder;
    out.safeKey = secret;
    return out;
}

std::optional<OtpSettings> otpFromCredentials(const DecryptedEntry& holder) {
    const cm::CredentialsConnection* cr = holder.connection ? holder.connection->credentials() : nullptr;
    if (!cr)
        return std::nullopt;
    const QString secret = cr->safeOTPKey().value_or(QString());
    if (secret.trimmed().isEmpty())
        return std::nullopt;
    OtpSettings out;
    out.account = cr->otpqrCodeAccountName();
    out.issuer = cr->otpqrCodeApplicationName();
    out.algorithm = algorithmText(cr->otpHashAlgorithm());
    out.digits = digitsText(cr->otpCodeSize());
    out.period = cr->otpTimeStep().value_or(30);
    out.holder = holder;
    out.safeKey = secret;
    return out;
}

bool isLinkedOtpId(const std::optional<QString>& id) {
    return id && !id->isEmpty() && *id != kZeroGuid;
}

QCoro::Task<std::optional<DecryptedEntry>> inheritedOtpWalk(DecryptedEntry entry, const Entries* entries,
                                                            std::optional<QString> vaultId,
                                                            CloudLinkedCredentialSource* source) {
    const Entries ancestors = co_await ancestorsOf(std::move(entry), entries, vaultId, source);
    for (const DecryptedEntry& ancestor : ancestors) {
        const cm::ConnectionOTP* otp = ancestor.connection ? ancestor.connection->otp() : nullptr;
        if (!otp)
            continue;
        if (otp->sourceMode() == CredentialSourceMode::CredentialEntry && isLinkedOtpId(otp->connectionID())) {
            co_return co_await sameVaultLookup(otp->connectionID(), entries, vaultId, source);
        }
        if (nonEmpty(otp->safeKey()))
            co_return ancestor;
    }
    co_return std::nullopt;
}

bool usable(const std::optional<DecryptedEntry>& e) {
    return e && !e->isPamEntry();
}

} // namespace

CloudLinkedCredentialSource::CloudLinkedCredentialSource(std::shared_ptr<LinkedCredentialReads> reads)
    : reads_(std::move(reads)) {}

QCoro::Task<void> CloudLinkedCredentialSource::ensureContext() {
    if (context_)
        co_return;
    if (pending_) {
        QFuture<void> future = *pending_;
        co_await future;
        co_return;
    }
    if (!reads_) {
        context_ = LinkedCredentialContext{};
        co_return;
    }
    auto promise = std::make_shared<QPromise<void>>();
    pending_ = promise->future();
    promise->start();
    LinkedCredentialContext loaded;
    try {
        loaded = co_await reads_->loadContext();
    } catch (const std::exception&) {
        loaded = LinkedCredentialContext{};
    }
    context_ = std::move(loaded);
    promise->finish();
}

QCoro::Task<std::optional<DecryptedEntry>> CloudLinkedCredentialSource::entry(QString vaultId, QString entryId) {
    if (!reads_)
        co_return std::nullopt;
    co_return co_await reads_->entry(vaultId, entryId);
}

QCoro::Task<std::optional<DecryptedEntry>> CloudLinkedCredentialSource::rootEntry(QString vaultId) {
    if (!reads_)
        co_return std::nullopt;
    co_return co_await reads_->rootEntry(vaultId);
}

QCoro::Task<std::optional<DecryptedEntry>> CloudLinkedCredentialSource::entryByName(QString vaultId, QString name) {
    if (!reads_)
        co_return std::nullopt;
    co_return co_await reads_->entryByName(vaultId, name);
}

QCoro::Task<std::optional<VaultFacts>> CloudLinkedCredentialSource::vault(QString vaultId) {
    co_await ensureContext();
    const User* user = context_->user ? &*context_->user : nullptr;
    for (const Vault& v : context_->vaults) {
        if (v.id != vaultId)
            continue;
        VaultFacts facts;
        facts.isActive = v.state.value_or(0) == 0;
        facts.isDeleted = v.state.value_or(0) == 2;
        facts.isOwnUserVault = v.isOwnUserVault(user);
        facts.isShared = v.type.value_or(1) == 1;
        co_return facts;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> CloudLinkedCredentialSource::allowedUserVaultId() {
    co_await ensureContext();
    if (!context_->user)
        co_return std::nullopt;
    const AuthenticatedUser& user = *context_->user;
    const qint64 state = user.userVaultState.value_or(0);
    bool allowed = state == 1;
    if (state != 1 && state != 2)
        allowed = context_->settings && context_->settings->allowUserVault.value_or(false);
    if (!allowed)
        co_return std::nullopt;
    for (const Vault& v : context_->vaults) {
        if (v.isOwnUserVault(&user))
            co_return v.id;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<DecryptedEntry>>
LinkedCredentialResolver::resolveCredential(DecryptedEntry entry, QList<DecryptedEntry> entries,
                                            CloudLinkedCredentialSource* source, std::optional<QString> vaultId) {
    if (entry.isPamEntry())
        co_return std::nullopt;
    const std::optional<QString> vault = entry.parentVaultId ? entry.parentVaultId : vaultId;
    Step step = co_await resolveStep(entry, &entries, vault, source, Link::credential, 0);
    std::optional<DecryptedEntry> candidate =
        step.noCredential ? std::optional<DecryptedEntry>(std::move(entry)) : std::move(step.entry);
    if (!usable(candidate))
        co_return std::nullopt;
    co_return candidate;
}

QCoro::Task<std::optional<OtpSettings>> LinkedCredentialResolver::resolveOtp(DecryptedEntry entry,
                                                                             QList<DecryptedEntry> entries,
                                                                             CloudLinkedCredentialSource* source,
                                                                             std::optional<QString> vaultId) {
    if (entry.isPamEntry() || !entry.connection)
        co_return std::nullopt;
    if (entry.connection->connectionType() == ConnectionType::Credential)
        co_return otpFromCredentials(entry);
    const cm::ConnectionOTP* otp = entry.connection->otp();
    const CredentialSourceMode mode =
        otp ? otp->sourceMode().value_or(CredentialSourceMode::None) : CredentialSourceMode::None;
    if (!otp || mode == CredentialSourceMode::None || mode == CredentialSourceMode::Prompt ||
        mode == CredentialSourceMode::CurrentSession)
        co_return std::nullopt;
    const std::optional<QString> searchName = nonEmpty(otp->privateVaultSearchString());
    if (!nonEmpty(otp->safeKey()) && !isLinkedOtpId(otp->connectionID()) && mode != CredentialSourceMode::Inherited &&
        !searchName)
        co_return std::nullopt;
    const std::optional<QString> vault = entry.parentVaultId ? entry.parentVaultId : vaultId;
    switch (mode) {
    case CredentialSourceMode::Inherited: {
        std::optional<DecryptedEntry> holder = co_await inheritedOtpWalk(entry, &entries, vault, source);
        if (!usable(holder))
            co_return std::nullopt;
        co_return otpFromBlock(*holder);
    }
    case CredentialSourceMode::CredentialEntry:
    case CredentialSourceMode::Personal:
    case CredentialSourceMode::PrivateVaultSearch:
    case CredentialSourceMode::LinkedExternalVaultCredential: {
        if (mode == CredentialSourceMode::PrivateVaultSearch && !searchName)
            co_return std::nullopt;
        std::optional<DecryptedEntry> holder;
        if (nonEmpty(otp->connectionID())) {
            Step step = co_await resolveStep(entry, &entries, vault, source, Link::otp, 0);
            if (step.noCredential)
                co_return std::nullopt;
            holder = std::move(step.entry);
        } else if (searchName) {
            holder = co_await findInUserVault(*searchName, source);
        }
        if (!usable(holder))
            co_return std::nullopt;
        co_return otpFromCredentials(*holder);
    }
    default:
        co_return otpFromBlock(entry);
    }
}

bool LinkedCredentialResolver::hasLinkedCredential(const DecryptedEntry& entry) {
    const std::optional<QString> link = nonEmpty(credentialLinkId(entry));
    if (!link)
        return false;
    const QString upper = link->toUpper();
    if (isOwnCredentialId(upper) || isUnsupportedId(upper))
        return false;
    if (upper == kNone || upper == kPrivateVaultSearch)
        return userVaultSearchName(entry).has_value();
    if (upper == kPersonal)
        return nonEmpty(personalId(entry)).has_value();
    return true;
}

} // namespace strovane::biz
