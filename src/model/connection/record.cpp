#include "model/connection/record.h"

#include "core/json/json_writer.h"
#include "model/connection/enum_meta.h"
#include "model/connection/json_reader.h"
#include "model/connection/json_type_name.h"
#include "model/connection/read_error.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace strovane::cm {

// ---- EnumMeta -------------------------------------------------------------------------------

qint32 EnumMeta::indexOfCode(qint64 code) const {
    if (!codes)
        return code >= 0 && code < count ? qint32(code) : -1;
    for (qint32 i = 0; i < count; ++i)
        if (codes[i] == code)
            return i;
    return -1;
}

QString EnumMeta::unsupportedMessage(const QString& valueText) const {
    QString out = QLatin1Char('`') + valueText + QLatin1String("` is not one of the supported values: ");
    for (qint32 i = 0; i < count; ++i) {
        if (i)
            out += QLatin1String(", ");
        out += QString::number(codeAt(i));
    }
    return out;
}

// ---- RecordMeta -----------------------------------------------------------------------------

static quint32 fnv1a(std::string_view key) {
    quint32 h = 0x811C9DC5u;
    for (const char c : key)
        h = (h ^ static_cast<unsigned char>(c)) * 0x01000193u;
    return h;
}

static const KeyEntry* lookupKey(const RecordMeta& m, std::string_view key) {
    if (!m.keyHash)
        return nullptr;
    for (quint32 h = fnv1a(key) & m.keyHashMask;; h = (h + 1) & m.keyHashMask) {
        const quint16 slot = m.keyHash[h];
        if (!slot)
            return nullptr;
        const KeyEntry& e = m.keys[slot - 1];
        if (e.key == key)
            return &e;
    }
}

const FieldMeta* RecordMeta::fieldByKey(std::string_view key) const {
    const KeyEntry* k = lookupKey(*this, key);
    return k && !k->lower ? &fields[k->index] : nullptr;
}

const FieldMeta* RecordMeta::fieldByMember(QStringView member) const {
    for (quint16 i = 0; i < fieldCount; ++i)
        if (member == QLatin1String(fields[i].member))
            return &fields[i];
    return nullptr;
}

bool RecordMeta::inheritsFrom(const RecordMeta* other) const {
    for (const RecordMeta* m = this; m; m = m->base)
        if (m == other)
            return true;
    return false;
}

// ---- RecordPtr, FieldStore ------------------------------------------------------------------

RecordPtr::RecordPtr(const RecordPtr& o) : m_p(o.m_p ? o.m_p->clone() : nullptr) {}
RecordPtr& RecordPtr::operator=(const RecordPtr& o) {
    if (this != &o)
        m_p.reset(o.m_p ? o.m_p->clone() : nullptr);
    return *this;
}
RecordPtr::~RecordPtr() = default;

const Value* FieldStore::find(quint16 id) const {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), id, [](const Item& i, quint16 v) { return i.id < v; });
    return it != m_items.end() && it->id == id ? &it->value : nullptr;
}

Value* FieldStore::find(quint16 id) {
    return const_cast<Value*>(std::as_const(*this).find(id));
}

void FieldStore::set(quint16 id, Value v) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), id, [](const Item& i, quint16 x) { return i.id < x; });
    if (it != m_items.end() && it->id == id)
        it->value = std::move(v);
    else
        m_items.insert(it, Item{id, std::move(v)});
}

void FieldStore::erase(quint16 id) {
    auto it = std::lower_bound(m_items.begin(), m_items.end(), id, [](const Item& i, quint16 x) { return i.id < x; });
    if (it != m_items.end() && it->id == id)
        m_items.erase(it);
}

// ---- typed accessors ------------------------------------------------------------------------

Record::~Record() = default;

template <class T> static std::optional<T> getAs(const FieldStore& s, quint16 id) {
    if (const Value* v = s.find(id))
        if (const T* t = std::get_if<T>(v))
            return *t;
    return std::nullopt;
}

