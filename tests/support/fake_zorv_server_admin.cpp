// The fake server's administration, message, notification, access-request, PAM, sending, report, gateway and
// attachment endpoints.

#include "support/fake_zorv_server.h"

#include "core/crypto/crypto_utils.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QUuid>

namespace strovane::test {

namespace {

FakeResponse envelopeOf(const QJsonValue& data, int result = 1) {
    return FakeResponse::json(200, FakeZorvServer::envelope(data, result));
}

FakeResponse bareOf(int status, const QJsonValue& value) {
    QByteArray body;
    if (value.isArray()) {
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }
    return FakeResponse::json(status, body);
}

QJsonObject bodyObject(const RecordedRequest& r) {
    return QJsonDocument::fromJson(r.body).object();
}

int indexById(const QJsonArray& list, const QString& id, const QString& key = QStringLiteral("id")) {
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(key).toString() == id) {
            return i;
        }
    }
    return -1;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A message as an older server sends it: subject and content encrypted with the session key.
QJsonObject legacyMessage(QJsonObject message, const QString& sessionKey) {
    QJsonArray infos;
    for (const QJsonValue& a : message.value(QStringLiteral("attachments")).toArray()) {
        infos.append(a);
    }
    const QJsonObject content{{QStringLiteral("message"), message.value(QStringLiteral("message"))},
                              {QStringLiteral("attachmentInfos"), infos}};
    const QString contentText = QString::fromUtf8(QJsonDocument(content).toJson(QJsonDocument::Compact));
    message.insert(QStringLiteral("jsonData"),
                   CryptoUtils::encryptData(CryptoInput(contentText), CryptoInput(sessionKey)).value_or(QString()));
    const QString subject = message.value(QStringLiteral("subject")).toString();
    message.insert(QStringLiteral("subject"),
                   CryptoUtils::encryptData(CryptoInput(subject), CryptoInput(sessionKey)).value_or(QString()));
    message.remove(QStringLiteral("message"));
    message.remove(QStringLiteral("attachments"));
    return message;
}

} // namespace

