#pragma once

// Reading and writing helpers of the cloud records (camelCase JSON). The generated readers walk an
// object's members once over the connection model's tokenizer and convert each known value in
// place; the rules: a missing key and null are alike, unknown keys are dropped, a value of the
// wrong JSON type fails the whole read, numbers for integers are cut toward zero and must fit
// 64 bits.

#include "core/json/json_writer.h"
#include "model/connection/date_time.h"
#include "model/connection/enum_meta.h"
#include "model/connection/json_reader.h"
#include "model/connection/read_error.h"
#include "model/connection/record.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace strovane::biz {

using cm::DateTime;
using cm::RawJson;
using cm::ReadError;

// A JSON object from text keys to values that keeps the order of its keys, as the service sent
// them; replacing a value keeps the key's place.
template <class V> class OrderedMap {
public:
    using Item = std::pair<QString, V>;

    const V* find(const QString& key) const {
        for (const Item& i : m_items)
            if (i.first == key)
                return &i.second;
        return nullptr;
    }
    V* find(const QString& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    void insert(const QString& key, V value) {
        if (V* v = find(key))
            *v = std::move(value);
        else
            m_items.emplace_back(key, std::move(value));
    }
    qsizetype size() const { return qsizetype(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }
    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<Item> m_items;
};

// A nullable nested record held on the heap: records nest records several levels deep, and keeping
// each level inline made an entry over a kilobyte to move. Reads like std::optional; copies are deep.
template <class T> class Box {
public:
    Box() = default;
    Box(std::nullopt_t) {}
    Box(const T& v) : m_p(std::make_unique<T>(v)) {}
    Box(T&& v) : m_p(std::make_unique<T>(std::move(v))) {}
    Box(const std::optional<T>& v) {
        if (v)
            m_p = std::make_unique<T>(*v);
    }
    Box(std::optional<T>&& v) {
        if (v)
            m_p = std::make_unique<T>(std::move(*v));
    }
    Box(const Box& o) : m_p(o.m_p ? std::make_unique<T>(*o.m_p) : nullptr) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& o) {
        if (this != &o)
            m_p = o.m_p ? std::make_unique<T>(*o.m_p) : nullptr;
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    Box& operator=(std::nullopt_t) {
        m_p.reset();
        return *this;
    }
    ~Box() = default;

    explicit operator bool() const { return bool(m_p); }
    bool has_value() const { return bool(m_p); }
    T& operator*() { return *m_p; }
    const T& operator*() const { return *m_p; }
    T* operator->() { return m_p.get(); }
    const T* operator->() const { return m_p.get(); }
    T value_or(T fallback) const { return m_p ? *m_p : std::move(fallback); }
    template <class... A> T& emplace(A&&... args) {
        m_p = std::make_unique<T>(std::forward<A>(args)...);
        return *m_p;
    }
    void reset() { m_p.reset(); }

    friend bool operator==(const Box& a, const Box& b) {
        if (!a.m_p || !b.m_p)
            return !a.m_p && !b.m_p;
        return *a.m_p == *b.m_p;
    }
    friend bool operator==(const Box& a, const T& b) { return a.m_p && *a.m_p == b; }
    friend bool operator==(const Box& a, std::nullopt_t) { return !a.m_p; }

private:
    std::unique_ptr<T> m_p;
};

// Nested records read from outside data; deeper input is refused instead of recursing on.
constexpr int kMaxDepth = 64;

[[noreturn]] void throwTypeError(cm::JsonSpan s, const char* expected, const char* key);
[[noreturn]] void throwTooDeep();

std::optional<QString> readText(cm::JsonReader& r, const char* key);
std::optional<bool> readBool(cm::JsonReader& r, const char* key);
std::optional<qint64> readInt(cm::JsonReader& r, const char* key);
std::optional<double> readReal(cm::JsonReader& r, const char* key);
std::optional<DateTime> readDateTime(cm::JsonReader& r, const char* key);
std::optional<RawJson> readAny(cm::JsonReader& r, const char* key);
std::optional<QList<QString>> readTextList(cm::JsonReader& r, const char* key);
std::optional<cm::TextList> readNullableTextList(cm::JsonReader& r, const char* key);
// Integer codes of an enumeration; an unknown code fails with "`9` is not one of the supported values: ...".
std::optional<qint64> readEnumCodeValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta);
// Positions in an enumeration's list of values; a position outside it fails.
std::optional<qint64> readEnumPositionValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta);

