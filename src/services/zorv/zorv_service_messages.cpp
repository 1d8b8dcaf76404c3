#include "services/zorv/zorv_calls_support.h"
#include "services/zorv/zorv_crypto_service.h"
#include "services/zorv/zorv_service.h"
#include "services/zorv/zorv_service_calls.h"

#include "core/i18n/translate.h"

namespace strovane::zorv {

using namespace calls;

namespace {

// Sends and tells whether the reply was 200 with `result` 1 (or only 200 when `testResult` is false).
QCoro::Task<bool> call(QByteArray method, QString path, QString body, HttpHeaders headers, bool testResult = true,
                       bool passApp = false) {
    auto pending2 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending2);
    if (!app) {
        co_return false;
    }
    const QString uri = base(*app) + path;
    const std::optional<ZorvApplicationInfo> info = passApp ? ZorvRequest::info(app) : std::nullopt;
    ZorvReply reply;
    if (method == "POST") {
        ZorvPostOptions options;
        options.app = info;
        auto pending3 = ZorvRequest::post(uri, body, headers, options);
        reply = co_await std::move(pending3);
    } else if (method == "PUT") {
        auto pending4 = ZorvRequest::put(uri, body, headers, info);
        reply = co_await std::move(pending4);
    } else if (method == "DELETE") {
        auto pending5 = ZorvRequest::deleteRequest(uri, body, headers, info);
        reply = co_await std::move(pending5);
    } else {
        auto pending6 = ZorvRequest::patch(uri, body, headers, info);
        reply = co_await std::move(pending6);
    }
    co_return testResult ? resultOk(reply) : reply.ok();
}

QCoro::Task<ZorvReply> getFrom(QString path, HttpHeaders headers, bool passApp = false) {
    auto pending7 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending7);
    if (!app) {
        co_return ZorvReply();
    }
    ZorvGetOptions options;
    if (passApp) {
        options.app = ZorvRequest::info(*app);
    }
    auto pending8 = ZorvRequest::get(base(*app) + path, headers, options);
    ZorvReply reply = co_await std::move(pending8);
    co_return reply;
}

HttpHeaders requestName(const QString& headerName, const QString& value) {
    return HttpHeaders{{headerName, value}};
}

} // namespace

// ---- secure messages ----

QCoro::Task<ZorvMessagesList> ZorvServiceCalls::getMessagesList() {
    ZorvMessagesList out;
    auto pending9 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending9);
    if (!app) {
        co_return out;
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    auto pending10 = ZorvRequest::get(base(*app) + QStringLiteral("/api/secure-messages"), HttpHeaders(), options);
    const ZorvReply reply = co_await std::move(pending10);
    if (reply.reauthRequired) {
        ZorvRequest::log(QStringLiteral("getMessagesList: ZORV re-auth required"));
        out.sessionValid = false;
        co_return out;
    }
    out.sessionValid = reply.status() != 401;
    if (reply.ok()) {
        const QJsonValue data = reply.body().toObject().value(QStringLiteral("data"));
        for (const QJsonValue& element : data.toArray()) {
            if (!element.isObject()) {
                ZorvRequest::log(QStringLiteral("getMessagesList: a message is not a JSON object"));
                continue;
            }
            try {
                auto pending11 = handleMessages(element.toObject(), app->serverVersion.value_or(QString()));
                SecureMessage message = co_await std::move(pending11);
                out.messages.append(std::move(message));
            } catch (const std::exception& e) {
                ZorvRequest::log(QStringLiteral("getMessagesList: unreadable message: ") + QString::fromUtf8(e.what()));
            }
        }
    }
    co_return out;
}

QCoro::Task<SecureMessage> ZorvServiceCalls::handleMessages(QJsonObject element, QString serverVersion) {
    SecureMessage message = SecureMessage::fromJson(element);
    if (ZORVService::isVersionSupported(serverVersion)) {
        const QJsonValue subject = element.value(QStringLiteral("subject"));
        const QJsonValue text = element.value(QStringLiteral("message"));
        message.subject = subject.isString() ? std::optional(subject.toString()) : std::nullopt;
        message.message = text.isString() ? std::optional(text.toString()) : std::nullopt;
        co_return message;
    }
    auto pending12 = ZORVCryptoService::rsaDecrypt(message.jsonData.value_or(QString()));
    message.jsonData = co_await std::move(pending12);
    auto pending13 = decryptData(message.subject.value_or(QString()));
    message.subject = co_await std::move(pending13);
    if (!message.jsonData) {
        ZorvRequest::log(QStringLiteral("handleMessages: message ") + message.id.value_or(QString()) +
                         QStringLiteral(" could not be decrypted"));
    }
    co_return message;
}

