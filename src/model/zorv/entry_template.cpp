#include "model/zorv/entry_template.h"

#include "model/connection/generated/enums/credential_resolver_connection_type.h"
#include "model/connection/generated/enums/data_entry_connection_type.h"

#include <limits>

namespace strovane::zorv {

namespace {

constexpr qint64 kCredentialPosition = 26;
constexpr qint64 kDataEntryPosition = 32;

bool isDigit(char c, int base) {
    if (c >= '0' && c <= '9')
        return true;
    return base == 16 && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Optional sign, then decimal digits or hexadecimal ones after "0x"; none past 64 bits.
std::optional<qint64> parseInteger(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return std::nullopt;
    // Accumulated negatively, so the most negative value fits.
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        if (!isDigit(s[i], base))
            return std::nullopt;
        const int d = s[i] <= '9' ? s[i] - '0' : (s[i] | 0x20) - 'a' + 10;
        if (v < (std::numeric_limits<qint64>::min() + d) / base)
            return std::nullopt;
        v = v * base - d;
    }
    if (!negative) {
        if (v == std::numeric_limits<qint64>::min())
            return std::nullopt;
        v = -v;
    }
    return v;
}

// A JSON number token is an integer only as digits with an optional minus sign.
bool isIntegerToken(std::string_view t) {
    size_t i = t.starts_with('-') ? 1 : 0;
    if (i == t.size())
        return false;
    for (; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9')
            return false;
    return true;
}

std::string_view spanText(const cm::JsonSpan& s) {
    return std::string_view(s.begin, size_t(s.end - s.begin));
}

// The type's value as an integer, when there is one: a number sent as an integer, or text that parses.
std::optional<qint64> typeValue(cm::JsonReader& r) {
    if (takeNull(r))
        return std::nullopt;
    if (r.peek() == '"') {
        const QByteArray text = readText(r, "connectionType")->trimmed().toLatin1();
        return parseInteger(std::string_view(text.constData(), size_t(text.size())));
    }
    const cm::JsonSpan s = r.skipValue();
    if (!isIntegerToken(spanText(s)))
        return std::nullopt; // 26.0, true, a list: their text form is no integer
    return parseInteger(spanText(s));
}

qint64 count(cm::JsonReader& r, const char* key) {
    if (takeNull(r))
        return 0;
    const char c = r.peek();
    if (c != '-' && (c < '0' || c > '9'))
        throwTypeError(r.skipValue(), "int", key);
    const cm::JsonSpan s = r.skipValue();
    const std::optional<qint64> v = isIntegerToken(spanText(s)) ? parseInteger(spanText(s)) : std::nullopt;
    if (!v)
        throwTypeError(s, "int", key);
    return *v;
}

template <class E> std::optional<QString> memberAt(qint64 position) {
    const cm::EnumMeta& m = enumMeta(E{});
    if (position < 1 || position >= m.count)
        return std::nullopt;
    return QString::fromLatin1(m.members[position]);
}

} // namespace

ZorvEntryTemplateModel ZorvEntryTemplateModel::fromJson(QByteArrayView utf8) {
    cm::JsonReader r(utf8.data(), utf8.data() + utf8.size());
    beginDocument(r);
    ZorvEntryTemplateModel out = readFrom(r, 0);
    endDocument(r);
    return out;
}

ZorvEntryTemplateModel ZorvEntryTemplateModel::readFrom(cm::JsonReader& r, int) {
    ZorvEntryTemplateModel out;
    std::optional<qint64> type;
    std::optional<QString> subType;
    std::optional<QString> masterSubType;
    std::string scratch;
    r.expect('{');
    if (!r.tryConsume('}')) {
        do {
            const std::string key(r.readKey(scratch));
            r.expect(':');
            if (key == "id")
                out.id = readText(r, "id").value_or(QString());
            else if (key == "name")
                out.name = readText(r, "name").value_or(QString());
            else if (key == "connectionType")
                type = typeValue(r);
            else if (key == "subType")
                subType = readText(r, "subType");
            else if (key == "masterSubType")
                masterSubType = readText(r, "masterSubType");
            else if (key == "repository")
                out.repository = readText(r, "repository");
            else if (key == "dataEntryType")
                out.dataEntryType = count(r, "dataEntryType");
            else if (key == "credentialType")
                out.credentialType = count(r, "credentialType");
            else if (key == "webBrowserUrlMain")
                out.webBrowserUrlMain = readText(r, "webBrowserUrlMain");
            else
                r.skipValue();
        } while (r.tryConsume(','));
        r.expect('}');
    }
    const cm::EnumMeta& types = enumMeta(cm::ConnectionType{});
    if (!type)
        out.connectionType = cm::ConnectionType::RDPConfigured;
    else if (*type < 0 || *type >= types.count)
        out.connectionType = cm::ConnectionType::Undefined;
    else
        out.connectionType = static_cast<cm::ConnectionType>(types.codeAt(qint32(*type)));
    out.subType = subType && !subType->isEmpty() ? subType : masterSubType;
    return out;
}

std::optional<QString> ZorvEntryTemplateModel::effectiveSubType() const {
    const qint64 position = positionOf(connectionType);
    std::optional<QString> named;
    if (position == kCredentialPosition)
        named = memberAt<cm::CredentialResolverConnectionType>(credentialType);
    else if (position == kDataEntryPosition)
        named = memberAt<cm::DataEntryConnectionType>(dataEntryType);
    else
        return subType;
    if (named)
        return named;
    return subType && !subType->isEmpty() ? *subType : QStringLiteral("Default");
}

} // namespace strovane::zorv
