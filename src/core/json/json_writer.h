#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <string_view>
#include <vector>

class QJsonValue;
class QJsonObject;
class QJsonArray;

namespace strovane {

// Streams JSON text in the order the caller writes it. QJsonObject sorts its keys, so every text
// whose key order matters (tokens, stored options, exports, the generated model writers) goes
// through this class instead. Objects and arrays nest; separators and indentation are handled here.
//
//     JsonWriter w;
//     w.beginObject();
//     w.key("alg").value("HS256");
//     w.key("list").beginArray().value(1).value(nullptr).endArray();
//     w.endObject();
//     QByteArray text = w.take();
class JsonWriter {
public:
    enum class Format { Compact, Indented };

    explicit JsonWriter(Format format = Format::Compact);

    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();

    // A member key; must be followed by exactly one value (or a nested object/array).
    JsonWriter& key(std::string_view utf8);
    JsonWriter& key(const char* utf8) { return key(std::string_view(utf8)); }
    JsonWriter& key(QStringView key);
    JsonWriter& key(const QString& key) { return this->key(QStringView(key)); }

    JsonWriter& value(std::nullptr_t);
    JsonWriter& value(bool b);
    JsonWriter& value(int i) { return value(static_cast<qint64>(i)); }
    JsonWriter& value(qint64 i);
    JsonWriter& value(quint64 i);
    // Shortest text that reads back to the same double; integral values keep a ".0" so they
    // stay recognisable as reals. NaN and infinities have no JSON form and are written as null.
    JsonWriter& value(double d);
    JsonWriter& value(QStringView s);
    JsonWriter& value(const QString& s) { return value(QStringView(s)); }
    JsonWriter& value(const char* utf8) { return value(std::string_view(utf8)); }
    JsonWriter& value(std::string_view utf8);
    // A value from Qt's JSON DOM; nested objects come out in QJsonObject's (sorted) key order.
    JsonWriter& value(const QJsonValue& v);
    JsonWriter& value(const QJsonObject& o);
    JsonWriter& value(const QJsonArray& a);

    // Inserts text that already is one complete JSON value, unchanged.
    JsonWriter& rawValue(QByteArrayView json);

    // Appends the escaped text of `utf8` with its quotes.
    static void appendQuoted(QByteArray& out, std::string_view utf8);
    static void appendQuoted(QByteArray& out, QStringView s);
    static void appendDouble(QByteArray& out, double d);

    const QByteArray& data() const { return m_out; }
    QByteArray take();
    // True once a single top-level value has been completed.
    bool isComplete() const { return m_stack.empty() && m_rootDone; }

private:
    enum class Scope : std::uint8_t { Object, Array };
    void beforeValue();
    void newline(int depth);

    QByteArray m_out;
    std::vector<Scope> m_stack;
    std::vector<bool> m_hasItems;
    Format m_format;
    bool m_afterKey = false;
    bool m_rootDone = false;
};

} // namespace strovane
