#include "net/auth/token_refresh_helper.h"

#include "core/log/log_helper.h"
#include "core/time/clock.h"
#include "net/http/http_client.h"
#include "net/http/log_text.h"
#include "net/transport/dio_client_factory.h"

#include <QJsonDocument>

namespace strovane {
namespace {

const QString kAccountPrefix = QStringLiteral("quorlen_account.");

struct TokenAnswer {
    std::optional<int> status;
    QJsonObject object;
    QString text;
    bool hasBody = false;
};

// Reads a token endpoint's answer: the JSON object, decoded from text when it came as text.
TokenAnswer readAnswer(const HttpResponse& response) {
    TokenAnswer out;
    out.status = response.statusCode;
    out.hasBody = !response.body.isEmpty();
    out.text = bodyText(response);
    if (response.data.isObject()) {
        out.object = response.data.toObject();
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        if (doc.isObject()) {
            out.object = doc.object();
        }
    }
    return out;
}

std::optional<QString> stringMember(const QJsonObject& object, const QString& name) {
    const QJsonValue v = object.value(name);
    if (v.isString() && !v.toString().isEmpty()) {
        return v.toString();
    }
    return std::nullopt;
}

QJsonObject mergedTokens(QJsonObject stored, const QJsonObject& answer, const QString& accessToken) {
    stored.insert(QStringLiteral("accessToken"), accessToken);
    if (const auto refresh = stringMember(answer, QStringLiteral("refresh_token"))) {
        stored.insert(QStringLiteral("refreshToken"), *refresh);
    }
    if (const auto id = stringMember(answer, QStringLiteral("id_token"))) {
        stored.insert(QStringLiteral("idToken"), *id);
    }
    return stored;
}

HttpRequest formPost(const QUrl& url, const QByteArray& body) {
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.body = body;
    request.responseType = ResponseType::json;
    request.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
    request.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

std::shared_ptr<HttpClient> identityClient() {
    HttpClientOptions options;
    options.connectTimeout = std::chrono::seconds(30);
    options.receiveTimeout = std::chrono::seconds(30);
    options.clock = NetServices::current().clock;
    return std::make_shared<HttpClient>(options);
}

QString statusText(const TokenAnswer& answer) {
    return answer.status ? QString::number(*answer.status) : QStringLiteral("null");
}

} // namespace

TokenRefreshHelper::TokenRefreshHelper(std::shared_ptr<TokenStore> tokenStore) : tokenStore_(std::move(tokenStore)) {}

QByteArray TokenRefreshHelper::formBody(const QList<std::pair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) {
            out += '&';
        }
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QCoro::Task<bool> TokenRefreshHelper::once(QString key, std::function<QCoro::Task<bool>()> perform,
                                           QString exceptionLine) {
    if (auto it = inProgress_.find(key); it != inProgress_.end()) {
        const SharedResult<bool> pending = *it;
        co_return co_await pending;
    }
    SharedResult<bool> pending;
    inProgress_.insert(key, pending);
    bool outcome = false;
    try {
        outcome = co_await perform();
    } catch (const std::exception& e) {
        LogHelper::writeAdvanced(exceptionLine + QString::fromUtf8(e.what()));
        outcome = false;
    }
    pending.complete(outcome);
    if (inProgress_.value(key) == pending) {
        inProgress_.remove(key);
    }
    co_return outcome;
}

QCoro::Task<bool> TokenRefreshHelper::refreshZorvToken(ZorvApplicationInfo app) {
    if (!app.id) {
        LogHelper::writeInLog(QStringLiteral("TokenRefreshHelper.refreshZorvToken - app.id is null"));
        co_return false;
    }
    const QString id = *app.id;
    // Named first: GCC 12 destroys a lambda written inside a co_await expression twice.
    std::function<QCoro::Task<bool>()> perform = [this, app, id] {
        return performZorvRefresh(app, id);
    };
    co_return co_await once(id, std::move(perform),
                            QStringLiteral("TokenRefreshHelper.refreshZorvToken - Exception: "));
}

QCoro::Task<bool> TokenRefreshHelper::refreshBusinessToken(BusinessApplicationInfo app) {
    if (!app.id) {
        LogHelper::writeInLog(QStringLiteral("TokenRefreshHelper.refreshBusinessToken - app.id is null"));
        co_return false;
    }
    const QString id = *app.id;
    std::function<QCoro::Task<bool>()> perform = [this, id] {
        return performBusinessRefresh(id);
    };
    co_return co_await once(id, std::move(perform),
                            QStringLiteral("TokenRefreshHelper.refreshBusinessToken - Exception: "));
}

QCoro::Task<bool> TokenRefreshHelper::refreshQuorlenAccountToken(QuorlenAccountInfo account) {
    std::function<QCoro::Task<bool>()> perform = [this, account] {
        return performQuorlenAccountRefresh(account);
    };
    co_return co_await once(account.tokenStorageKey(), std::move(perform),
                            QStringLiteral("TokenRefreshHelper.refreshQuorlenAccountToken - Exception: "));
}

QCoro::Task<std::optional<TokenRefreshHelper::RefreshableTokens>>
TokenRefreshHelper::loadRefreshableTokens(QString prefix, QString id) {
    // Never co_await inside ?: (GCC 12 miscompiles the temporary).
    std::optional<QJsonObject> tokens;
    if (tokenStore_) {
        tokens = co_await tokenStore_->getTokens(id);
    }
    if (!tokens) {
        LogHelper::writeAdvanced(prefix + QStringLiteral("No tokens found for app ") + id);
        co_return std::nullopt;
    }
    const auto refreshToken = stringMember(*tokens, QStringLiteral("refreshToken"));
    if (!refreshToken) {
        LogHelper::writeAdvanced(prefix + QStringLiteral("No refresh token found for app ") + id);
        co_return std::nullopt;
    }
    co_return RefreshableTokens{*tokens, *refreshToken};
}

QCoro::Task<bool> TokenRefreshHelper::performZorvRefresh(ZorvApplicationInfo app, QString id) {
    const QString prefix = QStringLiteral("TokenRefreshHelper._performZorvRefresh - ");
    std::optional<QString> error;
    try {
        std::optional<RefreshableTokens> loaded = co_await loadRefreshableTokens(prefix, id);
        if (!loaded) {
            co_return false;
        }
        QString server = app.serverUrl.value_or(QString());
        if (!server.endsWith(QLatin1Char('/'))) {
            server += QLatin1Char('/');
        }
        const QUrl endpoint(
            server + NetServices::current().environmentVariable(QStringLiteral("zorv_token_url")).value_or(QString()),
            QUrl::StrictMode);
        if (!endpoint.isValid() || endpoint.scheme().isEmpty() || endpoint.host().isEmpty()) {
            LogHelper::writeInLog(prefix + QStringLiteral("Invalid token endpoint for app ") + id);
            co_return false;
        }
        const QByteArray body = formBody({
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), loaded->refreshToken},
            {QStringLiteral("client_id"), QStringLiteral("strovane")},
            {QStringLiteral("clientVersion"), app.serverVersion.value_or(QString())},
            {QStringLiteral("clientApp"), QStringLiteral("Strovane")},
            {QStringLiteral("platform"), QStringLiteral("Default")},
            {QStringLiteral("scope"),
             NetServices::current().environmentVariable(QStringLiteral("zorv_scopes")).value_or(QString())},
        });
        const HttpResponse response =
            co_await DioClientFactory::createUnauthenticatedZorvClient()->fetch(formPost(endpoint, body));
        const bool stored = co_await storeRefreshedTokens(prefix, id, loaded->tokens, response);
        co_return stored;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    LogHelper::writeAdvanced(prefix + QStringLiteral("Exception: ") + *error);
    co_return false;
}

QCoro::Task<bool> TokenRefreshHelper::storeRefreshedTokens(QString prefix, QString id, QJsonObject tokens,
                                                           HttpResponse response) {
    const TokenAnswer answer = readAnswer(response);
    if (answer.status == 200 && answer.hasBody) {
        const auto access = stringMember(answer.object, QStringLiteral("access_token"));
        if (!access) {
            LogHelper::writeInLog(prefix + QStringLiteral("Response missing access_token for app ") + id);
            co_return false;
        }
        co_await tokenStore_->saveTokens(id, mergedTokens(tokens, answer.object, *access));
        co_return true;
    }
    LogHelper::writeInLog(prefix + QStringLiteral("Refresh failed with status ") + statusText(answer) +
                          QStringLiteral(" for app ") + id + QStringLiteral(": ") +
                          (answer.hasBody ? logSafeBody(response) : QStringLiteral("no body")));
    co_return false;
}

QCoro::Task<bool> TokenRefreshHelper::performBusinessRefresh(QString id) {
    const QString prefix = QStringLiteral("TokenRefreshHelper._performBusinessRefresh - ");
    std::optional<QString> error;
    try {
        std::optional<RefreshableTokens> loaded = co_await loadRefreshableTokens(prefix, id);
        if (!loaded) {
            co_return false;
        }
        const NetServices& services = NetServices::current();
        const QUrl endpoint(QStringLiteral("https://") +
                            services.environmentVariable(QStringLiteral("oidc_url")).value_or(QString()) +
                            QStringLiteral("/auth/token"));
        const QByteArray body = formBody({
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), loaded->refreshToken},
            {QStringLiteral("client_id"),
             services.environmentVariable(QStringLiteral("oidc_client_id")).value_or(QString())},
        });
        const HttpResponse response = co_await identityClient()->fetch(formPost(endpoint, body));
        const bool stored = co_await storeRefreshedTokens(prefix, id, loaded->tokens, response);
        co_return stored;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    LogHelper::writeAdvanced(prefix + QStringLiteral("Exception: ") + *error);
    co_return false;
}