template <class T> static void setAs(FieldStore& s, quint16 id, std::optional<T> v) {
    if (v)
        s.set(id, Value(std::in_place_type<T>, std::move(*v)));
    else
        s.erase(id);
}

std::optional<QString> Record::fieldText(quint16 id) const {
    return getAs<QString>(m_store, id);
}
void Record::setFieldText(quint16 id, std::optional<QString> v) {
    setAs(m_store, id, std::move(v));
}
std::optional<bool> Record::fieldBool(quint16 id) const {
    return getAs<bool>(m_store, id);
}
void Record::setFieldBool(quint16 id, std::optional<bool> v) {
    setAs(m_store, id, v);
}
std::optional<qint64> Record::fieldInt(quint16 id) const {
    return getAs<qint64>(m_store, id);
}
void Record::setFieldInt(quint16 id, std::optional<qint64> v) {
    setAs(m_store, id, v);
}
std::optional<double> Record::fieldReal(quint16 id) const {
    return getAs<double>(m_store, id);
}
void Record::setFieldReal(quint16 id, std::optional<double> v) {
    setAs(m_store, id, v);
}
std::optional<DateTime> Record::fieldDateTime(quint16 id) const {
    return getAs<DateTime>(m_store, id);
}
void Record::setFieldDateTime(quint16 id, std::optional<DateTime> v) {
    setAs(m_store, id, v);
}
std::optional<RawJson> Record::fieldRaw(quint16 id) const {
    return getAs<RawJson>(m_store, id);
}
void Record::setFieldRaw(quint16 id, std::optional<RawJson> v) {
    setAs(m_store, id, std::move(v));
}
std::optional<TextList> Record::fieldTextList(quint16 id) const {
    return getAs<TextList>(m_store, id);
}
void Record::setFieldTextList(quint16 id, std::optional<TextList> v) {
    setAs(m_store, id, std::move(v));
}

std::optional<CodeList> Record::fieldCodeList(quint16 id) const {
    return getAs<CodeList>(m_store, id);
}
void Record::setFieldCodeList(quint16 id, std::optional<CodeList> v) {
    setAs(m_store, id, std::move(v));
}

Record* Record::fieldRecord(quint16 id) const {
    if (const Value* v = m_store.find(id))
        if (const RecordPtr* p = std::get_if<RecordPtr>(v))
            return p->get();
    return nullptr;
}

void Record::setFieldRecord(quint16 id, std::unique_ptr<Record> v) {
    if (v)
        m_store.set(id, Value(std::in_place_type<RecordPtr>, std::move(v)));
    else
        m_store.erase(id);
}

const RecordList* Record::fieldRecordList(quint16 id) const {
    if (const Value* v = m_store.find(id))
        return std::get_if<RecordList>(v);
    return nullptr;
}

RecordList* Record::fieldRecordList(quint16 id) {
    if (Value* v = m_store.find(id))
        return std::get_if<RecordList>(v);
    return nullptr;
}

void Record::setFieldRecordList(quint16 id, std::optional<RecordList> v) {
    setAs(m_store, id, std::move(v));
}

// ---- reading --------------------------------------------------------------------------------

