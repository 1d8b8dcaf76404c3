#pragma once

#include "support/fake_http_server.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QStringList>

#include <functional>
#include <optional>

namespace strovane::test {

// One request as a cloud route sees it: the recorded request, the path's placeholders (decoded) and
// the body read as JSON (null when it is none or not JSON).
struct CloudCall {
    const RecordedRequest& request;
    QMap<QString, QString> params;
    QJsonValue body;

    QString param(const QString& name) const { return params.value(name); }
    // A query value, decoded ("" when absent).
    QString query(const QString& key) const;
};

// Routes by method and path pattern ("/api/vaults/{vault}/entries/{entry}"); a "{name}" segment matches
// one path segment. Routes added later win over earlier ones, so a test can replace any answer.
class CloudRouteTable {
public:
    using Handler = std::function<std::optional<FakeResponse>(const CloudCall&)>;

    void add(const QByteArray& method, const QString& pattern, Handler handler);
    // The answer of the last matching route; nothing when no route matches.
    std::optional<std::optional<FakeResponse>> dispatch(const RecordedRequest& request) const;

private:
    struct Route {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    QList<Route> routes_;
};

// The organisation's cloud service in memory over FakeHttpServer: the REST paths under "/api" that the
// cloud services call, data loaded from plaintext fixtures (tests/data/cloud_service/) and encrypted at
// start with the organisation key, the pre-login that hands out the organisation key, and faults per
// path. Writes change what later reads see. Tests, the UI tests and the demo runner share it.
//
// Routes live in groups installed by the constructor (the shared ones and one group per service, each
// in its own source file, fake_cloud_service_<group>.cpp); a group adds its paths to routes().
class FakeCloudService {
public:
    // The fixtures' folder; relative paths resolve against the working directory (tests/ for the tests).
    explicit FakeCloudService(const QString& fixtureDir = QStringLiteral("data/cloud_service"));

    FakeHttpServer& http() { return http_; }
    CloudRouteTable& routes() { return routes_; }
    // The organisation's address (what a data-source row holds as `url`); the API is under "/api".
    QString baseUrl() const { return http_.baseUrl(); }
    QUrl url(const QString& path) const { return http_.url(path); }
    const QList<RecordedRequest>& requests() const { return http_.requests(); }
    // Requests to one path ("/api/..."), in order.
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QString& path) const { return http_.count(path); }
    int count() const { return http_.count(); }

    // ---- keys ----
    // The organisation key (32 bytes) and its base64 text, as the pre-login unlocks it.
    QByteArray organisationKey;
    QString organisationKeyText() const { return QString::fromLatin1(organisationKey.toBase64()); }
    struct KeyPair {
        QString publicKey;  // URL-safe base64, as the key-pair generator writes it
        QString privateKey; // the user's private key: the company key of a normal sign-in
    };
    // Per user id, made at start.
    QMap<QString, KeyPair> userKeys;
    // Per entry id: {"passwordKey", "sensitiveKey"} (base64 texts), made at start for every entry.
    QMap<QString, QJsonObject> entryKeys;

    // Base64 ciphertext of the UTF-8 text under the organisation key, and back.
    QString encrypt(const QString& plaintext) const;
    std::optional<QString> decrypt(const QString& ciphertext) const;
    // The {"Data","Type"} wrapper text of a secret of an entry: kind 1 under its password key, else its
    // sensitive key.
    QString secretValue(const QString& entryId, const QString& plaintext, int kind) const;
    // The decrypted connection JSON of a stored entry (none when it is missing or does not decrypt).
    std::optional<QJsonObject> connectionOf(const QString& vaultId, const QString& entryId) const;

    // ---- pre-login ----
    // Encryption-service mode: the pre-login sends no encryptedVandryKey; the ID token's "private_key"
    // claim carries the organisation key instead (privateKeyClaimFor).
    bool encryptionServiceMode = false;
    bool canUseEmergencyKey = true;
    QString emergencyKeyVersion = QStringLiteral("1");
    // The organisation key sealed for a user's public key (the pre-login's encryptedVandryKey).
    QString encryptedVandryKeyFor(const QString& userId) const;
    // Encryption-service mode: the organisation key sealed for the sign-in's ephemeral public key (URL-safe
    // base64 as generated), as base64 without padding, the way the identity service puts it in the claim.
    QString privateKeyClaimFor(const QString& ephemeralPublicKey) const;

