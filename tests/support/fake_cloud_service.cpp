#include "support/fake_cloud_service.h"

#include "core/crypto/crypto_utils.h"

#include <QFile>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>

namespace strovane::test {

namespace {

QJsonDocument readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FakeCloudService: fixture %s is missing", qPrintable(path));
        return {};
    }
    return QJsonDocument::fromJson(file.readAll());
}

// The raw path of the request line (percent-encoding kept), without the query.
QString rawPath(const RecordedRequest& r) {
    QByteArray target = r.target;
    const qsizetype q = target.indexOf('?');
    if (q >= 0) {
        target.truncate(q);
    }
    return QString::fromLatin1(target);
}

QString newKeyText() {
    return QString::fromLatin1(CryptoUtils::generateKey(32).toBase64());
}

} // namespace

QString CloudCall::query(const QString& key) const {
    const QStringList values = request.queryValues(key);
    return values.isEmpty() ? QString() : values.first();
}

void CloudRouteTable::add(const QByteArray& method, const QString& pattern, Handler handler) {
    routes_.append(Route{method, pattern.split(QLatin1Char('/')), std::move(handler)});
}

std::optional<std::optional<FakeResponse>> CloudRouteTable::dispatch(const RecordedRequest& request) const {
    const QStringList segments = rawPath(request).split(QLatin1Char('/'));
    for (auto it = routes_.crbegin(); it != routes_.crend(); ++it) {
        const Route& route = *it;
        if ((route.method != "*" && route.method != request.method) || route.segments.size() != segments.size()) {
            continue;
        }
        QMap<QString, QString> params;
        bool matches = true;
        for (qsizetype i = 0; i < segments.size() && matches; ++i) {
            const QString& want = route.segments.at(i);
            if (want.startsWith(QLatin1Char('{')) && want.endsWith(QLatin1Char('}'))) {
                params.insert(want.mid(1, want.size() - 2), QUrl::fromPercentEncoding(segments.at(i).toLatin1()));
            } else {
                matches = want == segments.at(i);
            }
        }
        if (!matches) {
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
        QJsonValue body;
        if (error.error == QJsonParseError::NoError) {
            body = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        } else if (request.body.trimmed() == "\"\"") {
            body = QString();
        }
        const CloudCall call{request, params, body};
        return route.handler(call);
    }
    return std::nullopt;
}

FakeCloudService::FakeCloudService(const QString& fixtureDir) {
    load(fixtureDir);
    installSharedRoutes();
    installCloudEntryRoutes(*this);
    http_.setFallback([this](const RecordedRequest& r) { return handle(r); });
}

QList<RecordedRequest> FakeCloudService::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : http_.requests()) {
        if (r.path == path || rawPath(r) == path) {
            out.append(r);
        }
    }
    return out;
}

QString FakeCloudService::encrypt(const QString& plaintext) const {
    return CryptoUtils::encryptData(CryptoInput(plaintext.toUtf8()), CryptoInput(organisationKey)).value_or(QString());
}

std::optional<QString> FakeCloudService::decrypt(const QString& ciphertext) const {
    return CryptoUtils::decryptData(CryptoInput(ciphertext), CryptoInput(organisationKey));
}

QString FakeCloudService::secretValue(const QString& entryId, const QString& plaintext, int kind) const {
    const QJsonObject keys = entryKeys.value(entryId);
    const QString keyText =
        keys.value(kind == 1 ? QStringLiteral("passwordKey") : QStringLiteral("sensitiveKey")).toString();
    const QString data = CryptoUtils::encryptData(CryptoInput(plaintext.toUtf8()),
                                                  CryptoInput(QByteArray::fromBase64(keyText.toLatin1())))
                             .value_or(QString());
    return QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("Data"), data}, {QStringLiteral("Type"), kind}})
                                 .toJson(QJsonDocument::Compact));
}

std::optional<QJsonObject> FakeCloudService::connectionOf(const QString& vaultId, const QString& entryId) const {
    const std::optional<QJsonObject> entry = findEntry(vaultId, entryId);
    if (!entry) {
        return std::nullopt;
    }
    const std::optional<QString> plain = decrypt(entry->value(QStringLiteral("data")).toString());
    if (!plain) {
        return std::nullopt;
    }
    return QJsonDocument::fromJson(plain->toUtf8()).object();
}