namespace {

// Nested records read from outside data; deeper input is refused instead of recursing on.
constexpr int kMaxRecordDepth = 64;

[[noreturn]] void typeError(const FieldMeta& f, const char* expected, JsonSpan s) {
    throw ReadError(ReadError::Kind::Type,
                    QStringLiteral("type '%1' is not a subtype of type '%2?'")
                        .arg(QLatin1String(jsonTypeName(s)), QLatin1String(expected)),
                    QString::fromLatin1(f.key));
}

bool isNumberStart(char c) {
    return c == '-' || (c >= '0' && c <= '9');
}

bool isIntegralLiteral(JsonSpan s) {
    return s.view().find_first_of(".eE") == std::string_view::npos;
}

// True when a number literal that does not fit a double is too large (rather than too small,
// which reads as zero). The literal has already passed the JSON syntax check.
bool beyondDoubleMagnitude(JsonSpan s) {
    const char* p = s.begin;
    if (p < s.end && *p == '-')
        ++p;
    // Decimal position of the first significant digit, counted from the decimal point.
    qint64 position = 0;
    bool significant = false;
    for (; p < s.end && *p >= '0' && *p <= '9'; ++p) {
        significant = significant || *p != '0';
        if (significant)
            ++position;
    }
    if (p < s.end && *p == '.') {
        for (++p; p < s.end && *p >= '0' && *p <= '9'; ++p) {
            if (significant)
                break;
            if (*p != '0')
                significant = true;
            else
                --position;
        }
        while (p < s.end && *p >= '0' && *p <= '9')
            ++p;
    }
    if (!significant)
        return false;
    qint64 exponent = 0;
    if (p < s.end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = p < s.end && *p == '-';
        if (p < s.end && (*p == '+' || *p == '-'))
            ++p;
        for (; p < s.end && *p >= '0' && *p <= '9'; ++p)
            exponent = std::min<qint64>(exponent * 10 + (*p - '0'), qint64(1) << 40);
        if (negative)
            exponent = -exponent;
    }
    return position + exponent > 0;
}

// The literal's value, or nullopt when it lies beyond what a double holds (1e400); a literal too
// small for a double reads as zero.
std::optional<double> toFiniteDouble(JsonSpan s) {
    double d = 0;
    const auto res = std::from_chars(s.begin, s.end, d);
    if (res.ec == std::errc())
        return d;
    if (beyondDoubleMagnitude(s))
        return std::nullopt;
    return s.first() == '-' ? -0.0 : 0.0;
}

[[noreturn]] void outOfRange(const FieldMeta& f, const char* expected, JsonSpan s) {
    throw ReadError(ReadError::Kind::Type,
                    QStringLiteral("number %1 is out of the range of type '%2'")
                        .arg(QString::fromLatin1(QByteArray(s.begin, s.end - s.begin)), QLatin1String(expected)),
                    QString::fromLatin1(f.key));
}

// An integer literal that fits 64 bits, else nullopt.
std::optional<qint64> toInt64(JsonSpan s) {
    if (!isIntegralLiteral(s))
        return std::nullopt;
    qint64 v = 0;
    auto res = std::from_chars(s.begin, s.end, v);
    if (res.ec != std::errc())
        return std::nullopt;
    return v;
}

// The value's text as the failure message shows it: numbers and strings as they read, other
// values as compact JSON.
QString valueText(JsonSpan s) {
    if (s.first() == '"')
        return JsonReader::decodeString(s);
    if (isNumberStart(s.first())) {
        if (auto i = toInt64(s))
            return QString::number(*i);
        const std::optional<double> d = toFiniteDouble(s);
        if (!d)
            return QString::fromLatin1(QByteArray(s.begin, s.end - s.begin));
        QByteArray b;
        JsonWriter::appendDouble(b, *d);
        return QString::fromLatin1(b);
    }
    return QString::fromUtf8(JsonReader::compact(s));
}

struct SlotPair {
    JsonSpan upper;
    JsonSpan lower;
};

// Scratch slots for the one-pass scan, shared by the nested reads of one thread.
thread_local std::vector<SlotPair> t_slots;
thread_local size_t t_slotTop = 0;

class SlotRegion {
public:
    explicit SlotRegion(size_t n) : m_base(t_slotTop), m_n(n) {
        t_slotTop += n;
        if (t_slots.size() < t_slotTop)
            t_slots.resize(std::max(t_slotTop, t_slots.size() * 2));
    }
    ~SlotRegion() {
        for (quint16 i : m_touched)
            t_slots[m_base + i] = SlotPair{};
        t_slotTop = m_base;
    }
    SlotPair& operator[](size_t i) { return t_slots[m_base + i]; }
    void touch(quint16 i) { m_touched.push_back(i); }

private:
    size_t m_base;
    size_t m_n;
    std::vector<quint16> m_touched;
};

void readObject(JsonReader& r, const RecordMeta& m, Record& out, int depth);

// A JSON number that is one of the enumeration's codes, else nullopt; a number beyond a double is the
// runtime's type error. Single values and the elements of code lists decode alike.
std::optional<qint32> enumCode(const FieldMeta& f, const EnumMeta& em, JsonSpan s) {
    if (!isNumberStart(s.first()))
        return std::nullopt;
    std::optional<qint64> code = toInt64(s);
    if (!code) {
        const std::optional<double> finite = toFiniteDouble(s);
        if (!finite)
            outOfRange(f, "int", s);
        const double d = *finite;
        if (std::trunc(d) == d && std::fabs(d) < 2147483648.0)
            code = static_cast<qint64>(d);
    }
    if (code && em.indexOfCode(*code) >= 0)
        return static_cast<qint32>(*code);
    return std::nullopt;
}

Value convert(const FieldMeta& f, JsonSpan s, int depth) {
    const char c = s.first();
    switch (f.type) {
    case FieldType::Text:
        if (c != '"')
            typeError(f, "String", s);
        return Value(std::in_place_type<QString>, JsonReader::decodeString(s));
    case FieldType::Bool:
        if (c != 't' && c != 'f')
            typeError(f, "bool", s);
        return Value(c == 't');
    case FieldType::Int: {
        if (!isNumberStart(c))
            typeError(f, "int", s);
        if (auto i = toInt64(s))
            return Value(std::in_place_type<qint64>, *i);
        const std::optional<double> finite = toFiniteDouble(s);
        if (!finite)
            outOfRange(f, "int", s);
        const double d = std::trunc(*finite);
        // Outside the 64-bit range the cast would be undefined; refuse the value instead.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            throw ReadError(ReadError::Kind::Type, QStringLiteral("number out of the 64-bit integer range"),
                            QString::fromLatin1(f.key));
        return Value(std::in_place_type<qint64>, static_cast<qint64>(d));
    }
    case FieldType::Real:
        if (!isNumberStart(c))
            typeError(f, "double", s);
        if (const std::optional<double> d = toFiniteDouble(s))
            return Value(std::in_place_type<double>, *d);
        outOfRange(f, "double", s);
    case FieldType::DateTime: {
        if (c != '"')
            typeError(f, "String", s);
        try {
            return Value(std::in_place_type<DateTime>, DateTime::parse(JsonReader::decodeString(s)));
        } catch (const ReadError& e) {
            throw e.withOuterKey(QString::fromLatin1(f.key));
        }
    }
    case FieldType::Any:
        return Value(std::in_place_type<RawJson>, RawJson{JsonReader::compact(s)});
    case FieldType::Unknown:
        if (c != '[')
            typeError(f, "List<dynamic>", s);
        return Value(std::in_place_type<RawJson>, RawJson{JsonReader::compact(s)});
    case FieldType::Enum: {
        const EnumMeta& em = *f.enumMeta;
        if (const std::optional<qint32> code = enumCode(f, em, s))
            return Value(std::in_place_type<qint64>, *code);
        throw ReadError(ReadError::Kind::Argument, em.unsupportedMessage(valueText(s)), QString::fromLatin1(f.key));
    }
    case FieldType::Record: {
        if (c != '{')
            typeError(f, "Map<String, dynamic>", s);
        std::unique_ptr<Record> child(f.recordMeta->create());
        JsonReader sub(s.begin, s.end);
        try {
            readObject(sub, *f.recordMeta, *child, depth + 1);
        } catch (const ReadError& e) {
            throw e.withOuterKey(QString::fromLatin1(f.key));
        }
        return Value(std::in_place_type<RecordPtr>, std::move(child));
    }
    case FieldType::TextList: {
        if (c != '[')
            typeError(f, "List<dynamic>", s);
        TextList list;
        JsonReader sub(s.begin, s.end);
        sub.expect('[');
        if (!sub.tryConsume(']')) {
            do {
                const JsonSpan e = sub.skipValue();
                if (e.isNull())
                    list.append(std::nullopt);
                else if (e.first() == '"')
                    list.append(JsonReader::decodeString(e));
                else
                    typeError(f, "String", e);
            } while (sub.tryConsume(','));
        }
        return Value(std::in_place_type<TextList>, std::move(list));
    }
    case FieldType::RecordList: {
        if (c != '[')
            typeError(f, "List<dynamic>", s);
        RecordList list;
        JsonReader sub(s.begin, s.end);
        sub.expect('[');
        if (!sub.tryConsume(']')) {
            do {
                const JsonSpan e = sub.skipValue();
                if (e.isNull()) {
                    list.emplace_back();
                    continue;
                }
                if (e.first() != '{')
                    typeError(f, "Map<String, dynamic>", e);
                std::unique_ptr<Record> child(f.recordMeta->create());
                JsonReader el(e.begin, e.end);
                try {
                    readObject(el, *f.recordMeta, *child, depth + 1);
                } catch (const ReadError& err) {
                    throw err.withOuterKey(QString::fromLatin1(f.key) + QLatin1Char('[') +
                                           QString::number(list.size()) + QLatin1Char(']'));
                }
                list.emplace_back(std::move(child));
            } while (sub.tryConsume(','));
        }
        return Value(std::in_place_type<RecordList>, std::move(list));
    }
    case FieldType::EnumList: {
        if (c != '[')
            typeError(f, "List<dynamic>", s);
        CodeList list;
        JsonReader sub(s.begin, s.end);
        sub.expect('[');
        if (!sub.tryConsume(']')) {
            do {
                const JsonSpan e = sub.skipValue();
                if (e.isNull()) {
                    list.append(std::nullopt);
                    continue;
                }
                // One element outside the enumeration fails the whole list, as a single value would.
                const std::optional<qint32> code = enumCode(f, *f.enumMeta, e);
                if (!code)
                    throw ReadError(ReadError::Kind::Argument, f.enumMeta->unsupportedMessage(valueText(e)),
                                    QString::fromLatin1(f.key) + QLatin1Char('[') + QString::number(list.size()) +
                                        QLatin1Char(']'));
                list.append(*code);
            } while (sub.tryConsume(','));
        }
        return Value(std::in_place_type<CodeList>, std::move(list));
    }
    }
    return Value(false);
}

