// Predicates and small operations of the cloud records.

#include "model/business/generated/all_records.h"

#include <QUrl>

namespace strovane::biz {

namespace {

qint64 nowUtcMicroseconds() {
    return QDateTime::currentMSecsSinceEpoch() * 1000;
}

constexpr qint64 kSecond = 1000000;

} // namespace

bool CheckoutRecord::isExpiredAt(qint64 nowUtcMicroseconds) const {
    if (!expirationDate)
        return false;
    return !(nowUtcMicroseconds < toUtcMicroseconds(*expirationDate));
}

bool CheckoutRecord::isExpired() const {
    return isExpiredAt(nowUtcMicroseconds());
}

QString Log::sessionIdFormatted() const {
    if (!sessionId || sessionId->isEmpty())
        return QString();
    // The six characters before the last one (a closing brace after the hexadecimal digits);
    // shorter identifiers show what they have.
    const qsizetype end = sessionId->size() - 1;
    const qsizetype start = std::max<qsizetype>(0, end - 6);
    return QLatin1Char('#') + sessionId->mid(start, end - start);
}

bool Vault::isSystemVault() const {
    return id && *id == QLatin1String(kSystemVaultId);
}

bool Vault::isOwnUserVault(const User* user) const {
    if (!user || type != 0)
        return false;
    return user->vaultId == id;
}

bool Vault::isOfflineEligible() const {
    if (isAllowedOffline)
        return *isAllowedOffline;
    return !(vaultContentType == cm::VaultContentType::PAM || type == 2);
}

bool AuthenticatedUser::isVandryOwner(const SystemSettings& settings) const {
    const std::optional<QString> owner = settings.audit ? settings.audit->createdBy : std::nullopt;
    return owner == id;
}

QString OpheltUserProvisionResponse::toString() const {
    return QStringLiteral("User id: ") + userId.value_or(QStringLiteral("null")) + QStringLiteral(" pubKey: ") +
           pubKey.value_or(QStringLiteral("null"));
}

bool SystemSettings::isEncryptedEmergencyKeyTemporary() const {
    return encryptedEmergencyKey == QStringLiteral("temporary");
}

bool SystemSettings::isNextEmergencyKeyNotificationDueAt(qint64 now) const {
    if (!vandryNotification || !vandryNotification->nextEmergencyKeyNotification)
        return true;
    return toUtcMicroseconds(*vandryNotification->nextEmergencyKeyNotification) < now + 300 * kSecond;
}

bool SystemSettings::isEncryptedEmergencyKeyTemporaryHalfDueAt(qint64 now) const {
    if (!vandryNotification || !vandryNotification->nextEmergencyKeyNotification)
        return false;
    const qint64 next = toUtcMicroseconds(*vandryNotification->nextEmergencyKeyNotification);
    return isEncryptedEmergencyKeyTemporary() && now > next - 1296000 * kSecond && now < next;
}

bool SystemSettings::isNextEmergencyKeyNotificationDue() const {
    return isNextEmergencyKeyNotificationDueAt(nowUtcMicroseconds());
}

bool SystemSettings::isEncryptedEmergencyKeyTemporaryHalfDue() const {
    return isEncryptedEmergencyKeyTemporaryHalfDueAt(nowUtcMicroseconds());
}

std::optional<QString> Region::regionCode() const {
    if (!vandryServerUrl || vandryServerUrl->isEmpty())
        return std::nullopt;
    const QUrl url(*vandryServerUrl, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    QString label = url.host().section(QLatin1Char('.'), 0, 0);
    if (label.startsWith(QLatin1String("vandryv3")))
        label = label.mid(8);
    return label;
}

std::optional<QString> Region::getButlerCreateUrl(bool development) const {
    const std::optional<QString> code = regionCode();
    if (!code || code->isEmpty())
        return std::nullopt;
    const QString domain = development ? QStringLiteral("vandry-dev.net") : QStringLiteral("vandry.net");
    return QStringLiteral("https://%1.%2/api/butler/create").arg(*code, domain);
}

} // namespace strovane::biz

namespace strovane::biz {

namespace {

QString textOr(const std::optional<QString>& v) {
    return v ? *v : QStringLiteral("null");
}

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

QString VandryButlerCreateResponse::toString() const {
    return QStringLiteral("VandryButlerCreateResponse(vandryId: ") + textOr(vandryId) +
           QStringLiteral(", administratorEmail: ") + textOr(administratorEmail) +
           QStringLiteral(", administratorId: ") + textOr(administratorId) + QStringLiteral(", administratorLocale: ") +
           textOr(administratorLocale) + QStringLiteral(", administratorName: ") + textOr(administratorName) +
           QStringLiteral(", name: ") + textOr(name) + QStringLiteral(", regionDnsAlias: ") + textOr(regionDnsAlias) +
           QStringLiteral(", regionId: ") + textOr(regionId) + QStringLiteral(", regionResourceGroupName: ") +
           textOr(regionResourceGroupName) + QStringLiteral(", subdomain: ") + textOr(subdomain) +
           QStringLiteral(", isRestore: ") + boolText(isRestore) + QStringLiteral(", url: ") + textOr(url) +
           QStringLiteral(", isSubdomainLess: ") + boolText(isSubdomainLess) + QLatin1Char(')');
}

QString SetupRequest::toString() const {
    return QStringLiteral("SetupRequest(defaultVaultName: ") + textOr(defaultVaultName) +
           QStringLiteral(", encryptedEmergencyKey: ") + textOr(encryptedEmergencyKey) +
           QStringLiteral(", encryptedVandryKey: ") + textOr(encryptedVandryKey) + QLatin1Char(')');
}

bool EntryState::isLastUserCheckoutModifiedBy(const std::optional<QString>& userId) const {
    return checkoutAudit && checkoutAudit->modifiedBy == userId;
}

bool EntryState::isCheckedOutByUserAt(const std::optional<QString>& userId, qint64 now) const {
    if (!userId)
        return false;
    if (activeCheckouts && !activeCheckouts->isEmpty()) {
        for (const CheckoutRecord& r : *activeCheckouts)
            if (r.userId == userId && !r.isExpiredAt(now))
                return true;
        return false;
    }
    return isLastUserCheckoutModifiedBy(userId);
}

bool EntryState::isExpiredCheckoutAt(qint64 now) const {
    if (activeCheckouts && !activeCheckouts->isEmpty()) {
        for (const CheckoutRecord& r : *activeCheckouts)
            if (!r.isExpiredAt(now))
                return false;
        return true;
    }
    if (expirationDate && toUtcMicroseconds(*expirationDate) > now)
        return false;
    return true;
}

bool EntryState::isCheckedOutByUser(const std::optional<QString>& userId) const {
    return isCheckedOutByUserAt(userId, nowUtcMicroseconds());
}

bool EntryState::isExpiredCheckout() const {
    return isExpiredCheckoutAt(nowUtcMicroseconds());
}

bool EntryState::isValidCheckout() const {
    return isCheckedOut.value_or(false) && !isExpiredCheckout();
}

} // namespace strovane::biz
