#include "model/connection/json_reader.h"

#include "model/connection/json_type_name.h"
#include "model/connection/read_error.h"

#include <cctype>

namespace strovane::cm {

const char* jsonTypeName(JsonSpan s) {
    switch (s.first()) {
    case '"':
        return "String";
    case 't':
    case 'f':
        return "bool";
    case 'n':
        return "Null";
    case '{':
        return "Map";
    case '[':
        return "List";
    default:
        return "num";
    }
}

void JsonReader::fail(const char* what) const {
    throw ReadError(ReadError::Kind::Type, QStringLiteral("Malformed JSON: %1").arg(QLatin1String(what)));
}

void JsonReader::expect(char c) {
    if (peek() != c) {
        char msg[] = "expected 'x'";
        msg[10] = c;
        fail(msg);
    }
    ++m_p;
}

void JsonReader::skipString() {
    // m_p at the opening quote
    ++m_p;
    while (true) {
        if (m_p >= m_end)
            fail("unterminated string");
        const auto c = static_cast<unsigned char>(*m_p);
        if (c == '"') {
            ++m_p;
            return;
        }
        if (c == '\\') {
            ++m_p;
            if (m_p >= m_end)
                fail("unterminated string");
            const char e = *m_p;
            if (e == 'u') {
                for (int i = 1; i <= 4; ++i)
                    if (m_p + i >= m_end || !std::isxdigit(static_cast<unsigned char>(m_p[i])))
                        fail("bad \\u escape");
                m_p += 5;
                continue;
            }
            if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't')
                fail("bad escape");
            ++m_p;
            continue;
        }
        if (c < 0x20)
            fail("control character in string");
        ++m_p;
    }
}

