#include "model/zorv/import_result.h"

#include "core/helpers/string_helper.h"
#include "core/json/json_writer.h"
#include "core/log/log_helper.h"
#include "model/zorv/lenient_json.h"

#include <QJsonArray>

namespace strovane::zorv {

namespace {
// The object elements of `key` when it holds a list; nothing for any other value.
QList<QJsonObject> objectElements(const QJsonObject& json, const QString& key) {
    QList<QJsonObject> out;
    const QJsonValue list = json.value(key);
    if (!list.isArray())
        return out;
    for (const QJsonValue& element : list.toArray()) {
        if (element.isObject())
            out.append(element.toObject());
    }
    return out;
}
} // namespace

QByteArray ZorvImportTqzParameters::toJson() const {
    JsonWriter w;
    w.beginObject();
    w.key("importRepositoryId").value(importRepositoryId);
    w.key("globalParameters").beginObject().key("duplicationAction").value("Add").endObject();
    w.key("contentFormat").value("TqzJson");
    w.key("entries").beginArray();
    for (const ZorvImportEntry& e : entries) {
        w.beginObject();
        w.key("id").value(e.id);
        w.key("name").value(e.name);
        w.key("data").value(e.data);
        w.endObject();
    }
    w.endArray();
    w.endObject();
    return w.take();
}

ZorvImportForbiddenMatch ZorvImportForbiddenMatch::fromJson(const QJsonObject& json) {
    ZorvImportForbiddenMatch m;
    m.matchedValue = lenient::optionalText(json, QStringLiteral("matchedValue")).value_or(QString());
    m.isExactMatch = lenient::optionalInt(json, QStringLiteral("verificationMode")) == 1 &&
                     json.value(QStringLiteral("verificationMode")).toDouble() == 1.0;
    return m;
}

ZorvImportForbiddenWarning ZorvImportForbiddenWarning::fromJson(const QJsonObject& json) {
    ZorvImportForbiddenWarning w;
    w.connectionId = lenient::optionalText(json, QStringLiteral("connectionId"));
    w.name = lenient::optionalText(json, QStringLiteral("name")).value_or(QString());
    for (const QJsonObject& match : objectElements(json, QStringLiteral("forbiddenMatches")))
        w.forbiddenMatches.append(ZorvImportForbiddenMatch::fromJson(match));
    return w;
}

ZorvImportError ZorvImportError::fromJson(const QJsonObject& json) {
    ZorvImportError e;
    e.connectionId = lenient::optionalText(json, QStringLiteral("connectionId"));
    e.errorMessage = lenient::optionalText(json, QStringLiteral("errorMessage"));
    const QJsonValue result = json.value(QStringLiteral("result"));
    if (!e.errorMessage && result.isObject())
        e.errorMessage = lenient::optionalText(result.toObject(), QStringLiteral("errorMessage"));
    return e;
}

ZorvImportResult ZorvImportResult::fromJson(const QJsonObject& json) {
    ZorvImportResult r;
    for (const QJsonObject& error : objectElements(json, QStringLiteral("errors")))
        r.errors.append(ZorvImportError::fromJson(error));
    for (const QJsonObject& warning : objectElements(json, QStringLiteral("warnings"))) {
        ZorvImportForbiddenWarning w = ZorvImportForbiddenWarning::fromJson(warning);
        if (!w.forbiddenMatches.isEmpty())
            r.warnings.append(std::move(w));
    }
    for (const QJsonObject& added : objectElements(json, QStringLiteral("added"))) {
        const std::optional<QString> id = lenient::optionalText(added, QStringLiteral("id"));
        const QString group = lenient::optionalText(added, QStringLiteral("group")).value_or(QString());
        if (id && !group.isEmpty())
            r.addedGroups.insert(*id, group);
    }
    r.addCount = lenient::optionalInt(json, QStringLiteral("addCount"));
    r.ignoreCount = lenient::optionalInt(json, QStringLiteral("ignoreCount"));
    r.overwriteCount = lenient::optionalInt(json, QStringLiteral("overwriteCount"));
    r.skipCount = lenient::optionalInt(json, QStringLiteral("skipCount"));
    return r;
}

std::optional<ZorvImportResult> ZorvImportResult::fromResponseBody(const QString& body) {
    const QJsonValue decoded = StringHelper::jsonDecodeSafe(body);
    if (!decoded.isObject()) {
        LogHelper::writeInLog(QStringLiteral("ZorvImportResult: unparsable import response body"));
        return std::nullopt;
    }
    const QJsonObject reply = decoded.toObject();
    const qint64 result = lenient::optionalInt(reply, QStringLiteral("result")).value_or(0);
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (result == 1 && data.isObject())
        return fromJson(data.toObject());
    LogHelper::writeInLog(QStringLiteral("ZorvImportResult: import rejected, result=") + QString::number(result));
    return std::nullopt;
}

} // namespace strovane::zorv