    // ---- data (public so tests can shape it) ----
    QJsonObject serverConfigurations;
    QString serviceVersion;
    // The signed-in user (an element of `users`).
    QString currentUserId;
    QJsonObject currentUser() const;
    QJsonArray users;
    QJsonArray vaults;
    // Per vault id: the entries as the service keeps them (camelCase, `data` encrypted), in order.
    QMap<QString, QJsonArray> entries;
    // Per vault id: the entry states.
    QMap<QString, QJsonArray> entryStates;
    // Per entry id: older versions (entries with encrypted data), and their secret keys per version id.
    QMap<QString, QJsonArray> history;
    QMap<QString, QJsonObject> historyKeys;
    // Per entry id: the usage log (data encrypted).
    QMap<QString, QJsonArray> logs;
    // Temporary-access requests, all vaults.
    QJsonArray temporaryAccess;
    // Per user id: the recent-entry records received.
    QMap<QString, QJsonArray> recentEntries;
    // Per source entry id: the exported record {"entry","sourceEntryId","sourceVaultId"}.
    QMap<QString, QJsonObject> exports;
    // The stored favourites document (the outer object as last written; empty: none).
    QJsonObject favorites;
    QJsonArray dictionaries;
    // Per dictionary id: the file as served (encrypted unless the fixture marks it plain).
    QMap<QString, QByteArray> dictionaryFiles;

    // A stored entry, none when the vault has no such entry.
    std::optional<QJsonObject> findEntry(const QString& vaultId, const QString& entryId) const;
    // Stores (adds or replaces) an entry of a vault.
    void putEntry(const QString& vaultId, const QJsonObject& entry);
    // An entry record with the connection encrypted, as the fixtures are turned into at start.
    QJsonObject makeEntry(const QString& id, const QJsonObject& metadata, const QJsonObject& connection) const;

    // ---- search ----
    enum class SearchShape { list, map };
    // "/searches/entries" answers in the list form by default, or in the map form on request.
    SearchShape searchShape = SearchShape::list;

    // ---- faults ----
    struct Fault {
        enum class Kind {
            status,       // the status with `body`
            forbidden,    // 403 with the integer reason as body
            keyHash,      // 409 whose body names the "Key Hash"
            unauthorized, // 401
            notJson,      // 200 with plain text that is no JSON
            truncate,     // headers announcing a body, half of it, then close
            hold,         // no answer until the test answers the held request
        };
        Kind kind = Kind::status;
        int status = 500;
        int reason = 0;
        QByteArray body;
        // How many requests it answers before the normal route serves again; -1: until cleared.
        int times = -1;

        static Fault withStatus(int status, QByteArray body = {}, int times = -1) {
            Fault f;
            f.status = status;
            f.body = std::move(body);
            f.times = times;
            return f;
        }
        static Fault of(Kind kind, int times = -1) {
            Fault f;
            f.kind = kind;
            f.times = times;
            return f;
        }
    };
    // Applies to requests of that method ("*": any) and exact path ("/api/..."), until cleared or used up.
    void setFault(const QByteArray& method, const QString& path, Fault fault);
    void clearFaults() { faults_.clear(); }

    // Helpers for routes.
    static FakeResponse jsonResponse(const QJsonValue& value, int status = 200);
    static FakeResponse emptyResponse(int status = 200) { return FakeResponse::text(status, QByteArray()); }

private:
    std::optional<FakeResponse> handle(const RecordedRequest& request);
    std::optional<FakeResponse> faultFor(const RecordedRequest& request);
    void load(const QString& fixtureDir);
    void installSharedRoutes();

    FakeHttpServer http_;
    CloudRouteTable routes_;
    QMap<std::pair<QByteArray, QString>, Fault> faults_;
};

// Route groups, one per source file.
void installCloudEntryRoutes(FakeCloudService& cloud);

} // namespace strovane::test
