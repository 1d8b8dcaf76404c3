#include "model/business/camel_json.h"

#include "model/connection/json_type_name.h"

#include <QJsonDocument>
#include <QStringEncoder>

#include <charconv>
#include <cmath>
#include <cstring>

namespace strovane::biz {

namespace {

bool isNumberStart(char c) {
    return c == '-' || (c >= '0' && c <= '9');
}

double toDouble(cm::JsonSpan s) {
    double d = 0;
    std::from_chars(s.begin, s.end, d);
    return d;
}

// A JSON number cut toward zero; nullopt when it lies outside 64 bits.
std::optional<qint64> truncated(cm::JsonSpan s) {
    if (s.view().find_first_of(".eE") == std::string_view::npos) {
        qint64 v = 0;
        const auto res = std::from_chars(s.begin, s.end, v);
        if (res.ec == std::errc() && res.ptr == s.end)
            return v;
        return std::nullopt;
    }
    const double d = std::trunc(toDouble(s));
    // Outside the 64-bit range the cast would be undefined.
    if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
        return std::nullopt;
    return static_cast<qint64>(d);
}

[[noreturn]] void outOfRange(const char* key) {
    throw ReadError(ReadError::Kind::Type, QStringLiteral("number out of the 64-bit integer range"),
                    QString::fromLatin1(key));
}

QString valueText(cm::JsonSpan s) {
    if (s.first() == '"')
        return cm::JsonReader::decodeString(s);
    return QString::fromUtf8(cm::JsonReader::compact(s));
}

} // namespace

void throwTypeError(cm::JsonSpan s, const char* expected, const char* key) {
    throw ReadError(ReadError::Kind::Type,
                    QStringLiteral("type '%1' is not a subtype of type '%2?'")
                        .arg(QLatin1String(cm::jsonTypeName(s)), QLatin1String(expected)),
                    QString::fromLatin1(key));
}

void throwTooDeep() {
    throw ReadError(ReadError::Kind::Type, QStringLiteral("Records nested too deeply"));
}

bool takeNull(cm::JsonReader& r) {
    if (r.peek() != 'n')
        return false;
    r.skipValue();
    return true;
}

void expectStart(cm::JsonReader& r, char c, const char* expected, const char* key) {
    if (r.peek() == c)
        return;
    const cm::JsonSpan s = r.skipValue();
    throwTypeError(s, expected, key);
}

std::optional<QString> readText(cm::JsonReader& r, const char* key) {
    const cm::JsonSpan s = r.skipValue();
    if (s.first() == '"')
        return cm::JsonReader::decodeString(s);
    if (s.isNull())
        return std::nullopt;
    throwTypeError(s, "String", key);
}

std::optional<bool> readBool(cm::JsonReader& r, const char* key) {
    const cm::JsonSpan s = r.skipValue();
    if (s.first() == 't')
        return true;
    if (s.first() == 'f')
        return false;
    if (s.isNull())
        return std::nullopt;
    throwTypeError(s, "bool", key);
}

std::optional<qint64> readInt(cm::JsonReader& r, const char* key) {
    const cm::JsonSpan s = r.skipValue();
    if (isNumberStart(s.first())) {
        if (auto v = truncated(s))
            return v;
        outOfRange(key);
    }
    if (s.isNull())
        return std::nullopt;
    throwTypeError(s, "num", key);
}

std::optional<double> readReal(cm::JsonReader& r, const char* key) {
    const cm::JsonSpan s = r.skipValue();
    if (isNumberStart(s.first()))
        return toDouble(s);
    if (s.isNull())
        return std::nullopt;
    throwTypeError(s, "num", key);
}

std::optional<DateTime> readDateTime(cm::JsonReader& r, const char* key) {
    const cm::JsonSpan s = r.skipValue();
    if (s.isNull())
        return std::nullopt;
    if (s.first() != '"')
        throwTypeError(s, "String", key);
    try {
        return DateTime::parse(cm::JsonReader::decodeString(s));
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(key));
    }
}

std::optional<RawJson> readAny(cm::JsonReader& r, const char*) {
    const cm::JsonSpan s = r.skipValue();
    if (s.isNull())
        return std::nullopt;
    return RawJson{cm::JsonReader::compact(s)};
}

template <bool Nullable> static auto readTexts(cm::JsonReader& r, const char* key) {
    using Elem = std::conditional_t<Nullable, std::optional<QString>, QString>;
    std::optional<QList<Elem>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '[', "List<dynamic>", key);
    out.emplace();
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            const cm::JsonSpan e = r.skipValue();
            if (e.first() == '"')
                out->append(cm::JsonReader::decodeString(e));
            else if (Nullable && e.isNull())
                out->append(Elem());
            else
                throwTypeError(e, "String", key);
        } while (r.tryConsume(','));
        r.expect(']');
    }
    return out;
}