void readObject(JsonReader& r, const RecordMeta& m, Record& out, int depth) {
    if (depth > kMaxRecordDepth)
        throw ReadError(ReadError::Kind::Type, QStringLiteral("Records nested too deeply"));
    SlotRegion region(m.fieldCount);
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            const std::string_view key = r.readKey(scratch);
            r.expect(':');
            const JsonSpan v = r.skipValue();
            if (const KeyEntry* k = lookupKey(m, key)) {
                SlotPair& sp = region[k->index];
                if (sp.upper.empty() && sp.lower.empty())
                    region.touch(k->index);
                // A key given twice answers with its last value, as a decoded JSON map would.
                (k->lower ? sp.lower : sp.upper) = v;
            }
        } while (r.tryConsume(','));
        r.expect('}');
    }
    // Size the store once: only present members are held, and ten thousand cached entries add up.
    size_t present = 0;
    for (quint16 n = 0; n < m.fieldCount; ++n) {
        const SlotPair& sp = region[n];
        if ((!sp.upper.empty() && !sp.upper.isNull()) || (!sp.lower.empty() && !sp.lower.isNull()))
            ++present;
    }
    out.store().reserve(out.store().size() + present);
    for (quint16 n = 0; n < m.fieldCount; ++n) {
        const quint16 i = m.readOrder[n];
        const SlotPair& sp = region[i];
        // The declared key answers unless it is absent or null; then its lowered form does.
        const JsonSpan chosen = (!sp.upper.empty() && !sp.upper.isNull()) ? sp.upper : sp.lower;
        if (chosen.empty() || chosen.isNull())
            continue;
        out.store().set(m.fields[i].id, convert(m.fields[i], chosen, depth));
    }
}

} // namespace