QString FakeCloudService::encryptedVandryKeyFor(const QString& userId) const {
    const QByteArray publicKey =
        QByteArray::fromBase64(userKeys.value(userId).publicKey.toLatin1(), QByteArray::Base64UrlEncoding);
    const std::optional<QByteArray> sealed = CryptoUtils::encryptAssymetric(organisationKey, publicKey);
    return sealed ? QString::fromLatin1(sealed->toBase64()) : QString();
}

QString FakeCloudService::privateKeyClaimFor(const QString& ephemeralPublicKey) const {
    const QByteArray publicKey = QByteArray::fromBase64(ephemeralPublicKey.toLatin1(), QByteArray::Base64UrlEncoding);
    const std::optional<QByteArray> sealed = CryptoUtils::encryptAssymetric(organisationKey, publicKey);
    return sealed ? QString::fromLatin1(sealed->toBase64(QByteArray::OmitTrailingEquals)) : QString();
}

QJsonObject FakeCloudService::currentUser() const {
    for (const QJsonValue& u : users) {
        if (u.toObject().value(QStringLiteral("id")).toString() == currentUserId) {
            return u.toObject();
        }
    }
    return {};
}

std::optional<QJsonObject> FakeCloudService::findEntry(const QString& vaultId, const QString& entryId) const {
    for (const QJsonValue& v : entries.value(vaultId)) {
        if (v.toObject().value(QStringLiteral("id")).toString() == entryId) {
            return v.toObject();
        }
    }
    return std::nullopt;
}

void FakeCloudService::putEntry(const QString& vaultId, const QJsonObject& entry) {
    QJsonArray& list = entries[vaultId];
    const QString id = entry.value(QStringLiteral("id")).toString();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).toObject().value(QStringLiteral("id")).toString() == id) {
            list.replace(i, entry);
            return;
        }
    }
    list.append(entry);
}

QJsonObject FakeCloudService::makeEntry(const QString& id, const QJsonObject& metadata,
                                        const QJsonObject& connection) const {
    QJsonObject entry;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("metadata"), metadata);
    entry.insert(QStringLiteral("data"),
                 encrypt(QString::fromUtf8(QJsonDocument(connection).toJson(QJsonDocument::Compact))));
    entry.insert(QStringLiteral("audit"),
                 QJsonObject{{QStringLiteral("createdBy"), currentUserId},
                             {QStringLiteral("createdDate"), QStringLiteral("2025-01-02T03:04:05Z")},
                             {QStringLiteral("modifiedBy"), currentUserId},
                             {QStringLiteral("modifiedDate"), QStringLiteral("2025-01-02T03:04:05Z")}});
    return entry;
}

void FakeCloudService::setFault(const QByteArray& method, const QString& path, Fault fault) {
    faults_.insert({method, path}, fault);
}

