#pragma once

// Reading and writing helpers of the server records. They follow the cloud records' camelCase
// rules (exact keys, unknown keys dropped, strict types, integers cut toward zero) and add what
// the server's records need: lists of integers, of enumeration codes and of any value, maps of
// text or of any value, enumerations sent by name, and nested records held through shared pointers
// because other code patches nodes, vaults and users in place.

#include "model/business/camel_json_records.h"

#include <QByteArrayView>

#include <memory>

namespace strovane::zorv {

using namespace strovane::biz;
// Brought in by name so that the overloads below join them instead of hiding them.
using biz::appendJsonValue;
using biz::writeValue;

std::optional<QList<qint64>> readIntList(cm::JsonReader& r, const char* key);
// Elements are kept as decoded, a null element as the text "null".
std::optional<QList<RawJson>> readAnyList(cm::JsonReader& r, const char* key);
std::optional<OrderedMap<QString>> readTextMap(cm::JsonReader& r, const char* key);
std::optional<OrderedMap<RawJson>> readAnyMap(cm::JsonReader& r, const char* key);

// A list of enumeration codes; a null element fails with "A value must be provided. Supported
// values: ..." (the nullable form keeps it).
std::optional<QList<qint64>> readEnumCodeListValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta);
std::optional<QList<std::optional<qint64>>> readNullableEnumCodeListValue(cm::JsonReader& r, const char* key,
                                                                          const cm::EnumMeta& meta);
// An enumeration sent as its member's name; any other value fails with the names listed.
std::optional<qint64> readEnumNameValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta);

template <class E> std::optional<QList<E>> readEnumCodeList(cm::JsonReader& r, const char* key) {
    std::optional<QList<E>> out;
    if (auto codes = readEnumCodeListValue(r, key, enumMeta(E{}))) {
        out.emplace();
        out->reserve(codes->size());
        for (qint64 c : *codes)
            out->append(static_cast<E>(c));
    }
    return out;
}
template <class E> std::optional<QList<std::optional<E>>> readNullableEnumCodeList(cm::JsonReader& r, const char* key) {
    std::optional<QList<std::optional<E>>> out;
    if (auto codes = readNullableEnumCodeListValue(r, key, enumMeta(E{}))) {
        out.emplace();
        out->reserve(codes->size());
        for (const std::optional<qint64>& c : *codes)
            out->append(c ? std::optional<E>(static_cast<E>(*c)) : std::nullopt);
    }
    return out;
}
template <class E> std::optional<E> readEnumName(cm::JsonReader& r, const char* key) {
    if (auto c = readEnumNameValue(r, key, enumMeta(E{})))
        return static_cast<E>(*c);
    return std::nullopt;
}

template <class T> std::shared_ptr<T> readSharedRecord(cm::JsonReader& r, const char* key, int depth) {
    if (takeNull(r))
        return nullptr;
    expectStart(r, '{', "Map<String, dynamic>", key);
    return std::make_shared<T>(readNested<T>(r, key, depth));
}

template <class T>
std::optional<QList<std::shared_ptr<T>>> readSharedRecordList(cm::JsonReader& r, const char* key, int depth) {
    std::optional<QList<std::shared_ptr<T>>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '[', "List<dynamic>", key);
    out.emplace();
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            expectStart(r, '{', "Map<String, dynamic>", key);
            out->append(std::make_shared<T>(readNested<T>(r, key, depth)));
        } while (r.tryConsume(','));
        r.expect(']');
    }
    return out;
}

template <class T> std::shared_ptr<T> readConnectionRecord(cm::JsonReader& r, const char* key, int) {
    if (takeNull(r))
        return nullptr;
    const QByteArrayView text = takeObjectText(r, key);
    try {
        return std::make_shared<T>(T::fromJson(text));
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(key));
    }
}

template <class T, bool Nullable = false>
std::optional<QList<std::shared_ptr<T>>> readConnectionRecordList(cm::JsonReader& r, const char* key, int depth) {
    std::optional<QList<std::shared_ptr<T>>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '[', "List<dynamic>", key);
    out.emplace();
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            if (!Nullable && r.peek() == 'n')
                throwTypeError(r.skipValue(), "Map<String, dynamic>", key);
            out->append(readConnectionRecord<T>(r, key, depth));
        } while (r.tryConsume(','));
        r.expect(']');
    }
    return out;
}

// A null element stays, as an empty pointer.
template <class T>
std::optional<QList<std::shared_ptr<T>>> readNullableConnectionRecordList(cm::JsonReader& r, const char* key,
                                                                          int depth) {
    return readConnectionRecordList<T, true>(r, key, depth);
}

template <class T> void writeValue(JsonWriter& w, const std::shared_ptr<T>& v) {
    if (v)
        writeValue(w, *v);
    else
        w.value(nullptr);
}
template <class T> void writeValue(JsonWriter& w, const QList<std::shared_ptr<T>>& v) {
    w.beginArray();
    for (const std::shared_ptr<T>& e : v)
        zorv::writeValue(w, e);
    w.endArray();
}

template <class E> void writeEnumName(JsonWriter& w, E e) {
    const cm::EnumMeta& m = enumMeta(e);
    w.value(QString::fromLatin1(m.members[m.indexOfCode(static_cast<qint32>(e))]));
}
template <class E> void writeEnumCodeList(JsonWriter& w, const QList<E>& v) {
    w.beginArray();
    for (E e : v)
        w.value(static_cast<qint64>(e));
    w.endArray();
}
template <class E> void writeEnumCodeList(JsonWriter& w, const QList<std::optional<E>>& v) {
    w.beginArray();
    for (const std::optional<E>& e : v) {
        if (e)
            w.value(static_cast<qint64>(*e));
        else
            w.value(nullptr);
    }
    w.endArray();
}

// Records held through shared pointers, alone or in lists (connection-model records among them).
template <class T> void appendJsonValue(QByteArray& out, const std::shared_ptr<T>& v) {
    if (v)
        appendJsonValue(out, *v);
    else
        out.append(QByteArrayView("null"));
}
template <class T> void appendJsonValue(QByteArray& out, const QList<std::shared_ptr<T>>& v) {
    out.append('[');
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i)
            out.append(',');
        zorv::appendJsonValue(out, v[i]);
    }
    out.append(']');
}

template <class E> void appendEnumName(QByteArray& out, E e) {
    const cm::EnumMeta& m = enumMeta(e);
    appendJsonText(out, QString::fromLatin1(m.members[m.indexOfCode(static_cast<qint32>(e))]));
}
template <class E> void appendEnumCodeList(QByteArray& out, const QList<E>& v) {
    out.append('[');
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i)
            out.append(',');
        appendJsonValue(out, static_cast<qint64>(v[i]));
    }
    out.append(']');
}
template <class E> void appendEnumCodeList(QByteArray& out, const QList<std::optional<E>>& v) {
    out.append('[');
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (i)
            out.append(',');
        if (v[i])
            appendJsonValue(out, static_cast<qint64>(*v[i]));
        else
            out.append(QByteArrayView("null"));
    }
    out.append(']');
}

} // namespace strovane::zorv
