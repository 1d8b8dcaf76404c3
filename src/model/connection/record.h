#pragma once

#include "model/connection/date_time.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

class QJsonObject;
class QJsonValue;

namespace strovane {
class JsonWriter;
}

namespace strovane::cm {

class Record;
struct RecordMeta;
struct EnumMeta;

// Compact JSON text of a value kept unchecked ("any" fields, the UnknownProperties list); written
// back as read, except that bytes that are not UTF-8 were replaced by U+FFFD on reading.
struct RawJson {
    QByteArray text;
    friend bool operator==(const RawJson&, const RawJson&) = default;
};

using TextList = QList<std::optional<QString>>;
// A list of enumeration codes; a null element stays null.
using CodeList = QList<std::optional<qint32>>;

// Owning pointer to a nested record that copies by cloning, so a copy keeps the dynamic type
// (a CitrixConnection held where a WebConnection is declared stays a CitrixConnection).
class RecordPtr {
public:
    RecordPtr() = default;
    explicit RecordPtr(std::unique_ptr<Record> p) : m_p(std::move(p)) {}
    RecordPtr(const RecordPtr& o);
    RecordPtr& operator=(const RecordPtr& o);
    RecordPtr(RecordPtr&&) noexcept = default;
    RecordPtr& operator=(RecordPtr&&) noexcept = default;
    ~RecordPtr();

    Record* get() const { return m_p.get(); }
    Record* operator->() const { return m_p.get(); }
    explicit operator bool() const { return bool(m_p); }

private:
    std::unique_ptr<Record> m_p;
};

// A list of nested records; an empty RecordPtr is a null element.
class RecordList : public std::vector<RecordPtr> {
public:
    using std::vector<RecordPtr>::vector;
    template <class T> const T* at(size_t i) const { return static_cast<const T*>((*this)[i].get()); }
    template <class T> T* at(size_t i) { return static_cast<T*>((*this)[i].get()); }
    template <class T> void append(const T& r);
    void appendNull() { emplace_back(); }
};

using Value = std::variant<bool, qint64, double, QString, DateTime, RawJson, TextList, RecordPtr, RecordList, CodeList>;

enum class FieldType : quint8 {
    Text,
    Bool,
    Int,
    Real,
    DateTime,
    Any,
    Unknown,
    Enum,
    Record,
    TextList,
    RecordList,
    EnumList
};

struct FieldMeta {
    const char* key;
    const char* member;
    quint16 id; // storage slot, shared with the base record for redeclared keys
    FieldType type;
    const EnumMeta* enumMeta;
    const RecordMeta* recordMeta;
};

struct KeyEntry {
    std::string_view key; // as it may appear in JSON: declared, or with its first letter lowered
    quint16 index;        // index into RecordMeta::fields
    bool lower;
};

struct RecordMeta {
    const char* name;
    const FieldMeta* fields; // in written order
    quint16 fieldCount;
    const quint16* readOrder; // indices into fields, in reading order
    const KeyEntry* keys;     // sorted by key
    quint16 keyCount;
    const quint16* search; // indices into fields tested by searchInProperties
    quint16 searchCount;
    Record* (*create)();
    const RecordMeta* base;
    const quint16* keyHash; // open-addressing table over `keys` (index + 1, 0 = empty)
    quint32 keyHashMask;

    const FieldMeta* fieldByKey(std::string_view key) const;
    const FieldMeta* fieldByMember(QStringView member) const;
    bool inheritsFrom(const RecordMeta* other) const;
};

// Only the members that hold a value are stored, sorted by slot: an entry with a dozen values
// set costs a few hundred bytes however many keys its record declares.
class FieldStore {
public:
    const Value* find(quint16 id) const;
    Value* find(quint16 id);
    void set(quint16 id, Value v);
    void erase(quint16 id);
    size_t size() const { return m_items.size(); }
    void reserve(size_t n) { m_items.reserve(n); }
    void shrink() { m_items.shrink_to_fit(); }
    struct Item {
        quint16 id;
        Value value;
    };
    const std::vector<Item>& items() const { return m_items; }

private:
    std::vector<Item> m_items;
};

// Base of every record of the connection model: plain mutable values, every field nullable.
class Record {
public:
    virtual ~Record();
    virtual const RecordMeta& meta() const = 0;
    virtual Record* clone() const = 0;

    // Writes every declared key in declaration order, nulls included, with this record's own writer.
    void write(JsonWriter& w) const;
    QByteArray toJsonText() const;
    // Qt DOM form; QJsonObject sorts keys, so use toJsonText()/write() where order matters.
    QJsonObject toJson() const;

    // Text search over the record's listed properties (case-insensitive, then without diacritics).
    bool searchInProperties(QStringView query) const;

