#include "services/zorv/zorv_calls_support.h"
#include "services/zorv/zorv_service.h"
#include "services/zorv/zorv_service_calls.h"
#include "services/zorv/zorv_version_gate.h"

#include "core/i18n/translate.h"
#include "model/zorv/generated/paged_result.h"

#include <QDateTime>
#include <QFileInfo>

namespace strovane::zorv {

using namespace calls;

namespace {

QJsonValue bareBody(const ZorvReply& reply) {
    return reply.record ? StringHelper::jsonDecodeSafe(QString::fromUtf8(reply.record->bodyBytes)) : QJsonValue();
}

} // namespace

// ---- check-out records ----

std::optional<PamCheckoutActionSubtype> pamCheckoutActionSubtypeFromStatus(std::optional<PamCheckoutStatus> status) {
    if (!status) {
        return std::nullopt;
    }
    switch (*status) {
    case PamCheckoutStatus::Granted:
    case PamCheckoutStatus::Active:
        return PamCheckoutActionSubtype::Approve;
    case PamCheckoutStatus::Denied:
        return PamCheckoutActionSubtype::Deny;
    case PamCheckoutStatus::RequestCanceled:
        return PamCheckoutActionSubtype::Cancel;
    case PamCheckoutStatus::Pending:
        return PamCheckoutActionSubtype::AssignReviewer;
    default:
        return std::nullopt;
    }
}

QString toString(PamCheckoutActionSubtype subtype) {
    switch (subtype) {
    case PamCheckoutActionSubtype::Approve:
        return QStringLiteral("Approve");
    case PamCheckoutActionSubtype::Deny:
        return QStringLiteral("Deny");
    case PamCheckoutActionSubtype::Cancel:
        return QStringLiteral("Cancel");
    case PamCheckoutActionSubtype::AssignReviewer:
        return QStringLiteral("AssignReviewer");
    }
    return {};
}

QCoro::Task<std::optional<ZorvPamCheckout>> ZorvServiceCalls::getCheckoutFromId(QString checkoutId) {
    auto pending2 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending2);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending3 =
        ZorvRequest::get(base(*app) + QStringLiteral("/api/pam/checkouts/") + id(checkoutId), standardHeaders());
    const ZorvReply reply = co_await std::move(pending3);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    co_return readRecord<ZorvPamCheckout>(bareBody(reply), "getCheckoutFromId");
}

QCoro::Task<std::optional<ZorvCheckoutConditions>> ZorvServiceCalls::getCheckoutCredentials(QString accountId) {
    auto pending4 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending4);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending5 = ZorvVersionGate::isServerAtLeastVersion(QStringLiteral("2024.3.0.0"), app);
    const bool policy = co_await std::move(pending5);
    const QString path = QStringLiteral("/api/pam/credentials/") + id(accountId) +
                         (policy ? QStringLiteral("/checkout-policy") : QString());
    auto pending6 = ZorvRequest::get(base(*app) + path, HttpHeaders());
    const ZorvReply reply = co_await std::move(pending6);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    if (policy) {
        std::optional<PamCheckoutPolicy> read =
            readRecord<PamCheckoutPolicy>(bareBody(reply), "getCheckoutCredentials");
        co_return read ? std::optional<ZorvCheckoutConditions>(std::move(*read)) : std::nullopt;
    }
    std::optional<PamCheckoutCredentials> read =
        readRecord<PamCheckoutCredentials>(bareBody(reply), "getCheckoutCredentials");
    co_return read ? std::optional<ZorvCheckoutConditions>(std::move(*read)) : std::nullopt;
}

QCoro::Task<std::optional<ZorvCheckoutUpdate>> ZorvServiceCalls::updateCheckout(ZorvPamCheckout checkout) {
    auto pending7 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending7);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending8 =
        ZorvRequest::put(base(*app) + QStringLiteral("/api/pam/checkouts/") + id(checkout.id.value_or(QString())),
                         QString::fromUtf8(checkout.toJsonText()), standardHeaders());
    const ZorvReply reply = co_await std::move(pending8);
    if (!reply.record) {
        co_return std::nullopt;
    }
    const QJsonValue body = bareBody(reply);
    ZorvCheckoutUpdate out;
    if (reply.status() != 200) {
        if (!body.isObject()) {
            out.error = QStringLiteral("The server answered ") + QString::number(reply.status()) +
                        QStringLiteral(" without a readable message");
        } else if (!body.toObject().contains(QStringLiteral("message")) ||
                   body.toObject().value(QStringLiteral("message")).isNull()) {
            out.error = QStringLiteral("Unknown error");
        } else if (!body.toObject().value(QStringLiteral("message")).isString()) {
            out.error = QStringLiteral("The server's error message is not a text");
        } else {
            out.error = body.toObject().value(QStringLiteral("message")).toString();
        }
        co_return out;
    }
    if (!body.isObject()) {
        co_return std::nullopt;
    }
    const std::optional<PamCheckoutActionSubtype> subtype = pamCheckoutActionSubtypeFromStatus(checkout.status);
    featureEvent(QStringLiteral("PamCheckoutAction"), subtype ? std::optional(toString(*subtype)) : std::nullopt);
    out.checkout = readRecord<ZorvPamCheckout>(body, "updateCheckout");
    co_return out;
}