void Record::readInto(QByteArrayView utf8, Record& out) {
    JsonReader r(utf8.data(), utf8.data() + utf8.size());
    if (r.peek() != '{')
        throw ReadError(ReadError::Kind::Type,
                        QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>'")
                            .arg(r.atEnd() ? QStringLiteral("nothing") : QStringLiteral("value")));
    readObject(r, out.meta(), out, 0);
    if (!r.atEnd())
        r.fail("text after the object");
}

void Record::readInto(const QJsonObject& obj, Record& out) {
    readInto(QJsonDocument(obj).toJson(QJsonDocument::Compact), out);
}

std::unique_ptr<Record> readRecord(const RecordMeta& meta, QByteArrayView utf8) {
    std::unique_ptr<Record> r(meta.create());
    JsonReader reader(utf8.data(), utf8.data() + utf8.size());
    if (reader.peek() != '{')
        throw ReadError(ReadError::Kind::Type, QStringLiteral("expected a JSON object"));
    readObject(reader, meta, *r, 0);
    if (!reader.atEnd())
        reader.fail("text after the object");
    return r;
}

// ---- writing --------------------------------------------------------------------------------

namespace {

void writeRecord(JsonWriter& w, const Record& rec);

void writeValue(JsonWriter& w, const Value& v) {
    std::visit(
        [&w](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, qint64> || std::is_same_v<T, double> ||
                          std::is_same_v<T, QString>) {
                w.value(x);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                QByteArray b;
                b.reserve(32);
                b.append('"');
                x.appendIso(b);
                b.append('"');
                w.rawValue(b);
            } else if constexpr (std::is_same_v<T, RawJson>) {
                w.rawValue(x.text);
            } else if constexpr (std::is_same_v<T, TextList>) {
                w.beginArray();
                for (const auto& s : x) {
                    if (s)
                        w.value(*s);
                    else
                        w.value(nullptr);
                }
                w.endArray();
            } else if constexpr (std::is_same_v<T, CodeList>) {
                w.beginArray();
                for (const auto& c : x) {
                    if (c)
                        w.value(qint64(*c));
                    else
                        w.value(nullptr);
                }
                w.endArray();
            } else if constexpr (std::is_same_v<T, RecordPtr>) {
                if (x)
                    writeRecord(w, *x.get());
                else
                    w.value(nullptr);
            } else if constexpr (std::is_same_v<T, RecordList>) {
                w.beginArray();
                for (const RecordPtr& p : x) {
                    if (p)
                        writeRecord(w, *p.get());
                    else
                        w.value(nullptr);
                }
                w.endArray();
            }
        },
        v);
}