    // Access by member name for callers that do not know the record's type. Getting answers the
    // stored value as a variant-like Value (nullptr when null or unknown name). Setting text
    // accepts only text fields; it throws ReadError (Type) for any other field.
    const Value* valueByMember(QStringView member) const;
    void setTextByMember(QStringView member, std::optional<QString> v);
    // Accepts only a member of the field's own enumeration (or null).
    template <class E> void setEnumByMember(QStringView member, std::optional<E> v) {
        setEnumCodeByMember(member, enumMeta(E{}), v ? std::optional<qint64>(static_cast<qint64>(*v)) : std::nullopt);
    }
    void setEnumCodeByMember(QStringView member, const EnumMeta& type, std::optional<qint64> code);

    const FieldStore& store() const { return m_store; }
    FieldStore& store() { return m_store; }

protected:
    Record() = default;
    Record(const Record&) = default;
    Record& operator=(const Record&) = default;
    // Moves hand the nested records over; copies clone them.
    Record(Record&&) noexcept = default;
    Record& operator=(Record&&) noexcept = default;

    std::optional<QString> fieldText(quint16 id) const;
    void setFieldText(quint16 id, std::optional<QString> v);
    std::optional<bool> fieldBool(quint16 id) const;
    void setFieldBool(quint16 id, std::optional<bool> v);
    std::optional<qint64> fieldInt(quint16 id) const;
    void setFieldInt(quint16 id, std::optional<qint64> v);
    std::optional<double> fieldReal(quint16 id) const;
    void setFieldReal(quint16 id, std::optional<double> v);
    std::optional<DateTime> fieldDateTime(quint16 id) const;
    void setFieldDateTime(quint16 id, std::optional<DateTime> v);
    std::optional<RawJson> fieldRaw(quint16 id) const;
    void setFieldRaw(quint16 id, std::optional<RawJson> v);
    std::optional<TextList> fieldTextList(quint16 id) const;
    void setFieldTextList(quint16 id, std::optional<TextList> v);
    template <class E> std::optional<E> fieldEnum(quint16 id) const {
        if (auto v = fieldInt(id))
            return static_cast<E>(*v);
        return std::nullopt;
    }
    template <class E> void setFieldEnum(quint16 id, std::optional<E> v) {
        setFieldInt(id, v ? std::optional<qint64>(static_cast<qint64>(*v)) : std::nullopt);
    }
    std::optional<CodeList> fieldCodeList(quint16 id) const;
    void setFieldCodeList(quint16 id, std::optional<CodeList> v);
    template <class E> std::optional<QList<std::optional<E>>> fieldEnumList(quint16 id) const {
        const std::optional<CodeList> codes = fieldCodeList(id);
        if (!codes)
            return std::nullopt;
        QList<std::optional<E>> out;
        out.reserve(codes->size());
        for (const std::optional<qint32>& c : *codes)
            out.append(c ? std::optional<E>(static_cast<E>(*c)) : std::nullopt);
        return out;
    }
    template <class E> void setFieldEnumList(quint16 id, std::optional<QList<std::optional<E>>> v) {
        if (!v) {
            setFieldCodeList(id, std::nullopt);
            return;
        }
        CodeList codes;
        codes.reserve(v->size());
        for (const std::optional<E>& e : *v)
            codes.append(e ? std::optional<qint32>(static_cast<qint32>(*e)) : std::nullopt);
        setFieldCodeList(id, std::move(codes));
    }
    Record* fieldRecord(quint16 id) const;
    void setFieldRecord(quint16 id, std::unique_ptr<Record> v);
    const RecordList* fieldRecordList(quint16 id) const;
    RecordList* fieldRecordList(quint16 id);
    void setFieldRecordList(quint16 id, std::optional<RecordList> v);

    // Reads `utf8` (one JSON object) into `out`; throws ReadError.
    static void readInto(QByteArrayView utf8, Record& out);
    static void readInto(const QJsonObject& obj, Record& out);

private:
    FieldStore m_store;
};

template <class T> void RecordList::append(const T& r) {
    emplace_back(std::unique_ptr<Record>(r.clone()));
}

// The match rule of every property search: an absent value never matches; otherwise the value's
// text form, lower-cased, must contain `lowerQuery`, or do so once its diacritics are removed.
bool searchInProperty(const Value* v, const QString& lowerQuery);

// The key lookup of every reader, for callers holding a decoded object: the value under `key`
// (which starts with a capital), or, when that is absent or null, under `key` with only its first
// letter lowered ("RDPFileName", then "rDPFileName"); null when neither holds one.
QJsonValue readValue(const QJsonObject& object, QStringView key);

// Reads a record of the type `meta` describes from UTF-8 JSON text (used by generic callers).
std::unique_ptr<Record> readRecord(const RecordMeta& meta, QByteArrayView utf8);

} // namespace strovane::cm