std::optional<QList<QString>> readTextList(cm::JsonReader& r, const char* key) {
    return readTexts<false>(r, key);
}

std::optional<cm::TextList> readNullableTextList(cm::JsonReader& r, const char* key) {
    return readTexts<true>(r, key);
}

std::optional<qint64> readEnumCodeValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta) {
    const cm::JsonSpan s = r.skipValue();
    if (s.isNull())
        return std::nullopt;
    if (isNumberStart(s.first())) {
        const std::optional<qint64> code = truncated(s);
        if (code && toDouble(s) == double(*code) && meta.indexOfCode(*code) >= 0)
            return code;
    }
    throw ReadError(ReadError::Kind::Argument, meta.unsupportedMessage(valueText(s)), QString::fromLatin1(key));
}

std::optional<qint64> readEnumPositionValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta) {
    const cm::JsonSpan s = r.skipValue();
    if (s.isNull())
        return std::nullopt;
    if (!isNumberStart(s.first()))
        throwTypeError(s, "int", key);
    const std::optional<qint64> i = truncated(s);
    if (i && toDouble(s) == double(*i) && *i >= 0 && *i < meta.count)
        return i;
    throw ReadError(
        ReadError::Kind::Argument,
        QStringLiteral("Invalid value: Not in inclusive range 0..%1: %2").arg(meta.count - 1).arg(valueText(s)),
        QString::fromLatin1(key));
}

void beginDocument(cm::JsonReader& r) {
    if (r.peek() != '{')
        throw ReadError(ReadError::Kind::Type,
                        QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'")
                            .arg(r.atEnd() ? QStringLiteral("nothing") : QStringLiteral("value")));
}

void endDocument(cm::JsonReader& r) {
    if (!r.atEnd())
        r.fail("text after the object");
}

QByteArray compactText(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject parseObject(const QByteArray& text) {
    return QJsonDocument::fromJson(text).object();
}

void writeValue(JsonWriter& w, const DateTime& v) {
    QByteArray b;
    b.reserve(32);
    b.append('"');
    v.appendIso(b);
    b.append('"');
    w.rawValue(b);
}

void writeValue(JsonWriter& w, const QList<QString>& v) {
    w.beginArray();
    for (const QString& s : v)
        w.value(s);
    w.endArray();
}

void writeValue(JsonWriter& w, const cm::TextList& v) {
    w.beginArray();
    for (const auto& s : v) {
        if (s)
            w.value(*s);
        else
            w.value(nullptr);
    }
    w.endArray();
}

} // namespace strovane::biz

#include <QDateTime>
#include <QTimeZone>

#include <limits>

namespace strovane::biz {

DateTime fromQDateTime(const QDateTime& d) {
    if (d.timeSpec() == Qt::UTC)
        return DateTime(d.toMSecsSinceEpoch() * 1000, true);
    if (d.timeSpec() == Qt::LocalTime) {
        // The wall-clock reading is what a local date-time keeps; reading it needs no zone lookup.
        const QDate date = d.date();
        const QTime time = d.time();
        return DateTime::fromParts(date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(),
                                   time.msec() * 1000, false);
    }
    return DateTime((d.toMSecsSinceEpoch() + qint64(d.offsetFromUtc()) * 1000) * 1000, false);
}

DateTime localNow() {
    // Asking the zone for every record is slow (the C library looks at the zone file each time), and
    // records are made by the thousand; the offset is asked again after a minute, so a change of
    // daylight-saving time shows within a minute.
    thread_local qint64 offsetMs = 0;
    thread_local qint64 askedAtMs = std::numeric_limits<qint64>::min();
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (nowMs - askedAtMs > 60000 || nowMs < askedAtMs) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(nowMs).offsetFromUtc()) * 1000;
        askedAtMs = nowMs;
    }
    return DateTime((nowMs + offsetMs) * 1000, false);
}

DateTime localFromUtcMilliseconds(qint64 utcMs) {
    // The offset of a whole quarter hour is kept when it is the same at both ends of it (zone
    // transitions are far more than a quarter hour apart), else asked for the instant itself.
    constexpr qint64 kQuarterHourMs = 15 * 60 * 1000;
    auto offsetAt = [](qint64 ms) {
        return qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000;
    };
    thread_local qint64 bucket = std::numeric_limits<qint64>::min();
    thread_local qint64 offsetMs = 0;
    thread_local qint64 askedAtMs = std::numeric_limits<qint64>::min();
    const qint64 b = utcMs >= 0 ? utcMs / kQuarterHourMs : (utcMs - kQuarterHourMs + 1) / kQuarterHourMs;
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    if (b != bucket || nowMs - askedAtMs > 60000 || nowMs < askedAtMs) {
        const qint64 first = offsetAt(b * kQuarterHourMs);
        if (first != offsetAt(b * kQuarterHourMs + kQuarterHourMs - 1))
            return DateTime((utcMs + offsetAt(utcMs)) * 1000, false);
        offsetMs = first;
        bucket = b;
        askedAtMs = nowMs;
    }
    return DateTime((utcMs + offsetMs) * 1000, false);
}

