#include "core/os_credentials/windows_credentials_service.h"

#include "platform/os_credentials/os_account.h"

#include <QSet>

namespace strovane {

namespace {

const QString azureAd = QStringLiteral("AzureAD");

QString localPart(const QString& name) {
    return name.section(QLatin1Char('@'), 0, 0);
}

} // namespace

WindowsCredentialsService::WindowsCredentialsService() : account_(std::make_shared<PamOsAccount>()) {}

WindowsCredentialsService::WindowsCredentialsService(std::shared_ptr<OsAccount> account)
    : account_(std::move(account)) {}

bool WindowsCredentialsService::isCloudAccount(const QString& user, const std::optional<QString>& principal) {
    return user.contains(QLatin1Char('@')) || (principal && principal->contains(QLatin1Char('@')));
}

QList<WindowsCredentialsService::Attempt>
WindowsCredentialsService::logonAttempts(const QString& user, const std::optional<QString>& principal,
                                         const QString& domain, const QString& computer) {
    QList<Attempt> attempts{{user, domain}};
    if (!isCloudAccount(user, principal)) {
        attempts.append({user, QString()});
        return attempts;
    }
    if (principal && principal->contains(QLatin1Char('@'))) {
        attempts.append({*principal, azureAd});
        attempts.append({*principal, computer});
        attempts.append({*principal, QString()});
        attempts.append({localPart(*principal), azureAd});
    }
    attempts.append({user, azureAd});
    attempts.append({user, computer});
    attempts.append({user, QString()});
    if (user.contains(QLatin1Char('@'))) {
        attempts.append({localPart(user), computer});
        attempts.append({localPart(user), azureAd});
        attempts.append({localPart(user), QString()});
    }
    attempts.append({user, QString()});
    return attempts;
}

bool WindowsCredentialsService::verifyPassword(const QString& password) {
    const auto user = account_->currentUserName();
    if (!user) {
        return false;
    }
    const DomainInfo info = account_->domainInfo();
    const QString domain = info.joined ? info.domainName : info.computerName;
    QSet<QString> triedUsers;
    for (const Attempt& attempt : logonAttempts(*user, account_->userPrincipalName(), domain, info.computerName)) {
        // Where the domain plays no part, a second try of the same user would only add a failed
        // logon to the account's lockout count.
        if (!account_->domainMatters()) {
            if (triedUsers.contains(attempt.first)) {
                continue;
            }
            triedUsers.insert(attempt.first);
        }
        if (account_->logon(attempt.first, attempt.second, password)) {
            return true;
        }
    }
    return false;
}

} // namespace strovane