void JsonReader::skipNumber() {
    const char* p = m_p;
    if (p < m_end && *p == '-')
        ++p;
    if (p >= m_end || !std::isdigit(static_cast<unsigned char>(*p)))
        fail("bad number");
    if (*p == '0')
        ++p;
    else
        while (p < m_end && std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
    if (p < m_end && *p == '.') {
        ++p;
        if (p >= m_end || !std::isdigit(static_cast<unsigned char>(*p)))
            fail("bad number");
        while (p < m_end && std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
    }
    if (p < m_end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < m_end && (*p == '+' || *p == '-'))
            ++p;
        if (p >= m_end || !std::isdigit(static_cast<unsigned char>(*p)))
            fail("bad number");
        while (p < m_end && std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
    }
    m_p = p;
}

void JsonReader::skipLiteral(const char* lit, int n) {
    if (m_end - m_p < n || std::string_view(m_p, size_t(n)) != std::string_view(lit, size_t(n)))
        fail("bad literal");
    m_p += n;
}

JsonSpan JsonReader::skipValue() {
    skipWs();
    const char* start = m_p;
    // Iterative, so deep input cannot exhaust the stack; the depth is still bounded.
    char stack[kMaxDepth];
    int depth = 0;
    bool expectValue = true;
    while (true) {
        skipWs();
        if (m_p >= m_end)
            fail("unexpected end");
        if (expectValue) {
            const char c = *m_p;
            if (c == '{' || c == '[') {
                if (depth >= kMaxDepth)
                    fail("nesting too deep");
                stack[depth++] = c;
                ++m_p;
                skipWs();
                if (m_p < m_end && *m_p == (c == '{' ? '}' : ']')) {
                    ++m_p;
                    --depth;
                    expectValue = false;
                } else if (c == '{') {
                    if (m_p >= m_end || *m_p != '"')
                        fail("expected key");
                    skipString();
                    expect(':');
                }
                if (depth == 0 && !expectValue)
                    break;
                continue;
            }
            if (c == '"')
                skipString();
            else if (c == 't')
                skipLiteral("true", 4);
            else if (c == 'f')
                skipLiteral("false", 5);
            else if (c == 'n')
                skipLiteral("null", 4);
            else
                skipNumber();
            expectValue = false;
            if (depth == 0)
                break;
            continue;
        }
        // after a value inside a container
        const char c = *m_p;
        const char top = stack[depth - 1];
        if (c == ',') {
            ++m_p;
            if (top == '{') {
                skipWs();
                if (m_p >= m_end || *m_p != '"')
                    fail("expected key");
                skipString();
                expect(':');
            }
            expectValue = true;
            continue;
        }
        if ((top == '{' && c == '}') || (top == '[' && c == ']')) {
            ++m_p;
            --depth;
            if (depth == 0)
                break;
            continue;
        }
        fail("expected , or closing bracket");
    }
    return {start, m_p};
}

static void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

static unsigned hex4(const char* p) {
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        v = v * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return v;
}

void JsonReader::decodeStringUtf8(JsonSpan s, std::string& out) {
    out.clear();
    const char* p = s.begin + 1;
    const char* end = s.end - 1;
    while (p < end) {
        if (*p != '\\') {
            const char* run = p;
            while (p < end && *p != '\\')
                ++p;
            out.append(run, size_t(p - run));
            continue;
        }
        ++p;
        switch (*p) {
        case 'b':
            out.push_back('\b');
            break;
        case 'f':
            out.push_back('\f');
            break;
        case 'n':
            out.push_back('\n');
            break;
        case 'r':
            out.push_back('\r');
            break;
        case 't':
            out.push_back('\t');
            break;
        case 'u': {
            char32_t cp = hex4(p + 1);
            p += 4;
            if (cp >= 0xD800 && cp < 0xDC00 && p + 6 < end + 1 && p[1] == '\\' && p[2] == 'u') {
                const char32_t lo = hex4(p + 3);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    p += 6;
                }
            }
            if (cp >= 0xD800 && cp < 0xE000)
                cp = 0xFFFD; // lone surrogate
            appendUtf8(out, cp);
            break;
        }
        default:
            out.push_back(*p);
        }
        ++p;
    }
}

QString JsonReader::decodeString(JsonSpan s) {
    const char* b = s.begin + 1;
    const char* e = s.end - 1;
    if (std::string_view(b, size_t(e - b)).find('\\') == std::string_view::npos)
        return QString::fromUtf8(b, e - b);
    std::string tmp;
    decodeStringUtf8(s, tmp);
    return QString::fromUtf8(tmp.data(), qsizetype(tmp.size()));
}

std::string_view JsonReader::readKey(std::string& scratch) {
    skipWs();
    if (m_p >= m_end || *m_p != '"')
        fail("expected key");
    const char* start = m_p;
    skipString();
    const JsonSpan s{start, m_p};
    std::string_view inner(start + 1, size_t(m_p - start - 2));
    if (inner.find('\\') == std::string_view::npos)
        return inner;
    decodeStringUtf8(s, scratch);
    return scratch;
}

// Length of the well-formed UTF-8 sequence at p (2 to 4 bytes), 0 when the bytes there are not
// one (a stray continuation byte, a cut sequence, an overlong form, a surrogate, beyond U+10FFFF).
static int utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = p[0];
    const auto cont = [&](int i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
        return p + i < end && p[i] >= lo && p[i] <= hi;
    };
    if (b >= 0xC2 && b <= 0xDF)
        return cont(1) ? 2 : 0;
    if (b == 0xE0)
        return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF)
        return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED)
        return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0)
        return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3)
        return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4)
        return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
}

// Appends string bytes with every byte that is not part of well-formed UTF-8 replaced by U+FFFD,
// so text kept as read always writes back as valid JSON.
static void appendValidUtf8(QByteArray& out, const char* begin, const char* end) {
    const auto* p = reinterpret_cast<const unsigned char*>(begin);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    while (p < e) {
        const unsigned char* run = p;
        while (p < e && *p < 0x80)
            ++p;
        while (p < e && *p >= 0x80) {
            const int n = utf8SequenceLength(p, e);
            if (n == 0)
                break;
            p += n;
        }
        out.append(reinterpret_cast<const char*>(run), p - run);
        if (p < e && *p >= 0x80) {
            out.append("\xEF\xBF\xBD", 3);
            ++p;
        }
    }
}

QByteArray JsonReader::compact(JsonSpan s) {
    QByteArray out;
    out.reserve(s.end - s.begin);
    const char* p = s.begin;
    while (p < s.end) {
        const char c = *p;
        if (c == '"') {
            const char* q = p + 1;
            while (*q != '"') {
                if (*q == '\\')
                    ++q;
                ++q;
            }
            bool ascii = true;
            for (const char* r = p; r < q && ascii; ++r)
                ascii = static_cast<unsigned char>(*r) < 0x80;
            if (ascii)
                out.append(p, q + 1 - p);
            else
                appendValidUtf8(out, p, q + 1);
            p = q + 1;
            continue;
        }
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            out.append(c);
        ++p;
    }
    return out;
}

} // namespace strovane::cm
