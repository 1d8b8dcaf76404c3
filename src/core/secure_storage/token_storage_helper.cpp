#include "core/secure_storage/token_storage_helper.h"

#include "core/crypto/base64_text.h"
#include "core/crypto/crypto_log.h"
#include "core/helpers/string_helper.h"
#include "core/secure_storage/strovane_secure_storage.h"

#include <QJsonDocument>

#include <cmath>
#include <stdexcept>

namespace strovane {

namespace {

constexpr qint64 expiryMarginSeconds = 30;

QString describe(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

QString encode(const QJsonObject& tokens) {
    return StringHelper::jsonEncodeSafe(tokens);
}

} // namespace

TokenStorageHelper::TokenStorageHelper(std::shared_ptr<StrovaneSecureStorage> storage) : storage_(std::move(storage)) {}

std::optional<QJsonObject> TokenStorageHelper::readObject(const QString& key, const QString& logPrefix,
                                                          const QString& logName) {
    try {
        const auto value = storage_->read(key);
        if (!value) {
            return std::nullopt;
        }
        const QJsonValue parsed = StringHelper::jsonDecodeSafe(*value);
        if (!parsed.isObject()) {
            throw std::runtime_error("the stored value is not a JSON object");
        }
        return parsed.toObject();
    } catch (const std::exception& error) {
        cryptoLog(logPrefix + logName + QStringLiteral(": ") + describe(error));
        return std::nullopt;
    }
}

std::optional<QJsonObject> TokenStorageHelper::getTokens(const QString& key) {
    return readObject(key, QStringLiteral("TokenStorageHelper.getTokens - Error reading tokens for "), key);
}

void TokenStorageHelper::saveTokens(const QString& key, const QJsonObject& tokens) {
    try {
        storage_->write(key, encode(tokens));
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.saveTokens - Error saving tokens for ") + key +
                  QStringLiteral(": ") + describe(error));
        throw;
    }
}

void TokenStorageHelper::deleteTokens(const QString& key) {
    try {
        storage_->remove(key);
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.deleteTokens - Error deleting tokens for ") + key +
                  QStringLiteral(": ") + describe(error));
    }
}

std::optional<QJsonObject> TokenStorageHelper::getPreAuthTokens(const QString& id) {
    return readObject(QLatin1String(preAuthPrefix) + id,
                      QStringLiteral("TokenStorageHelper.getPreAuthTokens - Error reading tokens for "), id);
}

void TokenStorageHelper::savePreAuthTokens(const QString& id, const QJsonObject& tokens) {
    try {
        storage_->write(QLatin1String(preAuthPrefix) + id, encode(tokens));
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.savePreAuthTokens - Error saving tokens for ") + id +
                  QStringLiteral(": ") + describe(error));
    }
}

void TokenStorageHelper::deletePreAuthTokens(const QString& id) {
    try {
        storage_->remove(QLatin1String(preAuthPrefix) + id);
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.deletePreAuthTokens - Error deleting tokens for ") + id +
                  QStringLiteral(": ") + describe(error));
    }
}

std::optional<QDateTime> TokenStorageHelper::getTokenExpiration(const QString& token) {
    if (token.isEmpty()) {
        return std::nullopt;
    }
    try {
        const QStringList parts = token.split(QLatin1Char('.'));
        if (parts.size() != 3) {
            throw std::runtime_error("a JWT has three parts");
        }
        const auto payload = base64_text::decodeTolerant(parts.at(1));
        if (!payload) {
            throw std::runtime_error("the payload is not Base64url");
        }
        const QJsonDocument doc = QJsonDocument::fromJson(*payload);
        if (!doc.isObject()) {
            throw std::runtime_error("the payload is not a JSON object");
        }
        const QJsonValue exp = doc.object().value(QStringLiteral("exp"));
        if (exp.isUndefined() || exp.isNull()) {
            return std::nullopt;
        }
        if (!exp.isDouble()) {
            throw std::runtime_error("exp is not a number");
        }
        const double seconds = exp.toDouble();
        // Whole seconds only, within the range of representable times.
        constexpr double limit = 8.64e12; // 100,000,000 days, as JavaScript dates allow
        if (std::floor(seconds) != seconds || std::fabs(seconds) > limit) {
            throw std::runtime_error("exp is not a whole number of seconds in range");
        }
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000, Qt::UTC);
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.getTokenExpiration - Error parsing JWT token: ") +
                  describe(error));
        return std::nullopt;
    }
}

bool TokenStorageHelper::isTokenExpired(const QString& token, const QDateTime& now) {
    try {
        const auto expiry = getTokenExpiration(token);
        if (!expiry) {
            return true;
        }
        return now.addSecs(expiryMarginSeconds) > *expiry;
    } catch (const std::exception& error) {
        cryptoLog(QStringLiteral("TokenStorageHelper.isTokenExpired - Error checking token expiration: ") +
                  describe(error));
        return true;
    }
}

} // namespace strovane
