#pragma once

#include "support/fake_http_server.h"
#include "support/fake_zorv_server_admin.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QStringList>

namespace strovane::test {

// A Zorv server in memory over FakeHttpServer: the REST paths the server services call, data read from
// hand-written fixtures (tests/data/zorv_server/), the device-code sign-in with bearer tokens, and faults
// per path. Writes change what later reads see. Tests, the UI tests and the demo runner share it.
class FakeZorvServer {
public:
    // The fixtures' folder; relative paths resolve against the working directory (tests/ for the tests).
    explicit FakeZorvServer(const QString& fixtureDir = QStringLiteral("data/zorv_server"));

    FakeHttpServer& http() { return http_; }
    QString baseUrl() const { return http_.baseUrl(); }
    QUrl url(const QString& path) const { return http_.url(path); }
    const QList<RecordedRequest>& requests() const { return http_.requests(); }
    // Requests to one path ("/api/..."), in order.
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QString& path) const { return http_.count(path); }
    int count() const { return http_.count(); }

    // ---- data (public so tests can shape it) ----
    QJsonObject publicInstance;
    QJsonObject privateInstance;
    QJsonObject dataSourceSettings;
    QJsonObject dataSourceInfo;
    QJsonObject account;
    QJsonArray vaults;
    QJsonArray users;
    QJsonArray roles;
    // Per vault id: the tree's root node and the summary sent beside it.
    QMap<QString, QJsonObject> trees;
    QMap<QString, QJsonObject> summaries;
    // Vault ids the user marked as favourites.
    QStringList favoriteVaults;
    // Per vault id: the master password that unlocks it (vaults.json "unlockPassword", never served).
    QMap<QString, QString> vaultPasswords;
    // Per vault id: the entries in the cloud entry format.
    QMap<QString, QJsonArray> entries;

    // ---- device grant and tokens ----
    enum class GrantState { pending, approved, rejected, expired };
    struct Tokens {
        QString accessToken;
        QString refreshToken;
        QString idToken;
    };
    // The device code of the last authorization request ("" before any).
    QString lastDeviceCode() const { return lastDeviceCode_; }
    void setGrantState(const QString& deviceCode, GrantState state) { grants_.insert(deviceCode, state); }
    // Approves every new device code at once (the demo runner).
    void setAutoApprove(bool on) { autoApprove_ = on; }
    // A fresh token set, as an approved grant hands out.
    Tokens issueTokens();
    void expireAccessToken(const QString& token) { accessTokens_.remove(token); }
    void expireAllAccessTokens() { accessTokens_.clear(); }
    void revokeRefreshTokens() { refreshTokens_.clear(); }
    // The path of the refresh endpoint, as the "zorv_token_url" setting names it (no leading "/").
    QString refreshPath = QStringLiteral("api/connect/refresh");
    // Claims of every issued token ("Quorlen.UserId", "Quorlen.SessionKey", "iss", "sub").
    QString userId() const { return account.value(QStringLiteral("id")).toString(); }
    QString sessionKey = QStringLiteral("c2Vzc2lvbi1rZXktb2YtdGhlLWZha2Utc2VydmVy");
    QString issuer() const { return baseUrl(); }

    // ---- faults ----
    struct Fault {
        enum class Kind {
            status,     // the status with an envelope of result 0
            html,       // the status with an HTML page
            notJson,    // the status with plain text
            resultZero, // 200, result 0, with `message` as errorMessage when it is not empty
            dataNull,   // 200, result 1, data null
            hold,       // no answer until the test answers the held request
            stall,      // headers, then silence
            truncate,   // headers announcing a body, half of it, then close
        };
        Kind kind = Kind::status;
        int status = 500;
        QString message;
    };
    // Applies to every request of that method ("*": any) and path ("/api/..."), until cleared.
    void setFault(const QByteArray& method, const QString& path, Fault fault);
    void clearFaults() { faults_.clear(); }

    // Messages, notifications, favourites, access requests, check-outs, PAM, sending, reports, gateways and
    // attachments (served by fake_zorv_server_admin.cpp from admin.json).
    FakeZorvAdminData admin;

    // An envelope answer for a path the built-in routes do not cover.
    void serveEnvelope(const QByteArray& method, const QString& path, const QJsonValue& data);

    static QByteArray envelope(const QJsonValue& data, int result = 1, const QString& errorMessage = {});
    // A JWT with the given claims; the signature is junk.
    static QString jwt(const QJsonObject& claims);

private:
    std::optional<FakeResponse> handle(const RecordedRequest& request);
    std::optional<FakeResponse> faultFor(const RecordedRequest& request) const;
    std::optional<FakeResponse> route(const RecordedRequest& request);
    std::optional<FakeResponse> routeAdmin(const RecordedRequest& request);
    void loadAdmin(const QString& fixtureDir);
    FakeResponse deviceAuthorization(const RecordedRequest& request);
    FakeResponse token(const RecordedRequest& request);
    bool authorized(const RecordedRequest& request) const;
    void load(const QString& fixtureDir);

    FakeHttpServer http_;
    QMap<QString, GrantState> grants_;
    QString lastDeviceCode_;
    bool autoApprove_ = false;
    QSet<QString> accessTokens_;
    QSet<QString> refreshTokens_;
    int serial_ = 0;
    QMap<std::pair<QByteArray, QString>, Fault> faults_;
    QMap<std::pair<QByteArray, QString>, QJsonValue> extra_;
};

} // namespace strovane::test
