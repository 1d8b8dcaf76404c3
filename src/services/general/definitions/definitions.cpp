#include "services/general/definitions/definitions.h"

#include "services/general/definitions/generated/definitions_tables.h"

#include <QRegularExpression>

namespace strovane {

using namespace definitions_data;

const QList<JsonPath>& Definitions::safePasswordPropertyPaths() {
    static const QList<JsonPath> paths = [] {
        QList<JsonPath> out;
        out.reserve(kSafePasswordPathCount);
        for (const char* text : kSafePasswordPaths) {
            // The build checked every path, so each one parses.
            out.append(*JsonPath::parse(QString::fromLatin1(text)));
        }
        return out;
    }();
    return paths;
}

const QStringList& Definitions::safeSensitivePropertyPaths() {
    static const QStringList paths = [] {
        QStringList out;
        out.reserve(kSafeSensitivePathCount);
        for (const char* text : kSafeSensitivePaths)
            out.append(QString::fromLatin1(text));
        return out;
    }();
    return paths;
}

const QHash<QString, QString>& Definitions::specialCasesSafeUnSafe() {
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> out;
        for (const auto& row : kSpecialCases)
            out.insert(QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
        return out;
    }();
    return map;
}

QString Definitions::removeSafe(const QString& path) {
    // \w is ASCII here, as the rule wants: letters, digits and underscore.
    static const QRegularExpression safe(QStringLiteral("\\.([a-zA-Z0-9]+)?Safe([a-zA-Z0-9_]+)"));
    QString out;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = safe.globalMatch(path);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(path).mid(last, m.capturedStart() - last);
        out += u'.' + m.captured(1) + m.captured(2);
        last = m.capturedEnd();
    }
    out += QStringView(path).mid(last);
    return out;
}

QHash<QString, QString> Definitions::getSafeUnsafeMapEquivalents() {
    QHash<QString, QString> map;
    map.reserve(kSafePasswordPathCount + kSafeSensitivePathCount);
    const auto& special = specialCasesSafeUnSafe();
    for (const QString& path : safeSensitivePropertyPaths())
        map.insert(path, special.value(path, removeSafe(path)));
    for (const JsonPath& query : safePasswordPropertyPaths())
        map.insert(query.text(), removeSafe(query.text()));
    return map;
}

std::optional<QJsonValue> Definitions::getFieldFromPath(const QString& path, const QJsonObject& connection) {
    QString rest = path;
    const qsizetype root = rest.indexOf(QLatin1String("$."));
    if (root >= 0)
        rest.remove(root, 2);
    QJsonValue current = connection;
    auto listOf = [&](const char* payload, const char* member) -> std::optional<QJsonValue> {
        const QJsonValue holder = connection.value(QLatin1String(payload));
        if (holder.isUndefined() || holder.isNull())
            return std::nullopt;
        const QJsonValue list = holder.toObject().value(QLatin1String(member));
        if (list.isUndefined() || list.isNull())
            return std::nullopt;
        return list;
    };
    const QStringList segments = rest.split(u'.');
    // The two list segments read the root's list wherever they stand in the path.
    if (segments.contains(QLatin1String("PasswordList[*]")))
        return listOf("Credentials", "PasswordList");
    if (segments.contains(QLatin1String("CustomFieldEntities[*]")))
        return listOf("MetaInformation", "CustomFieldEntities");
    for (const QString& segment : segments) {
        if (!current.isObject())
            return std::nullopt;
        const QJsonObject o = current.toObject();
        const auto it = o.constFind(segment);
        if (it == o.constEnd())
            return std::nullopt;
        current = it.value();
    }
    if (current.isNull() || current.isUndefined())
        return std::nullopt;
    return current;
}

namespace {

void setIn(QJsonObject& object, const QStringList& segments, qsizetype at, const QJsonValue& value) {
    const QString& name = segments[at];
    if (at == segments.size() - 1) {
        // Qt drops a member set to undefined; nothing is kept as a present null.
        object.insert(name, value.isUndefined() ? QJsonValue(QJsonValue::Null) : value);
        return;
    }
    QJsonObject child = object.value(name).isObject() ? object.value(name).toObject() : QJsonObject();
    setIn(child, segments, at + 1, value);
    object.insert(name, child);
}

} // namespace

void Definitions::setFieldFromPath(const QString& path, const QJsonValue& value, QJsonObject& connection) {
    QString rest = path;
    const qsizetype root = rest.indexOf(QLatin1String("$."));
    if (root >= 0)
        rest.remove(root, 2);
    setIn(connection, rest.split(u'.'), 0, value);
}

} // namespace strovane