qint64 toUtcMicroseconds(const DateTime& d) {
    if (d.isUtc())
        return d.microsecondsSinceEpoch();
    const QDateTime q = d.toQDateTime();
    return q.toMSecsSinceEpoch() * 1000 + ((d.microsecondsSinceEpoch() % 1000) + 1000) % 1000;
}

} // namespace strovane::biz

namespace strovane::biz {

std::optional<DateTime> parseDotNetDate(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    if (text.startsWith(QLatin1String("/Date(")) && text.endsWith(QLatin1String(")/"))) {
        QStringView inner = QStringView(text).mid(6, text.size() - 8);
        // An offset after the milliseconds only says how to show the instant.
        qsizetype cut = inner.size();
        for (qsizetype i = 1; i < inner.size(); ++i)
            if (inner[i] == QLatin1Char('+') || inner[i] == QLatin1Char('-')) {
                cut = i;
                break;
            }
        bool ok = false;
        const qint64 ms = inner.left(cut).toLongLong(&ok);
        if (!ok || ms > 8640000000000000LL || ms < -8640000000000000LL)
            throw ReadError(ReadError::Kind::Format, QStringLiteral("Invalid date format"));
        return DateTime(ms * 1000, true);
    }
    return DateTime::parse(text);
}

std::optional<DateTime> readDotNetDate(cm::JsonReader& r, const char* key) {
    const std::optional<QString> text = readText(r, key);
    if (!text)
        return std::nullopt;
    try {
        return parseDotNetDate(*text);
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(key));
    }
}

void writeDotNetDate(JsonWriter& w, const std::optional<DateTime>& d) {
    if (!d) {
        w.value(QString());
        return;
    }
    w.value(d->toIsoString().replace(QLatin1Char('T'), QLatin1Char(' ')));
}

} // namespace strovane::biz

namespace strovane::biz {
void throwMissing(const char* key) {
    throw ReadError(ReadError::Kind::Type, QStringLiteral("type 'Null' is not a subtype of type 'String'"),
                    QString::fromLatin1(key));
}
} // namespace strovane::biz

namespace strovane::biz {

namespace {
// Room for `extra` more bytes, growing by doubling so that a buffer of many records is moved a few
// times only.
inline void makeRoom(QByteArray& out, qsizetype extra) {
    const qsizetype need = out.size() + extra;
    if (out.capacity() < need)
        out.reserve(std::max(need, out.capacity() * 2));
}
constexpr quint64 kOnes = 0x0101010101010101ULL;
constexpr quint64 kHighs = 0x8080808080808080ULL;
inline quint64 zeroByteIn(quint64 v) {
    return (v - kOnes) & ~v & kHighs;
}

// Whether the UTF-8 text holds a control character, a quote or a backslash; eight bytes at a time
// (nonzero exactly when some byte is below 0x20 or equal to one of the two).
bool needsEscaping(const char* p, const char* end) {
    quint64 found = 0;
    for (; end - p >= 8; p += 8) {
        quint64 x;
        std::memcpy(&x, p, 8);
        found |= ((x - kOnes * 0x20) & ~x & kHighs) | zeroByteIn(x ^ (kOnes * '"')) | zeroByteIn(x ^ (kOnes * '\\'));
    }
    if (found)
        return true;
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\')
            return true;
    }
    return false;
}

} // namespace

void appendJsonText(QByteArray& out, QStringView s) {
    const qsizetype start = out.size();
    makeRoom(out, 3 * s.size() + 2);
    out.resize(start + 3 * s.size() + 2);
    char* const begin = out.data() + start + 1;
    begin[-1] = '"';
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* const end = utf8.appendToBuffer(begin, s);
    if (!needsEscaping(begin, end)) {
        *end = '"';
        out.resize(end + 1 - out.constData());
        return;
    }
    // Rare: characters to escape. Written again by the general writer.
    const QByteArray text(begin, end - begin);
    out.resize(start);
    JsonWriter::appendQuoted(out, std::string_view(text.constData(), size_t(text.size())));
}

void appendJsonValue(QByteArray& out, qint64 v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr - buf);
}

void appendJsonValue(QByteArray& out, const DateTime& v) {
    out.append('"');
    v.appendIso(out);
    out.append('"');
}

void appendDotNetDate(QByteArray& out, const std::optional<DateTime>& d) {
    if (!d) {
        out.append("\"\"", 2);
        return;
    }
    appendJsonText(out, d->toIsoString().replace(QLatin1Char('T'), QLatin1Char(' ')));
}

} // namespace strovane::biz
