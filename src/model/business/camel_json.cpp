#include "model/business/camel_json.h"

#include "model/connection/json_type_name.h"

#include <QJsonDocument>

#include <charconv>
#include <cmath>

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
