#pragma once

#include "support/fake_http_server.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

namespace strovane::test {

// The data of the fake server's administration, message, PAM and report endpoints. Public so tests can
// shape it; writes through the endpoints change what later reads see.
struct FakeZorvAdminData {
    // Messages as a supported server lists them (plain subject, message and attachments). With
    // `encryptMessages` (an older server) each goes out with its subject and its content in jsonData
    // encrypted with the session key.
    QJsonArray messages;
    bool encryptMessages = false;
    // Attachment records of messages by attachment id (content keys of the older form: username, password,
    // connectionObjects, checkoutId, accessRequestId), served encrypted in jsonData for older servers.
    QMap<QString, QJsonObject> messageAttachments;

    QJsonArray notifications;
    QJsonObject favorites;
    QStringList favoriteTypes;

    QMap<QString, QJsonObject> accessRequests;
    QJsonArray linkedConnections;
    QJsonArray vaultAccessRequests;

    QJsonArray checkouts;
    QJsonArray checkoutExtensions;
    QMap<QString, QJsonObject> pamCredentials;
    QMap<QString, QJsonObject> checkoutPolicies;
    QMap<QString, QString> pamPasswords;
    int pamAccountCount = 0;
    QJsonArray mfaMethods;
    QString mfaCode;
    QString mfaToken;

    QJsonArray gateways;
    QJsonArray mfaRequests;
    QJsonArray lockedUsers;
    QJsonArray loginAttempts;
    QJsonArray deletedEntries;
    QByteArray deletedEntriesCsv;
    QMap<QString, QJsonObject> nextActions;
    QString sendLink;

    // Attachments by entry id; document bytes by attachment id; the deleted-attachment history.
    QMap<QString, QJsonArray> attachments;
    QMap<QString, QByteArray> attachmentDocuments;
    QJsonArray attachmentHistory;

    // An exact answer for a method and path ("/api/..."), before every other admin route.
    QMap<std::pair<QByteArray, QString>, FakeResponse> canned;
};

} // namespace strovane::test
