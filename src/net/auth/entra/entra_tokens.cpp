#include "net/auth/entra/entra_tokens.h"

#include "net/auth/entra/entra_platform.h"

#include <QTimeZone>
#include <QVariant>

namespace strovane {
namespace {

std::optional<QString> textOrNone(const QJsonValue& value) {
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The reply's lifetime: an integer, or text holding a decimal integer; nothing else (3599.5, "1h").
std::optional<qint64> lifetimeOf(const QJsonValue& value) {
    if (value.isDouble()) {
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int) {
            return number.toLongLong();
        }
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        const qint64 seconds = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional(seconds) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> optionalText(const QJsonObject& stored, const char* key) {
    const QJsonValue value = stored.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        throw EntraTokenFormatError(std::string("stored ") + key + " is not text");
    }
    return value.toString();
}

QJsonValue orNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<QString> EntraTokens::usernameFrom(const std::optional<QString>& idToken) {
    if (!idToken || idToken->isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QJsonObject> payload = EntraPlatform::current().decode(*idToken);
    if (!payload) {
        return std::nullopt;
    }
    for (const char* claim : {"preferred_username", "upn", "email"}) {
        const QJsonValue value = payload->value(QLatin1String(claim));
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        return textOrNone(value);
    }
    return std::nullopt;
}

std::optional<EntraTokens> EntraTokens::fromTokenResponse(const QJsonObject& reply,
                                                          const std::optional<EntraTokens>& previous,
                                                          const QDateTime& now) {
    const QJsonValue access = reply.value(QStringLiteral("access_token"));
    if (!access.isString() || access.toString().isEmpty()) {
        return std::nullopt;
    }
    EntraTokens tokens;
    tokens.accessToken = access.toString();
    tokens.idToken = textOrNone(reply.value(QStringLiteral("id_token")));
    if (!tokens.idToken && previous) {
        tokens.idToken = previous->idToken;
    }
    tokens.refreshToken = textOrNone(reply.value(QStringLiteral("refresh_token")));
    if (!tokens.refreshToken && previous) {
        tokens.refreshToken = previous->refreshToken;
    }
    if (const std::optional<qint64> lifetime = lifetimeOf(reply.value(QStringLiteral("expires_in")))) {
        const QDateTime expiry = now.addSecs(*lifetime);
        if (expiry.isValid()) {
            tokens.expiresAt = expiry;
        }
    }
    tokens.preferredUsername = usernameFrom(tokens.idToken);
    if (!tokens.preferredUsername && previous) {
        tokens.preferredUsername = previous->preferredUsername;
    }
    return tokens;
}

std::optional<EntraTokens> EntraTokens::fromStorage(const std::optional<QJsonObject>& stored) {
    if (!stored) {
        return std::nullopt;
    }
    const QJsonValue access = stored->value(QStringLiteral("accessToken"));
    if (!access.isString() || access.toString().isEmpty()) {
        return std::nullopt;
    }
    EntraTokens tokens;
    tokens.accessToken = access.toString();
    tokens.refreshToken = optionalText(*stored, "refreshToken");
    tokens.idToken = optionalText(*stored, "idToken");
    const QJsonValue expiry = stored->value(QStringLiteral("expiresAt"));
    if (expiry.isString()) {
        const QDateTime parsed = QDateTime::fromString(expiry.toString(), Qt::ISODateWithMs);
        if (parsed.isValid()) {
            tokens.expiresAt = parsed.toUTC();
        }
    }
    tokens.preferredUsername = optionalText(*stored, "preferredUsername");
    return tokens;
}

QJsonObject EntraTokens::toStorage() const {
    QJsonObject out;
    out.insert(QStringLiteral("accessToken"), accessToken);
    out.insert(QStringLiteral("refreshToken"), orNull(refreshToken));
    out.insert(QStringLiteral("idToken"), orNull(idToken));
    out.insert(QStringLiteral("expiresAt"),
               expiresAt ? QJsonValue(expiresAt->toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) +
                                      QLatin1Char('Z'))
                         : QJsonValue(QJsonValue::Null));
    out.insert(QStringLiteral("preferredUsername"), orNull(preferredUsername));
    return out;
}

bool EntraTokens::needsRefresh(const QDateTime& now) const {
    return expiresAt && now > expiresAt->addSecs(-60);
}

} // namespace strovane