QCoro::Task<std::optional<QString>> ZorvServiceCalls::decryptData(QString encrypted) {
    auto pending14 = ZORVCryptoService::rsaDecrypt(encrypted);
    co_return co_await std::move(pending14);
}

QCoro::Task<std::optional<QJsonObject>> ZorvServiceCalls::decryptAttachmentData(QString encrypted) {
    auto pending15 = ZORVCryptoService::rsaDecrypt(encrypted);
    const std::optional<QString> plain = co_await std::move(pending15);
    if (!plain) {
        co_return std::nullopt;
    }
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(*plain);
    if (!decoded.isObject()) {
        co_return std::nullopt;
    }
    co_return decoded.toObject();
}

QCoro::Task<std::optional<QJsonObject>> ZorvServiceCalls::getAttachmentFromId(QString attachmentId,
                                                                              std::optional<QString> messageId) {
    auto pending16 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending16);
    if (!app) {
        co_return std::nullopt;
    }
    const QString path = ZORVService::isVersionSupported(app->serverVersion.value_or(QString()))
                             ? QStringLiteral("/api/secure-messages/") + id(messageId.value_or(QString())) +
                                   QStringLiteral("/attachments/") + id(attachmentId)
                             : QStringLiteral("/api/secure-messages/attachments/") + id(attachmentId);
    auto pending17 = getFrom(path, standardHeaders());
    const ZorvReply reply = co_await std::move(pending17);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isObject()) {
        co_return std::nullopt;
    }
    co_return data->toObject();
}

QCoro::Task<std::optional<SecureMessageAttachment>> ZorvServiceCalls::getMessageAttachment(QString messageId,
                                                                                           QString attachmentId) {
    auto pending18 = getFrom(QStringLiteral("/api/secure-messages/") + id(messageId) + QStringLiteral("/attachments/") +
                                 id(attachmentId),
                             HttpHeaders(), true);
    const ZorvReply reply = co_await std::move(pending18);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env || env->value(QStringLiteral("data")).isNull() || env->value(QStringLiteral("data")).isUndefined()) {
        co_return std::nullopt;
    }
    co_return readRecord<SecureMessageAttachment>(env->value(QStringLiteral("data")), "getMessageAttachment");
}

QCoro::Task<bool> ZorvServiceCalls::setMessageToPrompted(QString messageId) {
    auto pending19 =
        call("POST",
             QStringLiteral("/api/secure-messages/") + id(messageId) + QStringLiteral("/read?setMessagePrompted=true"),
             QString(), HttpHeaders());
    co_return co_await std::move(pending19);
}

QCoro::Task<bool> ZorvServiceCalls::setMessageToRead(QString messageId) {
    auto pending20 = call("POST", QStringLiteral("/api/secure-messages/") + id(messageId) + QStringLiteral("/read"),
                          QString(), HttpHeaders());
    co_return co_await std::move(pending20);
}

QCoro::Task<bool> ZorvServiceCalls::setMessageToUnread(QString messageId) {
    auto pending21 = call("POST", QStringLiteral("/api/secure-messages/") + id(messageId) + QStringLiteral("/unread"),
                          QString(), HttpHeaders());
    co_return co_await std::move(pending21);
}

QCoro::Task<bool> ZorvServiceCalls::setAllMessagesToRead() {
    auto pending22 = call("POST", QStringLiteral("/api/secure-messages/read"), QString(),
                          requestName(QStringLiteral("X-Request-Name"), QStringLiteral("MarkAllAsRead")));
    co_return co_await std::move(pending22);
}

QCoro::Task<bool> ZorvServiceCalls::deleteMessage(QString messageId) {
    auto pending23 =
        call("DELETE", QStringLiteral("/api/secure-messages/") + id(messageId), QString(),
             requestName(QStringLiteral("X-Request-Name"), QStringLiteral("DeleteCompletedRequestMessages")));
    co_return co_await std::move(pending23);
}

QCoro::Task<bool> ZorvServiceCalls::deleteAll() {
    auto pending24 = call("DELETE", QStringLiteral("/api/secure-messages/delete"), QString(),
                          requestName(QStringLiteral("X-Request-Name"), QStringLiteral("DeleteAllMessages")));
    co_return co_await std::move(pending24);
}

QCoro::Task<bool> ZorvServiceCalls::deleteAllCompleted() {
    auto pending25 =
        call("DELETE", QStringLiteral("/api/secure-messages/delete/completed-request"), QString(),
             requestName(QStringLiteral("X-Request-Name"), QStringLiteral("DeleteCompletedRequestMessages")));
    co_return co_await std::move(pending25);
}

