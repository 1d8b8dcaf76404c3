#include "support/fake_zorv_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

namespace strovane::test {

namespace {

QJsonDocument readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FakeZorvServer: fixture %s is missing", qPrintable(path));
        return {};
    }
    return QJsonDocument::fromJson(file.readAll());
}

FakeResponse envelopeResponse(const QJsonValue& data, int result = 1, const QString& message = {}) {
    return FakeResponse::json(200, FakeZorvServer::envelope(data, result, message));
}

FakeResponse bare(int status, const QJsonValue& value) {
    const QByteArray body = value.isArray()    ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                            : value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                               : QByteArray("null");
    return FakeResponse::json(status, body);
}

QString pathOf(const RecordedRequest& r) {
    return r.path.startsWith(QLatin1Char('/')) ? r.path.mid(1) : r.path;
}

} // namespace

FakeZorvServer::FakeZorvServer(const QString& fixtureDir) {
    load(fixtureDir);
    http_.setFallback([this](const RecordedRequest& r) { return handle(r); });
}

void FakeZorvServer::load(const QString& dir) {
    const QJsonObject instance = readJson(dir + QStringLiteral("/instance.json")).object();
    publicInstance = instance.value(QStringLiteral("public")).toObject();
    privateInstance = instance.value(QStringLiteral("private")).toObject();
    dataSourceSettings = instance.value(QStringLiteral("dataSourceSettings")).toObject();
    dataSourceInfo = instance.value(QStringLiteral("dataSource")).toObject();
    const QJsonObject people = readJson(dir + QStringLiteral("/users.json")).object();
    account = people.value(QStringLiteral("account")).toObject();
    users = people.value(QStringLiteral("users")).toArray();
    roles = people.value(QStringLiteral("roles")).toArray();
    for (const QJsonValue& v : readJson(dir + QStringLiteral("/vaults.json")).array()) {
        QJsonObject vault = v.toObject();
        if (vault.contains(QStringLiteral("unlockPassword"))) {
            vaultPasswords.insert(vault.value(QStringLiteral("id")).toString(),
                                  vault.take(QStringLiteral("unlockPassword")).toString());
        }
        vaults.append(vault);
    }
    const QJsonObject treeFile = readJson(dir + QStringLiteral("/trees.json")).object();
    for (auto it = treeFile.begin(); it != treeFile.end(); ++it) {
        const QJsonObject vault = it.value().toObject();
        trees.insert(it.key(), vault.value(QStringLiteral("tree")).toObject());
        if (vault.contains(QStringLiteral("summary"))) {
            summaries.insert(it.key(), vault.value(QStringLiteral("summary")).toObject());
        }
    }
    const QJsonObject entryFile = readJson(dir + QStringLiteral("/entries.json")).object();
    for (auto it = entryFile.begin(); it != entryFile.end(); ++it) {
        entries.insert(it.key(), it.value().toArray());
    }
    loadAdmin(dir);
}

QList<RecordedRequest> FakeZorvServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : http_.requests()) {
        if (r.path == path) {
            out.append(r);
        }
    }
    return out;
}