QCoro::Task<bool> TokenRefreshHelper::performQuorlenAccountRefresh(QuorlenAccountInfo account) {
    const QString prefix = QStringLiteral("TokenRefreshHelper._performQuorlenAccountRefresh - ");
    const QString key = account.tokenStorageKey();
    const QString email = account.email;
    std::optional<QString> error;
    try {
        // Never co_await inside ?: (GCC 12 miscompiles the temporary).
        std::optional<QJsonObject> tokens;
        if (tokenStore_) {
            tokens = co_await tokenStore_->getTokens(key);
        }
        if (!tokens) {
            LogHelper::writeInLog(prefix + QStringLiteral("No tokens found for ") + email);
            co_return false;
        }
        const auto refreshToken = stringMember(*tokens, QStringLiteral("refreshToken"));
        if (!refreshToken) {
            LogHelper::writeInLog(prefix + QStringLiteral("No refresh token for ") + email);
            co_return false;
        }
        Clock& clock = NetServices::current().clockOrSystem();
        const QJsonValue debugExpiry = tokens->value(QStringLiteral("debugRefreshTokenExpiry"));
        if (debugExpiry.isString()) {
            const QDateTime expiry = QDateTime::fromString(debugExpiry.toString(), Qt::ISODateWithMs);
            if (expiry.isValid() && clock.now() > expiry) {
                LogHelper::writeInLog(prefix + QStringLiteral("Refresh token expired (debug mode) for ") + email);
                co_return false;
            }
        }
        const NetServices& services = NetServices::current();
        QUrl endpoint;
        endpoint.setScheme(QStringLiteral("https"));
        endpoint.setAuthority(services.environmentVariable(QStringLiteral("oidc_url")).value_or(QString()));
        endpoint.setPath(QStringLiteral("/auth/token"));
        LogHelper::writeInLog(prefix + QStringLiteral("Refreshing token for ") + email + QStringLiteral(" via ") +
                              endpoint.toString());
        const QByteArray body = formBody({
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), *refreshToken},
            {QStringLiteral("client_id"),
             services.environmentVariable(QStringLiteral("oidc_client_id")).value_or(QString())},
        });
        const HttpResponse response = co_await identityClient()->fetch(formPost(endpoint, body));
        const TokenAnswer answer = readAnswer(response);
        if (answer.status == 200 && answer.hasBody) {
            const auto access = stringMember(answer.object, QStringLiteral("access_token"));
            if (!access) {
                LogHelper::writeInLog(prefix + QStringLiteral("Response missing access_token for ") + email);
                co_return false;
            }
            QJsonObject updated = mergedTokens(*tokens, answer.object, *access);
            const QDateTime nowLocal = clock.now().toLocalTime();
            updated.insert(
                QStringLiteral("expiresAt"),
                QDateTime(nowLocal.date(), nowLocal.time(), Qt::LocalTime).addSecs(3600).toString(Qt::ISODateWithMs));
            updated.remove(QStringLiteral("debugAccessTokenExpiry"));
            updated.remove(QStringLiteral("debugRefreshTokenExpiry"));
            co_await tokenStore_->saveTokens(key, updated);
            if (services.applications) {
                co_await services.applications->setQuorlenAccountLastAuthenticated(
                    account.id, QDateTime(nowLocal.date(), nowLocal.time(), Qt::LocalTime).toString(Qt::ISODateWithMs));
            }
            LogHelper::writeInLog(prefix + QStringLiteral("Token refreshed successfully for ") + email);
            co_return true;
        }
        LogHelper::writeInLog(prefix + QStringLiteral("Refresh failed with status ") + statusText(answer) +
                              QStringLiteral(" for ") + email + QStringLiteral(": ") +
                              (answer.hasBody ? logSafeBody(response) : QStringLiteral("no body")));
        co_return false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    LogHelper::writeAdvanced(prefix + QStringLiteral("Exception: ") + *error);
    co_return false;
}