FakeResponse FakeCloudService::jsonResponse(const QJsonValue& value, int status) {
    QByteArray body;
    if (value.isArray()) {
        body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else if (value.isObject()) {
        body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else {
        // Scalars as JSON text ("3", "\"1\"", "true", "null").
        body = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        body = body.mid(1, body.size() - 2);
    }
    return FakeResponse::json(status, body);
}

std::optional<FakeResponse> FakeCloudService::faultFor(const RecordedRequest& request) {
    for (const QByteArray& method : {request.method, QByteArray("*")}) {
        for (const QString& path : {request.path, rawPath(request)}) {
            auto it = faults_.find({method, path});
            if (it == faults_.end()) {
                continue;
            }
            const Fault fault = *it;
            if (it->times > 0 && --it->times == 0) {
                faults_.erase(it);
            }
            using Kind = Fault::Kind;
            switch (fault.kind) {
            case Kind::status:
                return FakeResponse::json(fault.status, fault.body);
            case Kind::forbidden:
                return FakeResponse::json(403, QByteArray::number(fault.reason));
            case Kind::keyHash:
                return FakeResponse::text(409, "Invalid Key Hash");
            case Kind::unauthorized:
                return FakeResponse::text(401, QByteArray());
            case Kind::notJson:
                return FakeResponse::text(200, "<html>not json</html>", "text/html");
            case Kind::truncate: {
                FakeResponse r =
                    FakeResponse::json(200, fault.body.isEmpty() ? QByteArray("[{\"id\":\"x\"}]") : fault.body);
                r.mode = FakeResponse::Mode::truncated;
                return r;
            }
            case Kind::hold:
                return std::optional<FakeResponse>();
            }
        }
    }
    return std::nullopt;
}

std::optional<FakeResponse> FakeCloudService::handle(const RecordedRequest& request) {
    for (const QByteArray& method : {request.method, QByteArray("*")}) {
        for (const QString& path : {request.path, rawPath(request)}) {
            if (faults_.contains({method, path})) {
                const Fault::Kind kind = faults_.value({method, path}).kind;
                std::optional<FakeResponse> answer = faultFor(request);
                if (kind == Fault::Kind::hold) {
                    return std::nullopt;
                }
                return answer;
            }
        }
    }
    if (std::optional<std::optional<FakeResponse>> answer = routes_.dispatch(request)) {
        return *answer;
    }
    return FakeResponse::text(404, "no route");
}

void FakeCloudService::load(const QString& dir) {
    const QJsonObject organisation = readJson(dir + QStringLiteral("/organisation.json")).object();
    organisationKey =
        QByteArray::fromBase64(organisation.value(QStringLiteral("organisationKey")).toString().toLatin1());
    if (organisationKey.size() != 32) {
        organisationKey = CryptoUtils::generateKey(32);
    }
    serverConfigurations = organisation.value(QStringLiteral("serverConfigurations")).toObject();
    serviceVersion = organisation.value(QStringLiteral("version")).toString();

    const QJsonObject people = readJson(dir + QStringLiteral("/users.json")).object();
    users = people.value(QStringLiteral("users")).toArray();
    currentUserId = people.value(QStringLiteral("currentUserId")).toString();
    for (const QJsonValue& u : users) {
        const QJsonObject pair = QJsonDocument::fromJson(CryptoUtils::generateKeyPair().toUtf8()).object();
        userKeys.insert(u.toObject().value(QStringLiteral("id")).toString(),
                        KeyPair{pair.value(QStringLiteral("publicKey")).toString(),
                                pair.value(QStringLiteral("privateKey")).toString()});
    }
    vaults = readJson(dir + QStringLiteral("/vaults.json")).array();

    // Entries: "connection" is the plaintext connection; an object {"$secret": text, "kind": n} inside it
    // becomes the secret wrapper under the entry's own keys. "plainData" keeps the connection as JSON
    // text, "foreignKey" encrypts it with a key that is not the organisation's.
    const QJsonObject byVault = readJson(dir + QStringLiteral("/entries.json")).object();
    const std::function<QJsonValue(const QString&, const QJsonValue&)> sealSecrets =
        [&](const QString& id, const QJsonValue& v) -> QJsonValue {
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            if (o.contains(QStringLiteral("$secret"))) {
                return secretValue(id, o.value(QStringLiteral("$secret")).toString(),
                                   o.value(QStringLiteral("kind")).toInt(1));
            }
            QJsonObject out;
            for (auto it = o.begin(); it != o.end(); ++it) {
                out.insert(it.key(), sealSecrets(id, it.value()));
            }
            return out;
        }
        if (v.isArray()) {
            QJsonArray out;
            for (const QJsonValue& e : v.toArray()) {
                out.append(sealSecrets(id, e));
            }
            return out;
        }
        return v;
    };
    const QByteArray foreignKey = CryptoUtils::generateKey(32);
    for (auto vit = byVault.begin(); vit != byVault.end(); ++vit) {
        for (const QJsonValue& v : vit.value().toArray()) {
            QJsonObject fixture = v.toObject();
            const QString id = fixture.value(QStringLiteral("id")).toString();
            entryKeys.insert(id, QJsonObject{{QStringLiteral("passwordKey"), newKeyText()},
                                             {QStringLiteral("sensitiveKey"), newKeyText()}});
            const QJsonObject connection = sealSecrets(id, fixture.take(QStringLiteral("connection"))).toObject();
            const bool plain = fixture.take(QStringLiteral("plainData")).toBool();
            const bool foreign = fixture.take(QStringLiteral("foreignKey")).toBool();
            QJsonObject entry = makeEntry(id, fixture.value(QStringLiteral("metadata")).toObject(), connection);
            const QString text = QString::fromUtf8(QJsonDocument(connection).toJson(QJsonDocument::Compact));
            if (plain) {
                entry.insert(QStringLiteral("data"), QStringLiteral("  ") + text);
            } else if (foreign) {
                entry.insert(
                    QStringLiteral("data"),
                    CryptoUtils::encryptData(CryptoInput(text.toUtf8()), CryptoInput(foreignKey)).value_or(QString()));
            }
            for (auto it = fixture.begin(); it != fixture.end(); ++it) {
                if (it.key() != QStringLiteral("history")) {
                    entry.insert(it.key(), it.value());
                }
            }
            // Older versions: the same entry with another connection, secrets under per-version keys.
            QJsonArray versions;
            for (const QJsonValue& h : fixture.value(QStringLiteral("history")).toArray()) {
                const QJsonObject version = h.toObject();
                const QString versionId = version.value(QStringLiteral("id")).toString();
                QJsonObject old = makeEntry(versionId, entry.value(QStringLiteral("metadata")).toObject(),
                                            sealSecrets(id, version.value(QStringLiteral("connection"))).toObject());
                versions.append(old);
                historyKeys.insert(versionId, entryKeys.value(id));
            }
            if (!versions.isEmpty()) {
                history.insert(id, versions);
            }
            entries[vit.key()].append(entry);
        }
    }

    const QJsonObject extra = readJson(dir + QStringLiteral("/extras.json")).object();
    const QJsonObject states = extra.value(QStringLiteral("entryStates")).toObject();
    for (auto it = states.begin(); it != states.end(); ++it) {
        entryStates.insert(it.key(), it.value().toArray());
    }
    temporaryAccess = extra.value(QStringLiteral("temporaryAccess")).toArray();
    const QJsonObject plainLogs = extra.value(QStringLiteral("logs")).toObject();
    for (auto it = plainLogs.begin(); it != plainLogs.end(); ++it) {
        QJsonArray list;
        for (const QJsonValue& l : it.value().toArray()) {
            QJsonObject log = l.toObject();
            if (log.contains(QStringLiteral("data"))) {
                log.insert(QStringLiteral("data"), encrypt(log.value(QStringLiteral("data")).toString()));
            }
            list.append(log);
        }
        logs.insert(it.key(), list);
    }
    for (const QJsonValue& d : extra.value(QStringLiteral("dictionaries")).toArray()) {
        QJsonObject dictionary = d.toObject();
        QStringList wordList;
        for (const QJsonValue& w : dictionary.take(QStringLiteral("words")).toArray()) {
            wordList.append(w.toString());
        }
        const QString words = wordList.join(QLatin1Char('\n'));
        const bool plain = dictionary.take(QStringLiteral("plainFile")).toBool();
        const QString id = dictionary.value(QStringLiteral("id")).toString();
        dictionaryFiles.insert(
            id, plain ? words.toUtf8()
                      : CryptoUtils::encryptDataBytes(CryptoInput(words.toUtf8()), CryptoInput(organisationKey))
                            .value_or(QByteArray()));
        dictionaries.append(dictionary);
    }
}

void FakeCloudService::installSharedRoutes() {
    routes_.add("GET", QStringLiteral("/api/server-configurations"),
                [this](const CloudCall&) -> std::optional<FakeResponse> { return jsonResponse(serverConfigurations); });
    routes_.add("GET", QStringLiteral("/api/version"), [this](const CloudCall&) -> std::optional<FakeResponse> {
        return FakeResponse::text(200, serviceVersion.toUtf8());
    });
    routes_.add("POST", QStringLiteral("/api/authentication/pre-login"),
                [this](const CloudCall&) -> std::optional<FakeResponse> {
                    QJsonObject result{{QStringLiteral("authenticatedUser"), currentUser()},
                                       {QStringLiteral("canUseEmergencyKey"), canUseEmergencyKey},
                                       {QStringLiteral("emergencyKeyVersion"), emergencyKeyVersion}};
                    if (!encryptionServiceMode) {
                        result.insert(QStringLiteral("encryptedVandryKey"), encryptedVandryKeyFor(currentUserId));
                    }
                    return jsonResponse(result);
                });
    routes_.add("GET", QStringLiteral("/api/users/current"),
                [this](const CloudCall&) -> std::optional<FakeResponse> { return jsonResponse(currentUser()); });
    routes_.add("GET", QStringLiteral("/api/users"),
                [this](const CloudCall&) -> std::optional<FakeResponse> { return jsonResponse(users); });
}

} // namespace strovane::test
