#include "services/zorv/zorv_pam_service.h"

#include "services/zorv/zorv_calls_support.h"

namespace strovane::zorv {

using namespace calls;

const QString ZORVPamService::credentialsPath = QStringLiteral("api/pam/credentials");
const QString ZORVPamService::passwordsPath = QStringLiteral("api/pam/passwords");
const QString ZORVPamService::otpPath = QStringLiteral("api/pam/otp");
const QString ZORVPamService::providersPath = QStringLiteral("api/pam/providers");
const QString ZORVPamService::certificatesPath = QStringLiteral("api/pam/certificates");
const QString ZORVPamService::checkoutsPath = QStringLiteral("api/pam/checkouts");
const QString ZORVPamService::checkoutExtensionsPath = QStringLiteral("api/pam/checkout-extensions");
const QString ZORVPamService::globalSettingsPath = QStringLiteral("api/configuration/pam-global-settings");

namespace {

// One request to `path` of the given or current data source; no reply without a source.
QCoro::Task<ZorvReply> send(QByteArray method, QString path, std::optional<QString> body, HttpHeaders headers,
                            std::optional<appdb::ZorvApplication> given = std::nullopt) {
    auto pending1 = ZorvRequest::resolve(std::move(given));
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending1);
    if (!app) {
        co_return ZorvReply();
    }
    const QString uri = ZorvRequest::url(*app, path);
    ZorvReply reply;
    if (method == "GET") {
        auto pending2 = ZorvRequest::get(uri, headers);
        reply = co_await std::move(pending2);
    } else if (method == "PUT") {
        auto pending3 = ZorvRequest::put(uri, body.value_or(QString()), headers);
        reply = co_await std::move(pending3);
    } else {
        auto pending4 = ZorvRequest::post(uri, body.value_or(QString()), headers);
        reply = co_await std::move(pending4);
    }
    co_return reply;
}

HttpHeaders pamHeaders() {
    return ZorvRequest::jsonHeaders(true);
}

QJsonValue bare(const ZorvReply& reply) {
    return reply.record ? StringHelper::jsonDecodeSafe(QString::fromUtf8(reply.record->bodyBytes)) : QJsonValue();
}

template <typename T> std::optional<T> bareRecord(const ZorvReply& reply, int status, const char* operation) {
    if (reply.status() != status) {
        return std::nullopt;
    }
    return readRecord<T>(bare(reply), operation);
}

template <typename T> QList<T> bareList(const ZorvReply& reply, const char* operation) {
    if (!reply.ok()) {
        return {};
    }
    return readRecords<T>(bare(reply), operation).value_or(QList<T>());
}

template <typename T> std::optional<T> envelopeRecord(const ZorvReply& reply, const char* operation) {
    const std::optional<QJsonValue> data = reply.data();
    return data ? readRecord<T>(*data, operation) : std::nullopt;
}

void pamEvent(const QString& type, const std::optional<QString>& subtype) {
    featureEvent(type, subtype);
}

ZorvPamCheckoutExtension decisionRecord(std::optional<QString> approverMessage) {
    ZorvPamCheckoutExtension record;
    record.approverMessage = approverMessage;
    record.approverName = QString();
    record.reason = QString();
    record.requestedByUserName = QString();
    record.reviewerName = QString();
    record.ticketNumber = QString();
    record.isMfaValidated = false;
    return record;
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
extensionAction(QString extensionId, QString action, std::optional<ZorvPamCheckoutExtension> record, QString subtype) {
    const QString body = record ? QString::fromUtf8(record->toJsonText()) : QString();
    auto pending5 = send(
        "POST", ZORVPamService::checkoutExtensionsPath + QLatin1Char('/') + id(extensionId) + QLatin1Char('/') + action,
        body, pamHeaders());
    const ZorvReply reply = co_await std::move(pending5);
    if (!reply.ok() || !bare(reply).isObject()) {
        co_return std::nullopt;
    }
    pamEvent(QStringLiteral("PamCheckoutExtension"), subtype);
    co_return readRecord<ZorvPamCheckoutExtension>(bare(reply), "checkoutExtensionAction");
}

} // namespace

QCoro::Task<std::optional<QString>> ZORVPamService::getPamPassword(QString accountId,
                                                                   std::optional<appdb::ZorvApplication> app) {
    auto pending6 = send("GET", passwordsPath + QLatin1Char('/') + id(accountId), {}, {}, app);
    const ZorvReply reply = co_await std::move(pending6);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isString()) {
        co_return std::nullopt;
    }
    co_return data->toString();
}

