#pragma once

// Records of the connection model nested in camelCase records: read by their own reader from the
// value's text, written by their own writer. Only the records that nest them include this.

#include "model/business/camel_json.h"

namespace strovane::biz {

// The value's text, for a nested record of the connection model read by its own reader.
inline QByteArrayView takeObjectText(cm::JsonReader& r, const char* key) {
    expectStart(r, '{', "Map<String, dynamic>", key);
    const cm::JsonSpan s = r.skipValue();
    return QByteArrayView(s.begin, s.end - s.begin);
}

template <class T> Box<T> readBoxedConnectionRecord(cm::JsonReader& r, const char* key, int) {
    if (takeNull(r))
        return {};
    const QByteArrayView text = takeObjectText(r, key);
    try {
        return Box<T>(T::fromJson(text));
    } catch (const ReadError& e) {
        throw e.withOuterKey(QString::fromLatin1(key));
    }
}

// A record of the connection model, through its own writer.
template <class T>
requires(!TextWritable<T> && requires(const T& t, JsonWriter& w) { t.write(w); }) void appendJsonValue(QByteArray& out,
                                                                                                       const T& v) {
    JsonWriter w;
    v.write(w);
    out.append(w.take());
}

} // namespace strovane::biz
