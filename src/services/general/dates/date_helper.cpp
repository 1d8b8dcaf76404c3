#include "services/general/dates/date_helper.h"

#include "core/i18n/relative_time.h"
#include "core/i18n/translate.h"
#include "services/general/dates/icu_date_format.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace strovane {

namespace {

const QString kDefaultLocale = QStringLiteral("en_US");

std::optional<QDateTime> parseDotNet(const QString& text) {
    QStringList parts = text.split(u'.');
    if (parts.size() >= 2 && parts[1].size() > 6)
        parts[1] = parts[1].left(5);
    return DateHelper::parseIso8601(parts.join(u'.'));
}

} // namespace

std::optional<QDateTime> DateHelper::parseIso8601(const QString& input) {
    // Date, optional time with an optional fraction of any length, optional zone.
    static const QRegularExpression re(QStringLiteral(
        R"(^([+-]?\d{4,6})-?(\d{2})-?(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const QRegularExpressionMatch m = re.match(input);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const int second = m.captured(6).toInt();
    const QString fraction = m.captured(7);
    const int ms = fraction.isEmpty() ? 0 : QString(fraction + QStringLiteral("000")).left(3).toInt();
    const QTime time(hour, minute, second, ms);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone == u'Z' || zone == u'z')
        return QDateTime(date, time, Qt::UTC);
    const QString digits = QString(zone).remove(u':');
    const int sign = digits.startsWith(u'-') ? -1 : 1;
    const int offset = sign * (digits.mid(1, 2).toInt() * 3600 + digits.mid(3, 2).toInt() * 60);
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

std::optional<QDateTime> DateHelper::parseFromDotNet(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> parsed = parseDotNet(*text);
    if (!parsed)
        throw DateFormatError("Invalid date format");
    return parsed;
}

std::optional<QDateTime> DateHelper::tryParseFromDotNet(const std::optional<QString>& text) {
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseDotNet(*text);
}

std::optional<QDateTime> DateHelper::parseConnectionDate(const std::optional<QString>& input) {
    const QString text = input.value_or(QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression zone(QStringLiteral(R"((Z|z|[+-]\d{2}:?\d{2})$)"));
    const QString iso = zone.match(text).hasMatch() ? text : text + u'Z';
    if (const std::optional<QDateTime> parsed = parseIso8601(iso))
        return parsed;
    static const char* const fallbacks[] = {"MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy hh:mm:ss a", "MM/dd/yyyy HH:mm",
                                            "MM/dd/yyyy"};
    for (const char* pattern : fallbacks) {
        if (const auto parsed = IcuDateFormat::parseUtc(text, QString::fromLatin1(pattern), kDefaultLocale))
            return parsed;
    }
    return std::nullopt;
}

std::optional<QString> DateHelper::format(const QString& pattern, const std::optional<QDateTime>& date) {
    if (!date)
        return std::nullopt;
    return IcuDateFormat::format(*date, pattern, kDefaultLocale, date->timeSpec() == Qt::UTC);
}

QString DateHelper::formatDateTimeLong(const QDateTime& date, const QString& languageCode) {
    const QString locale = languageCode.isEmpty() ? kDefaultLocale : languageCode;
    const bool utc = date.timeSpec() == Qt::UTC;
    const QString day = IcuDateFormat::patternForSkeleton(QStringLiteral("yMMMd"), locale).value_or("yyyy-MM-dd");
    const QString time = IcuDateFormat::patternForSkeleton(QStringLiteral("jm"), locale).value_or("HH:mm");
    return IcuDateFormat::format(date, day, locale, utc).value_or(QString()) + u' ' +
           IcuDateFormat::format(date, time, locale, utc).value_or(QString());
}

QString DateHelper::timeAgo(const QString& dateText, const QString& languageCode, const Clock& clock) {
    // Callers pass an empty text for a missing date: nothing to show, not a failure.
    if (dateText.trimmed().isEmpty())
        return QString();
    const std::optional<QDateTime> date = parseIso8601(dateText);
    if (!date)
        throw DateFormatError("Invalid date format");
    const QDateTime now = clock.now();
    const std::optional<Amount> amount = timeAgoAmount(date->secsTo(now));
    if (!amount)
        return RelativeTime::format(*date, languageCode, now);
    const QString text = QString::number(amount->n) + u' ' + Translate(amount->unitKey).toLower();
    return Translate(QStringLiteral("lblAgoSuffixFormat"), text);
}

std::optional<DateHelper::Amount> DateHelper::timeAgoAmount(qint64 seconds) {
    if (seconds < 86400)
        return std::nullopt;
    if (seconds < 30LL * 86400) {
        const qint64 n = (seconds + 86399) / 86400;
        return Amount{n, n < 2 ? QStringLiteral("lblDay") : QStringLiteral("lblDays")};
    }
    const qint64 n = seconds / 86400 / 30;
    return Amount{n, n > 1 ? QStringLiteral("lblMonths") : QStringLiteral("lblMonth")};
}

std::optional<QString> DateHelper::expirationStatus(const std::optional<QDateTime>& expiry, const QString& languageCode,
                                                    const Clock& clock) {
    if (!expiry)
        return std::nullopt;
    const QDateTime now = clock.now();
    const qint64 ms = now.msecsTo(*expiry);
    if (ms < 0)
        return RelativeTime::format(*expiry, languageCode, now);
    const qint64 m = ms / 60000;
    const qint64 h = m / 60;
    const qint64 n = h / 24;
    qint64 amount;
    QString one, many;
    if (m < 60) {
        amount = m;
        one = QStringLiteral("lblMinute"), many = QStringLiteral("lblMinutes");
    } else if (h < 24) {
        amount = h + (m % 60 >= 30 ? 1 : 0);
        one = QStringLiteral("lblHour"), many = QStringLiteral("lblHours");
    } else if (n < 30) {
        amount = n + (h % 24 >= 12 ? 1 : 0);
        one = QStringLiteral("lblDay"), many = QStringLiteral("lblDays");
    } else if (n < 365) {
        amount = n / 30 + (n % 30 >= 15 ? 1 : 0);
        one = QStringLiteral("lblMonth"), many = QStringLiteral("lblMonths");
    } else {
        amount = n / 365 + (n % 365 >= 183 ? 1 : 0);
        one = QStringLiteral("lblYear"), many = QStringLiteral("lblYears");
    }
    return Translate(QStringLiteral("lblIn")) + u' ' + QString::number(amount) + u' ' +
           Translate(amount == 1 ? one : many);
}

QString DateHelper::buildRecoveryKeyExpiryFromNow(const Clock& clock) {
    const QDateTime expiry = clock.now().toLocalTime().addSecs(2592000);
    return expiry.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace strovane