QCoro::Task<bool> ZorvServiceCalls::sendMessage(QString body) {
    auto pending26 =
        call("POST", QStringLiteral("/api/secure-messages"), body,
             withHeader(standardHeaders(), QStringLiteral("x-Request-Name"), QStringLiteral("SaveSecureAttachment")));
    const bool ok = co_await std::move(pending26);
    if (ok) {
        featureEvent(QStringLiteral("SendMessage"), ZorvServiceNotices::current().currentApplicationTypeName());
    }
    co_return ok;
}

QCoro::Task<bool> ZorvServiceCalls::saveAll(QString messageId, QString vaultId,
                                            std::optional<QString> destinationParentConnectionId) {
    QString path = QStringLiteral("/api/secure-messages/attachments/save-all-entries/?secureMessageId=") +
                   id(messageId) + QStringLiteral("&destinationRepositoryId=") + id(vaultId);
    if (destinationParentConnectionId && !destinationParentConnectionId->isEmpty()) {
        path += QStringLiteral("&destinationParentConnectionId=") + id(*destinationParentConnectionId);
    }
    auto pending27 = call("POST", path, QString(), standardHeaders());
    co_return co_await std::move(pending27);
}

QCoro::Task<bool> ZorvServiceCalls::saveEntriesFromMessage(QStringList entryIds, QString messageId) {
    auto pending28 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending28);
    if (!app || !ZORVService::isVersionSupported(app->serverVersion.value_or(QString()))) {
        co_return false;
    }
    const QJsonObject body{{QStringLiteral("Entities"), QJsonArray::fromStringList(entryIds)},
                           {QStringLiteral("MessageID"), messageId}};
    auto pending29 =
        call("POST", QStringLiteral("/api/secure-messages/attachments/entries"), jsonText(body), standardHeaders());
    co_return co_await std::move(pending29);
}

// ---- notifications and favourites ----

QCoro::Task<std::optional<QList<UserNotification>>>
ZorvServiceCalls::getNotifications(std::optional<appdb::ZorvApplication> given) {
    std::optional<appdb::ZorvApplication> app = given;
    if (!app) {
        auto pending30 = current();
        app = co_await std::move(pending30);
    }
    if (!app || ZorvServiceEnvironment::current().isZorvOffline(app->id)) {
        co_return QList<UserNotification>();
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    auto pending31 = ZorvRequest::get(base(*app) + QStringLiteral("/api/notification"), HttpHeaders(), options);
    const ZorvReply reply = co_await std::move(pending31);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env || env->value(QStringLiteral("data")).isNull() || env->value(QStringLiteral("data")).isUndefined()) {
        co_return std::nullopt;
    }
    co_return readRecords<UserNotification>(env->value(QStringLiteral("data")), "getNotifications");
}

QCoro::Task<bool> ZorvServiceCalls::updateNotification(UserNotification notification) {
    auto pending32 = call("PUT", QStringLiteral("/api/notification"), QString::fromUtf8(notification.toJsonText()),
                          standardHeaders(), true, true);
    co_return co_await std::move(pending32);
}

QCoro::Task<bool> ZorvServiceCalls::deleteNotification(UserNotification notification) {
    const QString body = notification.relationId ? jsonString(*notification.relationId) : QStringLiteral("null");
    auto pending33 = call("DELETE", QStringLiteral("/api/notification"), body, standardHeaders(), true, true);
    co_return co_await std::move(pending33);
}

QCoro::Task<bool> ZorvServiceCalls::readAllNotifications() {
    auto pending34 = call("PATCH", QStringLiteral("/api/notification/read-all"), QStringLiteral("\"\""),
                          standardHeaders(), true, true);
    co_return co_await std::move(pending34);
}

QCoro::Task<std::optional<QJsonObject>> ZorvServiceCalls::getFavorites(std::optional<appdb::ZorvApplication> given) {
    const std::optional<QString> appId = given ? given->id : std::nullopt;
    const ZorvServiceEnvironment& environment = ZorvServiceEnvironment::current();
    if (environment.isZorvOffline(appId) || environment.useCacheForZorvReads(appId)) {
        co_return std::nullopt;
    }
    std::optional<appdb::ZorvApplication> app = given;
    if (!app) {
        auto pending35 = current();
        app = co_await std::move(pending35);
    }
    if (!app) {
        co_return std::nullopt;
    }
    ZorvGetOptions options;
    options.app = ZorvRequest::info(*app);
    auto pending36 = ZorvRequest::get(base(*app) + QStringLiteral("/api/connections/favorite?includeDetails=false"),
                                      standardHeaders(), options);
    const ZorvReply reply = co_await std::move(pending36);
    const std::optional<QJsonValue> data = reply.data();
    if (!data || !data->isObject()) {
        co_return std::nullopt;
    }
    co_return data->toObject();
}

