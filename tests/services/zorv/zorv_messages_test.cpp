// Secure messages (both server generations), notifications and favourites, temporary and vault access
// requests, against the fake server.

#include "model/zorv/generated/secure_message_content.h"
#include "services/zorv/zorv_admin_fixture.h"
#include "services/zorv/zorv_crypto_service.h"

namespace strovane::test {
namespace {

using zorv::ZORVService;
using Fault = FakeZorvServer::Fault;

class ZorvMessagesTest : public ZorvAdminFixture {};

TEST_F(ZorvMessagesTest, ASupportedServersMessagesArriveInTheServersOrderWithPlainTexts) {
    const zorv::ZorvMessagesList list = wait(ZORVService::getMessagesList());
    EXPECT_TRUE(list.sessionValid);
    EXPECT_EQ(list.error, QString());
    ASSERT_EQ(list.messages.size(), 2);
    EXPECT_EQ(list.messages[0].subject, QStringLiteral("Database credentials for the migration"));
    EXPECT_EQ(list.messages[0].message, QStringLiteral("Use these until Friday."));
    ASSERT_TRUE(list.messages[0].attachments);
    EXPECT_EQ(list.messages[0].attachments->at(1).type, zorv::SecureAttachmentType::PrivateConnection);
    EXPECT_EQ(list.messages[1].priority, 0);
}

TEST_F(ZorvMessagesTest, AnOlderServersMessagesAreDecryptedWithTheSessionKey) {
    setServerVersion(QStringLiteral("2022.1.12.0"));
    server.admin.encryptMessages = true;
    const zorv::ZorvMessagesList list = wait(ZORVService::getMessagesList());
    ASSERT_EQ(list.messages.size(), 2);
    EXPECT_EQ(list.messages[0].subject, QStringLiteral("Database credentials for the migration"));
    const zorv::SecureMessageContent content =
        zorv::SecureMessageContent::fromJson(QByteArrayView(list.messages[0].jsonData.value_or(QString()).toUtf8()));
    EXPECT_EQ(content.message, QStringLiteral("Use these until Friday."));
    ASSERT_TRUE(content.attachmentInfos);
    EXPECT_EQ(content.attachmentInfos->size(), 2);

    // The attachment of an older server is fetched by id alone and decrypted.
    const std::optional<QJsonObject> record =
        wait(ZORVService::getAttachmentFromId(QStringLiteral("c1000000-0000-4000-8000-000000000001")));
    ASSERT_TRUE(record);
    EXPECT_EQ(server.count("/api/secure-messages/attachments/c1000000-0000-4000-8000-000000000001"), 1);
    const std::optional<QJsonObject> secret =
        wait(ZORVService::decryptAttachmentData(record->value("jsonData").toString()));
    ASSERT_TRUE(secret);
    EXPECT_EQ(secret->value("username").toString(), QStringLiteral("migrator"));
}

TEST_F(ZorvMessagesTest, AMessageThatDoesNotDecryptKeepsItsPlaceWithoutTextAndLogsOnce) {
    setServerVersion(QStringLiteral("2022.1.12.0"));
    QJsonObject broken = server.admin.messages.at(0).toObject();
    broken.insert("jsonData", "bm90IGEgY2lwaGVydGV4dA==");
    broken.insert("subject", QJsonValue::Null);
    answer("GET", "/api/secure-messages", 200, FakeZorvServer::envelope(QJsonArray{broken}));
    const zorv::ZorvMessagesList list = wait(ZORVService::getMessagesList());
    ASSERT_EQ(list.messages.size(), 1);
    EXPECT_FALSE(list.messages[0].jsonData);
    EXPECT_FALSE(list.messages[0].subject);
    EXPECT_EQ(log.count("could not be decrypted"), 1);
    // The session key never reaches the log.
    EXPECT_FALSE(log.text().contains(server.sessionKey));
}

TEST_F(ZorvMessagesTest, WithoutTheSessionKeyClaimNothingDecrypts) {
    const QString token = FakeZorvServer::jwt(QJsonObject{{"Quorlen.UserId", server.userId()}});
    tokens->sets.insert(*app.id, QJsonObject{{"accessToken", token}});
    EXPECT_FALSE(wait(zorv::ZORVCryptoService::rsaDecrypt(QStringLiteral("AAAA"))));
}

TEST_F(ZorvMessagesTest, ListOutcomesTellARenewedSessionFromAnEmptyInbox) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        bool sessionValid;
    };
    const Case cases[] = {
        {"data null", 200, FakeZorvServer::envelope(QJsonValue::Null), true},
        {"not JSON", 200, "<html>", true},
        {"a message that is not an object", 200, FakeZorvServer::envelope(QJsonArray{42}), true},
    };
    for (const Case& c : cases) {
        answer("GET", "/api/secure-messages", c.status, c.body);
        const zorv::ZorvMessagesList list = wait(ZORVService::getMessagesList());
        EXPECT_EQ(list.sessionValid, c.sessionValid) << c.name;
        EXPECT_TRUE(list.messages.isEmpty()) << c.name;
    }
}

