#pragma once

#include "core/async/shared_result.h"
#include "net/net_services.h"

#include <QHash>

namespace strovane {

// Exchanges a stored refresh token for new tokens at the endpoint of each kind of party (Zorv
// server, cloud organisation, maker account). Only one exchange per storage key runs at a time:
// callers that arrive meanwhile share its outcome. Never throws.
class TokenRefreshHelper {
public:
    explicit TokenRefreshHelper(std::shared_ptr<TokenStore> tokenStore);

    QCoro::Task<bool> refreshZorvToken(ZorvApplicationInfo app);
    QCoro::Task<bool> refreshBusinessToken(BusinessApplicationInfo app);
    QCoro::Task<bool> refreshQuorlenAccountToken(QuorlenAccountInfo account);
    QCoro::Task<bool> refreshTokenForApplication(QString key);

    // The form body of a refresh, fields in the given order.
    static QByteArray formBody(const QList<std::pair<QString, QString>>& fields);

private:
    QCoro::Task<bool> once(QString key, std::function<QCoro::Task<bool>()> perform, QString exceptionLine);
    QCoro::Task<bool> performZorvRefresh(ZorvApplicationInfo app, QString id);
    QCoro::Task<bool> performBusinessRefresh(QString id);
    struct RefreshableTokens {
        QJsonObject tokens;
        QString refreshToken;
    };
    // The stored tokens of `id` with their refresh token; nothing (logged) when either is missing.
    QCoro::Task<std::optional<RefreshableTokens>> loadRefreshableTokens(QString prefix, QString id);
    // Saves the tokens of a successful server or cloud refresh answer; logs and answers false otherwise.
    QCoro::Task<bool> storeRefreshedTokens(QString prefix, QString id, QJsonObject tokens, HttpResponse response);
    QCoro::Task<bool> performQuorlenAccountRefresh(QuorlenAccountInfo account);

    std::shared_ptr<TokenStore> tokenStore_;
    QHash<QString, SharedResult<bool>> inProgress_;
};

} // namespace strovane
