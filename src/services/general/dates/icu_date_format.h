#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace strovane {

// LDML date patterns and CLDR skeletons through ICU (Qt's own formats are neither).
namespace IcuDateFormat {

// `moment` written with the LDML `pattern` in `locale` ("en_US"), in UTC when `utc`, else in the
// system's time zone. Absent when ICU rejects the pattern.
std::optional<QString> format(const QDateTime& moment, const QString& pattern, const QString& locale, bool utc);

// The locale's pattern for a CLDR skeleton ("yMMMd", "jm"); absent when ICU has none.
std::optional<QString> patternForSkeleton(const QString& skeleton, const QString& locale);

// Whether `text` is one of the standard skeleton names that date formatters accept in place of a
// pattern ("yMMMd", "Hm", "jms", ...).
bool isStandardSkeleton(const QString& text);

// Reads `text` with the LDML `pattern` in `locale`, strictly (the whole text, no lenient fixes);
// times without a zone read as UTC.
std::optional<QDateTime> parseUtc(const QString& text, const QString& pattern, const QString& locale);

} // namespace IcuDateFormat
} // namespace strovane