TEST_F(ZorvMessagesTest, MarkAndDeleteCallsSendTheirRequestNamesInTheirOwnLetterCase) {
    const QString id = QStringLiteral("b1000000-0000-4000-8000-000000000001");
    struct Case {
        const char* name;
        std::function<QCoro::Task<bool>()> call;
        QByteArray method;
        QString path;
        QByteArray header;
        QString value;
    };
    const Case cases[] = {
        {"read all", [] { return ZORVService::setAllMessagesToRead(); }, "POST", "/api/secure-messages/read",
         "X-Request-Name", "MarkAllAsRead"},
        {"delete one", [id] { return ZORVService::deleteMessage(id); }, "DELETE", "/api/secure-messages/" + id,
         "X-Request-Name", "DeleteCompletedRequestMessages"},
        {"delete all", [] { return ZORVService::deleteAll(); }, "DELETE", "/api/secure-messages/delete",
         "X-Request-Name", "DeleteAllMessages"},
        {"delete completed", [] { return ZORVService::deleteAllCompleted(); }, "DELETE",
         "/api/secure-messages/delete/completed-request", "X-Request-Name", "DeleteCompletedRequestMessages"},
        {"send", [] { return ZORVService::sendMessage(R"({"subject":"s","message":"secret text"})"); }, "POST",
         "/api/secure-messages", "x-Request-Name", "SaveSecureAttachment"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(wait(c.call())) << c.name;
        const RecordedRequest r = last(c.path);
        EXPECT_EQ(r.method, c.method) << c.name;
        EXPECT_TRUE(r.hasExactHeader(c.header)) << c.name << " " << r.headerNames().join(',').constData();
        EXPECT_EQ(r.header(c.header.toLower()), c.value) << c.name;
    }
    EXPECT_EQ(last("/api/secure-messages").body, QByteArray(R"({"subject":"s","message":"secret text"})"));
    ASSERT_EQ(notices->events.size(), 1);
    EXPECT_EQ(notices->events[0].type, "SendMessage");
    EXPECT_EQ(notices->events[0].subtype, "Zorv");
    EXPECT_FALSE(log.text().contains("secret text"));
}

TEST_F(ZorvMessagesTest, ReadMarksPromptedAndUnreadAndSavingEntries) {
    const QString id = QStringLiteral("b1000000-0000-4000-8000-000000000001");
    EXPECT_TRUE(wait(ZORVService::setMessageToPrompted(id)));
    EXPECT_EQ(last("/api/secure-messages/" + id + "/read").query, "setMessagePrompted=true");
    EXPECT_TRUE(wait(ZORVService::setMessageToUnread(id)));
    EXPECT_FALSE(wait(ZORVService::setMessageToRead(QStringLiteral("missing"))));

    EXPECT_TRUE(wait(ZORVService::saveAll(id, QStringLiteral("v1"), QString())));
    EXPECT_EQ(last("/api/secure-messages/attachments/save-all-entries/").query,
              "secureMessageId=" + id + "&destinationRepositoryId=v1");
    EXPECT_TRUE(wait(ZORVService::saveAll(id, QStringLiteral("v1"), QStringLiteral("f 1"))));
    EXPECT_EQ(last("/api/secure-messages/attachments/save-all-entries/").queryValues("destinationParentConnectionId"),
              QStringList{"f 1"});

    EXPECT_TRUE(wait(ZORVService::saveEntriesFromMessage({QStringLiteral("e1")}, id)));
    EXPECT_EQ(bodyOf(last("/api/secure-messages/attachments/entries")),
              (QJsonObject{{"Entities", QJsonArray{"e1"}}, {"MessageID", id}}));
    setServerVersion(QStringLiteral("2022.1.12.0"));
    const int before = server.count();
    EXPECT_FALSE(wait(ZORVService::saveEntriesFromMessage({QStringLiteral("e1")}, id)));
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvMessagesTest, AMessageAttachmentIsReadWithoutTestingTheResult) {
    const QString path = "/api/secure-messages/m/attachments/a";
    answer("GET", path, 200, R"({"result":0,"data":{"id":"a","type":1,"title":"Core router"}})");
    const std::optional<zorv::SecureMessageAttachment> read =
        wait(ZORVService::getMessageAttachment(QStringLiteral("m"), QStringLiteral("a")));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, QStringLiteral("Core router"));
    answer("GET", path, 200, R"({"result":1,"data":{"id":"a","type":99}})");
    EXPECT_FALSE(wait(ZORVService::getMessageAttachment(QStringLiteral("m"), QStringLiteral("a"))));
    EXPECT_EQ(log.count("getMessageAttachment"), 1);
}

