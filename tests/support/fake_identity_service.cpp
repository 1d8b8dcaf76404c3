#include "support/fake_identity_service.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QUrlQuery>

namespace strovane::test {

namespace {
QByteArray b64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

FakeResponse oauthError(const QByteArray& error, const QByteArray& description) {
    return FakeResponse::json(400, QJsonDocument(QJsonObject{{"error", QString::fromLatin1(error)},
                                                             {"error_description", QString::fromLatin1(description)}})
                                       .toJson(QJsonDocument::Compact));
}

QString field(const FormFields& form, const QString& name) {
    for (const auto& [key, value] : form) {
        if (key == name) {
            return value;
        }
    }
    return {};
}
} // namespace

FormFields parseForm(const QByteArray& body) {
    FormFields fields;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty()) {
            continue;
        }
        QByteArray raw = part;
        raw.replace('+', ' ');
        const qsizetype eq = raw.indexOf('=');
        const QByteArray name = eq >= 0 ? raw.left(eq) : raw;
        const QByteArray value = eq >= 0 ? raw.mid(eq + 1) : QByteArray();
        fields.append({QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value)});
    }
    return fields;
}

QString makeUnsignedJwt(const QJsonObject& payload) {
    return QString::fromLatin1(b64url(R"({"alg":"none","typ":"JWT"})") + '.' +
                               b64url(QJsonDocument(payload).toJson(QJsonDocument::Compact)) + ".c2ln");
}

FakeIdentityService::FakeIdentityService(QString tenant) : tenant_(std::move(tenant)) {
    server.route("POST", tokenPath(), [this](const RecordedRequest& request) -> std::optional<FakeResponse> {
        tokenForms.append(parseForm(request.body));
        if (holdTokenRequests) {
            return std::nullopt;
        }
        return answer(request);
    });
}

FakeIdentityService::Authorization FakeIdentityService::authorize(const QUrl& authorizeUri) {
    const QUrlQuery query(authorizeUri);
    Authorization a;
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        a.parameterOrder.append(name);
    }
    auto value = [&](const char* name) {
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    a.clientId = value("client_id");
    a.redirectUri = value("redirect_uri");
    a.scope = value("scope");
    a.state = value("state");
    a.codeChallenge = value("code_challenge");
    a.codeChallengeMethod = value("code_challenge_method");
    if (query.hasQueryItem(QStringLiteral("login_hint"))) {
        a.loginHint = value("login_hint");
    }
    a.code = QStringLiteral("code-%1").arg(authorizations.size() + 1);
    codes_.insert(a.code, a);
    authorizations.append(a);
    return a;
}

QJsonObject FakeIdentityService::tokenReply(bool withRefreshAndId) {
    ++issued;
    QJsonObject reply{{"token_type", "Bearer"},
                      {"access_token", makeUnsignedJwt(QJsonObject{{"aud", audience}, {"n", issued}})}};
    if (expiresIn) {
        reply.insert(QStringLiteral("expires_in"), *expiresIn);
    }
    if (withRefreshAndId) {
        const QString refresh = QStringLiteral("refresh-%1").arg(issued);
        refreshTokens_.append(refresh);
        reply.insert(QStringLiteral("refresh_token"), refresh);
        reply.insert(QStringLiteral("id_token"), makeUnsignedJwt(QJsonObject{{"preferred_username", username}}));
    }
    return reply;
}

FakeResponse FakeIdentityService::answer(const RecordedRequest& request) {
    if (!scriptedReplies.isEmpty()) {
        return scriptedReplies.takeFirst();
    }
    const FormFields form = parseForm(request.body);
    const QString grant = field(form, QStringLiteral("grant_type"));
    if (grant == QLatin1String("authorization_code")) {
        const QString code = field(form, QStringLiteral("code"));
        if (!codes_.contains(code)) {
            return oauthError("invalid_grant", "AADSTS70008: unknown or used code");
        }
        const Authorization a = codes_.take(code);
        const QString challenge = QString::fromLatin1(b64url(QCryptographicHash::hash(
            field(form, QStringLiteral("code_verifier")).toUtf8(), QCryptographicHash::Sha256)));
        if (challenge != a.codeChallenge || a.codeChallengeMethod != QLatin1String("S256")) {
            return oauthError("invalid_grant", "AADSTS50148: code_verifier does not match");
        }
        if (field(form, QStringLiteral("redirect_uri")) != a.redirectUri ||
            field(form, QStringLiteral("client_id")) != a.clientId) {
            return oauthError("invalid_grant", "AADSTS50011: redirect or client mismatch");
        }
        return FakeResponse::json(200, QJsonDocument(tokenReply(true)).toJson(QJsonDocument::Compact));
    }
    if (grant == QLatin1String("refresh_token")) {
        if (!refreshTokens_.contains(field(form, QStringLiteral("refresh_token")))) {
            return oauthError("invalid_grant", "AADSTS700082: the refresh token has expired");
        }
        return FakeResponse::json(200, QJsonDocument(tokenReply(rotateOnRefresh)).toJson(QJsonDocument::Compact));
    }
    return oauthError("unsupported_grant_type", "");
}

bool FakeBrowser::open(const QUrl& url) {
    opened.append(url);
    if (refuse) {
        return false;
    }
    if (callback == Callback::noVisit) {
        return true;
    }
    const FakeIdentityService::Authorization a = identity_.authorize(url);
    QUrl redirect(a.redirectUri);
    redirect.setHost(QStringLiteral("127.0.0.1")); // the listener binds the IPv4 loopback only
    QUrl icon = redirect;
    icon.setPath(QStringLiteral("/favicon.ico"));
    QString query;
    switch (callback) {
    case Callback::code:
        query = QStringLiteral("code=") + a.code + QStringLiteral("&state=") + a.state;
        break;
    case Callback::wrongState:
        query = QStringLiteral("code=") + a.code + QStringLiteral("&state=forged");
        break;
    case Callback::error:
        // As the identity service sends it: blanks as "+".
        query = QStringLiteral("error=access_denied&error_description=AADSTS65004%3A+User+declined&state=") + a.state;
        break;
    case Callback::errorWithoutDescription:
        query = QStringLiteral("error=access_denied&state=") + a.state;
        break;
    case Callback::noVisit:
        break;
    }
    QUrl back = redirect;
    back.setQuery(query, QUrl::StrictMode);
    get(icon, [this, back] { get(back, {}); });
    return true;
}

void FakeBrowser::get(const QUrl& url, std::function<void()> then) {
    nam_.setProxy(QNetworkProxy::NoProxy);
    QNetworkReply* reply = nam_.get(QNetworkRequest(url));
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, then] {
        pages.append(reply->readAll());
        ++answered;
        reply->deleteLater();
        if (then) {
            then();
        }
    });
}

} // namespace strovane::test
