#include "model/connection/date_time.h"

#include "model/connection/read_error.h"

#include <QDateTime>

#include <cstdio>

namespace strovane::cm {

namespace {

constexpr qint64 kUsPerSecond = 1'000'000;
constexpr qint64 kUsPerDay = 86'400 * kUsPerSecond;
// The representable range: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxUs = 100'000'000LL * kUsPerDay;

qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 y;
    int m;
    int d;
};

Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return {y + (m <= 2), m, d};
}

// Builds the value with months and smaller units carrying over, as the parser's grammar allows
// (month 13, hour 24, second 60...). Returns false when the result leaves the representable range.
bool compose(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second, qint64 us,
             qint64 offsetMinutes, qint64& out) {
    // Month carry first (month 0 is December of the year before).
    year += floorDiv(month - 1, 12);
    month = month - 1 - floorDiv(month - 1, 12) * 12 + 1;
    if (year > 1'000'000 || year < -1'000'000)
        return false;
    const qint64 days = daysFromCivil(year, month, 1) + (day - 1);
    // Guard the multiplication below; the exact limit is checked on the total.
    if (days > 100'000'001 || days < -100'000'001)
        return false;
    const qint64 total = days * kUsPerDay + ((hour * 60 + minute - offsetMinutes) * 60 + second) * kUsPerSecond + us;
    if (total > kMaxUs || total < -kMaxUs)
        return false;
    out = total;
    return true;
}

class Scanner {
public:
    explicit Scanner(QStringView s) : m_s(s) {}
    bool atEnd() const { return m_pos >= m_s.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_s[m_pos]; }
    bool take(QChar c) {
        if (!atEnd() && m_s[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool isDigitAt(qsizetype i) const { return i < m_s.size() && m_s[i] >= u'0' && m_s[i] <= u'9'; }
    // Reads exactly n digits.
    bool digits(int n, qint64& v) {
        for (int i = 0; i < n; ++i)
            if (!isDigitAt(m_pos + i))
                return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (m_s[m_pos + i].unicode() - u'0');
        m_pos += n;
        return true;
    }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype p) { m_pos = p; }

private:
    QStringView m_s;
    qsizetype m_pos = 0;
};

struct Parsed {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, us = 0, offset = 0;
    bool utc = false;
};

// Matches everything after the year; the year length is chosen by the caller (the grammar lets a
// 4- to 6-digit year be followed directly by the month, so several splits are tried).
bool matchAfterYear(Scanner sc, Parsed& p) {
    sc.take(u'-');
    if (!sc.digits(2, p.month))
        return false;
    sc.take(u'-');
    if (!sc.digits(2, p.day))
        return false;
    if (sc.atEnd())
        return true;
    if (!sc.take(u'T') && !sc.take(u' '))
        return false;
    if (!sc.digits(2, p.hour))
        return false;
    // minute, second and fraction, each optional and each needing the one before
    {
        const qsizetype save = sc.pos();
        sc.take(u':');
        if (sc.digits(2, p.minute)) {
            const qsizetype save2 = sc.pos();
            sc.take(u':');
            if (sc.digits(2, p.second)) {
                if (sc.peek() == u'.' || sc.peek() == u',') {
                    const qsizetype save3 = sc.pos();
                    sc.take(sc.peek());
                    int n = 0;
                    qint64 frac = 0;
                    while (sc.isDigitAt(sc.pos())) {
                        if (n < 6)
                            frac = frac * 10 + (sc.peek().unicode() - u'0');
                        ++n;
                        sc.setPos(sc.pos() + 1);
                    }
                    if (n == 0) {
                        sc.setPos(save3);
                    } else {
                        for (int i = n; i < 6; ++i)
                            frac *= 10;
                        p.us = frac;
                    }
                }
            } else {
                sc.setPos(save2);
            }
        } else {
            sc.setPos(save);
        }
    }
    if (sc.atEnd())
        return true;
    // zone
    sc.take(u' ');
    if (sc.take(u'Z') || sc.take(u'z')) {
        p.utc = true;
        return sc.atEnd();
    }
    const QChar sign = sc.peek();
    if (sign != u'+' && sign != u'-')
        return false;
    sc.take(sign);
    qint64 oh = 0, om = 0;
    if (!sc.digits(2, oh))
        return false;
    if (!sc.atEnd()) {
        sc.take(u':');
        if (!sc.digits(2, om))
            return false;
    }
    if (!sc.atEnd())
        return false;
    p.utc = true;
    p.offset = (sign == u'-' ? -1 : 1) * (oh * 60 + om);
    return true;
}

bool matchAll(QStringView text, Parsed& p, bool& rangeOk, qint64& us) {
    Scanner sc(text);
    qint64 sign = 1;
    if (sc.take(u'+')) {
    } else if (sc.take(u'-')) {
        sign = -1;
    }
    const qsizetype start = sc.pos();
    for (int len = 6; len >= 4; --len) {
        Scanner y = sc;
        qint64 year = 0;
        if (!y.digits(len, year))
            continue;
        Parsed candidate;
        y.setPos(start + len);
        if (!matchAfterYear(y, candidate))
            continue;
        candidate.year = sign * year;
        p = candidate;
        rangeOk = compose(p.year, p.month, p.day, p.hour, p.minute, p.second, p.us, p.offset, us);
        return true;
    }
    return false;
}

} // namespace

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second, int microsecond,
                             bool utc) {
    qint64 us = 0;
    compose(year, month, day, hour, minute, second, microsecond, 0, us);
    return DateTime(us, utc);
}

