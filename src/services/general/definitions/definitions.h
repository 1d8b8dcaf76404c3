#pragma once

#include "services/general/definitions/json_path.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace strovane {

// The JSON paths of the connection model that hold protected values, the rule from a protected
// member to its plain one, and reading and writing one value of a connection object by path.
class Definitions {
public:
    Definitions() = delete;

    // The password-like secrets as queries (texts with "$."), in table order.
    static const QList<JsonPath>& safePasswordPropertyPaths();
    // The other sensitive values (texts without "$."), in table order.
    static const QStringList& safeSensitivePropertyPaths();
    static const QHash<QString, QString>& specialCasesSafeUnSafe();

    static QString removeSafe(const QString& path);
    // A new map of every protected path to its plain path (424 rows).
    static QHash<QString, QString> getSafeUnsafeMapEquivalents();

    static std::optional<QJsonValue> getFieldFromPath(const QString& path, const QJsonObject& connection);
    static void setFieldFromPath(const QString& path, const QJsonValue& value, QJsonObject& connection);
};

} // namespace strovane