template <class E> std::optional<E> readEnumCode(cm::JsonReader& r, const char* key) {
    if (auto c = readEnumCodeValue(r, key, enumMeta(E{})))
        return static_cast<E>(*c);
    return std::nullopt;
}
template <class E> std::optional<E> readEnumPosition(cm::JsonReader& r, const char* key) {
    const cm::EnumMeta& m = enumMeta(E{});
    if (auto i = readEnumPositionValue(r, key, m))
        return static_cast<E>(m.codeAt(qint32(*i)));
    return std::nullopt;
}
// The value of `e` as its position in the enumeration's list of values.
template <class E> qint64 positionOf(E e) {
    return enumMeta(e).indexOfCode(static_cast<qint32>(e));
}

// True (and the value consumed) when the value at the cursor is null.
bool takeNull(cm::JsonReader& r);
// Fails unless the value at the cursor starts with `c` ('{' or '[').
void expectStart(cm::JsonReader& r, char c, const char* expected, const char* key);

template <class T> T readNested(cm::JsonReader& r, const char* key, int depth) {
    if (depth >= kMaxDepth)
        throwTooDeep();
    try {
        return T::readFrom(r, depth + 1);
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(key));
    }
}

template <class T> std::optional<T> readRecord(cm::JsonReader& r, const char* key, int depth) {
    if (takeNull(r))
        return std::nullopt;
    expectStart(r, '{', "Map<String, dynamic>", key);
    return readNested<T>(r, key, depth);
}

template <class T> Box<T> readBoxedRecord(cm::JsonReader& r, const char* key, int depth) {
    if (takeNull(r))
        return {};
    expectStart(r, '{', "Map<String, dynamic>", key);
    return Box<T>(readNested<T>(r, key, depth));
}

template <class T> void writeValue(JsonWriter& w, const Box<T>& v);

template <class T, bool Nullable> auto readList(cm::JsonReader& r, const char* key, int depth) {
    using Elem = std::conditional_t<Nullable, std::optional<T>, T>;
    std::optional<QList<Elem>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '[', "List<dynamic>", key);
    out.emplace();
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            if constexpr (Nullable) {
                if (takeNull(r)) {
                    out->append(std::nullopt);
                    continue;
                }
            }
            expectStart(r, '{', "Map<String, dynamic>", key);
            out->append(readNested<T>(r, key, depth));
        } while (r.tryConsume(','));
        r.expect(']');
    }
    return out;
}
template <class T> std::optional<QList<T>> readRecordList(cm::JsonReader& r, const char* key, int depth) {
    return readList<T, false>(r, key, depth);
}
template <class T>
std::optional<QList<std::optional<T>>> readNullableRecordList(cm::JsonReader& r, const char* key, int depth) {
    return readList<T, true>(r, key, depth);
}

template <class T, bool Nullable> auto readMap(cm::JsonReader& r, const char* key, int depth) {
    using Elem = std::conditional_t<Nullable, std::optional<T>, T>;
    std::optional<OrderedMap<Elem>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '{', "Map<String, dynamic>", key);
    out.emplace();
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            const std::string_view k = r.readKey(scratch);
            const QString name = QString::fromUtf8(k.data(), qsizetype(k.size()));
            r.expect(':');
            if constexpr (Nullable) {
                if (takeNull(r)) {
                    out->insert(name, std::nullopt);
                    continue;
                }
            }
            expectStart(r, '{', "Map<String, dynamic>", key);
            out->insert(name, readNested<T>(r, key, depth));
        } while (r.tryConsume(','));
        r.expect('}');
    }
    return out;
}
template <class T> std::optional<OrderedMap<T>> readRecordMap(cm::JsonReader& r, const char* key, int depth) {
    return readMap<T, false>(r, key, depth);
}
template <class T>
std::optional<OrderedMap<std::optional<T>>> readNullableRecordMap(cm::JsonReader& r, const char* key, int depth) {
    return readMap<T, true>(r, key, depth);
}