QCoro::Task<ZorvCheckoutsList> ZorvServiceCalls::getCheckoutsList() {
    ZorvCheckoutsList out;
    auto pending9 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending9);
    if (!app) {
        co_return out;
    }
    auto pending10 =
        ZorvRequest::get(base(*app) + QStringLiteral("/api/pam/checkouts/summary?pamVaultId="), HttpHeaders());
    const ZorvReply reply = co_await std::move(pending10);
    if (!reply.record) {
        out.success = false;
        out.error = QStringLiteral("Error getting Checkouts. Please try again later");
        co_return out;
    }
    if (!reply.ok()) {
        out.success = false;
        co_return out;
    }
    const std::optional<QList<ZorvPamCheckout>> list =
        readRecords<ZorvPamCheckout>(bareBody(reply), "getCheckoutsList");
    if (!list) {
        out.success = false;
        co_return out;
    }
    out.checkouts = *list;
    co_return out;
}

QCoro::Task<qint64> ZorvServiceCalls::getPamAccountCount(QString vaultId) {
    auto pending11 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending11);
    if (!app) {
        co_return 0;
    }
    auto pending12 = ZorvRequest::get(
        base(*app) + QStringLiteral("/api/pam/credentials/count?pamVaultId=") + id(vaultId), HttpHeaders());
    const ZorvReply reply = co_await std::move(pending12);
    if (!reply.ok()) {
        co_return 0;
    }
    // A bare JSON number, or a JSON text holding one.
    QString text = QString::fromUtf8(reply.record->bodyBytes).trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"'))) {
        text = text.mid(1, text.size() - 2).trimmed();
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    co_return ok ? value : 0;
}

// ---- sending ----

void ZorvServiceCalls::_writeQuorlenSendEvent(QuorlenSendMethodSubtype subtype) {
    featureEvent(QStringLiteral("QuorlenSend"), ZorvServiceNotices::current().currentApplicationTypeName(),
                 subtype == QuorlenSendMethodSubtype::ViaEmail ? QStringLiteral("ViaEmail")
                                                               : QStringLiteral("ShareableLink"));
}

QList<std::pair<QString, QString>> ZorvServiceCalls::quorlenSendFormFields(const QuorlenSendMessage& message) {
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("message"), message.message},
        {QStringLiteral("passphrase"), message.passphrase},
        {QStringLiteral("allowRecipientToDeleteMessage"),
         message.allowRecipientToDeleteMessage.value_or(false) ? QStringLiteral("true") : QStringLiteral("false")},
        {QStringLiteral("duration"), QString::number(message.duration.value_or(86400))}};
    if (message.connectionID && !message.connectionID->isEmpty()) {
        fields.append({QStringLiteral("connectionID"), *message.connectionID});
    }
    if (message.viewLimit) {
        fields.append({QStringLiteral("viewLimit"), QString::number(*message.viewLimit)});
    }
    for (const QString& email : message.recipientsEmails.value_or(QList<QString>())) {
        if (!email.isEmpty()) {
            fields.append({QStringLiteral("recipientsEmails"), email});
        }
    }
    return fields;
}

namespace {

HttpHeaders sendHeaders() {
    return withHeader(standardHeaders(), QStringLiteral("x-Request-Name"), QStringLiteral("SaveSecureAttachment"));
}

QCoro::Task<std::optional<ResponseRecord>> multipart(QString path, QuorlenSendMessage message,
                                                     std::optional<ZorvUploadFile> file) {
    auto pending13 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending13);
    if (!app) {
        co_return std::nullopt;
    }
    std::optional<ZorvFilePart> part;
    if (file) {
        part = ZorvFilePart{file->bytes, safeFileName(QFileInfo(file->path).fileName())};
    }
    const HttpHeaders headers{{QStringLiteral("accept"), QStringLiteral("application/json, text/plain, */*")},
                              {QStringLiteral("x-Request-Name"), QStringLiteral("SaveSecureAttachment")}};
    auto pending14 = ZORVHttpRequests::postMultipartRequest(base(*app) + path, headers,
                                                            ZorvServiceCalls::quorlenSendFormFields(message), part);
    std::optional<ResponseRecord> record = co_await std::move(pending14);
    co_return record;
}

