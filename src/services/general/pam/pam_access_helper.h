#pragma once

#include "model/zorv/generated/zorv_vault.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace strovane {

// What the server's private web-instance information says about PAM usage policies.
struct PamUsagePolicy {
    bool pamUsagePoliciesEnabled = false;
    QList<qint64> pamUsageAvailableApplications;
};

// Per Zorv data source, whether the server lets this client use privileged access management, and
// what follows for a vault and its entries. UI thread only; each window keeps its own copy.
class PamAccessHelper {
public:
    PamAccessHelper() = delete;

    static constexpr qint64 clientApplicationNumber = 5;
    static constexpr const char* policyFromVersion = "2026.1.2.0";

    static void seed(const QString& applicationId, const std::optional<PamUsagePolicy>& info,
                     const QString& serverVersion);
    static void clear(const QString& applicationId);
    static QHash<QString, bool> serverPolicySnapshot();
    static void restoreServerPolicy(const QHash<QString, bool>& snapshot);

    static bool serverAllowsPam(const QString& applicationId);
    static bool isVaultPamEligible(const zorv::ZorvVault* vault);
    static std::optional<QString> unavailableReasonKey(const zorv::ZorvVault* vault, const QString& applicationId);
    static std::optional<QString> unavailableReasonMessage(const zorv::ZorvVault* vault, const QString& applicationId);
    static bool canUsePamInVault(const zorv::ZorvVault* vault, const QString& applicationId);
    static bool canUsePamSecrets(const zorv::ZorvVault* vault, const QString& applicationId,
                                 bool isCheckedOutByCurrentUser, bool requiresCheckout);
    static QString cloudUnavailableMessage();

    // Dotted version texts compared number by number; an empty version counts as new enough.
    static bool versionAtLeast(const QString& version, const QString& minimum);
};

} // namespace strovane
