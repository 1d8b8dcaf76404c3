#include "services/general/pam/pam_access_helper.h"

#include "core/i18n/translate.h"
#include "model/zorv/generated/repository_settings.h"

#include <QStringList>

namespace strovane {

namespace {

QHash<QString, bool>& policies() {
    static QHash<QString, bool> map;
    return map;
}

} // namespace

bool PamAccessHelper::versionAtLeast(const QString& version, const QString& minimum) {
    if (version.trimmed().isEmpty())
        return true;
    const QStringList a = version.trimmed().split(u'.');
    const QStringList b = minimum.split(u'.');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const qint64 x = i < a.size() ? a[i].toLongLong() : 0;
        const qint64 y = i < b.size() ? b[i].toLongLong() : 0;
        if (x != y)
            return x > y;
    }
    return true;
}

void PamAccessHelper::seed(const QString& applicationId, const std::optional<PamUsagePolicy>& info,
                           const QString& serverVersion) {
    if (applicationId.isEmpty())
        return;
    if (!info) {
        policies().remove(applicationId);
        return;
    }
    bool allowed = true;
    if (versionAtLeast(serverVersion, QLatin1String(policyFromVersion)))
        allowed =
            !info->pamUsagePoliciesEnabled || info->pamUsageAvailableApplications.contains(clientApplicationNumber);
    policies().insert(applicationId, allowed);
}

void PamAccessHelper::clear(const QString& applicationId) {
    policies().remove(applicationId);
}

QHash<QString, bool> PamAccessHelper::serverPolicySnapshot() {
    return policies();
}

void PamAccessHelper::restoreServerPolicy(const QHash<QString, bool>& snapshot) {
    policies() = snapshot;
}

bool PamAccessHelper::serverAllowsPam(const QString& applicationId) {
    if (applicationId.isEmpty())
        return true;
    return policies().value(applicationId, true);
}

bool PamAccessHelper::isVaultPamEligible(const zorv::ZorvVault* vault) {
    if (!vault)
        return false;
    if (vault->isPamVault())
        return true;
    return vault->repositorySettings && vault->repositorySettings->vaultSecurityLevel == 1;
}

std::optional<QString> PamAccessHelper::unavailableReasonKey(const zorv::ZorvVault* vault,
                                                             const QString& applicationId) {
    if (!serverAllowsPam(applicationId))
        return QStringLiteral("PamIsNotEnabledForThisApplicationInPamUsagePolicies");
    if (!isVaultPamEligible(vault))
        return QStringLiteral("PamEntriesRequireHighSecurityVault");
    return std::nullopt;
}

std::optional<QString> PamAccessHelper::unavailableReasonMessage(const zorv::ZorvVault* vault,
                                                                 const QString& applicationId) {
    const std::optional<QString> key = unavailableReasonKey(vault, applicationId);
    if (!key)
        return std::nullopt;
    return Translate(*key);
}

bool PamAccessHelper::canUsePamInVault(const zorv::ZorvVault* vault, const QString& applicationId) {
    return !unavailableReasonKey(vault, applicationId);
}

bool PamAccessHelper::canUsePamSecrets(const zorv::ZorvVault* vault, const QString& applicationId,
                                       bool isCheckedOutByCurrentUser, bool requiresCheckout) {
    if (!canUsePamInVault(vault, applicationId))
        return false;
    return !requiresCheckout || isCheckedOutByCurrentUser;
}

QString PamAccessHelper::cloudUnavailableMessage() {
    return Translate(QStringLiteral("NotYetSupported"));
}

} // namespace strovane