bool createdOrOk(const std::optional<ResponseRecord>& record) {
    return record && (record->statusCode == 200 || record->statusCode == 201);
}

} // namespace

QCoro::Task<QuorlenSendResult> ZorvServiceCalls::sendQuorlenSendMessage(QuorlenSendMessage message) {
    auto pending15 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending15);
    if (!app) {
        co_return QuorlenSendResult{};
    }
    auto pending16 = ZorvRequest::post(base(*app) + QStringLiteral("/api/quorlen-send/send-message"),
                                       QString::fromUtf8(message.toJsonText()), sendHeaders());
    const ZorvReply reply = co_await std::move(pending16);
    if (resultOk(reply)) {
        _writeQuorlenSendEvent(QuorlenSendMethodSubtype::ViaEmail);
        co_return QuorlenSendResult{std::nullopt, true};
    }
    if (reply.envelope()) {
        ZorvRequest::log(QStringLiteral("[ZORVService] sendQuorlenSendMessage - unexpected result"));
        co_return QuorlenSendResult{errorMessage(reply), false};
    }
    co_return QuorlenSendResult{};
}

QCoro::Task<QuorlenSendResult> ZorvServiceCalls::sendQuorlenMessageWithFile(QuorlenSendMessage message,
                                                                            std::optional<ZorvUploadFile> file) {
    auto pending17 = multipart(QStringLiteral("/api/quorlen-send/send-message-with-file"), message, file);
    const std::optional<ResponseRecord> record = co_await std::move(pending17);
    if (!createdOrOk(record)) {
        co_return QuorlenSendResult{};
    }
    const QJsonValue body = StringHelper::jsonDecodeSafe(QString::fromUtf8(record->bodyBytes));
    if (body.toObject().value(QStringLiteral("result")).toDouble() == 1.0) {
        _writeQuorlenSendEvent(QuorlenSendMethodSubtype::ViaEmail);
        co_return QuorlenSendResult{std::nullopt, true};
    }
    ZorvRequest::log(QStringLiteral("[ZORVService] sendQuorlenMessageWithFile - unexpected result: ") +
                     ZorvRequest::capped(record->body()));
    const QJsonValue error = body.toObject().value(QStringLiteral("errorMessage"));
    co_return QuorlenSendResult{error.isString() ? std::optional(error.toString()) : std::nullopt, false};
}

QCoro::Task<QuorlenSendLinkResult> ZorvServiceCalls::quorlenSendAttachment(QuorlenSendMessage message,
                                                                           QString attachmentId) {
    auto pending18 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending18);
    if (!app) {
        co_return QuorlenSendLinkResult{};
    }
    auto pending19 =
        ZorvRequest::post(base(*app) + QStringLiteral("/api/attachment/") + id(attachmentId) + QStringLiteral("/send"),
                          QString::fromUtf8(message.toJsonText()), sendHeaders());
    const ZorvReply reply = co_await std::move(pending19);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("[ZORVService] quorlenSendAttachment failed - Status: ") +
                         (reply.record ? QString::number(reply.status()) : QStringLiteral("null")) +
                         QStringLiteral(", Body: ") + reply.logBody());
        co_return QuorlenSendLinkResult{};
    }
    if (resultOk(reply)) {
        _writeQuorlenSendEvent(message.recipientsEmails.value_or(QList<QString>()).isEmpty()
                                   ? QuorlenSendMethodSubtype::ShareableLink
                                   : QuorlenSendMethodSubtype::ViaEmail);
        const QJsonValue data = reply.envelope()->value(QStringLiteral("data"));
        co_return QuorlenSendLinkResult{std::nullopt, data.isString() ? data.toString() : data.toVariant().toString()};
    }
    ZorvRequest::log(QStringLiteral("[ZORVService] quorlenSendAttachment - unexpected result: ") + reply.logBody());
    co_return QuorlenSendLinkResult{errorMessage(reply), std::nullopt};
}

