#include "services/zorv/zorv_service_calls.h"

#include "core/i18n/translate.h"
#include "model/zorv/generated/two_factor_info_model.h"
#include "net/net_services.h"
#include "services/zorv/zorv_calls_support.h"
#include "services/zorv/zorv_crypto_service.h"
#include "services/zorv/zorv_service.h"
#include "services/zorv/zorv_version_gate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <stdexcept>

namespace strovane::zorv {

using namespace calls;

namespace {

QCoro::Task<appdb::ZorvApplication> requireCurrent() {
    auto pending2 = current();
    std::optional<appdb::ZorvApplication> app = co_await std::move(pending2);
    if (!app) {
        throw std::runtime_error("No current server data source");
    }
    co_return *app;
}

QCoro::Task<bool> envelopeCall(QByteArray method, QString path, QString body, HttpHeaders headers,
                               bool testResult = true) {
    auto pending3 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending3);
    if (!app) {
        co_return false;
    }
    const QString uri = base(*app) + path;
    ZorvReply reply;
    if (method == "POST") {
        auto pending4 = ZorvRequest::post(uri, body, headers);
        reply = co_await std::move(pending4);
    } else if (method == "PUT") {
        auto pending5 = ZorvRequest::put(uri, body, headers);
        reply = co_await std::move(pending5);
    } else if (method == "DELETE") {
        auto pending6 = ZorvRequest::deleteRequest(uri, body, headers);
        reply = co_await std::move(pending6);
    } else if (method == "PATCH") {
        auto pending7 = ZorvRequest::patch(uri, body, headers);
        reply = co_await std::move(pending7);
    } else {
        auto pending8 = ZorvRequest::get(uri, headers);
        reply = co_await std::move(pending8);
    }
    co_return testResult ? resultOk(reply) : reply.ok();
}

} // namespace

// ---- gateways, passwords, issue reports ----

PasswordQualityEstimator passwordQualityFromServerCode(qint64 code) {
    switch (code) {
    case 1:
        return PasswordQualityEstimator::popularPassword;
    case 2:
        return PasswordQualityEstimator::forbidden;
    case 3:
        return PasswordQualityEstimator::veryWeak;
    case 4:
        return PasswordQualityEstimator::weak;
    case 5:
    case 6:
        return PasswordQualityEstimator::good;
    case 7:
        return PasswordQualityEstimator::strong;
    case 8:
        return PasswordQualityEstimator::veryStrong;
    case 9:
        return PasswordQualityEstimator::perfect;
    default:
        return PasswordQualityEstimator::none;
    }
}

QCoro::Task<std::optional<ZorvTokenContainer>> ZorvServiceCalls::getGatewayToken(std::optional<QString> entryId,
                                                                                 std::optional<QString> tokenType) {
    if (!entryId) {
        co_return std::nullopt;
    }
    auto pending9 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending9);
    if (!app) {
        co_return std::nullopt;
    }
    QString uri = base(*app) + QStringLiteral("/api/connection/") + ZorvRequest::encode(*entryId) +
                  QStringLiteral("/gateway-token");
    if (tokenType) {
        uri += QStringLiteral("?tokenType=") + ZorvRequest::encode(*tokenType);
    }
    auto pending10 = ZorvRequest::get(uri, standardHeaders());
    const ZorvReply reply = co_await std::move(pending10);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env) {
        co_return std::nullopt;
    }
    const double result = env->value(QStringLiteral("result")).toDouble();
    if (result == 1.0 && env->contains(QStringLiteral("data")) && !env->value(QStringLiteral("data")).isNull()) {
        co_return readRecord<ZorvTokenContainer>(env->value(QStringLiteral("data")), "getGatewayToken");
    }
    if (result == 0.0) {
        const std::optional<QString> message = errorMessage(reply);
        ZorvServiceNotices::current().showErrorFlushbar(
            message && !message->isEmpty() ? *message : Translate(QStringLiteral("AnErrorOccured")), 3000);
    }
    co_return std::nullopt;
}

QCoro::Task<QList<cm::QuorlenGateway>> ZorvServiceCalls::getAllGateways() {
    auto pending11 = requireCurrent();
    const appdb::ZorvApplication app = co_await std::move(pending11);
    const QString uri = base(app) + QStringLiteral("/api/gateway-paged?filter=&grouped=false&isDefault=false&"
                                                   "gatewayIds=&gatewayTypes=1%2C0&pageNumber=1&pageSize=2147483647");
    auto pending12 = ZorvRequest::get(uri, standardHeaders());
    const ZorvReply reply = co_await std::move(pending12);
    QList<cm::QuorlenGateway> out;
    const QJsonValue list =
        reply.envelope().value_or(QJsonObject()).value(QStringLiteral("data")).toObject().value(QStringLiteral("data"));
    for (const QJsonValue& element : list.toArray()) {
        if (std::optional<cm::QuorlenGateway> gateway = readRecord<cm::QuorlenGateway>(element, "getAllGateways")) {
            out.append(std::move(*gateway));
        }
    }
    co_return out;
}