void writeRecord(JsonWriter& w, const Record& rec) {
    const RecordMeta& m = rec.meta();
    w.beginObject();
    for (quint16 i = 0; i < m.fieldCount; ++i) {
        const FieldMeta& f = m.fields[i];
        w.key(std::string_view(f.key));
        if (const Value* v = rec.store().find(f.id))
            writeValue(w, *v);
        else
            w.value(nullptr);
    }
    w.endObject();
}

} // namespace

void Record::write(JsonWriter& w) const {
    writeRecord(w, *this);
}

QByteArray Record::toJsonText() const {
    JsonWriter w;
    writeRecord(w, *this);
    return w.take();
}

QJsonObject Record::toJson() const {
    return QJsonDocument::fromJson(toJsonText()).object();
}

// ---- by name --------------------------------------------------------------------------------

const Value* Record::valueByMember(QStringView member) const {
    const FieldMeta* f = meta().fieldByMember(member);
    return f ? m_store.find(f->id) : nullptr;
}

void Record::setTextByMember(QStringView member, std::optional<QString> v) {
    const FieldMeta* f = meta().fieldByMember(member);
    if (!f || f->type != FieldType::Text)
        throw ReadError(ReadError::Kind::Type,
                        QStringLiteral("type 'String' is not a subtype of the field '%1'").arg(member));
    setFieldText(f->id, std::move(v));
}