QCoro::Task<std::optional<ZorvOtpResult>>
ZORVPamService::getPamResolvedOtp(QString accountId, std::optional<appdb::ZorvApplication> app, bool includeOtpInfo) {
    auto pending7 = send("GET",
                         otpPath + QStringLiteral("/resolve/") + id(accountId) + QStringLiteral("?includeOtpInfo=") +
                             (includeOtpInfo ? QStringLiteral("true") : QStringLiteral("false")),
                         {}, {}, app);
    const ZorvReply reply = co_await std::move(pending7);
    co_return bareRecord<ZorvOtpResult>(reply, 200, "getPamResolvedOtp");
}

QCoro::Task<std::optional<ZorvOtpCombineInfo>> ZORVPamService::getPamOtp(QString accountId) {
    auto pending8 = send("GET", otpPath + QStringLiteral("/combine-info/") + id(accountId), {}, {});
    const ZorvReply reply = co_await std::move(pending8);
    co_return bareRecord<ZorvOtpCombineInfo>(reply, 200, "getPamOtp");
}

QCoro::Task<std::optional<ZorvCertificateInfo>> ZORVPamService::getPamCertificates(QString accountId) {
    auto pending9 = send("GET", certificatesPath + QLatin1Char('/') + id(accountId), {}, {});
    const ZorvReply reply = co_await std::move(pending9);
    co_return envelopeRecord<ZorvCertificateInfo>(reply, "getPamCertificates");
}

QCoro::Task<QList<ZorvPamUserSummary>> ZORVPamService::getApprovers(QString accountId) {
    auto pending10 =
        send("GET", credentialsPath + QLatin1Char('/') + id(accountId) + QStringLiteral("/approvers"), {}, {});
    const ZorvReply reply = co_await std::move(pending10);
    co_return bareList<ZorvPamUserSummary>(reply, "getApprovers");
}

QCoro::Task<std::optional<PamCheckoutPolicy>> ZORVPamService::getCheckoutPolicy(QString accountId) {
    auto pending11 =
        send("GET", credentialsPath + QLatin1Char('/') + id(accountId) + QStringLiteral("/checkout-policy"), {}, {});
    const ZorvReply reply = co_await std::move(pending11);
    co_return bareRecord<PamCheckoutPolicy>(reply, 200, "getCheckoutPolicy");
}

QCoro::Task<std::optional<ProviderViewModel>>
ZORVPamService::getCheckoutProviderSummary(std::optional<QString> providerId) {
    if (!providerId) {
        co_return std::nullopt;
    }
    auto pending12 =
        send("GET", providersPath + QLatin1Char('/') + id(*providerId) + QStringLiteral("/summary"), {}, {});
    const ZorvReply reply = co_await std::move(pending12);
    co_return bareRecord<ProviderViewModel>(reply, 200, "getCheckoutProviderSummary");
}

QCoro::Task<QList<ZorvPamCheckout>> ZORVPamService::getActivePamCheckouts(std::optional<QString> accountId) {
    if (!accountId) {
        co_return {};
    }
    auto pending13 = send(
        "GET", checkoutsPath + QStringLiteral("?credentialID=") + id(*accountId) + QStringLiteral("&status=4"), {}, {});
    const ZorvReply reply = co_await std::move(pending13);
    co_return bareList<ZorvPamCheckout>(reply, "getActivePamCheckouts");
}

