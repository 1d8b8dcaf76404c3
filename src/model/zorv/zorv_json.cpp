#include "model/zorv/zorv_json.h"

namespace strovane::zorv {

namespace {

// A null where a value is needed fails like any value of the wrong type.
void refuseNull(cm::JsonReader& r, const char* expected, const char* key) {
    if (r.peek() == 'n')
        throwTypeError(r.skipValue(), expected, key);
}

QString supportedCodes(const cm::EnumMeta& meta) {
    QString out;
    for (qint32 i = 0; i < meta.count; ++i) {
        if (i)
            out += QLatin1String(", ");
        out += QString::number(meta.codeAt(i));
    }
    return out;
}

template <class V, class F> std::optional<QList<V>> readArray(cm::JsonReader& r, const char* key, F element) {
    std::optional<QList<V>> out;
    if (takeNull(r))
        return out;
    expectStart(r, '[', "List<dynamic>", key);
    out.emplace();
    r.expect('[');
    if (!r.tryConsume(']')) {
        do {
            out->append(element());
        } while (r.tryConsume(','));
        r.expect(']');
    }
    return out;
}

template <class V, class F> std::optional<OrderedMap<V>> readObject(cm::JsonReader& r, const char* key, F value) {
    std::optional<OrderedMap<V>> out;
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
            out->insert(name, value());
        } while (r.tryConsume(','));
        r.expect('}');
    }
    return out;
}

RawJson anyValue(cm::JsonReader& r, const char* key) {
    if (takeNull(r))
        return RawJson{QByteArrayLiteral("null")};
    return *readAny(r, key);
}

} // namespace

std::optional<QList<qint64>> readIntList(cm::JsonReader& r, const char* key) {
    return readArray<qint64>(r, key, [&] {
        refuseNull(r, "num", key);
        return *readInt(r, key);
    });
}

std::optional<QList<RawJson>> readAnyList(cm::JsonReader& r, const char* key) {
    return readArray<RawJson>(r, key, [&] { return anyValue(r, key); });
}

std::optional<OrderedMap<QString>> readTextMap(cm::JsonReader& r, const char* key) {
    return readObject<QString>(r, key, [&] {
        refuseNull(r, "String", key);
        return *readText(r, key);
    });
}

std::optional<OrderedMap<RawJson>> readAnyMap(cm::JsonReader& r, const char* key) {
    return readObject<RawJson>(r, key, [&] { return anyValue(r, key); });
}

std::optional<QList<qint64>> readEnumCodeListValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta) {
    return readArray<qint64>(r, key, [&] {
        if (takeNull(r))
            throw ReadError(ReadError::Kind::Argument,
                            QStringLiteral("A value must be provided. Supported values: ") + supportedCodes(meta),
                            QString::fromLatin1(key));
        return *readEnumCodeValue(r, key, meta);
    });
}

std::optional<QList<std::optional<qint64>>> readNullableEnumCodeListValue(cm::JsonReader& r, const char* key,
                                                                          const cm::EnumMeta& meta) {
    return readArray<std::optional<qint64>>(r, key, [&] { return readEnumCodeValue(r, key, meta); });
}

std::optional<qint64> readEnumNameValue(cm::JsonReader& r, const char* key, const cm::EnumMeta& meta) {
    const cm::JsonSpan s = r.skipValue();
    if (s.isNull())
        return std::nullopt;
    const QString text =
        s.first() == '"' ? cm::JsonReader::decodeString(s) : QString::fromUtf8(cm::JsonReader::compact(s));
    if (s.first() == '"') {
        for (qint32 i = 0; i < meta.count; ++i)
            if (text == QLatin1String(meta.members[i]))
                return meta.codeAt(i);
    }
    QString names;
    for (qint32 i = 0; i < meta.count; ++i) {
        if (i)
            names += QLatin1String(", ");
        names += QLatin1String(meta.members[i]);
    }
    throw ReadError(ReadError::Kind::Argument,
                    QLatin1Char('`') + text + QLatin1String("` is not one of the supported values: ") + names,
                    QString::fromLatin1(key));
}

} // namespace strovane::zorv
