#include "core/i18n/relative_time.h"
#include "services/general/dates/date_helper.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);

} // namespace

TEST(DateHelperTest, DotNetTexts) {
    const auto seven = DateHelper::parseFromDotNet(QStringLiteral("2024-03-05T10:20:30.1234567"));
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 123), Qt::LocalTime));
    // The "Z" goes with the cut fraction, so the text reads as local time.
    EXPECT_EQ(DateHelper::parseFromDotNet(QStringLiteral("2024-03-05T10:20:30.1234567Z"))->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*DateHelper::parseFromDotNet(QStringLiteral("2024-03-05T10:20:30.123456")),
              QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30, 123), Qt::LocalTime));
    EXPECT_EQ(DateHelper::parseFromDotNet(QStringLiteral("2024-03-05T10:20:30.12345Z"))->timeSpec(), Qt::UTC);
    EXPECT_FALSE(DateHelper::parseFromDotNet(QString()));
    EXPECT_FALSE(DateHelper::parseFromDotNet(std::nullopt));
    EXPECT_THROW(DateHelper::parseFromDotNet(QStringLiteral("yesterday")), DateFormatError);
    EXPECT_FALSE(DateHelper::tryParseFromDotNet(QStringLiteral("yesterday")));
    EXPECT_FALSE(DateHelper::tryParseFromDotNet(QStringLiteral("2024-13-45T99:00:00")));
}

TEST(DateHelperTest, ConnectionDates) {
    struct Case {
        QString text;
        std::optional<QDateTime> expected;
    };
    const Case cases[] = {
        {"2024-03-05T10:20:30", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC)},
        {"2024-03-05T10:20:30+02:00", QDateTime(QDate(2024, 3, 5), QTime(8, 20, 30), Qt::UTC)},
        {"03/05/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC)},
        {"03/05/2024 14:07:09", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)},
        {"03/05/2024 02:07:09 PM", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC)},
        {"03/05/2024 14:07", QDateTime(QDate(2024, 3, 5), QTime(14, 7), Qt::UTC)},
        {"  ", std::nullopt},
        {"", std::nullopt},
        {"13/45/2024", std::nullopt},
        {"not a date", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto parsed = DateHelper::parseConnectionDate(c.text);
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text.toStdString();
        if (parsed) {
            EXPECT_EQ(parsed->toUTC(), *c.expected) << c.text.toStdString();
        }
    }
    EXPECT_EQ(DateHelper::parseConnectionDate(QStringLiteral("2024-03-05T10:20:30+02:00"))->offsetFromUtc(), 7200);
}

TEST(DateHelperTest, Formats) {
    const QDateTime d(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
    EXPECT_EQ(DateHelper::format("yyyy-MM-dd HH:mm", d), "2024-03-05 14:07");
    EXPECT_EQ(DateHelper::format("yyyy-MM-dd hh:mm:ss", d), "2024-03-05 02:07:09");
    EXPECT_FALSE(DateHelper::format("yyyy", std::nullopt));
    EXPECT_EQ(DateHelper::formatDateTimeLong(d, "en_US"), QStringLiteral("Mar 5, 2024 2:07\u202fPM"));
    EXPECT_EQ(DateHelper::formatDateTimeLong(d, "de"), QStringLiteral("5. M\u00e4rz 2024 14:07"));
    const test::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0), Qt::LocalTime).toUTC());
    EXPECT_EQ(DateHelper::buildRecoveryKeyExpiryFromNow(clock), "2024-04-04");
}

TEST(DateHelperTest, TimeAgo) {
    const test::FakeClock clock(kNow);
    const std::pair<qint64, DateHelper::Amount> cases[] = {
        {25 * 3600, {2, "lblDays"}},
        {24 * 3600, {1, "lblDay"}},
        {59 * 86400, {1, "lblMonth"}},
        {60 * 86400, {2, "lblMonths"}},
    };
    for (const auto& [secondsAgo, amount] : cases)
        EXPECT_EQ(DateHelper::timeAgoAmount(secondsAgo), amount) << secondsAgo;
    EXPECT_EQ(DateHelper::timeAgo(kNow.addSecs(-25 * 3600).toString(Qt::ISODate), "en", clock), "lblAgoSuffixFormat");
    EXPECT_EQ(DateHelper::timeAgo(kNow.addSecs(-300).toString(Qt::ISODate), "en", clock),
              RelativeTime::format(kNow.addSecs(-300), "en", kNow));
    EXPECT_EQ(DateHelper::timeAgo(QString(), "en", clock), QString());
    EXPECT_THROW(DateHelper::timeAgo(QStringLiteral("soon"), "en", clock), DateFormatError);
}

TEST(DateHelperTest, ExpirationStatus) {
    const test::FakeClock clock(kNow);
    struct Case {
        qint64 secondsAhead;
        QString text;
    };
    const Case cases[] = {
        {90 * 60, "lblIn 2 lblHours"},  {89 * 60, "lblIn 1 lblHour"},        {60, "lblIn 1 lblMinute"},
        {0, "lblIn 0 lblMinutes"},      {364 * 86400, "lblIn 12 lblMonths"}, {548 * 86400, "lblIn 2 lblYears"},
        {36 * 3600, "lblIn 2 lblDays"}, {35 * 3600, "lblIn 1 lblDay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DateHelper::expirationStatus(kNow.addSecs(c.secondsAhead), "en", clock), c.text) << c.secondsAhead;
    EXPECT_EQ(DateHelper::expirationStatus(kNow.addSecs(-3600), "en", clock),
              RelativeTime::format(kNow.addSecs(-3600), "en", kNow));
    EXPECT_FALSE(DateHelper::expirationStatus(std::nullopt, "en", clock));
}