QCoro::Task<bool> TokenRefreshHelper::refreshTokenForApplication(QString key) {
    std::optional<QString> error;
    try {
        const NetServices& services = NetServices::current();
        ApplicationDirectory* apps = services.applications.get();
        if (key.startsWith(kAccountPrefix)) {
            const QString id = key.mid(kAccountPrefix.size());
            std::optional<QuorlenAccountInfo> account;
            if (apps) {
                std::optional<QString> readError;
                try {
                    account = co_await apps->getQuorlenAccountById(id);
                } catch (const std::exception& e) {
                    readError = QString::fromUtf8(e.what());
                }
                if (readError) {
                    LogHelper::writeInLog(QStringLiteral("TokenRefreshHelper._getQuorlenAccount - Exception: ") +
                                          *readError);
                }
            }
            if (!account) {
                LogHelper::writeInLog(
                    QStringLiteral("TokenRefreshHelper.refreshTokenForApplication - Quorlen Account not found: ") + id);
                co_return false;
            }
            co_return co_await refreshQuorlenAccountToken(*account);
        }
        // An integer key is looked up by its decimal form; any other key as it is.
        bool isInteger = false;
        const qint64 number = key.toLongLong(&isInteger);
        const QString id = isInteger ? QString::number(number) : key;
        std::optional<BusinessApplicationInfo> cloud;
        std::optional<ZorvApplicationInfo> server;
        if (apps) {
            try {
                cloud = co_await apps->getBusinessApplication(id);
            } catch (const std::exception&) {
                cloud.reset();
            }
            if (cloud && cloud->id == id) {
                co_return co_await refreshBusinessToken(*cloud);
            }
            try {
                server = co_await apps->getZorvApplication(id);
            } catch (const std::exception&) {
                server.reset();
            }
            if (server && server->id == id) {
                co_return co_await refreshZorvToken(*server);
            }
        }
        LogHelper::writeInLog(
            QStringLiteral("TokenRefreshHelper.refreshTokenForApplication - No application found for id: ") + key);
        co_return false;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    LogHelper::writeAdvanced(QStringLiteral("TokenRefreshHelper.refreshTokenForApplication - Exception: ") + *error);
    co_return false;
}

} // namespace strovane