QCoro::Task<std::optional<cm::QuorlenGateway>> ZorvServiceCalls::getGatewayFromID(std::optional<QString> gatewayId) {
    if (!gatewayId) {
        co_return std::nullopt;
    }
    auto pending13 = requireCurrent();
    const appdb::ZorvApplication app = co_await std::move(pending13);
    const QString uri = base(app) + QStringLiteral("/api/gateway-paged?filter=&isDefault=&gatewayIds=") +
                        ZorvRequest::encode(*gatewayId) +
                        QStringLiteral("&gatewayTypes=1%2C0%2C2&pageNumber=1&pageSize=1");
    auto pending14 = ZorvRequest::get(uri, standardHeaders());
    const ZorvReply reply = co_await std::move(pending14);
    const QJsonArray list = reply.envelope()
                                .value_or(QJsonObject())
                                .value(QStringLiteral("data"))
                                .toObject()
                                .value(QStringLiteral("data"))
                                .toArray();
    if (list.isEmpty()) {
        co_return std::nullopt;
    }
    co_return readRecord<cm::QuorlenGateway>(list.first(), "getGatewayFromID");
}

QString ZorvServiceCalls::_getGatewayHealth(const QString& gatewayId) {
    return QStringLiteral("api/gateway/") + ZorvRequest::encode(gatewayId) + QStringLiteral("/health");
}

QCoro::Task<std::optional<cm::QuorlenGatewayHealth>>
ZorvServiceCalls::getGatewayHealth(std::optional<QString> gatewayId) {
    if (!gatewayId) {
        co_return std::nullopt;
    }
    auto pending15 = requireCurrent();
    const appdb::ZorvApplication app = co_await std::move(pending15);
    auto pending16 = ZorvRequest::get(base(app) + QLatin1Char('/') + _getGatewayHealth(*gatewayId), standardHeaders());
    const ZorvReply reply = co_await std::move(pending16);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    std::optional<cm::QuorlenGatewayHealth> health = readRecord<cm::QuorlenGatewayHealth>(*data, "getGatewayHealth");
    if (health) {
        health->setGatewayID(*gatewayId);
        health->setId(*gatewayId);
    }
    co_return health;
}

QCoro::Task<std::optional<PasswordQualityEstimator>> ZorvServiceCalls::getPasswordStrength(QString password) {
    auto pending17 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending17);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending18 = ZorvRequest::post(base(*app) + QStringLiteral("/api/password-strength"), jsonString(password),
                                       ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending18);
    const std::optional<QJsonValue> data = reply.data();
    if (!resultOk(reply) || !data || !data->isDouble() || data->toDouble() != std::trunc(data->toDouble())) {
        co_return std::nullopt;
    }
    co_return passwordQualityFromServerCode(static_cast<qint64>(data->toDouble()));
}

QCoro::Task<QList<GeneratedPassword>> ZorvServiceCalls::getSpecifiedPasswords(PasswordConfiguration configuration) {
    auto pending19 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending19);
    if (!app) {
        co_return {};
    }
    auto pending20 = ZorvRequest::post(base(*app) + QStringLiteral("/api/specified-passwords"),
                                       QString::fromUtf8(configuration.toJsonText()), ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending20);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return {};
    }
    co_return readRecords<GeneratedPassword>(*data, "getSpecifiedPasswords").value_or(QList<GeneratedPassword>());
}

QCoro::Task<std::optional<QList<ForbiddenPasswordMatch>>> ZorvServiceCalls::validateForbidden(QString password) {
    auto pending21 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending21);
    if (!app) {
        co_return std::nullopt;
    }
    const QJsonObject body{{QStringLiteral("password"), password}, {QStringLiteral("passwordComplexityUsage"), 1}};
    auto pending22 = ZorvRequest::post(base(*app) + QStringLiteral("/api/validate-password"), jsonText(body),
                                       ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending22);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env || !env->value(QStringLiteral("data")).isObject()) {
        co_return std::nullopt;
    }
    const QJsonValue matches = env->value(QStringLiteral("data")).toObject().value(QStringLiteral("forbiddenMatches"));
    QList<ForbiddenPasswordMatch> out;
    for (const QJsonValue& element : matches.toArray()) {
        if (!element.isObject()) {
            continue;
        }
        const QJsonObject o = element.toObject();
        ForbiddenPasswordMatch match;
        match.value = o.value(QStringLiteral("matchedValue")).toString();
        match.isExactMatch = static_cast<qint64>(o.value(QStringLiteral("verificationMode")).toDouble()) == 1;
        if (!match.value.isEmpty()) {
            out.append(match);
        }
    }
    co_return out;
}

