#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

namespace strovane {

class StrovaneSecureStorage;

// Token sets of data sources and maker accounts, and Entra pre-authentication tokens, kept in the
// secure storage as one JSON object per key. Token values never reach the log.
class TokenStorageHelper {
public:
    static constexpr const char* preAuthPrefix = "zorv-preauth-";

    explicit TokenStorageHelper(std::shared_ptr<StrovaneSecureStorage> storage);

    // nullopt when absent; a value that is no JSON object is logged and gives nullopt.
    std::optional<QJsonObject> getTokens(const QString& key);
    // Logs and rethrows a failure.
    void saveTokens(const QString& key, const QJsonObject& tokens);
    // Logs a failure, never throws.
    void deleteTokens(const QString& key);

    std::optional<QJsonObject> getPreAuthTokens(const QString& id);
    // Logs a failure, never throws.
    void savePreAuthTokens(const QString& id, const QJsonObject& tokens);
    void deletePreAuthTokens(const QString& id);

    // The `exp` claim of a JWT as a UTC time; nullopt for no claim or a malformed token (logged).
    static std::optional<QDateTime> getTokenExpiration(const QString& token);
    // Expired when the expiry is unknown or lies less than 30 seconds after `now`.
    static bool isTokenExpired(const QString& token, const QDateTime& now = QDateTime::currentDateTimeUtc());

private:
    std::optional<QJsonObject> readObject(const QString& key, const QString& logPrefix, const QString& logName);

    std::shared_ptr<StrovaneSecureStorage> storage_;
};

} // namespace strovane
