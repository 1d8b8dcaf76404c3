#include "model/zorv/generated/zorv_pam_checkout.h"
#include "model/zorv/generated/zorv_pam_user_summary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace strovane::zorv {

std::optional<cm::DateTime> ZorvPamCheckout::effectiveEndTime() const {
    if (requestEndTime)
        return requestEndTime;
    const qint64 minutes = duration.value_or(0);
    if (checkoutDateTime && minutes > 0)
        return cm::DateTime(checkoutDateTime->microsecondsSinceEpoch() + minutes * 60 * 1000000,
                            checkoutDateTime->isUtc());
    return std::nullopt;
}

bool ZorvPamCheckout::hasJitElevationRequested() const {
    if (!jitElevationSettings)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(jitElevationSettings->text);
    const QJsonObject settings = doc.isObject() ? doc.object() : QJsonObject();
    switch (credentialType.value_or(-1)) {
    case 2: // LocalUser
        return settings.value(QLatin1String("isSudoAccessRequested")) == QJsonValue(true);
    case 3: // DomainUser
    case 8: // AzureADUser
    {
        const QJsonValue groups = settings.value(QLatin1String("groupsRequested"));
        return groups.isArray() && !groups.toArray().isEmpty();
    }
    default:
        return false;
    }
}

QString ZorvPamUserSummary::getNonNullName() const {
    if (fullName && !fullName->isEmpty() && *fullName != QLatin1String("  "))
        return *fullName;
    return username.value_or(QString());
}

} // namespace strovane::zorv
