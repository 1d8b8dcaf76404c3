#include "services/zorv/zorv_attachments_service.h"

#include "core/i18n/translate.h"
#include "model/zorv/generated/attachment_filter.h"
#include "services/zorv/zorv_calls_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

namespace strovane::zorv {

using namespace calls;

const QString ZorvAttachmentsService::_saveAttachmentItem = QStringLiteral("api/attachment/save");
const QString ZorvAttachmentsService::_deleteAttachmentItem = QStringLiteral("api/attachment/delete");

namespace {

QCoro::Task<ZorvReply> send(QByteArray method, QString path, QString body, HttpHeaders headers,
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
    } else if (method == "DELETE") {
        auto pending3 = ZorvRequest::deleteRequest(uri, body, headers);
        reply = co_await std::move(pending3);
    } else {
        auto pending4 = ZorvRequest::post(uri, body, headers);
        reply = co_await std::move(pending4);
    }
    co_return reply;
}

QJsonValue decoded(const ZorvReply& reply) {
    return reply.ok() ? StringHelper::jsonDecodeSafe(QString::fromUtf8(reply.record->bodyBytes)) : QJsonValue();
}

// The attachment of a reply object, with its id taken from the lower-case "id".
std::optional<cm::AttachmentItem> itemOf(const QJsonValue& value) {
    std::optional<cm::AttachmentItem> item = readRecord<cm::AttachmentItem>(value, "attachment");
    if (item) {
        const QJsonValue lower = value.toObject().value(QStringLiteral("id"));
        item->setId(lower.isString() ? std::optional(lower.toString()) : std::nullopt);
    }
    return item;
}

template <typename T> std::optional<QList<T>> dataList(const ZorvReply& reply, const char* operation) {
    const QJsonValue body = decoded(reply);
    if (!body.isObject()) {
        return std::nullopt;
    }
    const QJsonValue data = body.toObject().value(QStringLiteral("data"));
    if (!data.isArray()) {
        return QList<T>();
    }
    return readRecords<T>(data, operation);
}

} // namespace

QCoro::Task<QList<cm::AttachmentItem>> ZorvAttachmentsService::getAttachments(QString entryId) {
    auto pending5 = send("GET", QStringLiteral("api/attachment/") + id(entryId), {}, ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending5);
    QList<cm::AttachmentItem> out;
    for (const QJsonValue& element : decoded(reply).toObject().value(QStringLiteral("data")).toArray()) {
        std::optional<cm::AttachmentItem> item = itemOf(element);
        if (!item) {
            co_return QList<cm::AttachmentItem>();
        }
        out.append(std::move(*item));
    }
    co_return out;
}

QCoro::Task<std::optional<QList<QJsonObject>>>
ZorvAttachmentsService::getPrivateAttachments(std::optional<QString> entryId) {
    if (!entryId) {
        co_return std::nullopt;
    }
    AttachmentFilter filter;
    filter.connectionId = *entryId;
    auto pending6 = send("POST", QStringLiteral("api/attachment/private"), QString::fromUtf8(filter.toJsonText()),
                         ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending6);
    const QJsonValue data = decoded(reply).toObject().value(QStringLiteral("data"));
    if (!data.isArray()) {
        co_return std::nullopt;
    }
    QList<QJsonObject> out;
    for (const QJsonValue& element : data.toArray()) {
        out.append(element.toObject());
    }
    co_return out;
}

QCoro::Task<cm::AttachmentItem> ZorvAttachmentsService::getAttachment(QString attachmentId) {
    auto pending7 = send("GET",
                         QStringLiteral("api/attachment/byId/") + id(attachmentId) +
                             QStringLiteral("?private=false&useSensitiveMode=true"),
                         {}, ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending7);
    co_return itemOf(decoded(reply).toObject().value(QStringLiteral("data"))).value_or(cm::AttachmentItem());
}

