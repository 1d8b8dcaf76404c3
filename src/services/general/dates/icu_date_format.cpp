#include "services/general/dates/icu_date_format.h"

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QSet>

#include <memory>

namespace strovane::IcuDateFormat {

namespace {

icu::UnicodeString toIcu(const QString& s) {
    return icu::UnicodeString(reinterpret_cast<const UChar*>(s.utf16()), static_cast<int32_t>(s.size()));
}

QString fromIcu(const icu::UnicodeString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
}

icu::Locale localeOf(const QString& name) {
    return icu::Locale(name.toUtf8().constData());
}

} // namespace

std::optional<QString> format(const QDateTime& moment, const QString& pattern, const QString& locale, bool utc) {
    if (!moment.isValid())
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(toIcu(pattern), localeOf(locale), status);
    if (U_FAILURE(status))
        return std::nullopt;
    if (utc)
        formatter.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    else
        formatter.adoptTimeZone(icu::TimeZone::createDefault());
    icu::UnicodeString out;
    formatter.format(static_cast<UDate>(moment.toMSecsSinceEpoch()), out);
    return fromIcu(out);
}

std::optional<QString> patternForSkeleton(const QString& skeleton, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> gen(
        icu::DateTimePatternGenerator::createInstance(localeOf(locale), status));
    if (U_FAILURE(status) || !gen)
        return std::nullopt;
    const icu::UnicodeString pattern = gen->getBestPattern(toIcu(skeleton), status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromIcu(pattern);
}

bool isStandardSkeleton(const QString& text) {
    static const QSet<QString> names = {
        "d",     "E",     "EEEE",   "LLL",       "LLLL",   "M",          "Md",   "MEd",   "MMM", "MMMd",
        "MMMEd", "MMMM",  "MMMMd",  "MMMMEEEEd", "QQQ",    "QQQQ",       "y",    "yM",    "yMd", "yMEd",
        "yMMM",  "yMMMd", "yMMMEd", "yMMMM",     "yMMMMd", "yMMMMEEEEd", "yQQQ", "yQQQQ", "H",   "Hm",
        "Hms",   "j",     "jm",     "jms",       "jmv",    "jmz",        "jz",   "m",     "ms",  "s"};
    return names.contains(text);
}

std::optional<QDateTime> parseUtc(const QString& text, const QString& pattern, const QString& locale) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat parser(toIcu(pattern), localeOf(locale), status);
    if (U_FAILURE(status))
        return std::nullopt;
    parser.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    parser.setLenient(false);
    const icu::UnicodeString input = toIcu(text);
    icu::ParsePosition pos(0);
    const UDate date = parser.parse(input, pos);
    if (pos.getErrorIndex() >= 0 || pos.getIndex() != input.length())
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date), Qt::UTC);
}

} // namespace strovane::IcuDateFormat
