#include "services/zorv/zorv_password_policy_service.h"

#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_service_notices.h"

#include <QSet>

namespace strovane::zorv {

namespace {
std::shared_ptr<ZorvPasswordPolicyContext>& installed() {
    static std::shared_ptr<ZorvPasswordPolicyContext> context = std::make_shared<ZorvPasswordPolicyContext>();
    return context;
}

std::optional<QString> vaultOf(const biz::DecryptedEntry& entry) {
    if (entry.connection) {
        const std::optional<QString> repository = entry.connection->repositoryID();
        if (repository && !repository->isEmpty()) {
            return repository;
        }
    }
    return entry.parentVaultId;
}

QString groupOf(const biz::DecryptedEntry& entry) {
    return entry.connection ? entry.connection->group().value_or(QString()) : QString();
}
} // namespace

ZorvPasswordPolicyContext& ZorvPasswordPolicyContext::current() {
    return *installed();
}

void ZorvPasswordPolicyContext::install(std::shared_ptr<ZorvPasswordPolicyContext> context) {
    installed() = context ? std::move(context) : std::make_shared<ZorvPasswordPolicyContext>();
}

QList<biz::DecryptedEntry> ZorvPasswordPolicyService::entriesInVault(const QList<QList<biz::DecryptedEntry>>& lists,
                                                                     const std::optional<QString>& vaultId) {
    QList<biz::DecryptedEntry> out;
    QSet<QString> seen;
    for (const QList<biz::DecryptedEntry>& list : lists) {
        for (const biz::DecryptedEntry& entry : list) {
            if (vaultId && !vaultId->isEmpty() && vaultOf(entry) != vaultId) {
                continue;
            }
            if (!entry.id || seen.contains(*entry.id)) {
                continue;
            }
            seen.insert(*entry.id);
            out.append(entry);
        }
    }
    return out;
}

QList<biz::DecryptedEntry> ZorvPasswordPolicyService::ancestorsOf(const biz::DecryptedEntry& entry,
                                                                  const QList<biz::DecryptedEntry>& candidates) {
    QList<biz::DecryptedEntry> out;
    QSet<QString> visited;
    if (entry.id) {
        visited.insert(*entry.id);
    }
    // An entry's folder path names its parent folder; a folder's own path ends with its name.
    QString path = entry.isFolder() ? groupOf(entry).section(QLatin1Char('\\'), 0, -2) : groupOf(entry);
    while (!path.isEmpty()) {
        const biz::DecryptedEntry* parent = nullptr;
        for (const biz::DecryptedEntry& candidate : candidates) {
            if (candidate.isFolder() && groupOf(candidate) == path) {
                parent = &candidate;
                break;
            }
        }
        if (!parent || (parent->id && visited.contains(*parent->id))) {
            break;
        }
        if (parent->id) {
            visited.insert(*parent->id);
        }
        out.append(*parent);
        path = path.section(QLatin1Char('\\'), 0, -2);
    }
    return out;
}

QCoro::Task<QList<PasswordConfiguration>>
ZorvPasswordPolicyService::availableTemplates(std::optional<DataSourceSettings> settings) {
    const ZorvPasswordPolicyContext& context = ZorvPasswordPolicyContext::current();
    if (!settings) {
        settings = context.settings();
    }
    if (settings && settings->passwordConfigurationTemplates && !settings->passwordConfigurationTemplates->isEmpty()) {
        co_return *settings->passwordConfigurationTemplates;
    }
    auto pending1 = ZorvRequest::resolve(std::nullopt);
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending1);
    if (!app || app->id.value_or(QString()).isEmpty()) {
        co_return {};
    }
    co_return context.templatesOf(*app->id);
}

QCoro::Task<ResolvedZorvPasswordPolicy>
ZorvPasswordPolicyService::resolveFor(std::optional<biz::DecryptedEntry> entry,
                                      std::optional<QList<biz::DecryptedEntry>> currentEntries) {
    const ZorvPasswordPolicyContext& context = ZorvPasswordPolicyContext::current();
    if (!context.hasWindow()) {
        co_return ResolvedZorvPasswordPolicy::neutral();
    }
    const std::optional<DataSourceSettings> settings = context.settings();
    const std::optional<QString> vaultId = context.currentVaultId();
    const QList<biz::DecryptedEntry> candidates = entriesInVault(
        {currentEntries.value_or(QList<biz::DecryptedEntry>()), context.currentVaultEntries(), context.cachedEntries()},
        vaultId);
    const QList<biz::DecryptedEntry> ancestors = entry ? ancestorsOf(*entry, candidates) : QList<biz::DecryptedEntry>();
    std::optional<biz::DecryptedEntry> root;
    for (const biz::DecryptedEntry& candidate : candidates) {
        if (candidate.isRoot()) {
            root = candidate;
            break;
        }
    }
    if (!root) {
        const std::optional<biz::DecryptedEntry> kept = context.vaultRoot();
        if (kept && (!vaultId || vaultOf(*kept) == vaultId)) {
            root = kept;
        }
    }
    auto pending2 = availableTemplates(settings);
    const QList<PasswordConfiguration> templates = co_await std::move(pending2);
    const ZorvPasswordComplexityResolver resolver(settings, templates);
    co_return resolver.resolve(ZorvPasswordComplexityResolver::buildInheritanceChain(ancestors, entry, root));
}

bool ZorvPasswordPolicyService::meetsPolicy(const QString& password, const ResolvedZorvPasswordPolicy& policy) {
    if (policy.passwordTemplate) {
        return meetsPasswordTemplate(password, *policy.passwordTemplate);
    }
    if (policy.complexity) {
        return meetsPasswordComplexity(password, *policy.complexity);
    }
    if (policy.templateMissing) {
        ZorvRequest::log(
            QStringLiteral("ZORV password policy is configured but its template is missing; skipping validation."));
    }
    return true;
}

QCoro::Task<bool> ZorvPasswordPolicyService::validate(QString password, std::optional<biz::DecryptedEntry> entry) {
    if (password.isEmpty()) {
        co_return true;
    }
    auto pending3 = resolveFor(std::move(entry), std::nullopt);
    const ResolvedZorvPasswordPolicy policy = co_await std::move(pending3);
    if (!policy.checks() || meetsPolicy(password, policy)) {
        co_return true;
    }
    ZorvServiceNotices& notices = ZorvServiceNotices::current();
    notices.hideLoader();
    if (policy.usage == cm::PasswordComplexityUsage::EnabledWarning) {
        auto pending4 = notices.showDialog(
            QStringLiteral("lblWarning"),
            QStringLiteral("ThePasswordDoesNotMeetThePasswordTemplateRequirementsDoYouWantToContinue"),
            QStringLiteral("lblYes"), QStringLiteral("lblNo"));
        const bool confirmed = co_await std::move(pending4);
        if (confirmed) {
            notices.showLoader();
        }
        co_return confirmed;
    }
    auto pending5 = notices.showDialog(QStringLiteral("lblError"),
                                       QStringLiteral("ThePasswordDoesNotMeetThePasswordTemplateRequirements"),
                                       QStringLiteral("lblOk"), std::nullopt);
    co_await std::move(pending5);
    co_return false;
}

} // namespace strovane::zorv
