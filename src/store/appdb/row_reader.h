#pragma once

#include "store/appdb/sqlite_connection.h"

#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace strovane::appdb {

// Typed reads of one key of a row map. A value of the wrong kind fails the read (AppDatabaseException); a number
// of any kind serves an integer (truncated) or real field.
class RowReader {
public:
    explicit RowReader(const QVariantMap& row, const char* model) : row_(row), model_(model) {}

    std::optional<QString> text(const char* key) const;
    std::optional<qint64> integer(const char* key) const;
    std::optional<double> real(const char* key) const;
    std::optional<QByteArray> bytes(const char* key) const;
    bool has(const char* key) const;

    // Text holding a number becomes that number; other text becomes 0.
    static QVariant textToInteger(const QVariant& value);

private:
    [[noreturn]] void wrongKind(const char* key, const QVariant& value) const;

    const QVariantMap& row_;
    const char* model_;
};

template <typename T> QVariant toVariant(const std::optional<T>& value) {
    return value ? QVariant::fromValue(*value) : QVariant();
}

// ISO-8601 text of a local time with six fraction digits ("2024-05-01T10:20:30.123000").
QString isoLocalNow();

} // namespace strovane::appdb
