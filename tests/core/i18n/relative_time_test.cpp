#include "core/i18n/relative_time.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(RelativeTimeTest, ProgramPhraseSetsWordPastMoments) {
    RelativeTime::registerProgramPhraseSets();
    for (const char* code : {"fr", "fr_short", "en-US", "cs", "de", "es", "hu", "it", "nl", "pl", "ru", "sv", "tr",
                             "uk", "zh-CHS", "zh", "zh-TW"})
        EXPECT_TRUE(RelativeTime::hasLocale(QString::fromLatin1(code))) << code;

    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-06-01T12:00:00Z"), Qt::ISODate);
    struct Case {
        const char* code;
        qint64 secondsAgo;
        const char* text;
    };
    const Case cases[] = {
        {"en-US", 10, "a moment ago"},
        {"en-US", 3 * 60, "3 minutes ago"},
        {"en-US", 5 * 3600, "5 hours ago"},
        {"en-US", 36 * 3600, "a day ago"},
        {"en-US", 3 * 365 * 86400, "3 years ago"},
        {"de", 3 * 60, "vor 3 Minuten"},
        {"fr", 3 * 60, "il y a 3 minutes"},
        {"fr_short", 3 * 60, "3 min"},
        {"sv", 2 * 86400, "för 2 dagar sedan"},
        {"ru", 21 * 60, "21 минуту назад"},
        {"ru", 3 * 60, "3 минуты назад"},
        {"ru", 12 * 60, "12 минут назад"},
        {"pl", 22 * 60, "22 minuty temu"},
        {"pl", 5 * 60, "5 minut temu"},
        {"uk", 2 * 3600, "2 години тому"},
        {"zh", 3 * 60, "3 分钟前"},
        {"zh-TW", 3 * 60, "3 分鐘前"},
        {"tr", 3 * 86400, "3 gün önce"},
        {"xx", 3 * 60, "3 minutes ago"}, // no phrase set: English
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeTime::format(now.addSecs(-c.secondsAgo), QString::fromLatin1(c.code), now),
                  QString::fromUtf8(c.text))
            << c.code << " " << c.secondsAgo;

    // A later moment reads as now, unless the caller words future moments too.
    EXPECT_EQ(RelativeTime::format(now.addSecs(600), QStringLiteral("en"), now), QStringLiteral("a moment ago"));
    EXPECT_EQ(RelativeTime::format(now.addSecs(600), QStringLiteral("en"), now, true),
              QStringLiteral("10 minutes from now"));
    EXPECT_EQ(RelativeTime::format(now.addSecs(2 * 86400), QStringLiteral("de"), now, true),
              QStringLiteral("in 2 Tagen"));
}

} // namespace
} // namespace strovane