// ---- notifications and favourites ----

TEST_F(ZorvMessagesTest, NotificationsAreReadChangedAndDeleted) {
    const QList<zorv::UserNotification> list =
        wait(ZORVService::getNotifications()).value_or(QList<zorv::UserNotification>());
    ASSERT_EQ(list.size(), 2);
    zorv::UserNotification first = list.at(0);
    first.status = 1;
    EXPECT_TRUE(wait(ZORVService::updateNotification(first)));
    EXPECT_EQ(bodyOf(last("/api/notification")).value("status"), 1);
    EXPECT_TRUE(wait(ZORVService::deleteNotification(first)));
    EXPECT_EQ(last("/api/notification").body, QByteArray(R"("f1000000-0000-4000-8000-000000000001")"));
    EXPECT_TRUE(wait(ZORVService::readAllNotifications()));
    EXPECT_EQ(last("/api/notification/read-all").body, QByteArray(R"("")"));
    EXPECT_EQ(last("/api/notification/read-all").method, "PATCH");
    EXPECT_EQ(wait(ZORVService::getNotifications()).value_or(QList<zorv::UserNotification>()).size(), 1);

    zorv::UserNotification orphan;
    wait(ZORVService::deleteNotification(orphan));
    EXPECT_EQ(last("/api/notification").body, QByteArray("null"));
}

TEST_F(ZorvMessagesTest, NotificationPollsTellAFailureFromAnEmptyOrOfflineList) {
    answer("GET", "/api/notification", 200, FakeZorvServer::envelope(QJsonValue::Null));
    EXPECT_FALSE(wait(ZORVService::getNotifications()));
    answer("GET", "/api/notification", 200, FakeZorvServer::envelope(QJsonArray()));
    EXPECT_TRUE(wait(ZORVService::getNotifications())
                    .value_or(QList<zorv::UserNotification>{zorv::UserNotification()})
                    .isEmpty());
    answer("GET", "/api/notification", 200, FakeZorvServer::envelope(QJsonArray{QJsonObject{{"status", "x"}}}));
    EXPECT_FALSE(wait(ZORVService::getNotifications()));
    env->zorvOffline = true;
    const int before = server.count();
    EXPECT_TRUE(wait(ZORVService::getNotifications())
                    .value_or(QList<zorv::UserNotification>{zorv::UserNotification()})
                    .isEmpty());
    EXPECT_EQ(server.count(), before);
}