// A whole document that must be one object.
void beginDocument(cm::JsonReader& r);
void endDocument(cm::JsonReader& r);
template <class T> T readDocument(QByteArrayView utf8) {
    cm::JsonReader r(utf8.data(), utf8.data() + utf8.size());
    beginDocument(r);
    T out = T::readFrom(r, 0);
    endDocument(r);
    return out;
}
QByteArray compactText(const QJsonObject& o);
template <class T> T readDocument(const QJsonObject& o) {
    const QByteArray text = compactText(o);
    return readDocument<T>(QByteArrayView(text));
}

// ---- writing ------------------------------------------------------------------------------------

inline void writeValue(JsonWriter& w, const QString& v) {
    w.value(v);
}
inline void writeValue(JsonWriter& w, bool v) {
    w.value(v);
}
inline void writeValue(JsonWriter& w, qint64 v) {
    w.value(v);
}
inline void writeValue(JsonWriter& w, double v) {
    w.value(v);
}
void writeValue(JsonWriter& w, const DateTime& v);
inline void writeValue(JsonWriter& w, const RawJson& v) {
    w.rawValue(v.text);
}
void writeValue(JsonWriter& w, const QList<QString>& v);
void writeValue(JsonWriter& w, const cm::TextList& v);
template <class T>
requires requires(const T& t, JsonWriter& w) {
    t.write(w);
}
void writeValue(JsonWriter& w, const T& v) {
    v.write(w);
}
template <class T> void writeValue(JsonWriter& w, const std::optional<T>& v) {
    if (v)
        writeValue(w, *v);
    else
        w.value(nullptr);
}
template <class T> void writeValue(JsonWriter& w, const Box<T>& v) {
    if (v)
        writeValue(w, *v);
    else
        w.value(nullptr);
}
template <class T> void writeValue(JsonWriter& w, const QList<T>& v) {
    w.beginArray();
    for (const T& e : v)
        writeValue(w, e);
    w.endArray();
}
template <class T> void writeValue(JsonWriter& w, const OrderedMap<T>& v) {
    w.beginObject();
    for (const auto& [k, e] : v) {
        w.key(k);
        writeValue(w, e);
    }
    w.endObject();
}
template <class E> void writeEnumCode(JsonWriter& w, E e) {
    w.value(static_cast<qint64>(e));
}
template <class E> void writeEnumPosition(JsonWriter& w, E e) {
    w.value(positionOf(e));
}

// ---- writing straight to text --------------------------------------------------------------------
// The cloud records append their compact JSON text to one buffer: no writer state per value, no
// intermediate UTF-8 copy per text, and a list of records grows a single buffer.

// A text as a JSON string (quoted, escaped, UTF-8).
void appendJsonText(QByteArray& out, QStringView s);
inline void appendJsonValue(QByteArray& out, const QString& v) {
    appendJsonText(out, v);
}
inline void appendJsonValue(QByteArray& out, bool v) {
    out.append(v ? QByteArrayView("true") : QByteArrayView("false"));
}
void appendJsonValue(QByteArray& out, qint64 v);
inline void appendJsonValue(QByteArray& out, double v) {
    JsonWriter::appendDouble(out, v);
}
void appendJsonValue(QByteArray& out, const DateTime& v);
inline void appendJsonValue(QByteArray& out, const RawJson& v) {
    out.append(v.text);
}
template <class T>
requires requires(const T& t, QByteArray& o) {
    t.appendJson(o);
}
void appendJsonValue(QByteArray& out, const T& v) {
    v.appendJson(out);
}
template <class T> void appendJsonValue(QByteArray& out, const std::optional<T>& v) {
    if (v)
        appendJsonValue(out, *v);
    else
        out.append(QByteArrayView("null"));
}
template <class T> void appendJsonValue(QByteArray& out, const Box<T>& v) {
    if (v)
        appendJsonValue(out, *v);
    else
        out.append(QByteArrayView("null"));
}
template <class T> void appendJsonValue(QByteArray& out, const QList<T>& v) {
    out.append('[');
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i)
            out.append(',');
        appendJsonValue(out, v[i]);
    }
    out.append(']');
}
template <class T> void appendJsonValue(QByteArray& out, const OrderedMap<T>& v) {
    out.append('{');
    bool first = true;
    for (const auto& [k, e] : v) {
        if (!first)
            out.append(',');
        first = false;
        appendJsonText(out, k);
        out.append(':');
        appendJsonValue(out, e);
    }
    out.append('}');
}
template <class E> void appendEnumCode(QByteArray& out, E e) {
    appendJsonValue(out, static_cast<qint64>(e));
}
template <class E> void appendEnumPosition(QByteArray& out, E e) {
    appendJsonValue(out, positionOf(e));
}
// The service's .NET date form as writeDotNetDate writes it.
void appendDotNetDate(QByteArray& out, const std::optional<DateTime>& d);
// A record writes each member with a leading comma; the first one becomes the opening brace.
inline void closeObject(QByteArray& out, qsizetype start) {
    if (out.size() == start) {
        out.append("{}", 2);
        return;
    }
    out.data()[start] = '{';
    out.append('}');
}

