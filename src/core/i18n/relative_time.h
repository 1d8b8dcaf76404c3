#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace strovane {

// The words of one language for a moment relative to now ("3 minutes ago", "in 2 days").
struct RelativeTimePhrases {
    using Amount = std::function<QString(int)>;
    QString prefixAgo;
    QString suffixAgo;
    QString prefixFromNow;
    QString suffixFromNow;
    Amount lessThanOneMinute;
    Amount aboutAMinute;
    Amount minutes;
    Amount aboutAnHour;
    Amount hours;
    Amount aDay;
    Amount days;
    Amount aboutAMonth;
    Amount months;
    Amount aboutAYear;
    Amount years;
    QString wordSeparator = QStringLiteral(" ");
};

// Words a moment relative to now in a registered language. English ("en") is always there; a code
// nobody registered reads as English. Safe from any thread.
class RelativeTime {
public:
    RelativeTime() = delete;

    static void setLocaleMessages(const QString& code, RelativeTimePhrases phrases);
    static bool hasLocale(const QString& code);

    // A moment after `now` counts as now unless `allowFromNow`.
    static QString format(const QDateTime& moment, const QString& code = QStringLiteral("en"),
                          const QDateTime& now = QDateTime::currentDateTimeUtc(), bool allowFromNow = false);

    // The phrase sets the program registers at start: "fr", "fr_short", "en-US", "cs", "de", "es",
    // "hu", "it", "nl", "pl", "ru", "sv", "tr", "uk", "zh-CHS", "zh" and "zh-TW".
    static void registerProgramPhraseSets();
};

} // namespace strovane
