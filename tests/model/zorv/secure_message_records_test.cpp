// The server's secure-message, check-out and vault access-request records: reading, writing back with every
// key in order, and the reads that must fail.

#include "model/zorv/generated/file_attachment.h"
#include "model/zorv/generated/pam_checkout_credentials.h"
#include "model/zorv/generated/pam_checkout_policy.h"
#include "model/zorv/generated/password_attachment.h"
#include "model/zorv/generated/repository_access_request.h"
#include "model/zorv/generated/secure_message.h"
#include "model/zorv/generated/secure_message_attachment.h"
#include "model/zorv/generated/secure_message_content.h"
#include "support/json_keys.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::test {
namespace {

using namespace zorv;

// A compact document read and written back gives the same text, key order included.
template <typename T> void expectRoundTrip(const QByteArray& json) {
    EXPECT_EQ(T::fromJson(QByteArrayView(json)).toJsonText(), json);
}

TEST(ServerMessageRecords, FullRecordsReadAndWriteBackToTheSameJson) {
    expectRoundTrip<SecureMessage>(
        R"({"creationDate":"2026-12-15T09:12:00Z","expiresDate":null,"expiresOn":null,"readDate":null,)"
        R"("recipientUserId":"u1","recipientGroupIds":["g1"],"recipientGroupName":["Ops"],"recipientUsernames":["mara"],)"
        R"("senderUserId":"u2","subject":"Hi","jsonData":null,"message":"Text","id":"m1",)"
        R"("attachments":[{"id":"a1","title":"db","type":0},{"id":"a2","title":null,"type":null}],"priority":1,)"
        R"("promptedDate":null})");
    expectRoundTrip<SecureMessageContent>(R"({"message":"m","attachmentInfos":[{"id":"a","title":"t","type":7}]})");
    expectRoundTrip<SecureMessageAttachment>(
        R"({"id":"a","type":1,"recipientUserId":null,"senderUserId":"u","title":"Core router",)"
        R"("content":{"flagged":false,"id":"e1","name":"Core router","vaultId":"v1"}})");
    expectRoundTrip<PamCheckoutPolicy>(
        R"({"id":"p","name":"Ops","isDefault":true,"checkoutMFAMode":3,"checkoutReasonMode":4,"checkoutApprovalMode":2,)"
        R"("checkoutTime":60,"maxCheckoutTime":240,"includeAdminsAsApprovers":1,"includeManagersAsApprovers":2,)"
        R"("allowCheckoutOwnerAsApprover":3,"checkoutTicketNumberMode":4,"allowCheckoutExtensions":2,)"
        R"("requireApprovalForExtensions":1,"maxExtensionTime":30,"isExtensionAllowed":false})");
    expectRoundTrip<PamCheckoutCredentials>(
        R"({"id":"c","folderID":null,"folderName":null,"teamFolderID":null,"tags":["a",null],)"
        R"("passwordTemplateIdentifier":null,"label":"svc","checkoutID":null,"port":22,"username":"svc","password":null,)"
        R"("domainName":["harbour.local",null],"ipAdress":"10.0.0.1","sid":null,"createdBy":null,"createdDateTime":null,)"
        R"("updatedBy":null,"updatedDateTime":null,"lastHeartbeatSuccessful":true,"autoResetPasswordOnCheckIn":false,)"
        R"("pamAccount":true,"adminCredentialID":null,"isSelfApproveCheckoutRequestAllowed":null,"checkoutDefaultTime":60,)"
        R"("maxCheckoutDefaultTime":240,"isUnmanaged":false,"description":"d","propagationScriptConfigIds":null,)"
        R"("providerLinkedCredentialID":null})");
    expectRoundTrip<RepositoryAccessRequest>(
        R"({"accessRequestType":0,"accessRequestVaultType":1,"authorizationDate":null,"authorizationExpirationDate":null,)"
        R"("authorizationMessage":"ok","authorizedDuration":"","authorizedDurationDisplay":"","authorizedLoggedUserName":"",)"
        R"("authorizedUserID":"","authorizedUserName":"","creationDate":"2026-12-01","vandryVaultPermission":{"a":[1,2]},)"
        R"("id":"r","localAuthorizationDate":null,"localAuthorizationExpirationDate":null,"localCreationDate":null,)"
        R"("localRequestedDate":null,"localRequestedExpirationDate":null,"locked":true,"lockedByID":"u","repositoryID":"v",)"
        R"("requestedDate":null,"requestedDuration":60,"requestedDurationDisplay":"1 h","requestedExpirationDate":null,)"
        R"("requestedLoggedUserName":"","requestedUserID":"u","requestedUserName":"mara","requestMessage":"please",)"
        R"("status":4,"vaultName":"Finance"})");
}

TEST(ServerMessageRecords, AbsentMembersReadAsTheirDefaults) {
    const SecureMessage message = SecureMessage::fromJson(QByteArrayView(R"({"priority":2.9})"));
    EXPECT_EQ(message.priority, 2);
    EXPECT_EQ(SecureMessage::fromJson(QByteArrayView("{}")).priority, 0);
    const QByteArray written = SecureMessage().toJsonText();
    EXPECT_EQ(keysOf(written).size(), 16);
    EXPECT_TRUE(written.contains(R"("attachments":null)"));

    const PamCheckoutPolicy policy = PamCheckoutPolicy::fromJson(QByteArrayView(R"({"checkoutTime":30.5})"));
    EXPECT_EQ(policy.checkoutTime, 30);
    EXPECT_FALSE(policy.checkoutMFAMode.has_value());
    EXPECT_TRUE(policy.toJsonText().contains(R"("checkoutMFAMode":null)"));

    const RepositoryAccessRequest read = RepositoryAccessRequest::fromJson(QByteArrayView("{}"));
    EXPECT_EQ(read.status, AccessRequestStatus::All);
    EXPECT_EQ(read.id, QString());
    EXPECT_EQ(read.repositoryID, QString());
    EXPECT_EQ(read.requestMessage, QString());
    EXPECT_EQ(read.locked, false);

    const SecureMessageAttachment attachment = SecureMessageAttachment::fromJson(QByteArrayView(R"({"type":6})"));
    EXPECT_EQ(attachment.type, SecureAttachmentType::RepositoryAccessRequest);
    EXPECT_FALSE(attachment.content);
    EXPECT_TRUE(attachment.toJsonText().endsWith(R"("content":null})"));
}

TEST(ServerMessageRecords, ANewVaultAccessRequestWritesEveryKeyWithNullsForWhatWasNotSet) {
    RepositoryAccessRequest request;
    request.accessRequestType = 0;
    request.accessRequestVaultType = 1;
    request.repositoryID = QStringLiteral("v");
    request.requestMessage = QStringLiteral("please");
    request.status = AccessRequestStatus::Pending;
    const QByteArray written = request.toJsonText();
    EXPECT_EQ(keysOf(written).size(), 31);
    EXPECT_EQ(keysOf(written).first(), "accessRequestType");
    EXPECT_EQ(keysOf(written).last(), "vaultName");
    EXPECT_TRUE(written.contains(R"("status":1)"));
    EXPECT_TRUE(written.contains(R"("id":null)"));
    EXPECT_TRUE(written.contains(R"("locked":null)"));
}

TEST(ServerMessageRecords, SentAttachmentsWriteTheirContentInOrder) {
    FileAttachment file;
    file.type = SecureAttachmentType::File;
    file.title = QStringLiteral("report");
    file.content->size = 3;
    file.content->name = QStringLiteral("report");
    file.content->data = QStringLiteral("YWJj");
    EXPECT_EQ(file.toJsonText(), R"({"id":null,"type":3,"recipientUserId":null,"senderUserId":null,"title":"report",)"
                                 R"("content":{"size":3,"name":"report","type":null,"data":"YWJj"}})");
    PasswordAttachment password;
    password.type = SecureAttachmentType::Password;
    password.content->username = QStringLiteral("svc");
    password.content->password = QStringLiteral("pw");
    EXPECT_TRUE(password.toJsonText().endsWith(R"("content":{"message":null,"username":"svc","password":"pw"}})"));
}

// Each read fails, and the error of an unknown code names the value and the codes.
TEST(ServerMessageRecords, WrongTypesAndUnknownCodesFailTheRead) {
    struct Case {
        const char* name;
        std::function<void()> read;
        const char* mentions;
    };
    const Case cases[] = {
        {"group id that is a number", [] { SecureMessage::fromJson(QByteArrayView(R"({"recipientGroupIds":[1]})")); },
         ""},
        {"attachment type 8", [] { SecureMessage::fromJson(QByteArrayView(R"({"attachments":[{"type":8}]})")); }, "8"},
        {"MFA mode 4", [] { PamCheckoutPolicy::fromJson(QByteArrayView(R"({"checkoutMFAMode":4})")); }, "4"},
        {"domain name element that is a number",
         [] { PamCheckoutCredentials::fromJson(QByteArrayView(R"({"domainName":["a",3]})")); }, ""},
        {"status 9", [] { RepositoryAccessRequest::fromJson(QByteArrayView(R"({"status":9})")); }, "9"},
        {"truncated", [] { SecureMessage::fromJson(QByteArrayView(R"({"id":"m)")); }, ""},
        {"a list in place of the object", [] { SecureMessage::fromJson(QByteArrayView("[]")); }, ""},
    };
    for (const Case& c : cases) {
        try {
            c.read();
            ADD_FAILURE() << c.name << " was read";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.mentions)))
                << c.name << ": " << e.what();
        }
    }
    const PamCheckoutCredentials credentials =
        PamCheckoutCredentials::fromJson(QByteArrayView(R"({"domainName":["harbour.local",null]})"));
    ASSERT_EQ(credentials.domainName->size(), 2);
    EXPECT_FALSE(credentials.domainName->at(1).has_value());
}

} // namespace
} // namespace strovane::test
