#include "net/http/log_text.h"

#include <QJsonDocument>

namespace strovane {

QString bodyText(const HttpResponse& response) {
    const QJsonValue& data = response.data;
    if (data.isString()) {
        return data.toString();
    }
    if (data.isDouble()) {
        const double d = data.toDouble();
        return d == static_cast<double>(static_cast<qint64>(d)) ? QString::number(static_cast<qint64>(d))
                                                                : QString::number(d);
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
