#pragma once

#include "support/fake_http_server.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QUrl>

#include <optional>
#include <utility>

namespace strovane::test {

using FormFields = QList<std::pair<QString, QString>>;

// Form fields in the order they were sent ("+" read as a blank).
FormFields parseForm(const QByteArray& body);
// An unsigned JWT with the given payload.
QString makeUnsignedJwt(const QJsonObject& payload);

// A Microsoft Entra ID tenant on loopback: hands out authorization codes for authorize addresses (the
// browser's visit), and answers the tenant's token endpoint for codes (checking the PKCE verifier,
// client and redirect address) and refresh tokens. Access tokens are JWTs with `aud` set to `audience`.
class FakeIdentityService {
public:
    struct Authorization {
        QString clientId;
        QString redirectUri;
        QString scope;
        QString state;
        QString codeChallenge;
        QString codeChallengeMethod;
        std::optional<QString> loginHint;
        QStringList parameterOrder;
        QString code;
    };

    explicit FakeIdentityService(QString tenant = QStringLiteral("contoso.onmicrosoft.com"));

    QString tenant() const { return tenant_; }
    QString tokenPath() const { return QLatin1Char('/') + tenant_ + QStringLiteral("/oauth2/v2.0/token"); }
    // Records the authorize request and issues a code for it.
    Authorization authorize(const QUrl& authorizeUri);

    FakeHttpServer server;
    QList<Authorization> authorizations;
    QList<FormFields> tokenForms;
    // Answers that replace the next token replies, one each.
    QList<FakeResponse> scriptedReplies;
    // Holds token requests unanswered (see server.held()) until answered by hand.
    bool holdTokenRequests = false;
    QString audience = QStringLiteral("api://zorv.example.com");
    QString username = QStringLiteral("ada@contoso.com");
    // Sent as `expires_in`; none leaves it out.
    std::optional<QJsonValue> expiresIn = QJsonValue(3600);
    // Whether refresh replies carry a new refresh token and ID token.
    bool rotateOnRefresh = true;
    int issued = 0;

    // The answer the endpoint would give now (used for held requests too).
    FakeResponse answer(const RecordedRequest& request);

private:
    QJsonObject tokenReply(bool withRefreshAndId);
    QString tenant_;
    QHash<QString, Authorization> codes_;
    QStringList refreshTokens_;
};

// Plays the system browser for an interactive sign-in: visits the identity service, then calls the
// loopback redirect address, first for an icon (no state) and then with the callback.
class FakeBrowser {
public:
    enum class Callback { code, wrongState, error, errorWithoutDescription, noVisit };

    explicit FakeBrowser(FakeIdentityService& identity) : identity_(identity) {}

    // The URL opener: false when `refuse` is set.
    bool open(const QUrl& url);

    Callback callback = Callback::code;
    bool refuse = false;
    QList<QUrl> opened;
    // Bodies of the pages the loopback listener answered, in order.
    QList<QByteArray> pages;
    int answered = 0;

private:
    void get(const QUrl& url, std::function<void()> then);
    FakeIdentityService& identity_;
    QNetworkAccessManager nam_;
};

} // namespace strovane::test
