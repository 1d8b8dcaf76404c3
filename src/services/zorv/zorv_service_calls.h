#pragma once

// The server service's operations for gateways and passwords, administration, secure messages,
// notifications and favourites, access requests, check-out records, sending, sealing and the next
// action. ZORVService inherits them, so callers name them through ZORVService. All follow ZorvRequest's
// pattern: the current data source, the standard headers, a neutral value on every failure.

#include "model/connection/generated/attachment_item.h"
#include "model/connection/generated/quorlen_gateway.h"
#include "model/connection/generated/quorlen_gateway_health.h"
#include "model/zorv/generated/access_request_entity.h"
#include "model/zorv/generated/access_request_linked_connection.h"
#include "model/zorv/deleted_entries.h"
#include "model/zorv/generated/favorite_connection_types.h"
#include "model/zorv/generated/generated_password.h"
#include "model/zorv/generated/issue.h"
#include "model/zorv/generated/login_attempt_log_item.h"
#include "model/zorv/generated/pam_checkout_credentials.h"
#include "model/zorv/generated/pam_checkout_policy.h"
#include "model/zorv/generated/password_configuration.h"
#include "model/zorv/generated/quorlen_send_message.h"
#include "model/zorv/generated/repository_access_request.h"
#include "model/zorv/generated/secure_message.h"
#include "model/zorv/generated/secure_message_attachment.h"
#include "model/zorv/generated/user_notification.h"
#include "model/zorv/generated/zorv_pam_checkout.h"
#include "model/zorv/generated/zorv_token_container.h"
#include "model/zorv/next_action.h"
#include "services/zorv/zorv_request.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>
#include <variant>

namespace strovane::zorv {

// The server's rating of a password.
enum class PasswordQualityEstimator {
    none,
    popularPassword,
    forbidden,
    veryWeak,
    weak,
    good,
    strong,
    veryStrong,
    perfect
};
PasswordQualityEstimator passwordQualityFromServerCode(qint64 code);

struct ForbiddenPasswordMatch {
    bool isExactMatch = false;
    QString value;
};

struct ZorvLoginAttemptsQuery {
    std::optional<QString> filter;
    int dateFilter = 0; // positions in the screen's lists; 0 = no filter
    int failType = 0;
    int pageSize = 25;
    int platform = 0;
    QString sortField;
    int sortOrder = -1;
    int source = 0;
    int pageNumber = 1;
};

struct ZorvMessagesList {
    bool sessionValid = true;
    QList<SecureMessage> messages;
    QString error;
};

// The telemetry subtype of a check-out change.
enum class PamCheckoutActionSubtype { Approve, Deny, Cancel, AssignReviewer };
std::optional<PamCheckoutActionSubtype> pamCheckoutActionSubtypeFromStatus(std::optional<PamCheckoutStatus> status);
QString toString(PamCheckoutActionSubtype subtype);

struct ZorvCheckoutUpdate {
    std::optional<QString> error;
    std::optional<ZorvPamCheckout> checkout;
};

struct ZorvCheckoutsList {
    bool success = true;
    QList<ZorvPamCheckout> checkouts;
    std::optional<QString> error;
};

using ZorvCheckoutConditions = std::variant<PamCheckoutPolicy, PamCheckoutCredentials>;

enum class QuorlenSendMethodSubtype { ViaEmail, ShareableLink };

struct QuorlenSendResult {
    std::optional<QString> error;
    bool success = false;
};
struct QuorlenSendLinkResult {
    std::optional<QString> error;
    std::optional<QString> url;
};

// A file handed to the send and upload calls: its path (the base name travels) and its bytes.
struct ZorvUploadFile {
    QString path;
    QByteArray bytes;
};

struct ZorvDeletedEntriesPage {
    qint64 totalCount = 0;
    QList<DeletedEntriesLogItem> rows;
};

struct ZorvDeletedEntriesQuery {
    std::optional<QString> filter;
    int pageNumber = 1;
    int pageSize = 25;
    QString sortField;
    int sortOrder = -1;
    std::optional<QString> vaultId;
};

class ZorvServiceCalls {
public:
    // ---- gateways, passwords, issue reports ----
    static QCoro::Task<std::optional<ZorvTokenContainer>> getGatewayToken(std::optional<QString> entryId,
                                                                          std::optional<QString> tokenType);
    // Throws std::runtime_error without a current server data source.
    static QCoro::Task<QList<cm::QuorlenGateway>> getAllGateways();
    static QCoro::Task<std::optional<cm::QuorlenGateway>> getGatewayFromID(std::optional<QString> gatewayId);
    static QCoro::Task<std::optional<cm::QuorlenGatewayHealth>> getGatewayHealth(std::optional<QString> gatewayId);
    static QString _getGatewayHealth(const QString& gatewayId);
    static QCoro::Task<std::optional<PasswordQualityEstimator>> getPasswordStrength(QString password);
    static QCoro::Task<QList<GeneratedPassword>> getSpecifiedPasswords(PasswordConfiguration configuration);
    static QCoro::Task<std::optional<QList<ForbiddenPasswordMatch>>> validateForbidden(QString password);
    static QCoro::Task<bool> reportAnIssue(Issue issue);