// A record whose writer appends text directly writes through it.
template <class T>
concept TextWritable = requires(const T& t, QByteArray& o) {
    t.appendJson(o);
};

template <class T> QByteArray writeDocument(const T& v) {
    if constexpr (TextWritable<T>) {
        QByteArray out;
        v.appendJson(out);
        return out;
    } else {
        JsonWriter w;
        v.write(w);
        return w.take();
    }
}
QJsonObject parseObject(const QByteArray& text);
template <class T> QJsonObject toJsonObject(const T& v) {
    return parseObject(writeDocument(v));
}

// Writes a list of records as one JSON array (the encoder of a list of records). Records that
// append their text go into one buffer, sized once from the first.
template <class T> QByteArray writeList(const QList<T>& list) {
    QByteArray out;
    out.append('[');
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            out.append(',');
        if constexpr (TextWritable<T>) {
            list[i].appendJson(out);
        } else {
            out.append(writeDocument(list[i]));
        }
        if (i == 0)
            out.reserve(qsizetype(out.size() * list.size() * 1.25) + 2);
    }
    out.append(']');
    return out;
}

} // namespace strovane::biz

namespace strovane::biz {
// The current local wall-clock time, as local date-times are kept.
DateTime localNow();
// Converts either kind of date-time to the instant it names (a local one through the local zone).
qint64 toUtcMicroseconds(const DateTime& d);
DateTime fromQDateTime(const QDateTime& d);
// The local wall-clock reading of an instant. Rows of a cache hold dates close together, so the
// zone offset of the last quarter hour asked is kept (a minute at most, as the zone may change).
DateTime localFromUtcMilliseconds(qint64 utcMs);
} // namespace strovane::biz

namespace strovane::biz {
// Dates in the service's .NET form ("/Date(1700000000000)/", or ISO 8601 text); null or the empty
// text give no date. Written as "2024-01-02 03:04:05.000Z", an absent date as the empty text.
std::optional<DateTime> readDotNetDate(cm::JsonReader& r, const char* key);
std::optional<DateTime> parseDotNetDate(const QString& text);
void writeDotNetDate(JsonWriter& w, const std::optional<DateTime>& d);
} // namespace strovane::biz

namespace strovane::biz {
// A key the record cannot do without is missing or null.
[[noreturn]] void throwMissing(const char* key);
} // namespace strovane::biz

namespace strovane::biz {
// A bare JSON array of objects (as the vault-entries call sends it), each read by T's reader.
template <class T> QList<T> readArrayDocument(QByteArrayView utf8) {
    cm::JsonReader r(utf8.data(), utf8.data() + utf8.size());
    if (r.peek() != '[')
        throw ReadError(ReadError::Kind::Type, QStringLiteral("type 'value' is not a subtype of type 'List<dynamic>'"));
    QList<T> out;
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            expectStart(r, '{', "Map<String, dynamic>", "");
            try {
                out.append(T::readFrom(r, 0));
            } catch (const ReadError& e) {
                throw e.withOuterKey(QStringLiteral("[%1]").arg(out.size()));
            }
        } while (r.tryConsume(','));
        r.expect(']');
    }
    endDocument(r);
    return out;
}
} // namespace strovane::biz
