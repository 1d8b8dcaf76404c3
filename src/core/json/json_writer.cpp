#include "core/json/json_writer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <charconv>
#include <cmath>

namespace strovane {

JsonWriter::JsonWriter(Format format) : m_format(format) {
    m_out.reserve(256);
}

void JsonWriter::newline(int depth) {
    m_out.append('\n');
    m_out.append(QByteArray(depth * 4, ' '));
}

void JsonWriter::beforeValue() {
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_stack.empty()) {
        Q_ASSERT_X(!m_rootDone, "JsonWriter", "a second top-level value");
        return;
    }
    Q_ASSERT_X(m_stack.back() == Scope::Array, "JsonWriter", "object member without key");
    if (m_hasItems.back())
        m_out.append(',');
    m_hasItems.back() = true;
    if (m_format == Format::Indented)
        newline(int(m_stack.size()));
}

JsonWriter& JsonWriter::beginObject() {
    beforeValue();
    m_out.append('{');
    m_stack.push_back(Scope::Object);
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endObject() {
    Q_ASSERT_X(!m_stack.empty() && m_stack.back() == Scope::Object && !m_afterKey, "JsonWriter", "unbalanced }");
    const bool had = m_hasItems.back();
    m_stack.pop_back();
    m_hasItems.pop_back();
    if (m_format == Format::Indented && had)
        newline(int(m_stack.size()));
    m_out.append('}');
    if (m_stack.empty())
        m_rootDone = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray() {
    beforeValue();
    m_out.append('[');
    m_stack.push_back(Scope::Array);
    m_hasItems.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::endArray() {
    Q_ASSERT_X(!m_stack.empty() && m_stack.back() == Scope::Array, "JsonWriter", "unbalanced ]");
    const bool had = m_hasItems.back();
    m_stack.pop_back();
    m_hasItems.pop_back();
    if (m_format == Format::Indented && had)
        newline(int(m_stack.size()));
    m_out.append(']');
    if (m_stack.empty())
        m_rootDone = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view utf8) {
    Q_ASSERT_X(!m_stack.empty() && m_stack.back() == Scope::Object && !m_afterKey, "JsonWriter", "key outside object");
    if (m_hasItems.back())
        m_out.append(',');
    m_hasItems.back() = true;
    if (m_format == Format::Indented)
        newline(int(m_stack.size()));
    appendQuoted(m_out, utf8);
    m_out.append(m_format == Format::Indented ? QByteArrayView(": ") : QByteArrayView(":"));
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::key(QStringView k) {
    const QByteArray utf8 = k.toUtf8();
    return key(std::string_view(utf8.constData(), size_t(utf8.size())));
}

static void markRootDone(bool empty, bool& rootDone) {
    if (empty)
        rootDone = true;
}

JsonWriter& JsonWriter::value(std::nullptr_t) {
    beforeValue();
    m_out.append("null");
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(bool b) {
    beforeValue();
    m_out.append(b ? "true" : "false");
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(qint64 i) {
    beforeValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    m_out.append(buf, res.ptr - buf);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(quint64 i) {
    beforeValue();
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, i);
    m_out.append(buf, res.ptr - buf);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

void JsonWriter::appendDouble(QByteArray& out, double d) {
    if (!std::isfinite(d)) {
        out.append("null");
        return;
    }
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, d);
    std::string_view text(buf, size_t(res.ptr - buf));
    out.append(text.data(), qsizetype(text.size()));
    if (text.find_first_of(".eEn") == std::string_view::npos)
        out.append(".0");
}

JsonWriter& JsonWriter::value(double d) {
    beforeValue();
    appendDouble(m_out, d);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(QStringView s) {
    beforeValue();
    appendQuoted(m_out, s);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(std::string_view utf8) {
    beforeValue();
    appendQuoted(m_out, utf8);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

JsonWriter& JsonWriter::value(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return value(nullptr);
    case QJsonValue::Bool:
        return value(v.toBool());
    case QJsonValue::Double: {
        // Qt keeps integers that fit 53 bits as integers; keep them integral in the text too.
        const double d = v.toDouble();
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return value(v.toInteger());
        return value(d);
    }
    case QJsonValue::String:
        return value(v.toString());
    case QJsonValue::Array:
        return value(v.toArray());
    case QJsonValue::Object:
        return value(v.toObject());
    }
    return value(nullptr);
}

JsonWriter& JsonWriter::value(const QJsonObject& o) {
    beginObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        key(it.key());
        value(it.value());
    }
    return endObject();
}

JsonWriter& JsonWriter::value(const QJsonArray& a) {
    beginArray();
    for (const QJsonValue& v : a)
        value(v);
    return endArray();
}

JsonWriter& JsonWriter::rawValue(QByteArrayView json) {
    beforeValue();
    m_out.append(json);
    markRootDone(m_stack.empty(), m_rootDone);
    return *this;
}

QByteArray JsonWriter::take() {
    QByteArray out = std::move(m_out);
    m_out = QByteArray();
    m_stack.clear();
    m_hasItems.clear();
    m_afterKey = false;
    m_rootDone = false;
    return out;
}

namespace {
const char kHex[] = "0123456789abcdef";

inline void appendEscape(QByteArray& out, unsigned char c) {
    switch (c) {
    case '"':
        out.append("\\\"");
        return;
    case '\\':
        out.append("\\\\");
        return;
    case '\b':
        out.append("\\b");
        return;
    case '\f':
        out.append("\\f");
        return;
    case '\n':
        out.append("\\n");
        return;
    case '\r':
        out.append("\\r");
        return;
    case '\t':
        out.append("\\t");
        return;
    default: {
        char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out.append(u, 6);
    }
    }
}

inline bool needsEscape(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\';
}
} // namespace

void JsonWriter::appendQuoted(QByteArray& out, std::string_view utf8) {
    out.append('"');
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    const char* run = p;
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (needsEscape(c)) {
            out.append(run, p - run);
            appendEscape(out, c);
            run = p + 1;
        }
    }
    out.append(run, end - run);
    out.append('"');
}

void JsonWriter::appendQuoted(QByteArray& out, QStringView s) {
    const QByteArray utf8 = s.toUtf8();
    appendQuoted(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

} // namespace strovane