QCoro::Task<std::optional<ZorvPamCheckout>> ZORVPamService::postCheckout(ZorvPamCheckout checkout) {
    auto pending14 = send("POST", checkoutsPath, QString::fromUtf8(checkout.toJsonText()), pamHeaders());
    const ZorvReply reply = co_await std::move(pending14);
    co_return bareRecord<ZorvPamCheckout>(reply, 201, "postCheckout");
}

QCoro::Task<std::optional<ZorvPamCheckout>> ZORVPamService::cancelCheckout(ZorvPamCheckout checkout) {
    auto pending15 =
        send("GET", checkoutsPath + QLatin1Char('/') + id(checkout.id.value_or(QString())) + QStringLiteral("/cancel"),
             {}, pamHeaders());
    const ZorvReply reply = co_await std::move(pending15);
    std::optional<ZorvPamCheckout> out = bareRecord<ZorvPamCheckout>(reply, 200, "cancelCheckout");
    if (out) {
        pamEvent(QStringLiteral("PamCheckoutAction"), QStringLiteral("Cancel"));
    }
    co_return out;
}

QCoro::Task<std::optional<ZorvPamCheckout>> ZORVPamService::updateCheckIn(ZorvPamCheckout checkout) {
    auto pending16 = send("PUT", checkoutsPath + QLatin1Char('/') + id(checkout.id.value_or(QString())),
                          QString::fromUtf8(checkout.toJsonText()), pamHeaders());
    const ZorvReply reply = co_await std::move(pending16);
    std::optional<ZorvPamCheckout> out = bareRecord<ZorvPamCheckout>(reply, 200, "updateCheckIn");
    if (out) {
        pamEvent(QStringLiteral("PamCheckIn"), std::nullopt);
    }
    co_return out;
}

QCoro::Task<std::optional<ZorvPamCheckoutSummary>>
ZORVPamService::getCheckoutSummary(std::optional<QString> checkoutId) {
    if (!checkoutId) {
        co_return std::nullopt;
    }
    auto pending17 =
        send("GET", checkoutsPath + QLatin1Char('/') + id(*checkoutId) + QStringLiteral("/summary"), {}, {});
    const ZorvReply reply = co_await std::move(pending17);
    co_return bareRecord<ZorvPamCheckoutSummary>(reply, 200, "getCheckoutSummary");
}