TEST_F(ZorvMessagesTest, FavouriteFoldersAndTypes) {
    std::optional<QJsonObject> favorites = wait(ZORVService::getFavorites());
    ASSERT_TRUE(favorites);
    EXPECT_EQ(last("/api/connections/favorite").query, "includeDetails=false");
    QJsonObject folder{{"name", "Weekly"}, {"prevName", "Weekly"}, {"baseConnectionInfos", QJsonArray()}};
    EXPECT_TRUE(wait(ZORVService::addFavorite(folder)));
    QJsonObject renamed{{"name", "Daily checks"}, {"prevName", "Daily"}, {"baseConnectionInfos", QJsonArray()}};
    EXPECT_TRUE(wait(ZORVService::editFavorite(QJsonArray{renamed})));
    EXPECT_TRUE(wait(ZORVService::deleteFavorite(QJsonArray{folder})));
    favorites = wait(ZORVService::getFavorites());
    const QJsonArray folders = favorites->value("folders").toArray();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_EQ(folders[0].toObject().value("name"), "Daily checks");

    env->cacheReads = true;
    const int before = server.count();
    EXPECT_FALSE(wait(ZORVService::getFavorites(app)));
    EXPECT_EQ(server.count(), before);
    env->cacheReads = false;

    zorv::FavoriteConnectionTypes types;
    types.typeNames = {"SSHShell", "VNC"};
    EXPECT_EQ(wait(ZORVService::updateFavoriteEntryTypes(types)), (QStringList{"SSHShell", "VNC"}));
    answer("PUT", "/api/account/favorite-types", 200, R"({"success":true})");
    EXPECT_FALSE(wait(ZORVService::updateFavoriteEntryTypes(types)));
    answer("PUT", "/api/account/favorite-types", 200, R"({"success":false,"favoriteTypes":[]})");
    EXPECT_FALSE(wait(ZORVService::updateFavoriteEntryTypes(types)));
}

// ---- access requests ----

TEST_F(ZorvMessagesTest, ATemporaryAccessRequestIsOpenedLockedDecidedAndReleased) {
    const QString id = QStringLiteral("d1000000-0000-4000-8000-000000000001");
    std::optional<zorv::AccessRequestEntity> request = wait(ZORVService::getAccessRequestFromId(id));
    ASSERT_TRUE(request);
    EXPECT_TRUE(request->locked);
    EXPECT_EQ(last("/api/accessrequest/" + id).query, "lockRequest=true");
    wait(ZORVService::getAccessRequestFromId(id, false));
    EXPECT_EQ(last("/api/accessrequest/" + id).query, "lockRequest=false");

    request->authorizationMessage = QStringLiteral("Granted for the restore");
    EXPECT_TRUE(wait(ZORVService::updateAccessRequest(*request, true)));
    EXPECT_EQ(bodyOf(last("/api/accessrequest/approve")).value("authorizationMessage"), "Granted for the restore");
    EXPECT_TRUE(wait(ZORVService::unlockAccessRequest(id)));
    EXPECT_TRUE(wait(ZORVService::revokeTemporaryAccessStatus(id)));
    EXPECT_EQ(wait(ZORVService::getAccessRequestLinkedConnections(QStringLiteral("e"), QString())).size(), 1);
    EXPECT_EQ(last("/api/accessrequest/linked-connections/e").query, "accessRequestId=");

    // A refused read shows the server's message for six seconds; without one it shows nothing.
    EXPECT_FALSE(wait(ZORVService::getAccessRequestFromId(QStringLiteral("missing"))));
    ASSERT_EQ(notices->flushbars.size(), 1);
    EXPECT_EQ(notices->flushbars[0], std::pair(QStringLiteral("The request does not exist."), 6000));
    answer("GET", "/api/accessrequest/gone", 200, FakeZorvServer::envelope(QJsonValue::Null, 0));
    EXPECT_FALSE(wait(ZORVService::getAccessRequestFromId(QStringLiteral("gone"))));
    EXPECT_EQ(notices->flushbars.size(), 1);

    answer("PUT", "/api/accessrequest/revoke/x", 200, FakeZorvServer::envelope(QJsonValue::Null, 0));
    EXPECT_TRUE(wait(ZORVService::revokeTemporaryAccessStatus(QStringLiteral("x"))));
}