DateTime DateTime::parse(QStringView text) {
    Parsed p;
    bool rangeOk = false;
    qint64 us = 0;
    if (!matchAll(text, p, rangeOk, us))
        throw ReadError(ReadError::Kind::Format, QStringLiteral("Invalid date format: %1").arg(text));
    if (!rangeOk)
        throw ReadError(ReadError::Kind::Format, QStringLiteral("Time out of range: %1").arg(text));
    return DateTime(us, p.utc);
}

std::optional<DateTime> DateTime::tryParse(QStringView text) {
    try {
        return parse(text);
    } catch (const ReadError&) {
        return std::nullopt;
    }
}

static Civil civilOf(qint64 us) {
    return civilFromDays(floorDiv(us, kUsPerDay));
}

static qint64 usOfDay(qint64 us) {
    return us - floorDiv(us, kUsPerDay) * kUsPerDay;
}

int DateTime::year() const {
    return int(civilOf(m_us).y);
}
int DateTime::month() const {
    return civilOf(m_us).m;
}
int DateTime::day() const {
    return civilOf(m_us).d;
}
int DateTime::hour() const {
    return int(usOfDay(m_us) / (3600 * kUsPerSecond));
}
int DateTime::minute() const {
    return int(usOfDay(m_us) / (60 * kUsPerSecond) % 60);
}
int DateTime::second() const {
    return int(usOfDay(m_us) / kUsPerSecond % 60);
}
int DateTime::microsecond() const {
    return int(usOfDay(m_us) % kUsPerSecond);
}

void DateTime::appendIso(QByteArray& out) const {
    const Civil c = civilOf(m_us);
    const qint64 tod = usOfDay(m_us);
    char buf[48];
    int n = 0;
    if (c.y >= -9999 && c.y <= 9999)
        n = std::snprintf(buf, sizeof buf, c.y < 0 ? "-%04lld" : "%04lld",
                          static_cast<long long>(c.y < 0 ? -c.y : c.y));
    else
        n = std::snprintf(buf, sizeof buf, "%c%06lld", c.y < 0 ? '-' : '+',
                          static_cast<long long>(c.y < 0 ? -c.y : c.y));
    const qint64 secs = tod / kUsPerSecond;
    const qint64 frac = tod % kUsPerSecond;
    n += std::snprintf(buf + n, sizeof buf - n, "-%02d-%02dT%02d:%02d:%02d.%03d", c.m, c.d, int(secs / 3600),
                       int(secs / 60 % 60), int(secs % 60), int(frac / 1000));
    if (frac % 1000 != 0)
        n += std::snprintf(buf + n, sizeof buf - n, "%03d", int(frac % 1000));
    if (m_utc)
        buf[n++] = 'Z';
    out.append(buf, n);
}

QString DateTime::toIsoString() const {
    QByteArray b;
    appendIso(b);
    return QString::fromLatin1(b);
}

QDateTime DateTime::toQDateTime() const {
    const qint64 ms = floorDiv(m_us, 1000);
    if (m_utc)
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    // Interpret the wall-clock reading in the local zone.
    const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    return QDateTime(asUtc.date(), asUtc.time(), Qt::LocalTime);
}

} // namespace strovane::cm