QCoro::Task<bool> ZorvServiceCalls::addFavorite(QJsonObject folder) {
    auto pending37 = call("POST", QStringLiteral("/api/connections/favorite"), jsonText(folder), standardHeaders());
    co_return co_await std::move(pending37);
}

QCoro::Task<bool> ZorvServiceCalls::editFavorite(QJsonArray folders) {
    auto pending38 = call("PUT", QStringLiteral("/api/connections/favorite"), jsonText(folders), standardHeaders());
    co_return co_await std::move(pending38);
}

QCoro::Task<bool> ZorvServiceCalls::deleteFavorite(QJsonArray folders) {
    auto pending39 = call("DELETE", QStringLiteral("/api/connections/favorite"), jsonText(folders), standardHeaders());
    co_return co_await std::move(pending39);
}

QCoro::Task<std::optional<QStringList>> ZorvServiceCalls::updateFavoriteEntryTypes(FavoriteConnectionTypes types) {
    auto pending40 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending40);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending41 = ZorvRequest::put(base(*app) + QStringLiteral("/api/account/favorite-types"),
                                      jsonText(QJsonArray::fromStringList(types.typeNames)), standardHeaders(),
                                      ZorvRequest::info(*app));
    const ZorvReply reply = co_await std::move(pending41);
    const QJsonObject body = reply.ok() ? reply.body().toObject() : QJsonObject();
    if (body.value(QStringLiteral("success")) != QJsonValue(true) ||
        !body.value(QStringLiteral("favoriteTypes")).isArray()) {
        co_return std::nullopt;
    }
    QStringList out;
    for (const QJsonValue& v : body.value(QStringLiteral("favoriteTypes")).toArray()) {
        out.append(v.isString() ? v.toString() : v.toVariant().toString());
    }
    co_return out;
}

// ---- access requests ----

QCoro::Task<std::optional<AccessRequestEntity>> ZorvServiceCalls::getAccessRequestFromId(QString requestId,
                                                                                         bool lockRequest) {
    auto pending42 = getFrom(QStringLiteral("/api/accessrequest/") + id(requestId) + QStringLiteral("?lockRequest=") +
                                 (lockRequest ? QStringLiteral("true") : QStringLiteral("false")),
                             standardHeaders());
    const ZorvReply reply = co_await std::move(pending42);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    if (resultOk(reply)) {
        co_return readRecord<AccessRequestEntity>(reply.envelope()->value(QStringLiteral("data")),
                                                  "getAccessRequestFromId");
    }
    const std::optional<QString> message = errorMessage(reply);
    if (message && !message->isEmpty()) {
        ZorvServiceNotices::current().showErrorFlushbar(*message, 6000);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<AccessRequestEntity>> ZorvServiceCalls::updateAccessRequest(AccessRequestEntity entity,
                                                                                      bool approve) {
    auto pending43 = call(
        "PUT", QStringLiteral("/api/accessrequest/") + (approve ? QStringLiteral("approve") : QStringLiteral("deny")),
        QString::fromUtf8(entity.toJsonText()), standardHeaders());
    const bool ok = co_await std::move(pending43);
    co_return ok ? std::optional(entity) : std::nullopt;
}

QCoro::Task<std::pair<bool, std::optional<QString>>> ZorvServiceCalls::saveAccessRequest(AccessRequestEntity entity) {
    auto pending44 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending44);
    if (!app) {
        co_return std::pair(false, std::optional<QString>());
    }
    auto pending45 = ZorvRequest::put(base(*app) + QStringLiteral("/api/accessrequest/save"),
                                      QString::fromUtf8(entity.toJsonText()), standardHeaders());
    const ZorvReply reply = co_await std::move(pending45);
    if (!reply.envelope()) {
        co_return std::pair(false, std::optional<QString>());
    }
    if (resultOk(reply)) {
        co_return std::pair(true, std::optional<QString>());
    }
    co_return std::pair(false, errorMessage(reply));
}

QCoro::Task<bool> ZorvServiceCalls::revokeTemporaryAccessStatus(QString requestId) {
    auto pending46 =
        call("PUT", QStringLiteral("/api/accessrequest/revoke/") + id(requestId), QString(), standardHeaders(), false);
    co_return co_await std::move(pending46);
}

QCoro::Task<bool> ZorvServiceCalls::unlockAccessRequest(QString requestId) {
    auto pending47 =
        call("PUT", QStringLiteral("/api/accessrequest/unlock/") + id(requestId), QString(), standardHeaders());
    co_return co_await std::move(pending47);
}

QCoro::Task<QList<AccessRequestLinkedConnection>>
ZorvServiceCalls::getAccessRequestLinkedConnections(QString entryId, QString requestId) {
    auto pending48 = getFrom(QStringLiteral("/api/accessrequest/linked-connections/") + id(entryId) +
                                 QStringLiteral("?accessRequestId=") + id(requestId),
                             standardHeaders());
    const ZorvReply reply = co_await std::move(pending48);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return {};
    }
    co_return readRecords<AccessRequestLinkedConnection>(*data, "getAccessRequestLinkedConnections")
        .value_or(QList<AccessRequestLinkedConnection>());
}

