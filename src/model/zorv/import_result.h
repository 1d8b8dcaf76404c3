#pragma once

// The bulk import of entries into a server vault: the request body and the server's result. The result readers are
// lenient with lists (a value that is not a list gives an empty one, elements that are not objects are skipped) and
// strict with single values (a wrong JSON type throws cm::ReadError).

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace strovane::zorv {

struct ZorvImportEntry {
    QString id;
    QString name;
    // The JSON text of the entry's cleaned connection.
    QString data;
};

struct ZorvImportTqzParameters {
    QString importRepositoryId;
    QList<ZorvImportEntry> entries;
    // {importRepositoryId, globalParameters {duplicationAction: "Add"}, contentFormat "TqzJson", entries}.
    QByteArray toJson() const;
};

struct ZorvImportForbiddenMatch {
    QString matchedValue;
    // The server's verification mode 1.
    bool isExactMatch = false;
    static ZorvImportForbiddenMatch fromJson(const QJsonObject& json);
};

struct ZorvImportForbiddenWarning {
    std::optional<QString> connectionId;
    QString name;
    QList<ZorvImportForbiddenMatch> forbiddenMatches;
    static ZorvImportForbiddenWarning fromJson(const QJsonObject& json);
};

struct ZorvImportError {
    std::optional<QString> connectionId;
    // Taken from a nested `result` object when the error carries none of its own.
    std::optional<QString> errorMessage;
    static ZorvImportError fromJson(const QJsonObject& json);
};

struct ZorvImportResult {
    QList<ZorvImportError> errors;
    // Only warnings with at least one forbidden match.
    QList<ZorvImportForbiddenWarning> warnings;
    // Entry id to the group path the server added it under.
    QHash<QString, QString> addedGroups;
    std::optional<qint64> addCount;
    std::optional<qint64> ignoreCount;
    std::optional<qint64> overwriteCount;
    std::optional<qint64> skipCount;

    static ZorvImportResult fromJson(const QJsonObject& json);
    // None, with a log line, for a body that is not a JSON object or a reply the server did not accept.
    static std::optional<ZorvImportResult> fromResponseBody(const QString& body);
};

} // namespace strovane::zorv