QCoro::Task<std::optional<cm::AttachmentItem>>
ZorvAttachmentsService::saveAttachment(cm::AttachmentItem item, std::optional<appdb::ZorvApplication> zorvApplication,
                                       bool isPrivate) {
    auto pending8 = send("POST",
                         _saveAttachmentItem + QStringLiteral("?private=") +
                             (isPrivate ? QStringLiteral("true") : QStringLiteral("false")) +
                             QStringLiteral("&useSensitiveMode=true"),
                         StringHelper::jsonEncodeSafe(item.toJson()), ZorvRequest::jsonHeaders(), zorvApplication);
    const ZorvReply reply = co_await std::move(pending8);
    const QJsonValue data = decoded(reply).toObject().value(QStringLiteral("data"));
    if (!data.isObject()) {
        co_return std::nullopt;
    }
    co_return itemOf(data);
}

QCoro::Task<bool> ZorvAttachmentsService::uploadAttachmentDocument(std::optional<QByteArray> file, QString attachmentId,
                                                                   std::optional<appdb::ZorvApplication> given) {
    if (!file) {
        co_return false;
    }
    auto pending9 = ZorvRequest::resolve(std::move(given));
    const std::optional<appdb::ZorvApplication> app = co_await std::move(pending9);
    if (!app) {
        co_return false;
    }
    ZorvReply reply;
    auto pending10 = ZORVHttpRequests::postBytes(
        ZorvRequest::url(*app, QStringLiteral("api/attachment/") + id(attachmentId) + QStringLiteral("/document")),
        *file, ZorvRequest::octetHeaders());
    reply.record = co_await std::move(pending10);
    co_return resultOk(reply);
}

QCoro::Task<bool> ZorvAttachmentsService::deleteAttachment(QString attachmentId) {
    auto pending11 = send("DELETE", _deleteAttachmentItem + QLatin1Char('/') + id(attachmentId), QStringLiteral("\"\""),
                          ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending11);
    co_return resultOk(reply);
}

QCoro::Task<std::optional<QByteArray>> ZorvAttachmentsService::downloadAttachmentDocumentData(cm::AttachmentItem item) {
    auto pending12 = send("GET",
                          QStringLiteral("api/attachment/") + id(item.id().value_or(QString())) +
                              QStringLiteral("/document?offlineCacheSync=false&offlineCacheSync=false"),
                          {}, ZorvRequest::octetHeaders());
    const ZorvReply reply = co_await std::move(pending12);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    co_return reply.record->bodyBytes;
}

QCoro::Task<std::optional<QString>> ZorvAttachmentsService::downloadAttachmentDocumentFile(cm::AttachmentItem item) {
    auto pending13 = downloadAttachmentDocumentData(item);
    const std::optional<QByteArray> bytes = co_await std::move(pending13);
    if (!bytes) {
        co_return std::nullopt;
    }
    const std::optional<QString> folder = ZorvServiceNotices::current().applicationDirectory();
    if (!folder) {
        co_return std::nullopt;
    }
    const QString filename = item.filename().value_or(QString());
    const QString extension = filename.section(QLatin1Char('.'), -1);
    // The server's file name only gives the extension, and only as a plain name: "x/../../y" never leaves the folder.
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('.') +
                         safeFileName(extension, QStringLiteral("bin"));
    const QString path = QDir(*folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(*bytes) != bytes->size()) {
        co_return std::nullopt;
    }
    co_return path;
}

QCoro::Task<QList<VKJQAttachmentHistoryEntity>> ZorvAttachmentsService::getDeletedAttachmentsHistory(QString entryId) {
    auto pending14 = send(
        "GET", QStringLiteral("api/attachment/history?connectionId=") + id(entryId) + QStringLiteral("&historyType=D"),
        {}, ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending14);
    co_return dataList<VKJQAttachmentHistoryEntity>(reply, "getDeletedAttachmentsHistory")
        .value_or(QList<VKJQAttachmentHistoryEntity>());
}