QCoro::Task<QuorlenSendLinkResult> ZorvServiceCalls::quorlenSendCreateLinkWithFile(QuorlenSendMessage message,
                                                                                   std::optional<ZorvUploadFile> file) {
    auto pending20 = multipart(QStringLiteral("/api/quorlen-send/create-link-with-file"), message, file);
    const std::optional<ResponseRecord> record = co_await std::move(pending20);
    if (!createdOrOk(record)) {
        ZorvRequest::log(QStringLiteral("[ZORVService] quorlenSendCreateLinkWithFile failed - Status: ") +
                         (record ? QString::number(record->statusCode) : QStringLiteral("null")) +
                         QStringLiteral(", Body: ") +
                         (record ? ZorvRequest::capped(record->body()) : QStringLiteral("null")));
        co_return QuorlenSendLinkResult{};
    }
    const QJsonValue body = StringHelper::jsonDecodeSafe(QString::fromUtf8(record->bodyBytes));
    if (!body.isObject()) {
        ZorvRequest::log(QStringLiteral("[ZORVService] quorlenSendCreateLinkWithFile exception: the reply is not a "
                                        "JSON object\n"));
        co_return QuorlenSendLinkResult{};
    }
    if (body.toObject().value(QStringLiteral("result")).toDouble() == 1.0) {
        _writeQuorlenSendEvent(QuorlenSendMethodSubtype::ShareableLink);
        const QJsonValue data = body.toObject().value(QStringLiteral("data"));
        co_return QuorlenSendLinkResult{std::nullopt, data.isString() ? data.toString() : data.toVariant().toString()};
    }
    ZorvRequest::log(QStringLiteral("[ZORVService] quorlenSendCreateLinkWithFile - unexpected result: ") +
                     ZorvRequest::capped(record->body()));
    const QJsonValue error = body.toObject().value(QStringLiteral("errorMessage"));
    co_return QuorlenSendLinkResult{error.isString() ? std::optional(error.toString()) : std::nullopt, std::nullopt};
}

// ---- sealing, next action, deleted entries, legacy conversion, document upload ----

QCoro::Task<bool> ZorvServiceCalls::sealEntry(QString entryId, appdb::ZorvApplication app) {
    const QString body = jsonString(QStringLiteral("{\"id\": ") + entryId + QLatin1Char('}'));
    auto pending21 = ZorvRequest::post(base(app) + QStringLiteral("/api/connection/seal/") + id(entryId), body,
                                       ZorvRequest::jsonHeaders(false));
    const ZorvReply reply = co_await std::move(pending21);
    co_return reply.ok();
}

QCoro::Task<bool> ZorvServiceCalls::unsealEntry(QString entryId) {
    auto pending22 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending22);
    if (!app) {
        co_return false;
    }
    auto pending23 = ZorvRequest::post(base(*app) + QStringLiteral("/api/connection/unseal/") + id(entryId), QString(),
                                       standardHeaders());
    const ZorvReply reply = co_await std::move(pending23);
    co_return resultOk(reply);
}

QCoro::Task<std::optional<ZorvNextStepSessionAction>> ZorvServiceCalls::getNextAction(std::optional<QString> entryId) {
    if (!entryId) {
        co_return std::nullopt;
    }
    auto pending24 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending24);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending25 = ZorvRequest::get(base(*app) + QStringLiteral("/api/connection/") + id(*entryId) +
                                          QStringLiteral("/next-action?skiplaneConnection=3"),
                                      standardHeaders());
    const ZorvReply reply = co_await std::move(pending25);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env) {
        co_return std::nullopt;
    }
    const double result = env->value(QStringLiteral("result")).toDouble();
    if (result == 1.0) {
        const std::optional<QJsonValue> data = reply.data();
        if (!data) {
            co_return std::nullopt;
        }
        const std::optional<ZorvNextAction> action = readRecord<ZorvNextAction>(*data, "getNextAction");
        if (!action) {
            co_return std::nullopt;
        }
        co_return ZorvNextStepSessionAction::entryNextActionToOpenSessionNextStep(*action);
    }
    if (result == 0.0) {
        const std::optional<QString> message = errorMessage(reply);
        ZorvServiceNotices::current().showErrorFlushbar(
            message && !message->isEmpty() ? *message : Translate(QStringLiteral("AnErrorOccured")), 3000);
    }
    co_return std::nullopt;
}