QCoro::Task<bool> ZorvServiceCalls::reportAnIssue(Issue issue) {
    auto pending23 = envelopeCall("POST", QStringLiteral("/api/report-an-issue"), QString::fromUtf8(issue.toJsonText()),
                                  ZorvRequest::jsonHeaders(), false);
    co_return co_await std::move(pending23);
}

// ---- account administration ----

namespace {
QCoro::Task<QList<QJsonObject>> userList(QString query) {
    auto pending24 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending24);
    if (!app) {
        co_return {};
    }
    auto pending25 = ZorvRequest::get(base(*app) + QStringLiteral("/api/security/users?") + query, HttpHeaders());
    const ZorvReply reply = co_await std::move(pending25);
    QList<QJsonObject> out;
    if (!reply.ok()) {
        co_return out;
    }
    for (const QJsonValue& element : reply.body().toObject().value(QStringLiteral("data")).toArray()) {
        if (element.isObject()) {
            out.append(element.toObject());
        }
    }
    co_return out;
}

QCoro::Task<bool> saveTwoFactor(QString securityId, TwoFactorInfoModel model) {
    auto pending26 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending26);
    if (!app) {
        co_return false;
    }
    const QString uri = base(*app) + QStringLiteral("/api/security/twofactor/save");
    const QString modelText = QString::fromUtf8(model.toJsonText());
    ZorvReply reply;
    if (ZORVService::isVersionSupported(app->serverVersion.value_or(QString()))) {
        const QJsonObject body{{QStringLiteral("UserSecurityEntityID"), securityId},
                               {QStringLiteral("SafeTwoFactorInfoString"), modelText}};
        auto pending27 = ZorvRequest::put(
            uri, jsonText(body), HttpHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}});
        reply = co_await std::move(pending27);
    } else {
        auto pending28 = ZORVCryptoService::currentSessionKey();
        const std::optional<QString> sessionKey = co_await std::move(pending28);
        if (!sessionKey) {
            co_return false;
        }
        const QByteArray key = QByteArray::fromBase64(sessionKey->toLatin1(), QByteArray::Base64UrlEncoding);
        auto pending29 = ZORVCryptoService::aesEncrypt(modelText, key);
        const std::optional<QString> encrypted = co_await std::move(pending29);
        if (!encrypted) {
            co_return false;
        }
        const QJsonObject body{{QStringLiteral("UserSecurityEntityID"), securityId},
                               {QStringLiteral("SafeTwoFactorInfoString"), *encrypted}};
        auto pending30 = ZORVHttpRequests::putWithMapBody(uri, body, HttpHeaders());
        std::optional<ResponseRecord> record = co_await std::move(pending30);
        reply.record = std::move(record);
    }
    if (!reply.ok()) {
        co_return false;
    }
    auto pending31 = ZorvServiceCalls::cancelRequest(securityId);
    co_return co_await std::move(pending31);
}

std::optional<TwoFactorInfoModel> twoFactorOf(const QJsonObject& user) {
    return readRecord<TwoFactorInfoModel>(
        user.value(QStringLiteral("userAccount")).toObject().value(QStringLiteral("twoFactorInfo")), "twoFactorInfo");
}
} // namespace

QCoro::Task<QList<QJsonObject>> ZorvServiceCalls::getResetMfa() {
    auto pending32 = userList(QStringLiteral("mfaRequest=true"));
    co_return co_await std::move(pending32);
}

QCoro::Task<QList<QJsonObject>> ZorvServiceCalls::getLockedUsers() {
    auto pending33 = userList(QStringLiteral("locked=true"));
    co_return co_await std::move(pending33);
}