QCoro::Task<std::optional<QList<AttachmentHistoryActionResult>>>
ZorvAttachmentsService::restoreDeletedAttachments(QList<VKJQAttachmentHistoryEntity> attachments) {
    QJsonArray ids;
    for (const VKJQAttachmentHistoryEntity& a : attachments) {
        ids.append(a.attachmentID);
    }
    auto pending15 =
        send("POST", QStringLiteral("api/attachment/resurrect"), jsonText(ids), ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending15);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    co_return dataList<AttachmentHistoryActionResult>(reply, "restoreDeletedAttachments");
}

QCoro::Task<std::optional<QList<AttachmentHistoryActionResult>>>
ZorvAttachmentsService::deleteDeletedAttachments(QString entryId, QList<VKJQAttachmentHistoryEntity> attachments) {
    QJsonArray ids;
    for (const VKJQAttachmentHistoryEntity& a : attachments) {
        ids.append(a.id);
    }
    auto pending16 = send("POST", QStringLiteral("api/attachment/history/delete?connectionId=") + id(entryId),
                          jsonText(ids), ZorvRequest::jsonHeaders());
    const ZorvReply reply = co_await std::move(pending16);
    if (!reply.ok()) {
        co_return std::nullopt;
    }
    co_return dataList<AttachmentHistoryActionResult>(reply, "deleteDeletedAttachments");
}

QString ZorvAttachmentsService::csvField(const std::optional<QString>& value) {
    if (!value) {
        return QString();
    }
    const QString& v = *value;
    const bool quote = v.contains(QLatin1Char(',')) || v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')) ||
                       v.contains(QLatin1Char('"')) || v.startsWith(QLatin1Char(' ')) || v.endsWith(QLatin1Char(' '));
    if (!quote) {
        return v;
    }
    QString inner = v;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QByteArray ZorvAttachmentsService::attachmentsCsv(const QList<cm::AttachmentItem>& attachments) {
    QStringList rows;
    const QList<std::optional<QString>> header{
        Translate(QStringLiteral("lblTitle")), Translate(QStringLiteral("lblFileSize")),
        Translate(QStringLiteral("lblFileName")), Translate(QStringLiteral("lblCreationDate"))};
    const auto line = [](const QList<std::optional<QString>>& cells) {
        QStringList out;
        for (const std::optional<QString>& c : cells) {
            out.append(csvField(c));
        }
        return out.join(QLatin1Char(','));
    };
    rows.append(line(header));
    for (const cm::AttachmentItem& a : attachments) {
        rows.append(line({a.title().value_or(QStringLiteral("Unknown Title")),
                          a.formattedSize().value_or(QStringLiteral("0 Byte")),
                          a.filename().value_or(QStringLiteral("Unknown Filename")),
                          a.formattedLocalCreationDate().value_or(QStringLiteral("Unknown Date"))}));
    }
    return QByteArray("\xEF\xBB\xBF") + rows.join(QStringLiteral("\r\n")).toUtf8();
}

QCoro::Task<std::optional<bool>> ZorvAttachmentsService::exportAttachments(QString baseName,
                                                                           QList<cm::AttachmentItem> zorvAttachments) {
    const QByteArray bytes = attachmentsCsv(zorvAttachments);
    const QString proposed =
        safeFileName(baseName + QStringLiteral("_attachments_data.csv"), QStringLiteral("attachments_data.csv"));
    auto pending17 = ZorvServiceNotices::current().chooseSaveFolder(proposed, QStringLiteral("csv"));
    const std::optional<QString> folder = co_await std::move(pending17);
    if (!folder) {
        co_return std::nullopt;
    }
    // An existing file of that name is kept: the export takes the next free "name (n).csv".
    QString path = QDir(*folder).filePath(proposed);
    for (int n = 1; QFileInfo::exists(path); ++n) {
        path = QDir(*folder).filePath(proposed.chopped(4) + QStringLiteral(" (") + QString::number(n) +
                                      QStringLiteral(").csv"));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        co_return false;
    }
    co_return true;
}

} // namespace strovane::zorv
