#pragma once

#include "core/time/clock.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace strovane {

// A date text that is not a date in the expected format.
class DateFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reading the servers' date texts, formatting dates, and the relative texts shown beside dates.
class DateHelper {
public:
    DateHelper() = delete;

    // .NET texts with seven-digit fractions; throws DateFormatError on a malformed text.
    static std::optional<QDateTime> parseFromDotNet(const std::optional<QString>& text);
    // As parseFromDotNet, absent on a malformed text.
    static std::optional<QDateTime> tryParseFromDotNet(const std::optional<QString>& text);
    // Connection dates: ISO 8601 (UTC without a zone), then four United States patterns.
    static std::optional<QDateTime> parseConnectionDate(const std::optional<QString>& text);
    // An LDML pattern in the default locale ("en_US").
    static std::optional<QString> format(const QString& pattern, const std::optional<QDateTime>& date);
    // The locale's "yMMMd" then its "jm" (default locale when the language code is empty).
    static QString formatDateTimeLong(const QDateTime& date, const QString& languageCode = QString());
    // "… ago" for a date text; empty for an empty text; throws DateFormatError on a malformed one.
    static QString timeAgo(const QString& dateText, const QString& languageCode = QStringLiteral("en"),
                           const Clock& clock = Clock::system());
    // "In 3 days" for an expiry; the relative past text once expired.
    static std::optional<QString> expirationStatus(const std::optional<QDateTime>& expiry,
                                                   const QString& languageCode = QStringLiteral("en"),
                                                   const Clock& clock = Clock::system());
    // Today's local date plus 30 days, "yyyy-MM-dd".
    static QString buildRecoveryKeyExpiryFromNow(const Clock& clock = Clock::system());

    // The amount and unit key of an elapsed time of a day or more; absent below a day, where the
    // relative-time formatter speaks.
    struct Amount {
        qint64 n;
        QString unitKey;
        friend bool operator==(const Amount&, const Amount&) = default;
    };
    static std::optional<Amount> timeAgoAmount(qint64 secondsAgo);

    // ISO 8601 date-time; a text without a zone is local time. Absent when malformed.
    static std::optional<QDateTime> parseIso8601(const QString& text);
};

} // namespace strovane