void Record::setEnumCodeByMember(QStringView member, const EnumMeta& type, std::optional<qint64> code) {
    const FieldMeta* f = meta().fieldByMember(member);
    if (!f || f->type != FieldType::Enum || f->enumMeta != &type)
        throw ReadError(
            ReadError::Kind::Type,
            QStringLiteral("type '%1' is not a subtype of the field '%2'").arg(QLatin1String(type.name), member));
    setFieldInt(f->id, code);
}

QJsonValue readValue(const QJsonObject& object, QStringView key) {
    if (key.isEmpty())
        return QJsonValue();
    const QString upper = QString(key.at(0).toUpper()) + key.mid(1).toString();
    const QJsonValue v = object.value(upper);
    if (!v.isNull() && !v.isUndefined())
        return v;
    const QJsonValue lower = object.value(QString(key.at(0).toLower()) + key.mid(1).toString());
    return lower.isUndefined() ? QJsonValue() : lower;
}

// ---- search ---------------------------------------------------------------------------------

namespace {

// The text of a value kept as JSON with every string in it decoded, so an item written with
// escapes ("caf\u00e9") is found by the text it stands for.
QString decodedText(const RawJson& raw) {
    const char* p = raw.text.constData();
    const char* end = p + raw.text.size();
    QString out;
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '"')
            ++p;
        out += QString::fromUtf8(run, p - run);
        if (p >= end)
            break;
        const char* q = p + 1;
        while (q < end && *q != '"')
            q += *q == '\\' ? 2 : 1;
        if (q >= end) { // not a whole string: kept as it is
            out += QString::fromUtf8(p, end - p);
            break;
        }
        out += JsonReader::decodeString(JsonSpan{p, q + 1});
        p = q + 1;
    }
    return out;
}

QString textForm(const Value& v) {
    return std::visit(
        [](const auto& x) -> QString {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, QString>) {
                return x;
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QString::number(x);
            } else if constexpr (std::is_same_v<T, double>) {
                QByteArray b;
                JsonWriter::appendDouble(b, x);
                return QString::fromLatin1(b);
            } else if constexpr (std::is_same_v<T, bool>) {
                return x ? QStringLiteral("true") : QStringLiteral("false");
            } else if constexpr (std::is_same_v<T, DateTime>) {
                return x.toIsoString().replace(QLatin1Char('T'), QLatin1Char(' '));
            } else if constexpr (std::is_same_v<T, RawJson>) {
                return decodedText(x);
            } else if constexpr (std::is_same_v<T, TextList>) {
                QStringList parts;
                for (const auto& s : x)
                    parts.append(s ? *s : QStringLiteral("null"));
                return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
            } else {
                return QString();
            }
        },
        v);
}

QString withoutDiacritics(const QString& s) {
    const QString decomposed = s.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_SpacingCombining &&
            c.category() != QChar::Mark_Enclosing)
            out.append(c);
    return out;
}

} // namespace

bool searchInProperty(const Value* v, const QString& lowerQuery) {
    if (!v)
        return false;
    const QString lowered = textForm(*v).toLower();
    if (lowered.contains(lowerQuery))
        return true;
    return withoutDiacritics(lowered).contains(lowerQuery);
}

bool Record::searchInProperties(QStringView query) const {
    const RecordMeta& m = meta();
    const QString q = query.toString().toLower();
    for (quint16 i = 0; i < m.searchCount; ++i)
        if (searchInProperty(m_store.find(m.fields[m.search[i]].id), q))
            return true;
    return false;
}

} // namespace strovane::cm