QCoro::Task<std::optional<RepositoryAccessRequest>> ZorvServiceCalls::getRepositoryAccessRequest(QString requestId) {
    auto pending49 = getFrom(QStringLiteral("/api/repository-access-request/") + id(requestId), standardHeaders());
    const ZorvReply reply = co_await std::move(pending49);
    const std::optional<QJsonValue> data = reply.data();
    if (!data) {
        co_return std::nullopt;
    }
    co_return readRecord<RepositoryAccessRequest>(*data, "getRepositoryAccessRequest");
}

QCoro::Task<std::optional<RepositoryAccessRequest>>
ZorvServiceCalls::updateRepositoryAccessRequest(RepositoryAccessRequest request) {
    QString path = QStringLiteral("/api/repository-access-request");
    if (request.accessRequestVaultType.value_or(0) == 1) {
        path += QStringLiteral("?roleToGrant=7");
    }
    auto pending50 = call("PUT", path, QString::fromUtf8(request.toJsonText()), standardHeaders());
    const bool ok = co_await std::move(pending50);
    co_return ok ? std::optional(request) : std::nullopt;
}

QCoro::Task<QList<RepositoryAccessRequest>> ZorvServiceCalls::getPendingRepositoryAccessRequests() {
    auto pending51 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending51);
    if (!app) {
        co_return {};
    }
    auto pending52 =
        ZorvRequest::get(base(*app) + QStringLiteral("/api/repository-access-request?status=1"), standardHeaders());
    const ZorvReply reply = co_await std::move(pending52);
    if (!resultOk(reply)) {
        co_return {};
    }
    const QJsonValue data = reply.envelope()->value(QStringLiteral("data"));
    if (data.isNull() || data.isUndefined()) {
        co_return {};
    }
    const std::optional<QList<RepositoryAccessRequest>> all =
        readRecords<RepositoryAccessRequest>(data, "getPendingRepositoryAccessRequests");
    if (!all) {
        co_return {};
    }
    const QString userId = app->userID.value_or(QString());
    QList<RepositoryAccessRequest> out;
    for (const RepositoryAccessRequest& request : *all) {
        if (userId.isEmpty() || request.requestedUserID.value_or(QString()).compare(userId, Qt::CaseInsensitive) == 0) {
            out.append(request);
        }
    }
    co_return out;
}

QCoro::Task<bool> ZorvServiceCalls::cancelRepositoryAccessRequest(QString requestId) {
    auto pending53 = call("PATCH", QStringLiteral("/api/repository-access-request/") + id(requestId),
                          jsonText(QJsonObject{{QStringLiteral("status"), 4}}), standardHeaders());
    co_return co_await std::move(pending53);
}

QCoro::Task<std::optional<RepositoryAccessRequest>>
ZorvServiceCalls::createRepositoryAccessRequest(int vaultType, QString requestMessage, QString vaultId) {
    RepositoryAccessRequest request;
    request.accessRequestType = 0;
    request.accessRequestVaultType = vaultType;
    request.repositoryID = vaultId;
    request.requestMessage = requestMessage;
    request.status = AccessRequestStatus::Pending;
    auto pending54 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending54);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending55 = ZorvRequest::post(base(*app) + QStringLiteral("/api/repository-access-request"),
                                       QString::fromUtf8(request.toJsonText()), standardHeaders());
    const ZorvReply reply = co_await std::move(pending55);
    if (!resultOk(reply)) {
        co_return std::nullopt;
    }
    const QJsonValue data = reply.envelope()->value(QStringLiteral("data"));
    if (data.isObject()) {
        co_return readRecord<RepositoryAccessRequest>(data, "createRepositoryAccessRequest");
    }
    co_return request;
}

} // namespace strovane::zorv
