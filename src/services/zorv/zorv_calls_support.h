#pragma once

// Small pieces shared by the server service's call files (not a public interface).

#include "core/helpers/string_helper.h"
#include "services/zorv/zorv_request.h"
#include "services/zorv/zorv_service_notices.h"

#include <QCoro/QCoroTask>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <optional>

namespace strovane::zorv::calls {

// The selected server, or nothing.
inline QCoro::Task<std::optional<appdb::ZorvApplication>> current() {
    auto pending = ZorvRequest::resolve(std::nullopt);
    std::optional<appdb::ZorvApplication> app = co_await std::move(pending);
    co_return app;
}
// The server's address without trailing "/".
inline QString base(const appdb::ZorvApplication& app) {
    QString url = app.serverUrl.value_or(QString());
    while (url.endsWith(QLatin1Char('/'))) {
        url.chop(1);
    }
    return url;
}
// An id as one percent-encoded path or query value.
inline QString id(const QString& value) {
    return ZorvRequest::encode(value);
}

inline HttpHeaders standardHeaders() {
    return ZorvRequest::jsonHeaders(true);
}
inline HttpHeaders withHeader(HttpHeaders headers, const QString& name, const QString& value) {
    headers.set(name, value);
    return headers;
}

// A JSON string value as text ("\"...\"").
inline QString jsonString(const QString& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}
inline QString jsonText(const QJsonObject& object) {
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}
inline QString jsonText(const QJsonArray& array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Status 200 and an envelope whose `result` is 1.
inline bool resultOk(const ZorvReply& reply) {
    const std::optional<QJsonObject> env = reply.envelope();
    return env && env->value(QStringLiteral("result")).toDouble() == 1.0;
}
inline std::optional<QString> errorMessage(const ZorvReply& reply) {
    const QJsonValue message = reply.body().toObject().value(QStringLiteral("errorMessage"));
    return message.isString() ? std::optional(message.toString()) : std::nullopt;
}

// A record read from a JSON value; a value that is not an object, or a failed read, gives nothing and one
// log line naming the operation and the reader's error.
template <typename T> std::optional<T> readRecord(const QJsonValue& value, const char* operation) {
    if (!value.isObject()) {
        ZorvRequest::log(QString::fromLatin1(operation) + QStringLiteral(": reply is not a JSON object"));
        return std::nullopt;
    }
    try {
        return T::fromJson(value.toObject());
    } catch (const std::exception& e) {
        ZorvRequest::log(QString::fromLatin1(operation) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

// Every element read, or nothing when the value is not a list or one element fails (one log line).
template <typename T> std::optional<QList<T>> readRecords(const QJsonValue& value, const char* operation) {
    if (!value.isArray()) {
        ZorvRequest::log(QString::fromLatin1(operation) + QStringLiteral(": reply is not a JSON list"));
        return std::nullopt;
    }
    QList<T> out;
    for (const QJsonValue& element : value.toArray()) {
        std::optional<T> item = readRecord<T>(element, operation);
        if (!item) {
            return std::nullopt;
        }
        out.append(std::move(*item));
    }
    return out;
}

inline void featureEvent(const QString& type, const std::optional<QString>& subtype,
                         const std::optional<QString>& subtype2 = std::nullopt) {
    ZorvServiceNotices::current().writeFeatureEvent(type, subtype, subtype2);
}

} // namespace strovane::zorv::calls
