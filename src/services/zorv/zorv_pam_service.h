#pragma once

// The privileged-access calls: account secrets, check-outs and their extensions, the multi-factor
// challenge of a check-out, and the check of a requested time frame. Replies are bare JSON unless noted.

#include "model/zorv/generated/configured_mfa_method.h"
#include "model/zorv/generated/pam_checkout_policy.h"
#include "model/zorv/generated/provider_view_model.h"
#include "model/zorv/generated/zorv_certificate_info.h"
#include "model/zorv/generated/zorv_otp_combine_info.h"
#include "model/zorv/generated/zorv_otp_result.h"
#include "model/zorv/generated/zorv_pam_checkout.h"
#include "model/zorv/generated/zorv_pam_checkout_extension.h"
#include "model/zorv/generated/zorv_pam_checkout_summary.h"
#include "model/zorv/generated/zorv_pam_configuration_entity.h"
#include "model/zorv/generated/zorv_pam_user_summary.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

namespace strovane::zorv {

class ZORVPamService {
public:
    static const QString credentialsPath;
    static const QString passwordsPath;
    static const QString otpPath;
    static const QString providersPath;
    static const QString certificatesPath;
    static const QString checkoutsPath;
    static const QString checkoutExtensionsPath;
    static const QString globalSettingsPath;

    static QCoro::Task<std::optional<QString>> getPamPassword(QString accountId,
                                                              std::optional<appdb::ZorvApplication> app = {});
    static QCoro::Task<std::optional<ZorvOtpResult>>
    getPamResolvedOtp(QString accountId, std::optional<appdb::ZorvApplication> app = {}, bool includeOtpInfo = false);
    static QCoro::Task<std::optional<ZorvOtpCombineInfo>> getPamOtp(QString accountId);
    static QCoro::Task<std::optional<ZorvCertificateInfo>> getPamCertificates(QString accountId);
    static QCoro::Task<QList<ZorvPamUserSummary>> getApprovers(QString accountId);
    static QCoro::Task<std::optional<PamCheckoutPolicy>> getCheckoutPolicy(QString accountId);
    static QCoro::Task<std::optional<ProviderViewModel>> getCheckoutProviderSummary(std::optional<QString> providerId);
    static QCoro::Task<QList<ZorvPamCheckout>> getActivePamCheckouts(std::optional<QString> accountId);

    static QCoro::Task<std::optional<ZorvPamCheckout>> postCheckout(ZorvPamCheckout checkout);
    static QCoro::Task<std::optional<ZorvPamCheckout>> cancelCheckout(ZorvPamCheckout checkout);
    static QCoro::Task<std::optional<ZorvPamCheckout>> updateCheckIn(ZorvPamCheckout checkout);
    static QCoro::Task<std::optional<ZorvPamCheckoutSummary>> getCheckoutSummary(std::optional<QString> checkoutId);
    static QCoro::Task<QList<ZorvPamCheckoutExtension>> getCheckoutExtensions(std::optional<QString> checkoutId);
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
    postCheckoutExtension(QString checkoutId, ZorvPamCheckoutExtension extension);
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
    getCheckoutExtension(std::optional<QString> extensionId);
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
    approveCheckoutExtension(QString extensionId, qint64 grantedDuration, std::optional<QString> approverMessage = {});
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
    denyCheckoutExtension(QString extensionId, std::optional<QString> approverMessage = {});
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>> cancelCheckoutExtension(QString extensionId);
    static QCoro::Task<std::optional<ZorvPamCheckoutExtension>> assignCheckoutExtensionReviewer(QString extensionId,
                                                                                                QString reviewerId);
    static QCoro::Task<std::optional<ZorvPamConfigurationEntity>> getPamGlobalSettings();
};

class Zorv2FaService {
public:
    static QCoro::Task<QList<ConfiguredMfaMethod>> getCheckoutConfiguredMethods();
    // True for any reply with status 200; its body is not read.
    static QCoro::Task<bool> sendCheckoutChallenge(QString methodId);
    // The token of a valid code; the code is sent without its spaces.
    static QCoro::Task<std::optional<QString>> validateCheckoutChallenge(QString methodId, QString code);
};

// A requested duration in minutes, a start and an end, and whether the time frame applies.
struct RequestDurationModel {
    int duration = 30;
    QDateTime startDate = QDateTime::currentDateTime();
    QDateTime endDate = startDate;
    bool timeFrame = false;
};

class RequestDurationService {
public:
    bool validateTime(const RequestDurationModel& model) const;
    // False, after the error dialog, when the start is not before the end.
    bool validateTimeFrame(const RequestDurationModel& model) const;
    void showMessageError(const QString& messageKey) const;
};

} // namespace strovane::zorv