namespace {
QString reportQuery(const ZorvDeletedEntriesQuery& q, bool paged) {
    // Every value is percent-encoded, so a filter holding "&", "#" or blanks reaches the server whole.
    QStringList pairs;
    const auto add = [&pairs](const QString& key, const QString& value) {
        pairs.append(key + QLatin1Char('=') + ZorvRequest::encode(value));
    };
    if (paged) {
        add(QStringLiteral("pageNumber"), QString::number(q.pageNumber));
        add(QStringLiteral("pageSize"), QString::number(q.pageSize));
    }
    add(QStringLiteral("sortOrder"), QString::number(q.sortOrder));
    add(QStringLiteral("sortField"), q.sortField);
    if (q.vaultId) {
        add(QStringLiteral("vaultId"), *q.vaultId);
    }
    if (q.filter) {
        add(QStringLiteral("filter"), *q.filter);
    }
    return QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}
} // namespace

QCoro::Task<std::optional<ZorvDeletedEntriesPage>> ZorvServiceCalls::getDeletedEntriesLogs(ZorvDeletedEntriesQuery q) {
    auto pending26 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending26);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending27 = ZorvRequest::get(
        base(*app) + QStringLiteral("/api/v3/reports/deleted-entries-logs") + reportQuery(q, true), standardHeaders());
    const ZorvReply reply = co_await std::move(pending27);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    ZorvDeletedEntriesPage page;
    PagedResult paged;
    try {
        paged = PagedResult::fromJson(QByteArrayView(reply.record->bodyBytes));
    } catch (const std::exception& e) {
        ZorvRequest::log(QStringLiteral("getDeletedEntriesLogs: failed to parse response: ") +
                         QString::fromUtf8(e.what()));
        co_return page;
    }
    page.totalCount = paged.totalCount.value_or(0);
    for (const cm::RawJson& raw : paged.data.value_or(QList<cm::RawJson>())) {
        const QJsonValue row = StringHelper::jsonDecodeSafe(QString::fromUtf8(raw.text));
        try {
            if (!row.isObject()) {
                throw std::runtime_error("the row is not a JSON object");
            }
            page.rows.append(DeletedEntriesLogItem::fromJson(row.toObject()));
        } catch (const std::exception& e) {
            const QJsonValue rowId = row.toObject().value(QStringLiteral("id"));
            ZorvRequest::log(QStringLiteral("getDeletedEntriesLogs: failed to parse row ") +
                             (rowId.isDouble() ? QString::number(rowId.toInteger()) : rowId.toString()) +
                             QStringLiteral(": ") + QString::fromUtf8(e.what()));
        }
    }
    co_return page;
}

QCoro::Task<std::optional<QByteArray>> ZorvServiceCalls::exportDeletedEntriesLogs(ZorvDeletedEntriesQuery q) {
    auto pending28 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending28);
    if (!app) {
        co_return std::nullopt;
    }
    auto pending29 = ZorvRequest::get(
        base(*app) + QStringLiteral("/api/v3/reports/deleted-entries-logs/export") + reportQuery(q, false),
        HttpHeaders{{QStringLiteral("accept"), QStringLiteral("text/csv, application/json, text/plain, */*")}});
    const ZorvReply reply = co_await std::move(pending29);
    if (!reply.ok()) {
        ZorvRequest::log(QStringLiteral("exportDeletedEntriesLogs: failed with status ") +
                         (reply.record ? QString::number(reply.status()) : QStringLiteral("null")));
        co_return std::nullopt;
    }
    co_return reply.record->bodyBytes;
}

QCoro::Task<bool> ZorvServiceCalls::resurrectDeletedEntry(QString entryId, qint64 historyId) {
    auto pending30 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending30);
    if (!app) {
        co_return false;
    }
    auto pending31 = ZorvRequest::get(base(*app) + QStringLiteral("/api/connection/partial/resurrect/") + id(entryId) +
                                          QLatin1Char('/') + QString::number(historyId) +
                                          QStringLiteral("?resurrectParent=false&resurrectChildren=false"),
                                      standardHeaders());
    const ZorvReply reply = co_await std::move(pending31);
    co_return reply.ok();
}

QCoro::Task<bool> ZorvServiceCalls::deleteDeletedEntryPermanently(QString entryId, qint64 historyId, QString vaultId) {
    auto pending32 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending32);
    if (!app) {
        co_return false;
    }
    const QJsonObject body{
        {QStringLiteral("connectionID"), entryId},
        {QStringLiteral("historyID"), historyId},
        {QStringLiteral("modifiedDate"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("repositoryID"), vaultId}};
    auto pending33 = ZorvRequest::post(base(*app) + QStringLiteral("/api/connection/deleted-entries/delete"),
                                       jsonText(body), standardHeaders());
    const ZorvReply reply = co_await std::move(pending33);
    co_return reply.ok();
}

