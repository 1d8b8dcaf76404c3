#include "net/http/log_text.h"

#include <QJsonDocument>

#include <cmath>

namespace strovane {

QString bodyText(const HttpResponse& response) {
    const QJsonValue& data = response.data;
    if (data.isString()) {
        return data.toString();
    }
    if (data.isDouble()) {
        const double d = data.toDouble();
        // Whole numbers within 64 bits print as integers; the range is checked before the
        // conversion, which is undefined outside it.
        const bool whole64 = std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        return whole64 ? QString::number(static_cast<qint64>(d)) : QString::number(d);
    }
    if (data.isObject()) {
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    }
    if (data.isArray()) {
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    }
    if (data.isBool()) {
        return data.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString::fromUtf8(response.body);
}

QString logSafeBody(const HttpResponse& response) {
    constexpr qsizetype limit = 4096;
    const QString text = bodyText(response);
    if (text.size() <= limit) {
        return text;
    }
    return text.left(limit) + QStringLiteral("… (") + QString::number(text.size()) + QStringLiteral(" characters)");
}

QString logSafeUrl(const QUrl& url) {
    return url.toString(QUrl::RemoveUserInfo);
}

} // namespace strovane