void FakeZorvServer::loadAdmin(const QString& dir) {
    QFile file(dir + QStringLiteral("/admin.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    admin.messages = o.value(QStringLiteral("messages")).toArray();
    const QJsonObject attachments = o.value(QStringLiteral("messageAttachments")).toObject();
    for (auto it = attachments.begin(); it != attachments.end(); ++it) {
        admin.messageAttachments.insert(it.key(), it.value().toObject());
    }
    admin.notifications = o.value(QStringLiteral("notifications")).toArray();
    admin.favorites = o.value(QStringLiteral("favorites")).toObject();
    for (const QJsonValue& v : o.value(QStringLiteral("favoriteTypes")).toArray()) {
        admin.favoriteTypes.append(v.toString());
    }
    for (const QJsonValue& v : o.value(QStringLiteral("accessRequests")).toArray()) {
        admin.accessRequests.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
    }
    admin.linkedConnections = o.value(QStringLiteral("linkedConnections")).toArray();
    admin.vaultAccessRequests = o.value(QStringLiteral("vaultAccessRequests")).toArray();
    admin.checkouts = o.value(QStringLiteral("checkouts")).toArray();
    admin.checkoutExtensions = o.value(QStringLiteral("checkoutExtensions")).toArray();
    for (const QJsonValue& v : o.value(QStringLiteral("pamCredentials")).toArray()) {
        admin.pamCredentials.insert(v.toObject().value(QStringLiteral("id")).toString(), v.toObject());
    }
    const QJsonObject policies = o.value(QStringLiteral("checkoutPolicies")).toObject();
    for (auto it = policies.begin(); it != policies.end(); ++it) {
        admin.checkoutPolicies.insert(it.key(), it.value().toObject());
    }
    const QJsonObject passwords = o.value(QStringLiteral("pamPasswords")).toObject();
    for (auto it = passwords.begin(); it != passwords.end(); ++it) {
        admin.pamPasswords.insert(it.key(), it.value().toString());
    }
    admin.pamAccountCount = o.value(QStringLiteral("pamAccountCount")).toInt();
    admin.mfaMethods = o.value(QStringLiteral("mfaMethods")).toArray();
    admin.mfaCode = o.value(QStringLiteral("mfaCode")).toString();
    admin.mfaToken = o.value(QStringLiteral("mfaToken")).toString();
    admin.gateways = o.value(QStringLiteral("gateways")).toArray();
    admin.mfaRequests = o.value(QStringLiteral("mfaRequests")).toArray();
    admin.lockedUsers = o.value(QStringLiteral("lockedUsers")).toArray();
    admin.loginAttempts = o.value(QStringLiteral("loginAttempts")).toArray();
    admin.deletedEntries = o.value(QStringLiteral("deletedEntries")).toArray();
    admin.deletedEntriesCsv = o.value(QStringLiteral("deletedEntriesCsv")).toString().toUtf8();
    const QJsonObject next = o.value(QStringLiteral("nextActions")).toObject();
    for (auto it = next.begin(); it != next.end(); ++it) {
        admin.nextActions.insert(it.key(), it.value().toObject());
    }
    admin.sendLink = o.value(QStringLiteral("sendLink")).toString();
    const QJsonObject entryAttachments = o.value(QStringLiteral("attachments")).toObject();
    for (auto it = entryAttachments.begin(); it != entryAttachments.end(); ++it) {
        admin.attachments.insert(it.key(), it.value().toArray());
    }
    const QJsonObject documents = o.value(QStringLiteral("attachmentDocuments")).toObject();
    for (auto it = documents.begin(); it != documents.end(); ++it) {
        admin.attachmentDocuments.insert(it.key(), it.value().toString().toUtf8());
    }
    admin.attachmentHistory = o.value(QStringLiteral("attachmentHistory")).toArray();
}

std::optional<FakeResponse> FakeZorvServer::routeAdmin(const RecordedRequest& r) {
    if (auto it = admin.canned.find({r.method, r.path}); it != admin.canned.end()) {
        return *it;
    }
    const QString path = r.path.startsWith(QLatin1Char('/')) ? r.path.mid(1) : r.path;
    const QByteArray& m = r.method;
    const auto is = [&](const char* method, const char* p) {
        return m == method && path == QLatin1String(p);
    };
    const auto match = [&](const char* method, const char* pattern) {
        static thread_local QMap<QString, QRegularExpression> cache;
        const QString key = QString::fromLatin1(pattern);
        if (!cache.contains(key)) {
            cache.insert(key, QRegularExpression(QLatin1Char('^') + key + QLatin1Char('$')));
        }
        const QRegularExpressionMatch hit = cache.value(key).match(path);
        return (m == method && hit.hasMatch()) ? hit.capturedTexts().mid(1) : QStringList{QStringLiteral("\x01")};
    };
    const auto hit = [](const QStringList& captures) {
        return captures.value(0) != QStringLiteral("\x01");
    };

    // ---- secure messages ----
    if (is("GET", "api/secure-messages")) {
        QJsonArray out;
        for (const QJsonValue& v : admin.messages) {
            out.append(admin.encryptMessages ? legacyMessage(v.toObject(), sessionKey) : v.toObject());
        }
        return envelopeOf(out);
    }
    if (const QStringList c = match("GET", "api/secure-messages/attachments/([^/]+)"); hit(c)) {
        QJsonObject record = admin.messageAttachments.value(c[0]);
        const QString content = QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact));
        return envelopeOf(
            QJsonObject{{QStringLiteral("id"), c[0]},
                        {QStringLiteral("jsonData"),
                         CryptoUtils::encryptData(CryptoInput(content), CryptoInput(sessionKey)).value_or(QString())}});
    }
    if (const QStringList c = match("GET", "api/secure-messages/([^/]+)/attachments/([^/]+)"); hit(c)) {
        if (!admin.messageAttachments.contains(c[1])) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        return envelopeOf(admin.messageAttachments.value(c[1]));
    }
    if (const QStringList c = match("POST", "api/secure-messages/([^/]+)/(read|unread)"); hit(c) && c[0] != "read") {
        const int i = indexById(admin.messages, c[0]);
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        QJsonObject message = admin.messages.at(i).toObject();
        const QString now = QStringLiteral("2026-12-18T04:00:00Z");
        if (c[1] == QLatin1String("read")) {
            message.insert(QStringLiteral("readDate"), now);
            if (r.queryValues(QStringLiteral("setMessagePrompted")) == QStringList{QStringLiteral("true")}) {
                message.insert(QStringLiteral("promptedDate"), now);
            }
        } else {
            message.insert(QStringLiteral("readDate"), QJsonValue::Null);
        }
        admin.messages.replace(i, message);
        return envelopeOf(true);
    }
    if (is("POST", "api/secure-messages/read")) {
        for (int i = 0; i < admin.messages.size(); ++i) {
            QJsonObject message = admin.messages.at(i).toObject();
            message.insert(QStringLiteral("readDate"), QStringLiteral("2026-12-18T04:00:00Z"));
            admin.messages.replace(i, message);
        }
        return envelopeOf(true);
    }
    if (is("DELETE", "api/secure-messages/delete")) {
        admin.messages = QJsonArray();
        return envelopeOf(true);
    }
    if (is("DELETE", "api/secure-messages/delete/completed-request")) {
        return envelopeOf(true);
    }
    if (const QStringList c = match("DELETE", "api/secure-messages/([^/]+)"); hit(c)) {
        const int i = indexById(admin.messages, c[0]);
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        admin.messages.removeAt(i);
        return envelopeOf(true);
    }
    if (is("POST", "api/secure-messages")) {
        QJsonObject message = bodyObject(r);
        message.insert(QStringLiteral("id"), newId());
        admin.messages.append(message);
        return envelopeOf(true);
    }
    if (is("POST", "api/secure-messages/attachments/save-all-entries/") ||
        is("POST", "api/secure-messages/attachments/entries")) {
        return envelopeOf(true);
    }

    // ---- notifications and favourites ----
    if (is("GET", "api/notification")) {
        return envelopeOf(admin.notifications);
    }
    if (is("PUT", "api/notification")) {
        const QJsonObject n = bodyObject(r);
        const int i = indexById(admin.notifications, n.value(QStringLiteral("id")).toString());
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        admin.notifications.replace(i, n);
        return envelopeOf(true);
    }
    if (is("DELETE", "api/notification")) {
        const QString relation = QJsonDocument::fromJson("[" + r.body + "]").array().at(0).toString();
        const int i = indexById(admin.notifications, relation, QStringLiteral("relationId"));
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        admin.notifications.removeAt(i);
        return envelopeOf(true);
    }
    if (is("PATCH", "api/notification/read-all")) {
        for (int i = 0; i < admin.notifications.size(); ++i) {
            QJsonObject n = admin.notifications.at(i).toObject();
            n.insert(QStringLiteral("status"), 1);
            admin.notifications.replace(i, n);
        }
        return envelopeOf(true);
    }
    if (is("GET", "api/connections/favorite")) {
        return envelopeOf(admin.favorites);
    }
    if (m == "POST" || m == "PUT" || m == "DELETE") {
        if (path == QLatin1String("api/connections/favorite")) {
            QJsonArray folders = admin.favorites.value(QStringLiteral("folders")).toArray();
            const QJsonDocument doc = QJsonDocument::fromJson(r.body);
            const QJsonArray sent = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
            for (const QJsonValue& v : sent) {
                const QJsonObject folder = v.toObject();
                const int i =
                    indexById(folders, folder.value(QStringLiteral("prevName")).toString(), QStringLiteral("name"));
                if (m == "DELETE") {
                    if (i >= 0) {
                        folders.removeAt(i);
                    }
                } else if (i >= 0) {
                    QJsonObject renamed = folder;
                    renamed.insert(QStringLiteral("prevName"), folder.value(QStringLiteral("name")));
                    folders.replace(i, renamed);
                } else {
                    folders.append(folder);
                }
            }
            admin.favorites.insert(QStringLiteral("folders"), folders);
            return envelopeOf(true);
        }
    }
    if (is("PUT", "api/account/favorite-types")) {
        admin.favoriteTypes.clear();
        for (const QJsonValue& v : QJsonDocument::fromJson(r.body).array()) {
            admin.favoriteTypes.append(v.toString());
        }
        return bareOf(200,
                      QJsonObject{{QStringLiteral("success"), true},
                                  {QStringLiteral("favoriteTypes"), QJsonArray::fromStringList(admin.favoriteTypes)}});
    }

    // ---- access requests ----
    if (const QStringList c = match("GET", "api/accessrequest/linked-connections/([^/]+)"); hit(c)) {
        return envelopeOf(admin.linkedConnections);
    }
    if (const QStringList c = match("PUT", "api/accessrequest/(approve|deny)"); hit(c)) {
        QJsonObject request = bodyObject(r);
        request.insert(QStringLiteral("status"), c[0] == QLatin1String("approve") ? 2 : 3);
        admin.accessRequests.insert(request.value(QStringLiteral("id")).toString(), request);
        return envelopeOf(true);
    }
    if (is("PUT", "api/accessrequest/save")) {
        QJsonObject request = bodyObject(r);
        if (request.value(QStringLiteral("id")).toString().isEmpty()) {
            request.insert(QStringLiteral("id"), newId());
        }
        admin.accessRequests.insert(request.value(QStringLiteral("id")).toString(), request);
        return envelopeOf(true);
    }
    if (const QStringList c = match("PUT", "api/accessrequest/(revoke|unlock)/([^/]+)"); hit(c)) {
        if (!admin.accessRequests.contains(c[1])) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        QJsonObject request = admin.accessRequests.value(c[1]);
        if (c[0] == QLatin1String("unlock")) {
            request.insert(QStringLiteral("locked"), false);
        } else {
            request.insert(QStringLiteral("status"), 5);
        }
        admin.accessRequests.insert(c[1], request);
        return envelopeOf(true);
    }
    if (const QStringList c = match("GET", "api/accessrequest/([^/]+)"); hit(c)) {
        if (!admin.accessRequests.contains(c[0])) {
            return FakeResponse::json(200,
                                      envelope(QJsonValue::Null, 0, QStringLiteral("The request does not exist.")));
        }
        QJsonObject request = admin.accessRequests.value(c[0]);
        if (r.queryValues(QStringLiteral("lockRequest")) == QStringList{QStringLiteral("true")}) {
            request.insert(QStringLiteral("locked"), true);
            request.insert(QStringLiteral("lockedByID"), userId());
            admin.accessRequests.insert(c[0], request);
        }
        return envelopeOf(request);
    }
    if (is("GET", "api/repository-access-request")) {
        QJsonArray pending;
        for (const QJsonValue& v : admin.vaultAccessRequests) {
            if (v.toObject().value(QStringLiteral("status")).toInt() == 1) {
                pending.append(v);
            }
        }
        return envelopeOf(pending);
    }
    if (is("POST", "api/repository-access-request")) {
        QJsonObject request = bodyObject(r);
        request.insert(QStringLiteral("id"), newId());
        request.insert(QStringLiteral("requestedUserID"), userId());
        admin.vaultAccessRequests.append(request);
        return envelopeOf(request);
    }
    if (is("PUT", "api/repository-access-request")) {
        const QJsonObject request = bodyObject(r);
        const int i = indexById(admin.vaultAccessRequests, request.value(QStringLiteral("id")).toString());
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        admin.vaultAccessRequests.replace(i, request);
        return envelopeOf(true);
    }
    if (const QStringList c = match("GET", "api/repository-access-request/([^/]+)"); hit(c)) {
        const int i = indexById(admin.vaultAccessRequests, c[0]);
        return i < 0 ? envelopeOf(QJsonValue::Null, 0) : envelopeOf(admin.vaultAccessRequests.at(i));
    }
    if (const QStringList c = match("PATCH", "api/repository-access-request/([^/]+)"); hit(c)) {
        const int i = indexById(admin.vaultAccessRequests, c[0]);
        if (i < 0) {
            return envelopeOf(QJsonValue::Null, 0);
        }
        QJsonObject request = admin.vaultAccessRequests.at(i).toObject();
        request.insert(QStringLiteral("status"), bodyObject(r).value(QStringLiteral("status")));
        admin.vaultAccessRequests.replace(i, request);
        return envelopeOf(true);
    }

    // ---- check-outs and PAM (bare JSON) ----
    if (is("GET", "api/pam/checkouts/summary")) {
        return bareOf(200, admin.checkouts);
    }
    if (is("GET", "api/pam/checkouts")) {
        QJsonArray active;
        const QString credential = r.queryValues(QStringLiteral("credentialID")).value(0);
        const int status = r.queryValues(QStringLiteral("status")).value(0).toInt();
        for (const QJsonValue& v : admin.checkouts) {
            if (v.toObject().value(QStringLiteral("credentialID")).toString() == credential &&
                v.toObject().value(QStringLiteral("status")).toInt() == status) {
                active.append(v);
            }
        }
        return bareOf(200, active);
    }
    if (is("POST", "api/pam/checkouts")) {
        QJsonObject checkout = bodyObject(r);
        checkout.insert(QStringLiteral("id"), newId());
        checkout.insert(QStringLiteral("status"), 1);
        admin.checkouts.append(checkout);
        return bareOf(201, checkout);
    }
    if (const QStringList c = match("GET", "api/pam/checkouts/([^/]+)/cancel"); hit(c)) {
        const int i = indexById(admin.checkouts, c[0]);
        if (i < 0) {
            return bareOf(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}});
        }
        QJsonObject checkout = admin.checkouts.at(i).toObject();
        checkout.insert(QStringLiteral("status"), 8);
        admin.checkouts.replace(i, checkout);
        return bareOf(200, checkout);
    }
    if (const QStringList c = match("GET", "api/pam/checkouts/([^/]+)/extensions"); hit(c)) {
        QJsonArray out;
        for (const QJsonValue& v : admin.checkoutExtensions) {
            if (v.toObject().value(QStringLiteral("checkoutID")).toString() == c[0]) {
                out.append(v);
            }
        }
        return bareOf(200, out);
    }
    if (const QStringList c = match("POST", "api/pam/checkouts/([^/]+)/extensions"); hit(c)) {
        QJsonObject extension = bodyObject(r);
        extension.insert(QStringLiteral("id"), newId());
        extension.insert(QStringLiteral("checkoutID"), c[0]);
        extension.insert(QStringLiteral("status"), 1);
        admin.checkoutExtensions.append(extension);
        return bareOf(201, extension);
    }
    if (const QStringList c = match("GET", "api/pam/checkouts/([^/]+)/summary"); hit(c)) {
        return bareOf(200, QJsonObject{{QStringLiteral("maxCheckoutDefaultTime"), 480}, {QStringLiteral("type"), 1}});
    }
    if (const QStringList c = match("GET", "api/pam/checkouts/([^/]+)"); hit(c)) {
        const int i = indexById(admin.checkouts, c[0]);
        return i < 0 ? bareOf(404, QJsonObject{{QStringLiteral("message"), QStringLiteral("Not found")}})
                     : bareOf(200, admin.checkouts.at(i));
    }
    if (const QStringList c = match("PUT", "api/pam/checkouts/([^/]+)"); hit(c)) {
        const int i = indexById(admin.checkouts, c[0]);
        if (i < 0) {
            return bareOf(404,
                          QJsonObject{{QStringLiteral("message"), QStringLiteral("The check-out does not exist.")}});
        }
        admin.checkouts.replace(i, bodyObject(r));
        return bareOf(200, bodyObject(r));
    }
    if (const QStringList c = match("GET", "api/pam/checkout-extensions/([^/]+)"); hit(c)) {
        const int i = indexById(admin.checkoutExtensions, c[0]);
        return i < 0 ? bareOf(404, QJsonObject()) : bareOf(200, admin.checkoutExtensions.at(i));
    }
    if (const QStringList c =
            match("POST", "api/pam/checkout-extensions/([^/]+)/(approve|deny|cancel|assign-reviewer)");
        hit(c)) {
        const int i = indexById(admin.checkoutExtensions, c[0]);
        if (i < 0) {
            return bareOf(404, QJsonObject());
        }
        QJsonObject extension = admin.checkoutExtensions.at(i).toObject();
        const QJsonObject sent = bodyObject(r);
        if (c[1] == QLatin1String("approve")) {
            extension.insert(QStringLiteral("status"), 2);
            extension.insert(QStringLiteral("grantedDuration"), sent.value(QStringLiteral("grantedDuration")));
        } else if (c[1] == QLatin1String("deny")) {
            extension.insert(QStringLiteral("status"), 3);
        } else if (c[1] == QLatin1String("cancel")) {
            extension.insert(QStringLiteral("status"), 4);
        } else {
            extension.insert(QStringLiteral("reviewerID"), sent.value(QStringLiteral("reviewerID")));
        }
        admin.checkoutExtensions.replace(i, extension);
        return bareOf(200, extension);
    }
    if (is("GET", "api/pam/credentials/count")) {
        return bareOf(200, admin.pamAccountCount);
    }
    if (const QStringList c = match("GET", "api/pam/credentials/([^/]+)/checkout-policy"); hit(c)) {
        return admin.checkoutPolicies.contains(c[0]) ? bareOf(200, admin.checkoutPolicies.value(c[0]))
                                                     : bareOf(404, QJsonObject());
    }
    if (const QStringList c = match("GET", "api/pam/credentials/([^/]+)/approvers"); hit(c)) {
        return bareOf(200, QJsonArray{QJsonObject{{QStringLiteral("id"), userId()},
                                                  {QStringLiteral("username"), QStringLiteral("mara.olsen")}}});
    }
    if (const QStringList c = match("GET", "api/pam/credentials/([^/]+)"); hit(c)) {
        return admin.pamCredentials.contains(c[0]) ? bareOf(200, admin.pamCredentials.value(c[0]))
                                                   : bareOf(404, QJsonObject());
    }
    if (const QStringList c = match("GET", "api/pam/passwords/([^/]+)"); hit(c)) {
        return admin.pamPasswords.contains(c[0]) ? envelopeOf(admin.pamPasswords.value(c[0]))
                                                 : envelopeOf(QJsonValue::Null, 0);
    }
    if (const QStringList c = match("GET", "api/pam/otp/resolve/([^/]+)"); hit(c)) {
        return bareOf(200, QJsonObject{{QStringLiteral("code"), QStringLiteral("492817")},
                                       {QStringLiteral("remainingSeconds"), 21}});
    }
    if (is("GET", "api/configuration/pam-global-settings")) {
        return envelopeOf(QJsonObject{{QStringLiteral("pamDefaultCheckoutTime"), 120}});
    }
    if (is("GET", "api/2fa/configured-methods")) {
        return envelopeOf(admin.mfaMethods);
    }
    if (is("POST", "api/2fa/send-challenge")) {
        return envelopeOf(true);
    }
    if (is("POST", "api/2fa/validate-challenge")) {
        const QJsonObject sent = bodyObject(r);
        if (sent.value(QStringLiteral("code")).toString() != admin.mfaCode) {
            return bareOf(400, QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid code")}});
        }
        return envelopeOf(QJsonObject{{QStringLiteral("mfaToken"), admin.mfaToken}});
    }

    // ---- sending ----
    if (is("POST", "api/quorlen-send/send-message")) {
        return envelopeOf(true);
    }
    if (is("POST", "api/quorlen-send/send-message-with-file")) {
        return FakeResponse::json(201, envelope(true));
    }
    if (is("POST", "api/quorlen-send/create-link-with-file")) {
        return FakeResponse::json(201, envelope(admin.sendLink));
    }
    if (const QStringList c = match("POST", "api/attachment/([^/]+)/send"); hit(c)) {
        return envelopeOf(admin.sendLink);
    }

    // ---- sealing, next action, reports ----
    if (const QStringList c = match("POST", "api/connection/(seal|unseal|convert-legacy-website)/([^/]+)"); hit(c)) {
        return envelopeOf(true);
    }
    if (const QStringList c = match("GET", "api/connection/([^/]+)/next-action"); hit(c)) {
        return admin.nextActions.contains(c[0])
                   ? envelopeOf(admin.nextActions.value(c[0]))
                   : FakeResponse::json(200, envelope(QJsonValue::Null, 0, QStringLiteral("Entry not found.")));
    }
    if (const QStringList c = match("GET", "api/connection/([^/]+)/gateway-token"); hit(c)) {
        return envelopeOf(QJsonObject{{QStringLiteral("gatewayHost"), QStringLiteral("gw.harbour.example")},
                                      {QStringLiteral("gatewayPort"), 443},
                                      {QStringLiteral("token"), QStringLiteral("gw-token-") + c[0]}});
    }
    if (is("GET", "api/v3/reports/deleted-entries-logs")) {
        return bareOf(200, QJsonObject{{QStringLiteral("currentPage"), 1},
                                       {QStringLiteral("data"), admin.deletedEntries},
                                       {QStringLiteral("pageSize"), 25},
                                       {QStringLiteral("totalCount"), admin.deletedEntries.size()},
                                       {QStringLiteral("totalPage"), 1},
                                       {QStringLiteral("hasValidRange"), true}});
    }
    if (is("GET", "api/v3/reports/deleted-entries-logs/export")) {
        return FakeResponse::text(200, admin.deletedEntriesCsv, "text/csv");
    }
    if (const QStringList c = match("GET", "api/connection/partial/resurrect/([^/]+)/([^/]+)"); hit(c)) {
        return envelopeOf(true);
    }
    if (is("POST", "api/connection/deleted-entries/delete")) {
        return envelopeOf(true);
    }
    if (is("GET", "api/v3/reports/login-attempts")) {
        return bareOf(200, QJsonObject{{QStringLiteral("data"), admin.loginAttempts},
                                       {QStringLiteral("totalCount"), admin.loginAttempts.size()},
                                       {QStringLiteral("currentPage"), 1}});
    }

    // ---- gateways, passwords, issues, administration ----
    if (is("GET", "api/gateway-paged")) {
        QJsonArray out;
        const QString wanted = r.queryValues(QStringLiteral("gatewayIds")).value(0);
        for (const QJsonValue& v : admin.gateways) {
            if (wanted.isEmpty() || v.toObject().value(QStringLiteral("ID")).toString() == wanted) {
                out.append(v);
            }
        }
        return envelopeOf(QJsonObject{{QStringLiteral("data"), out}});
    }
    if (const QStringList c = match("GET", "api/gateway/([^/]+)/health"); hit(c)) {
        return envelopeOf(QJsonObject{{QStringLiteral("GatewayID"), QStringLiteral("other")},
                                      {QStringLiteral("Up"), true},
                                      {QStringLiteral("Version"), QStringLiteral("2025.2.1")}});
    }
    if (is("POST", "api/password-strength")) {
        const QString password = QJsonDocument::fromJson("[" + r.body + "]").array().at(0).toString();
        return envelopeOf(password.size() >= 16 ? 8 : password.size() >= 10 ? 5 : 3);
    }
    if (is("POST", "api/specified-passwords")) {
        const int count = qMax(1, bodyObject(r).value(QStringLiteral("previewPasswordCount")).toInt());
        QJsonArray out;
        for (int i = 0; i < count; ++i) {
            out.append(QJsonObject{{QStringLiteral("password"), QStringLiteral("Gen-%1-pass!").arg(i)},
                                   {QStringLiteral("strength"), 7}});
        }
        return envelopeOf(out);
    }
    if (is("POST", "api/validate-password")) {
        const QString password = bodyObject(r).value(QStringLiteral("password")).toString();
        QJsonArray matches;
        if (password.contains(QLatin1String("harbour"), Qt::CaseInsensitive)) {
            matches.append(
                QJsonObject{{QStringLiteral("matchedValue"), QStringLiteral("harbour")},
                            {QStringLiteral("verificationMode"), password == QLatin1String("harbour") ? 1 : 2}});
        }
        return envelopeOf(QJsonObject{{QStringLiteral("forbiddenMatches"), matches}});
    }
    if (is("POST", "api/report-an-issue")) {
        return envelopeOf(true);
    }
    if (is("GET", "api/security/users")) {
        if (r.queryValues(QStringLiteral("mfaRequest")) == QStringList{QStringLiteral("true")}) {
            return envelopeOf(admin.mfaRequests);
        }
        return envelopeOf(admin.lockedUsers);
    }
    if (is("PUT", "api/security/twofactor/save") || is("PUT", "api/security/unlockusers")) {
        return envelopeOf(true);
    }
    if (const QStringList c = match("POST", "api/cancel-2fa-request/([^/]+)"); hit(c)) {
        return envelopeOf(true);
    }
    if (m == "POST" && path.startsWith(QLatin1String("api/logentry/"))) {
        return envelopeOf(true);
    }

    // ---- attachments ----
    if (is("POST", "api/attachment/private")) {
        const QString entry = bodyObject(r).value(QStringLiteral("connectionId")).toString();
        QJsonArray out;
        for (const QJsonValue& v : admin.attachments.value(entry)) {
            if (v.toObject().value(QStringLiteral("IsPrivate")).toBool()) {
                out.append(v);
            }
        }
        return envelopeOf(out);
    }
    if (is("POST", "api/attachment/save")) {
        QJsonObject item = bodyObject(r);
        QString id = item.value(QStringLiteral("ID")).toString();
        if (id.isEmpty()) {
            id = item.value(QStringLiteral("id")).toString();
        }
        if (id.isEmpty()) {
            id = newId();
        }
        item.insert(QStringLiteral("id"), id);
        const QString entry = item.contains(QStringLiteral("ConnectionID"))
                                  ? item.value(QStringLiteral("ConnectionID")).toString()
                                  : item.value(QStringLiteral("connectionID")).toString();
        QJsonArray list = admin.attachments.value(entry);
        const int i = indexById(list, id);
        if (i >= 0) {
            list.replace(i, item);
        } else {
            list.append(item);
        }
        admin.attachments.insert(entry, list);
        return envelopeOf(item);
    }
    if (is("POST", "api/attachment/resurrect") || is("POST", "api/attachment/history/delete")) {
        QJsonArray out;
        for (const QJsonValue& v : QJsonDocument::fromJson(r.body).array()) {
            out.append(QJsonObject{{QStringLiteral("attachmentId"), v.toString()}, {QStringLiteral("saveResult"), 1}});
        }
        return envelopeOf(out);
    }
    if (is("GET", "api/attachment/history")) {
        return envelopeOf(admin.attachmentHistory);
    }
    if (const QStringList c = match("GET", "api/attachment/byId/([^/]+)"); hit(c)) {
        for (const QJsonArray& list : admin.attachments) {
            if (const int i = indexById(list, c[0]); i >= 0) {
                return envelopeOf(list.at(i));
            }
        }
        return envelopeOf(QJsonValue::Null, 0);
    }
    if (const QStringList c = match("POST", "api/attachment/([^/]+)/document"); hit(c)) {
        admin.attachmentDocuments.insert(c[0], r.body);
        return envelopeOf(true);
    }
    if (const QStringList c = match("GET", "api/attachment/([^/]+)/document"); hit(c)) {
        if (!admin.attachmentDocuments.contains(c[0])) {
            return FakeResponse::text(404, "");
        }
        return FakeResponse::text(200, admin.attachmentDocuments.value(c[0]), "application/octet-stream");
    }
    if (const QStringList c = match("DELETE", "api/attachment/delete/([^/]+)"); hit(c)) {
        for (auto it = admin.attachments.begin(); it != admin.attachments.end(); ++it) {
            if (const int i = indexById(*it, c[0]); i >= 0) {
                it->removeAt(i);
                return envelopeOf(true);
            }
        }
        return envelopeOf(QJsonValue::Null, 0);
    }
    if (const QStringList c = match("GET", "api/attachment/([^/]+)"); hit(c)) {
        return envelopeOf(admin.attachments.value(c[0]));
    }
    return std::nullopt;
}

} // namespace strovane::test
