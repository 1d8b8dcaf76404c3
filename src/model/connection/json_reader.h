#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace strovane::cm {

// A span of JSON text inside the buffer being read.
struct JsonSpan {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool empty() const { return begin == end; }
    char first() const { return *begin; }
    bool isNull() const { return end - begin == 4 && first() == 'n'; }
    std::string_view view() const { return {begin, size_t(end - begin)}; }
};

// One-pass tokenizer over UTF-8 JSON text. The generated readers walk each object's members once,
// look the member key up in a static table and keep the value's span; skipping a value checks its
// syntax without building anything. Malformed text and nesting deeper than kMaxDepth fail with a
// ReadError of kind Type.
class JsonReader {
public:
    static constexpr int kMaxDepth = 256;

    JsonReader(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    void skipWs() {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool atEnd() {
        skipWs();
        return m_p >= m_end;
    }
    char peek() {
        skipWs();
        return m_p < m_end ? *m_p : '\0';
    }
    void expect(char c);
    bool tryConsume(char c) {
        if (peek() == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    // Reads a JSON string at the cursor into UTF-8 (escapes decoded). Returns the raw bytes
    // without decoding when the string has no escapes (fast path) through `out` as a view.
    std::string_view readKey(std::string& scratch);
    // Skips one complete value and returns its span.
    JsonSpan skipValue();

    const char* position() const { return m_p; }
    [[noreturn]] void fail(const char* what) const;

    // Conversions of the span of one scalar value.
    static QString decodeString(JsonSpan s); // span includes the quotes
    static void decodeStringUtf8(JsonSpan s, std::string& out);
    // Copies the value without insignificant white space; bytes in strings that are not UTF-8
    // become U+FFFD.
    static QByteArray compact(JsonSpan s);

private:
    void skipString();
    void skipNumber();
    void skipLiteral(const char* lit, int n);

    const char* m_p;
    const char* m_end;
};

} // namespace strovane::cm
