#pragma once

// The password policy of a server entry and the check before a save. What it reads of the shell (the
// server notifier's settings, vault, entries and root, the entry cache, the template notifier) comes
// through ZorvPasswordPolicyContext; the dialogs go through ZorvServiceNotices.

#include "services/zorv/zorv_password_complexity_resolver.h"
#include "store/appdb/application_rows.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace strovane::zorv {

class ZorvPasswordPolicyContext {
public:
    virtual ~ZorvPasswordPolicyContext() = default;
    // False until a main window exists: no policy can be resolved then.
    virtual bool hasWindow() const { return false; }
    virtual std::optional<DataSourceSettings> settings() const { return std::nullopt; }
    virtual std::optional<QString> currentVaultId() const { return std::nullopt; }
    virtual QList<biz::DecryptedEntry> currentVaultEntries() const { return {}; }
    virtual QList<biz::DecryptedEntry> cachedEntries() const { return {}; }
    virtual std::optional<biz::DecryptedEntry> vaultRoot() const { return std::nullopt; }
    // The template list the password fields filled for a data source.
    virtual QList<PasswordConfiguration> templatesOf(const QString& /*appId*/) const { return {}; }

    static ZorvPasswordPolicyContext& current();
    static void install(std::shared_ptr<ZorvPasswordPolicyContext> context);
};

class ZorvPasswordPolicyService {
public:
    QCoro::Task<bool> validate(QString password, std::optional<biz::DecryptedEntry> entry);
    QCoro::Task<ResolvedZorvPasswordPolicy> resolveFor(std::optional<biz::DecryptedEntry> entry,
                                                       std::optional<QList<biz::DecryptedEntry>> currentEntries);
    QCoro::Task<QList<PasswordConfiguration>> availableTemplates(std::optional<DataSourceSettings> settings);
    static QList<biz::DecryptedEntry> entriesInVault(const QList<QList<biz::DecryptedEntry>>& lists,
                                                     const std::optional<QString>& vaultId);
    // Parent, grandparent and so on, nearest first, found through the folder paths; stops at a cycle.
    static QList<biz::DecryptedEntry> ancestorsOf(const biz::DecryptedEntry& entry,
                                                  const QList<biz::DecryptedEntry>& candidates);
    // Whether the password passes the policy (a missing template passes after a log line).
    static bool meetsPolicy(const QString& password, const ResolvedZorvPasswordPolicy& policy);
};

} // namespace strovane::zorv