TEST_F(ZorvMessagesTest, SavingARequestPassesTheServersRefusal) {
    zorv::AccessRequestEntity entity;
    entity.connectionID = QStringLiteral("e");
    EXPECT_EQ(wait(ZORVService::saveAccessRequest(entity)), std::pair(true, std::optional<QString>()));
    answer("PUT", "/api/accessrequest/save", 200, FakeZorvServer::envelope(QJsonValue::Null, 0, "Duration too long"));
    EXPECT_EQ(wait(ZORVService::saveAccessRequest(entity)),
              std::pair(false, std::optional<QString>("Duration too long")));
    answer("PUT", "/api/accessrequest/save", 500, "oops");
    EXPECT_EQ(wait(ZORVService::saveAccessRequest(entity)), std::pair(false, std::optional<QString>()));
}

TEST_F(ZorvMessagesTest, VaultAccessRequestsAreCreatedListedForTheUserAndCancelled) {
    std::optional<zorv::RepositoryAccessRequest> created = wait(ZORVService::createRepositoryAccessRequest(
        1, QStringLiteral("Need the ledgers"), QStringLiteral("6a8b0c2d-4e6f-4a1b-9c3d-5e7f9a1b3c5d")));
    ASSERT_TRUE(created);
    const RecordedRequest sent = last("/api/repository-access-request");
    EXPECT_EQ(keysOf(sent.body).size(), 31);
    EXPECT_TRUE(sent.body.contains(R"("status":1)"));
    EXPECT_TRUE(sent.body.contains(R"("id":null)"));

    // The user's own requests, whatever the letter case of the id; another user's are left out.
    const QList<zorv::RepositoryAccessRequest> pending = wait(ZORVService::getPendingRepositoryAccessRequests());
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].requestMessage, QStringLiteral("Quarter close"));
    EXPECT_EQ(last("/api/repository-access-request").query, "status=1");

    EXPECT_TRUE(wait(ZORVService::cancelRepositoryAccessRequest(*created->id)));
    EXPECT_EQ(last("/api/repository-access-request/" + *created->id).body, QByteArray(R"({"status":4})"));
    EXPECT_EQ(wait(ZORVService::getPendingRepositoryAccessRequests()).size(), 1);

    zorv::RepositoryAccessRequest update = pending[0];
    update.accessRequestVaultType = 0;
    EXPECT_TRUE(wait(ZORVService::updateRepositoryAccessRequest(update)));
    EXPECT_EQ(last("/api/repository-access-request").query, QString());
    update.accessRequestVaultType = 1;
    wait(ZORVService::updateRepositoryAccessRequest(update));
    EXPECT_EQ(last("/api/repository-access-request").query, "roleToGrant=7");

    answer("POST", "/api/repository-access-request", 200, FakeZorvServer::envelope(true));
    created = wait(ZORVService::createRepositoryAccessRequest(0, QStringLiteral("m"), QStringLiteral("v")));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->status, zorv::AccessRequestStatus::Pending);
    answer("GET", "/api/repository-access-request", 200, FakeZorvServer::envelope(QJsonValue::Null));
    EXPECT_TRUE(wait(ZORVService::getPendingRepositoryAccessRequests()).isEmpty());
    answer("GET", "/api/repository-access-request", 200,
           FakeZorvServer::envelope(QJsonArray{QJsonObject{{"status", 17}}}));
    EXPECT_TRUE(wait(ZORVService::getPendingRepositoryAccessRequests()).isEmpty());
    EXPECT_EQ(log.count("getPendingRepositoryAccessRequests"), 1);
}

} // namespace
} // namespace strovane::test