QCoro::Task<bool> ZorvServiceCalls::convertLegacyWebsiteEntry(QString entryId) {
    if (entryId.isEmpty()) {
        co_return false;
    }
    auto pending34 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending34);
    if (!app) {
        co_return false;
    }
    auto pending35 =
        ZorvRequest::post(base(*app) + QStringLiteral("/api/connection/convert-legacy-website/") + id(entryId),
                          QString(), standardHeaders());
    const ZorvReply reply = co_await std::move(pending35);
    co_return reply.ok();
}

QCoro::Task<std::optional<QJsonObject>> ZorvServiceCalls::saveAttachment(cm::AttachmentItem item, bool isUpload) {
    auto pending36 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending36);
    if (!app) {
        co_return std::nullopt;
    }
    QJsonObject body;
    const auto text = [](const std::optional<QString>& v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    const auto number = [](const std::optional<qint64>& v) {
        return v ? QJsonValue(*v) : QJsonValue();
    };
    if (isUpload) {
        body = QJsonObject{{QStringLiteral("id"), text(item.id())},
                           {QStringLiteral("connectionID"), text(item.connectionID())},
                           {QStringLiteral("filename"), text(item.filename())},
                           {QStringLiteral("modifiedUsername"), text(item.modifiedUsername())},
                           {QStringLiteral("size"), number(item.size())},
                           {QStringLiteral("isPrivate"), true}};
    } else {
        body = QJsonObject{{QStringLiteral("attachmentData"), QString()},
                           {QStringLiteral("connectionID"), text(item.connectionID())},
                           {QStringLiteral("connectionIDString"), QString()},
                           {QStringLiteral("createdBy"), text(item.createdBy())},
                           {QStringLiteral("description"), QString()},
                           {QStringLiteral("displayMode"), 0},
                           {QStringLiteral("document"), QJsonValue()},
                           {QStringLiteral("filename"), text(item.filename())},
                           {QStringLiteral("formattedLocalCreationDate"), QString()},
                           {QStringLiteral("formattedSize"), QString()},
                           {QStringLiteral("groupName"), QString()},
                           {QStringLiteral("historyID"), QString()},
                           {QStringLiteral("idString"), QString()},
                           {QStringLiteral("isPrivate"), true},
                           {QStringLiteral("modifiedLoggedUsername"), QString()},
                           {QStringLiteral("modifiedUsername"), QString()},
                           {QStringLiteral("privateSubType"), QString()},
                           {QStringLiteral("safePassword"), QString()},
                           {QStringLiteral("title"), QString()},
                           {QStringLiteral("size"), number(item.size())},
                           {QStringLiteral("unknownProperties"), QJsonArray()}};
    }
    auto pending37 =
        ZorvRequest::post(base(*app) + QStringLiteral("/api/attachment/save?private=false&useSensitiveMode=true"),
                          jsonText(body), standardHeaders());
    const ZorvReply reply = co_await std::move(pending37);
    const std::optional<QJsonObject> env = reply.envelope();
    if (!env || !env->value(QStringLiteral("data")).isObject()) {
        co_return std::nullopt;
    }
    co_return env->value(QStringLiteral("data")).toObject();
}

QCoro::Task<bool> ZorvServiceCalls::uploadAttachmentDocument(QString attachmentId, ZorvUploadFile file,
                                                             std::optional<QString> fileName) {
    auto pending38 = current();
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending38);
    if (!app) {
        co_return false;
    }
    const QString name = fileName ? *fileName : QStringLiteral("file");
    const HttpHeaders headers{{QStringLiteral("content-type"), QStringLiteral("application/octet-stream")},
                              {QStringLiteral("content-disposition"),
                               QStringLiteral("inline; filename=\"") + ZorvRequest::encode(name) + QLatin1Char('"')}};
    auto pending39 = ZORVHttpRequests::postBytes(base(*app) + QStringLiteral("/api/attachment/") + id(attachmentId) +
                                                     QStringLiteral("/document"),
                                                 file.bytes, headers);
    // Raw bytes: a text body would re-encode every byte above 0x7F of a binary file.
    const std::optional<ResponseRecord> record = co_await std::move(pending39);
    ZorvReply reply;
    reply.record = record;
    co_return resultOk(reply);
}

} // namespace strovane::zorv
