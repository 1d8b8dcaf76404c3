#include "model/zorv/logs.h"

namespace strovane::zorv {

QString failTypeTranslationKey(LoginAttemptFailType failType) {
    static const struct {
        LoginAttemptFailType type;
        const char* key;
    } kKeys[] = {
        {LoginAttemptFailType::Error, "lblError"},
        {LoginAttemptFailType::UserName, "lblUserName"},
        {LoginAttemptFailType::Password, "lblPassword"},
        {LoginAttemptFailType::UserNamePassword, "lblUserNamePassword"},
        {LoginAttemptFailType::Expired, "lblExpired"},
        {LoginAttemptFailType::Locked, "lblLocked"},
        {LoginAttemptFailType::Disabled, "lblDisabled"},
        {LoginAttemptFailType::InvalidIP, "lblInvalidIP"},
        {LoginAttemptFailType::InvalidDataSource, "lblInvalidDataSource"},
        {LoginAttemptFailType::DisabledDataSource, "lblDisabledDataSource"},
        {LoginAttemptFailType::Reserved10, "lblReserved10"},
        {LoginAttemptFailType::Reserved11, "lblReserved11"},
        {LoginAttemptFailType::NotApproved, "lblNotApproved"},
        {LoginAttemptFailType::BlackListed, "lblDisallowed"},
        {LoginAttemptFailType::Success, "lblSuccess"},
        {LoginAttemptFailType::UnableToCreateUser, "lblUnableToCreateUser"},
        {LoginAttemptFailType::TwoFactorFailed, "lblTwoFactorFailed"},
        {LoginAttemptFailType::TwoFactorUserIsDenied, "lblTwoFactorUserIsDenied"},
        {LoginAttemptFailType::TwoFactorSecondStepIsRequired, "lblTwoFactorSecondStepIsRequired"},
        {LoginAttemptFailType::TwoFactorTimeout, "lblTwoFactorTimeout"},
        {LoginAttemptFailType::TwoFactorUserFraud, "lblTwoFactorUserFraud"},
        {LoginAttemptFailType::TwoFactorUserLockedOut, "lblTwoFactorUserLockedOut"},
        {LoginAttemptFailType::TwoFactorSmsSended, "lblTwoFactorSmsSended"},
        {LoginAttemptFailType::TwoFactorUserEmailNotConfigured, "lblTwoFactorUserEmailNotConfigured"},
        {LoginAttemptFailType::TwoFactorUserSmsNotConfigured, "lblTwoFactorUserSmsNotConfigured"},
        {LoginAttemptFailType::NotAccessToApplication, "lblNotAccessToApplication"},
        {LoginAttemptFailType::FailedGeoIpPValidation, "lblFailedGeoIpPValidation"},
        {LoginAttemptFailType::TwoFactorInvalid, "lblTwoFactorInvalid"},
        {LoginAttemptFailType::NotInTrustedGroup, "lblNotInTrustedGroup"},
        {LoginAttemptFailType::TwoFactorNotConfigured, "lblMultifactorIsNotConfigured"},
        {LoginAttemptFailType::OutsideValidUsageTimePeriod, "lblOutsideValidUsageTimePeriod"},
        {LoginAttemptFailType::UserApplicationAccessDenied, "lblUserApplicationAccessDenied"},
        {LoginAttemptFailType::SecurityPolicyAccessDenied, "lblSecurityPolicyAccessDenied"},
        {LoginAttemptFailType::Reserved33, "lblReserved33"},
        {LoginAttemptFailType::Reserved34, "lblReserved34"},
    };
    for (const auto& k : kKeys)
        if (k.type == failType)
            return QLatin1String(k.key);
    return QString();
}

QString sortFieldText(LoginAttemptListFields field) {
    switch (field) {
    case LoginAttemptListFields::Username:
        return QStringLiteral("userName");
    case LoginAttemptListFields::IP:
        return QStringLiteral("ip");
    case LoginAttemptListFields::Source:
        return QStringLiteral("sourceName");
    case LoginAttemptListFields::Platform:
        return QStringLiteral("platformName");
    case LoginAttemptListFields::FailType:
        return QStringLiteral("failTypeName");
    case LoginAttemptListFields::CreationDate:
        return QStringLiteral("creationDate");
    }
    return QString();
}

ZorvConnectionLogEntity gatewaySessionLog(const QString& gatewayId, const QString& gatewaySessionId,
                                          const QString& connectionId) {
    ZorvConnectionLogEntity log;
    log.quorlenGatewayId = gatewayId;
    log.quorlenGatewaySessionId = gatewaySessionId;
    log.id = gatewaySessionId;
    log.connectionID = connectionId;
    log.messageType = 4;
    return log;
}

} // namespace strovane::zorv
