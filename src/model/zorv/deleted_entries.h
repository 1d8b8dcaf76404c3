#pragma once

// The server's log of deleted entries: one row, and the columns the report sorts by.

#include "model/connection/date_time.h"
#include "model/connection/generated/enums/connection_type.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace strovane::zorv {

struct DeletedEntriesLogItem {
    std::optional<QString> action;
    std::optional<QString> connectionId;
    std::optional<QString> connectionSubType;
    // A code this program does not know reads as none instead of failing the row.
    std::optional<cm::ConnectionType> connectionType;
    std::optional<cm::DateTime> creationDate;
    std::optional<QString> groupName;
    // The history id of the deleted version.
    std::optional<qint64> id;
    std::optional<cm::DateTime> modifiedDate;
    std::optional<QString> modifiedLoggedUserName;
    std::optional<QString> modifiedUsername;
    std::optional<QString> name;
    std::optional<QString> vaultId;

    // Throws cm::ReadError for a value of the wrong JSON type or a date that does not parse.
    static DeletedEntriesLogItem fromJson(const QJsonObject& json);
    // The 12 keys in order, nulls included.
    QByteArray toJson() const;
};

// The sortable columns, in the report's column order; sent by name.
enum class DeletedEntriesListFields { name, connectionType, groupName, creationDate, modifiedDate, modifiedUsername };
QString fieldName(DeletedEntriesListFields field);
// "DeletedEntriesListFields.<name>".
QString toString(DeletedEntriesListFields field);

} // namespace strovane::zorv