QCoro::Task<bool> ZorvServiceCalls::resetMfa(QJsonObject user) {
    if (!user.value(QStringLiteral("userAccount")).isObject() ||
        !user.value(QStringLiteral("userSecurity")).isObject() ||
        !user.value(QStringLiteral("userAccount")).toObject().contains(QStringLiteral("twoFactorInfo"))) {
        co_return false;
    }
    std::optional<TwoFactorInfoModel> model = twoFactorOf(user);
    if (!model) {
        co_return false;
    }
    model->isPreConfigured = true;
    const QString id = user.value(QStringLiteral("userSecurity")).toObject().value(QStringLiteral("id")).toString();
    auto pending34 = saveTwoFactor(id, *model);
    co_return co_await std::move(pending34);
}

QCoro::Task<bool> ZorvServiceCalls::removeMfa(QJsonObject user) {
    if (!user.value(QStringLiteral("userAccount")).isObject() ||
        !user.value(QStringLiteral("userSecurity")).isObject() ||
        !user.value(QStringLiteral("userProfile")).isObject() ||
        !user.value(QStringLiteral("userAccount")).toObject().contains(QStringLiteral("twoFactorInfo"))) {
        co_return false;
    }
    std::optional<TwoFactorInfoModel> model = twoFactorOf(user);
    if (!model) {
        co_return false;
    }
    model->accountName =
        user.value(QStringLiteral("userProfile")).toObject().value(QStringLiteral("fullName")).toString();
    model->authenticationType = TwoFactorAuthenticationType::None;
    const QString id = user.value(QStringLiteral("userSecurity")).toObject().value(QStringLiteral("id")).toString();
    auto pending35 = saveTwoFactor(id, *model);
    co_return co_await std::move(pending35);
}

QCoro::Task<bool> ZorvServiceCalls::cancelRequest(QString securityEntityId) {
    auto pending36 =
        envelopeCall("POST", QStringLiteral("/api/cancel-2fa-request/") + ZorvRequest::encode(securityEntityId),
                     QString(), HttpHeaders(), false);
    co_return co_await std::move(pending36);
}

QCoro::Task<bool> ZorvServiceCalls::unlockUsers(QStringList userNames) {
    const QJsonObject body{{QStringLiteral("users"), QJsonArray::fromStringList(userNames)}};
    auto pending37 =
        envelopeCall("PUT", QStringLiteral("/api/security/unlockusers"), jsonText(body),
                     HttpHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}}, false);
    co_return co_await std::move(pending37);
}

QCoro::Task<std::optional<std::pair<std::optional<qint64>, QList<LoginAttemptLogItem>>>>
ZorvServiceCalls::getLoginAttempts(ZorvLoginAttemptsQuery q) {
    auto pending38 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending38);
    if (!app) {
        co_return std::nullopt;
    }
    QString query = QStringLiteral("?");
    if (q.failType > 0) {
        query += QStringLiteral("failType=") + QString::number(q.failType - 1);
    }
    if (q.platform > 0) {
        query += QStringLiteral("&platform=") + QString::number(q.platform - 1);
    }
    if (q.source > 0) {
        query += QStringLiteral("&source=") + QString::number(q.source - 1);
    }
    if (q.dateFilter > 0) {
        query += QStringLiteral("&dateFilter=") + QString::number(q.dateFilter);
    }
    query += QStringLiteral("&pageNumber=") + QString::number(q.pageNumber) + QStringLiteral("&pageSize=") +
             QString::number(q.pageSize) + QStringLiteral("&sortOrder=") + QString::number(q.sortOrder) +
             QStringLiteral("&sortField=") + ZorvRequest::encode(q.sortField);
    if (q.filter) {
        // Free text: encoded, so "&" or "#" in a name cannot add or cut query keys.
        query += QStringLiteral("&filter=") + ZorvRequest::encode(*q.filter);
    }
    auto pending39 =
        ZorvRequest::get(base(*app) + QStringLiteral("/api/v3/reports/login-attempts") + query, standardHeaders());
    const ZorvReply reply = co_await std::move(pending39);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    const QJsonValue body = reply.body();
    qint64 total = 0;
    QList<LoginAttemptLogItem> items;
    if (body.isObject()) {
        const QJsonValue totalValue = body.toObject().value(QStringLiteral("totalCount"));
        total = totalValue.isDouble() ? static_cast<qint64>(totalValue.toDouble()) : 0;
        for (const QJsonValue& element : body.toObject().value(QStringLiteral("data")).toArray()) {
            std::optional<LoginAttemptLogItem> item = readRecord<LoginAttemptLogItem>(element, "getLoginAttempts");
            if (!item) {
                break;
            }
            items.append(std::move(*item));
        }
    }
    co_return std::pair(std::optional<qint64>(total), items);
}

} // namespace strovane::zorv