    // ---- account administration ----
    static QCoro::Task<QList<QJsonObject>> getResetMfa();
    static QCoro::Task<QList<QJsonObject>> getLockedUsers();
    static QCoro::Task<bool> resetMfa(QJsonObject user);
    static QCoro::Task<bool> removeMfa(QJsonObject user);
    static QCoro::Task<bool> cancelRequest(QString securityEntityId);
    static QCoro::Task<bool> unlockUsers(QStringList userNames);
    static QCoro::Task<std::optional<std::pair<std::optional<qint64>, QList<LoginAttemptLogItem>>>>
    getLoginAttempts(ZorvLoginAttemptsQuery query);

    // ---- secure messages ----
    static QCoro::Task<ZorvMessagesList> getMessagesList();
    static QCoro::Task<SecureMessage> handleMessages(QJsonObject element, QString serverVersion);
    static QCoro::Task<std::optional<QString>> decryptData(QString encrypted);
    static QCoro::Task<std::optional<QJsonObject>> decryptAttachmentData(QString encrypted);
    static QCoro::Task<std::optional<QJsonObject>> getAttachmentFromId(QString attachmentId,
                                                                       std::optional<QString> messageId = {});
    static QCoro::Task<std::optional<SecureMessageAttachment>> getMessageAttachment(QString messageId,
                                                                                    QString attachmentId);
    static QCoro::Task<bool> setMessageToPrompted(QString messageId);
    static QCoro::Task<bool> setMessageToRead(QString messageId);
    static QCoro::Task<bool> setMessageToUnread(QString messageId);
    static QCoro::Task<bool> setAllMessagesToRead();
    static QCoro::Task<bool> deleteMessage(QString messageId);
    static QCoro::Task<bool> deleteAll();
    static QCoro::Task<bool> deleteAllCompleted();
    static QCoro::Task<bool> sendMessage(QString body);
    static QCoro::Task<bool> saveAll(QString messageId, QString vaultId,
                                     std::optional<QString> destinationParentConnectionId = {});
    static QCoro::Task<bool> saveEntriesFromMessage(QStringList entryIds, QString messageId);

    // ---- notifications and favourites ----
    static QCoro::Task<std::optional<QList<UserNotification>>>
    getNotifications(std::optional<appdb::ZorvApplication> app = std::nullopt);
    static QCoro::Task<bool> updateNotification(UserNotification notification);
    static QCoro::Task<bool> deleteNotification(UserNotification notification);
    static QCoro::Task<bool> readAllNotifications();
    static QCoro::Task<std::optional<QJsonObject>>
    getFavorites(std::optional<appdb::ZorvApplication> app = std::nullopt);
    static QCoro::Task<bool> addFavorite(QJsonObject folder);
    static QCoro::Task<bool> editFavorite(QJsonArray folders);
    static QCoro::Task<bool> deleteFavorite(QJsonArray folders);
    static QCoro::Task<std::optional<QStringList>> updateFavoriteEntryTypes(FavoriteConnectionTypes types);