QCoro::Task<QList<ZorvPamCheckoutExtension>> ZORVPamService::getCheckoutExtensions(std::optional<QString> checkoutId) {
    if (!checkoutId) {
        co_return {};
    }
    auto pending18 =
        send("GET", checkoutsPath + QLatin1Char('/') + id(*checkoutId) + QStringLiteral("/extensions"), {}, {});
    const ZorvReply reply = co_await std::move(pending18);
    co_return bareList<ZorvPamCheckoutExtension>(reply, "getCheckoutExtensions");
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
ZORVPamService::postCheckoutExtension(QString checkoutId, ZorvPamCheckoutExtension extension) {
    auto pending19 = send("POST", checkoutsPath + QLatin1Char('/') + id(checkoutId) + QStringLiteral("/extensions"),
                          QString::fromUtf8(extension.toJsonText()), pamHeaders());
    const ZorvReply reply = co_await std::move(pending19);
    std::optional<ZorvPamCheckoutExtension> out =
        bareRecord<ZorvPamCheckoutExtension>(reply, 201, "postCheckoutExtension");
    if (out) {
        pamEvent(QStringLiteral("PamCheckoutExtension"), QStringLiteral("Request"));
    }
    co_return out;
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
ZORVPamService::getCheckoutExtension(std::optional<QString> extensionId) {
    if (!extensionId) {
        co_return std::nullopt;
    }
    auto pending20 = send("GET", checkoutExtensionsPath + QLatin1Char('/') + id(*extensionId), {}, {});
    const ZorvReply reply = co_await std::move(pending20);
    co_return bareRecord<ZorvPamCheckoutExtension>(reply, 200, "getCheckoutExtension");
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
ZORVPamService::approveCheckoutExtension(QString extensionId, qint64 grantedDuration,
                                         std::optional<QString> approverMessage) {
    ZorvPamCheckoutExtension record = decisionRecord(approverMessage);
    record.grantedDuration = grantedDuration;
    auto pending21 = extensionAction(extensionId, QStringLiteral("approve"), record, QStringLiteral("Approve"));
    co_return co_await std::move(pending21);
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
ZORVPamService::denyCheckoutExtension(QString extensionId, std::optional<QString> approverMessage) {
    auto pending22 =
        extensionAction(extensionId, QStringLiteral("deny"), decisionRecord(approverMessage), QStringLiteral("Deny"));
    co_return co_await std::move(pending22);
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>> ZORVPamService::cancelCheckoutExtension(QString extensionId) {
    auto pending23 = extensionAction(extensionId, QStringLiteral("cancel"), std::nullopt, QStringLiteral("Cancel"));
    co_return co_await std::move(pending23);
}

QCoro::Task<std::optional<ZorvPamCheckoutExtension>>
ZORVPamService::assignCheckoutExtensionReviewer(QString extensionId, QString reviewerId) {
    ZorvPamCheckoutExtension record = decisionRecord(QString());
    record.reviewerID = reviewerId;
    auto pending24 =
        extensionAction(extensionId, QStringLiteral("assign-reviewer"), record, QStringLiteral("AssignReviewer"));
    co_return co_await std::move(pending24);
}

QCoro::Task<std::optional<ZorvPamConfigurationEntity>> ZORVPamService::getPamGlobalSettings() {
    auto pending25 = send("GET", globalSettingsPath, {}, pamHeaders());
    const ZorvReply reply = co_await std::move(pending25);
    co_return envelopeRecord<ZorvPamConfigurationEntity>(reply, "getPamGlobalSettings");
}

// ---- multi-factor challenge ----

QCoro::Task<QList<ConfiguredMfaMethod>> Zorv2FaService::getCheckoutConfiguredMethods() {
    auto pending26 = send("GET", QStringLiteral("api/2fa/configured-methods"), {}, ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending26);
    if (!reply.ok()) {
        co_return {};
    }
    co_return readRecords<ConfiguredMfaMethod>(reply.body().toObject().value(QStringLiteral("data")),
                                               "getCheckoutConfiguredMethods")
        .value_or(QList<ConfiguredMfaMethod>());
}

QCoro::Task<bool> Zorv2FaService::sendCheckoutChallenge(QString methodId) {
    auto pending27 = send("POST", QStringLiteral("api/2fa/send-challenge"),
                          jsonText(QJsonObject{{QStringLiteral("id"), methodId}}), ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending27);
    co_return reply.ok();
}

QCoro::Task<std::optional<QString>> Zorv2FaService::validateCheckoutChallenge(QString methodId, QString code) {
    code.remove(QLatin1Char(' '));
    auto pending28 = send("POST", QStringLiteral("api/2fa/validate-challenge"),
                          jsonText(QJsonObject{{QStringLiteral("id"), methodId}, {QStringLiteral("code"), code}}),
                          ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending28);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    const QJsonValue token =
        reply.body().toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("mfaToken"));
    if (!token.isString()) {
        co_return std::nullopt;
    }
    co_return token.toString();
}

// ---- request durations ----

bool RequestDurationService::validateTime(const RequestDurationModel& model) const {
    return !model.timeFrame || validateTimeFrame(model);
}

bool RequestDurationService::validateTimeFrame(const RequestDurationModel& model) const {
    if (model.startDate >= model.endDate) {
        showMessageError(QStringLiteral("TheStartTimeMustBeLowerThanTheEndTime"));
        return false;
    }
    return true;
}

void RequestDurationService::showMessageError(const QString& messageKey) const {
    // Not awaited: the form stays where it is while the dialog shows.
    QCoro::Task<bool> shown =
        ZorvServiceNotices::current().showDialog(QStringLiteral("gbError"), messageKey, QStringLiteral("lblOk"), {});
    Q_UNUSED(shown);
}

} // namespace strovane::zorv
