#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class QDateTime;

namespace strovane::cm {

// A point in time with microsecond precision, marked UTC or local. A local value is kept as its
// wall-clock reading (not converted to an instant), so reading and writing it is independent of
// the machine's time zone; toQDateTime() interprets it in the local zone when a screen needs it.
class DateTime {
public:
    DateTime() = default;
    // Microseconds since 1970-01-01T00:00:00 of the (UTC or local wall-clock) calendar.
    DateTime(qint64 microsecondsSinceEpoch, bool utc) : m_us(microsecondsSinceEpoch), m_utc(utc) {}

    static DateTime fromParts(int year, int month, int day, int hour, int minute, int second, int microsecond,
                              bool utc);

    // Parses ISO 8601 text by the connection model's grammar. Throws ReadError (Format):
    // "Invalid date format" for text that does not match, "Time out of range" past the limits.
    static DateTime parse(QStringView text);
    static std::optional<DateTime> tryParse(QStringView text);

    // "2024-01-02T03:04:05.000" + three more digits when the microseconds are not zero + "Z" for UTC.
    QString toIsoString() const;
    void appendIso(QByteArray& out) const;

    qint64 microsecondsSinceEpoch() const { return m_us; }
    bool isUtc() const { return m_utc; }

    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int microsecond() const; // 0..999999 within the second

    QDateTime toQDateTime() const; // millisecond precision

    friend bool operator==(const DateTime&, const DateTime&) = default;

private:
    qint64 m_us = 0;
    bool m_utc = false;
};

} // namespace strovane::cm