    // ---- access requests ----
    static QCoro::Task<std::optional<AccessRequestEntity>> getAccessRequestFromId(QString id, bool lockRequest = true);
    static QCoro::Task<std::optional<AccessRequestEntity>> updateAccessRequest(AccessRequestEntity entity,
                                                                               bool approve);
    static QCoro::Task<std::pair<bool, std::optional<QString>>> saveAccessRequest(AccessRequestEntity entity);
    static QCoro::Task<bool> revokeTemporaryAccessStatus(QString id);
    static QCoro::Task<bool> unlockAccessRequest(QString id);
    static QCoro::Task<QList<AccessRequestLinkedConnection>> getAccessRequestLinkedConnections(QString entryId,
                                                                                               QString requestId);
    static QCoro::Task<std::optional<RepositoryAccessRequest>> getRepositoryAccessRequest(QString id);
    static QCoro::Task<std::optional<RepositoryAccessRequest>>
    updateRepositoryAccessRequest(RepositoryAccessRequest request);
    static QCoro::Task<QList<RepositoryAccessRequest>> getPendingRepositoryAccessRequests();
    static QCoro::Task<bool> cancelRepositoryAccessRequest(QString id);
    static QCoro::Task<std::optional<RepositoryAccessRequest>>
    createRepositoryAccessRequest(int vaultType, QString requestMessage, QString vaultId);

    // ---- check-out records ----
    static QCoro::Task<std::optional<ZorvPamCheckout>> getCheckoutFromId(QString id);
    static QCoro::Task<std::optional<ZorvCheckoutConditions>> getCheckoutCredentials(QString accountId);
    static QCoro::Task<std::optional<ZorvCheckoutUpdate>> updateCheckout(ZorvPamCheckout checkout);
    static QCoro::Task<ZorvCheckoutsList> getCheckoutsList();
    static QCoro::Task<qint64> getPamAccountCount(QString vaultId);

    // ---- sending ----
    static QCoro::Task<QuorlenSendResult> sendQuorlenSendMessage(QuorlenSendMessage message);
    static QCoro::Task<QuorlenSendResult> sendQuorlenMessageWithFile(QuorlenSendMessage message,
                                                                     std::optional<ZorvUploadFile> file);
    static QCoro::Task<QuorlenSendLinkResult> quorlenSendAttachment(QuorlenSendMessage message, QString attachmentId);
    static QCoro::Task<QuorlenSendLinkResult> quorlenSendCreateLinkWithFile(QuorlenSendMessage message,
                                                                            std::optional<ZorvUploadFile> file);
    static void _writeQuorlenSendEvent(QuorlenSendMethodSubtype subtype);
    // The multipart form of the two file calls, in order.
    static QList<std::pair<QString, QString>> quorlenSendFormFields(const QuorlenSendMessage& message);

    // ---- sealing, next action, deleted entries, legacy conversion, document upload ----
    static QCoro::Task<bool> sealEntry(QString entryId, appdb::ZorvApplication app);
    static QCoro::Task<bool> unsealEntry(QString entryId);
    static QCoro::Task<std::optional<ZorvNextStepSessionAction>> getNextAction(std::optional<QString> entryId);
    static QCoro::Task<std::optional<ZorvDeletedEntriesPage>> getDeletedEntriesLogs(ZorvDeletedEntriesQuery query);
    static QCoro::Task<std::optional<QByteArray>> exportDeletedEntriesLogs(ZorvDeletedEntriesQuery query);
    static QCoro::Task<bool> resurrectDeletedEntry(QString entryId, qint64 historyId);
    static QCoro::Task<bool> deleteDeletedEntryPermanently(QString entryId, qint64 historyId, QString vaultId);
    static QCoro::Task<bool> convertLegacyWebsiteEntry(QString entryId);
    static QCoro::Task<std::optional<QJsonObject>> saveAttachment(cm::AttachmentItem item, bool isUpload = false);
    static QCoro::Task<bool> uploadAttachmentDocument(QString attachmentId, ZorvUploadFile file,
                                                      std::optional<QString> fileName);
};

} // namespace strovane::zorv