QByteArray FakeZorvServer::envelope(const QJsonValue& data, int result, const QString& errorMessage) {
    QJsonObject o{{QStringLiteral("result"), result}, {QStringLiteral("data"), data}};
    if (!errorMessage.isEmpty()) {
        o.insert(QStringLiteral("errorMessage"), errorMessage);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString FakeZorvServer::jwt(const QJsonObject& claims) {
    auto b64 = [](const QByteArray& b) {
        return b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    return QString::fromLatin1(b64(R"({"alg":"none","typ":"JWT"})") + '.' +
                               b64(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".c2ln");
}

FakeZorvServer::Tokens FakeZorvServer::issueTokens() {
    ++serial_;
    const qint64 exp = QDateTime::currentSecsSinceEpoch() + 3600;
    QJsonObject claims{{QStringLiteral("iss"), issuer()},
                       {QStringLiteral("sub"), account.value(QStringLiteral("userName")).toString()},
                       {QStringLiteral("exp"), exp},
                       {QStringLiteral("jti"), serial_},
                       {QStringLiteral("Quorlen.UserId"), userId()},
                       {QStringLiteral("Quorlen.SessionKey"), sessionKey}};
    Tokens t;
    t.accessToken = jwt(claims);
    claims.insert(QStringLiteral("token_use"), QStringLiteral("id"));
    t.idToken = jwt(claims);
    t.refreshToken = QStringLiteral("refresh-") + QString::number(serial_) + QLatin1Char('-') +
                     QUuid::createUuid().toString(QUuid::WithoutBraces);
    accessTokens_.insert(t.accessToken);
    refreshTokens_.insert(t.refreshToken);
    return t;
}

void FakeZorvServer::setFault(const QByteArray& method, const QString& path, Fault fault) {
    faults_.insert({method, path}, fault);
}

void FakeZorvServer::serveEnvelope(const QByteArray& method, const QString& path, const QJsonValue& data) {
    extra_.insert({method, path}, data);
}

std::optional<FakeResponse> FakeZorvServer::faultFor(const RecordedRequest& r) const {
    auto it = faults_.find({r.method, r.path});
    if (it == faults_.end()) {
        it = faults_.find({QByteArray("*"), r.path});
    }
    if (it == faults_.end()) {
        return std::nullopt;
    }
    const Fault& f = *it;
    using Kind = Fault::Kind;
    switch (f.kind) {
    case Kind::status:
        return FakeResponse::json(f.status, envelope(QJsonValue::Null, 0, f.message));
    case Kind::html:
        return FakeResponse::text(f.status, "<html><body><h1>Service Unavailable</h1></body></html>", "text/html");
    case Kind::notJson:
        return FakeResponse::text(f.status, "not json at all");
    case Kind::resultZero:
        return envelopeResponse(QJsonValue::Null, 0, f.message);
    case Kind::dataNull:
        return envelopeResponse(QJsonValue::Null, 1);
    case Kind::hold:
        return std::nullopt;
    case Kind::stall: {
        FakeResponse s = FakeResponse::json(200, envelope(QJsonObject{}));
        s.mode = FakeResponse::Mode::headersThenStall;
        return s;
    }
    case Kind::truncate: {
        FakeResponse t = FakeResponse::json(200, envelope(QJsonObject{{QStringLiteral("padding"), QString(64, 'x')}}));
        t.mode = FakeResponse::Mode::truncated;
        return t;
    }
    }
    return std::nullopt;
}

bool FakeZorvServer::authorized(const RecordedRequest& r) const {
    const QString header = r.header("authorization");
    return header.startsWith(QLatin1String("Bearer ")) && accessTokens_.contains(header.mid(7));
}

std::optional<FakeResponse> FakeZorvServer::handle(const RecordedRequest& r) {
    if (faults_.contains({r.method, r.path}) || faults_.contains({QByteArray("*"), r.path})) {
        return faultFor(r); // nothing: the request is held
    }
    return route(r);
}

FakeResponse FakeZorvServer::deviceAuthorization(const RecordedRequest& r) {
    if (r.formValues(QStringLiteral("client_id")).value(0).isEmpty()) {
        return bare(400, QJsonObject{{QStringLiteral("error"), QStringLiteral("invalid_client")}});
    }
    ++serial_;
    const QString code = QStringLiteral("device-") + QString::number(serial_);
    const QString userCode = QStringLiteral("QRLN-%1").arg(serial_, 4, 10, QLatin1Char('0'));
    grants_.insert(code, autoApprove_ ? GrantState::approved : GrantState::pending);
    lastDeviceCode_ = code;
    const QString verify = baseUrl() + QStringLiteral("/connect/verify");
    return bare(200,
                QJsonObject{{QStringLiteral("device_code"), code},
                            {QStringLiteral("user_code"), userCode},
                            {QStringLiteral("verification_uri"), verify},
                            {QStringLiteral("verification_uri_complete"), verify + QStringLiteral("?code=") + userCode},
                            {QStringLiteral("expires_in"), 600},
                            {QStringLiteral("interval"), 1}});
}

FakeResponse FakeZorvServer::token(const RecordedRequest& r) {
    auto error = [](const QString& code) {
        return bare(400, QJsonObject{{QStringLiteral("error"), code}});
    };
    auto granted = [this] {
        const Tokens t = issueTokens();
        return bare(200, QJsonObject{{QStringLiteral("access_token"), t.accessToken},
                                     {QStringLiteral("id_token"), t.idToken},
                                     {QStringLiteral("refresh_token"), t.refreshToken},
                                     {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                                     {QStringLiteral("expires_in"), 3600}});
    };
    const QString grantType = r.formValues(QStringLiteral("grant_type")).value(0);
    if (grantType == QLatin1String("refresh_token")) {
        const QString refresh = r.formValues(QStringLiteral("refresh_token")).value(0);
        if (!refreshTokens_.remove(refresh)) {
            return error(QStringLiteral("invalid_grant"));
        }
        return granted();
    }
    const QString code = r.formValues(QStringLiteral("device_code")).value(0);
    if (!grants_.contains(code)) {
        return error(QStringLiteral("invalid_grant"));
    }
    switch (grants_.value(code)) {
    case GrantState::pending:
        return error(QStringLiteral("authorization_pending"));
    case GrantState::rejected:
        return error(QStringLiteral("access_denied"));
    case GrantState::expired:
        return error(QStringLiteral("expired_token"));
    case GrantState::approved:
        grants_.remove(code); // a device code is redeemed once
        return granted();
    }
    return error(QStringLiteral("invalid_grant"));
}

namespace {
// Renames the node with `id` in place; gives the renamed node.
std::optional<QJsonObject> renameIn(QJsonObject& node, const QString& id, const QString& name) {
    if (node.value(QStringLiteral("id")).toString() == id) {
        node.insert(QStringLiteral("name"), name);
        return node;
    }
    QJsonArray children = node.value(QStringLiteral("partialConnections")).toArray();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QJsonObject child = children.at(i).toObject();
        if (auto hit = renameIn(child, id, name)) {
            children.replace(i, child);
            node.insert(QStringLiteral("partialConnections"), children);
            return hit;
        }
    }
    return std::nullopt;
}

std::optional<QJsonObject> findIn(const QJsonObject& node, const QString& id) {
    if (node.value(QStringLiteral("id")).toString() == id) {
        return node;
    }
    for (const QJsonValue& child : node.value(QStringLiteral("partialConnections")).toArray()) {
        if (auto hit = findIn(child.toObject(), id)) {
            return hit;
        }
    }
    return std::nullopt;
}

// Drops the node with `id` (and what is below it) from the tree.
bool removeIn(QJsonObject& node, const QString& id) {
    QJsonArray children = node.value(QStringLiteral("partialConnections")).toArray();
    for (qsizetype i = 0; i < children.size(); ++i) {
        QJsonObject child = children.at(i).toObject();
        if (child.value(QStringLiteral("id")).toString() == id) {
            children.removeAt(i);
            node.insert(QStringLiteral("partialConnections"), children);
            return true;
        }
        if (removeIn(child, id)) {
            children.replace(i, child);
            node.insert(QStringLiteral("partialConnections"), children);
            return true;
        }
    }
    return false;
}
} // namespace

std::optional<FakeResponse> FakeZorvServer::route(const RecordedRequest& r) {
    const QString path = pathOf(r);
    const QByteArray& m = r.method;

    // Open endpoints.
    if (m == "POST" && path == QLatin1String("api/connect/device")) {
        return deviceAuthorization(r);
    }
    if (m == "POST" && (path == QLatin1String("api/connect/token") || path == refreshPath)) {
        return token(r);
    }
    if (m == "GET" && path == QLatin1String("api/public-instance-information")) {
        return envelopeResponse(publicInstance);
    }
    if (!authorized(r)) {
        return FakeResponse::json(401, envelope(QJsonValue::Null, 0, QStringLiteral("Unauthorized")));
    }
    if (auto it = extra_.find({m, r.path}); it != extra_.end()) {
        return envelopeResponse(*it);
    }
    if (auto answer = routeAdmin(r)) {
        return answer;
    }
    if (m == "GET" && path == QLatin1String("api/connection/datasourceinfo")) {
        return envelopeResponse(dataSourceInfo);
    }
    if (m == "GET" && path == QLatin1String("api/private-instance-information")) {
        return envelopeResponse(privateInstance);
    }
    if (m == "GET" && path == QLatin1String("api/data-source-settings")) {
        return envelopeResponse(dataSourceSettings);
    }
    if (m == "GET" && path == QLatin1String("api/account")) {
        return envelopeResponse(account);
    }
    if (m == "GET" && path == QLatin1String("api/security/users/list")) {
        return envelopeResponse(users);
    }
    if (m == "GET" && path == QLatin1String("api/security/roles/basic")) {
        return envelopeResponse(roles);
    }
    if (m == "GET" && (path == QLatin1String("api/vaults") || path == QLatin1String("api/security/repositories"))) {
        return envelopeResponse(vaults);
    }
    if (m == "GET" && path == QLatin1String("api/connections/favorite-repositories")) {
        return envelopeResponse(
            QJsonObject{{QStringLiteral("favoriteRepositories"), QJsonArray::fromStringList(favoriteVaults)}});
    }
    static const QRegularExpression favorite(QStringLiteral("^api/connections/favorite-repositories/([^/]+)$"));
    if (const auto match = favorite.match(path); match.hasMatch() && (m == "PUT" || m == "DELETE")) {
        const QString id = match.captured(1);
        if (m == "PUT" && !favoriteVaults.contains(id)) {
            favoriteVaults.append(id);
        } else if (m == "DELETE") {
            favoriteVaults.removeAll(id);
        }
        return envelopeResponse(true);
    }
    static const QRegularExpression unlock(QStringLiteral("^api/security/repositories/([^/]+)/login$"));
    if (const auto match = unlock.match(path); m == "POST" && match.hasMatch()) {
        const QString given = QJsonDocument::fromJson("[" + r.body + "]").array().at(0).toString();
        const auto it = vaultPasswords.constFind(match.captured(1));
        const bool ok = it != vaultPasswords.constEnd() && *it == given;
        return envelopeResponse(ok, ok ? 1 : 0, ok ? QString() : QStringLiteral("Invalid master password"));
    }

    static const QRegularExpression tree(QStringLiteral("^api/connections/partial/tree/([^/]+)$"));
    if (const auto match = tree.match(path); m == "GET" && match.hasMatch()) {
        const QString vault = match.captured(1);
        if (!trees.contains(vault)) {
            return envelopeResponse(QJsonValue::Null, 0, QStringLiteral("Vault not found"));
        }
        QJsonObject data{{QStringLiteral("tree"), trees.value(vault)}};
        if (summaries.contains(vault) && r.queryValues(QStringLiteral("includeSummary")).value(0) != "false") {
            data.insert(QStringLiteral("summary"), summaries.value(vault));
        }
        return envelopeResponse(data);
    }
    if (m == "PATCH" && path == QLatin1String("api/connections/partial/rename")) {
        const QString id = r.queryValues(QStringLiteral("connectionId")).value(0);
        const QString name = r.queryValues(QStringLiteral("newName")).value(0);
        if (name.trimmed().isEmpty()) {
            return envelopeResponse(QJsonValue::Null, 0, QStringLiteral("The name is required."));
        }
        for (auto it = trees.begin(); it != trees.end(); ++it) {
            if (auto renamed = renameIn(*it, id, name)) {
                return envelopeResponse(*renamed);
            }
        }
        return envelopeResponse(QJsonValue::Null, 0, QStringLiteral("Entry not found"));
    }
    static const QRegularExpression partial(QStringLiteral("^api/connections/partial/([^/]+)$"));
    if (const auto match = partial.match(path); m == "DELETE" && match.hasMatch()) {
        const QString id = match.captured(1);
        bool found = false;
        for (auto it = trees.begin(); it != trees.end(); ++it) {
            found = removeIn(*it, id) || found;
        }
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            for (qsizetype i = it->size() - 1; i >= 0; --i) {
                if (it->at(i).toObject().value(QStringLiteral("id")).toString() == id) {
                    it->removeAt(i);
                    found = true;
                }
            }
        }
        return found ? envelopeResponse(true) : envelopeResponse(false, 0, QStringLiteral("Entry not found"));
    }
    if (const auto match = partial.match(path); m == "GET" && match.hasMatch()) {
        for (const QJsonObject& t : std::as_const(trees)) {
            if (auto hit = findIn(t, match.captured(1))) {
                return envelopeResponse(*hit);
            }
        }
        return envelopeResponse(QJsonValue::Null, 0, QStringLiteral("Entry not found"));
    }

    static const QRegularExpression list(QStringLiteral("^api/vaults/([^/]+)/entries$"));
    if (const auto match = list.match(path); match.hasMatch()) {
        const QString vault = match.captured(1);
        QJsonArray& items = entries[vault];
        if (m == "GET") {
            const QStringList types = r.queryValues(QStringLiteral("connectionType"));
            if (types.isEmpty()) {
                return bare(200, items);
            }
            QJsonArray out;
            for (const QJsonValue& e : std::as_const(items)) {
                const int type = e.toObject()
                                     .value(QStringLiteral("metadata"))
                                     .toObject()
                                     .value(QStringLiteral("connectionType"))
                                     .toInt(-1);
                if (types.contains(QString::number(type))) {
                    out.append(e);
                }
            }
            return bare(200, out);
        }
        if (m == "POST") {
            QJsonObject entry = QJsonDocument::fromJson(r.body).object();
            if (entry.value(QStringLiteral("id")).toString().isEmpty()) {
                entry.insert(QStringLiteral("id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
            }
            items.append(entry);
            return bare(200, entry);
        }
    }
    static const QRegularExpression one(QStringLiteral("^api/vaults/([^/]+)/entries/([^/]+)$"));
    if (const auto match = one.match(path); match.hasMatch()) {
        const QString vault = match.captured(1);
        const QString id = match.captured(2);
        QJsonArray& items = entries[vault];
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (items.at(i).toObject().value(QStringLiteral("id")).toString() != id) {
                continue;
            }
            if (m == "GET") {
                return bare(200, items.at(i));
            }
            if (m == "PUT") {
                QJsonObject entry = QJsonDocument::fromJson(r.body).object();
                entry.insert(QStringLiteral("id"), id);
                items.replace(i, entry);
                return bare(200, entry);
            }
            if (m == "DELETE") {
                items.removeAt(i);
                for (auto it = trees.begin(); it != trees.end(); ++it) {
                    removeIn(*it, id);
                }
                return envelopeResponse(true);
            }
        }
        return bare(404, QJsonObject{{QStringLiteral("title"), QStringLiteral("Not Found")}});
    }
    return FakeResponse::json(404, envelope(QJsonValue::Null, 0, QStringLiteral("No such path: ") + path));
}

} // namespace strovane::test
