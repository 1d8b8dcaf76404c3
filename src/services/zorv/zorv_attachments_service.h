#pragma once

// The server's attachment interface: records, content, the deleted-attachment history and the CSV export
// of an attachment list. Nothing is cached; every failure gives the neutral value of its operation.

#include "model/connection/generated/attachment_item.h"
#include "model/zorv/generated/attachment_history_action_result.h"
#include "model/zorv/generated/vkjq_attachment_history_entity.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>

namespace strovane::zorv {

class ZorvAttachmentsService {
public:
    static const QString _saveAttachmentItem;
    static const QString _deleteAttachmentItem;

    static QCoro::Task<QList<cm::AttachmentItem>> getAttachments(QString entryId);
    static QCoro::Task<std::optional<QList<QJsonObject>>> getPrivateAttachments(std::optional<QString> entryId);
    // An empty record when the reply is unusable.
    static QCoro::Task<cm::AttachmentItem> getAttachment(QString attachmentId);
    static QCoro::Task<std::optional<cm::AttachmentItem>>
    saveAttachment(cm::AttachmentItem item, std::optional<appdb::ZorvApplication> zorvApplication = std::nullopt,
                   bool isPrivate = false);
    static QCoro::Task<bool> uploadAttachmentDocument(std::optional<QByteArray> file, QString attachmentId,
                                                      std::optional<appdb::ZorvApplication> zorvApplication = {});
    static QCoro::Task<bool> deleteAttachment(QString attachmentId);
    static QCoro::Task<std::optional<QByteArray>> downloadAttachmentDocumentData(cm::AttachmentItem item);
    // The bytes written to a new file in the working folder; its name is a time-based UUID and the
    // extension of the item's file name, reduced to a plain name so it stays inside that folder.
    static QCoro::Task<std::optional<QString>> downloadAttachmentDocumentFile(cm::AttachmentItem item);
    static QCoro::Task<QList<VKJQAttachmentHistoryEntity>> getDeletedAttachmentsHistory(QString entryId);
    static QCoro::Task<std::optional<QList<AttachmentHistoryActionResult>>>
    restoreDeletedAttachments(QList<VKJQAttachmentHistoryEntity> attachments);
    static QCoro::Task<std::optional<QList<AttachmentHistoryActionResult>>>
    deleteDeletedAttachments(QString entryId, QList<VKJQAttachmentHistoryEntity> attachments);

    // True written, false on a write error, nothing when the user cancelled the save dialog.
    static QCoro::Task<std::optional<bool>> exportAttachments(QString baseName,
                                                              QList<cm::AttachmentItem> zorvAttachments);
    // The CSV bytes of the export: UTF-8 with a byte-order mark, CR LF between rows, none after the last.
    static QByteArray attachmentsCsv(const QList<cm::AttachmentItem>& attachments);
    static QString csvField(const std::optional<QString>& value);
};

} // namespace strovane::zorv
