#include "core/helpers/string_helper.h"

#include "core/i18n/translate.h"

#include "core/helpers/diacritics.h"
#include "core/log/log_helper.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBoundaryFinder>
#include <QVariant>

#include <cmath>

namespace strovane {

namespace {

QString removeInvalidCharacters(const QString& text) {
    qsizetype first = 0;
    while (first < text.size() && !StringHelper::isInvalidJsonCharacter(text.at(first).unicode()))
        ++first;
    if (first == text.size())
        return text;
    QString result;
    result.reserve(text.size());
    result.append(QStringView(text).left(first));
    for (qsizetype i = first + 1; i < text.size(); ++i) {
        if (!StringHelper::isInvalidJsonCharacter(text.at(i).unicode()))
            result.append(text.at(i));
    }
    return result;
}

bool isJsonWhiteSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Drops every comma that stands, outside a string, directly (white space allowed) before "}" or "]".
QString removeTrailingJsonCommas(const QString& text) {
    QString result;
    result.reserve(text.size());
    bool escaped = false;
    bool inString = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (escaped) {
            result.append(c);
            escaped = false;
            continue;
        }
        if (c == u'\\') {
            result.append(c);
            escaped = true;
            continue;
        }
        if (c == u'"') {
            result.append(c);
            inString = !inString;
            continue;
        }
        if (!inString && c == u',') {
            qsizetype next = i + 1;
            while (next < text.size() && isJsonWhiteSpace(text.at(next)))
                ++next;
            if (next < text.size() && (text.at(next) == u'}' || text.at(next) == u']'))
                continue;
        }
        result.append(c);
    }
    return result;
}

// Leading white space as the tolerant reader sees it (a byte-order mark counts as white space).
bool startsWithJsonBracket(QStringView text) {
    for (QChar c : text) {
        if (c.isSpace() || c.unicode() == 0xFEFF)
            continue;
        return c == u'{' || c == u'[';
    }
    return false;
}

std::optional<QString> decodeUtf8Strict(QByteArrayView bytes) {
    // Keep a leading byte-order mark as a character instead of swallowing it.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString addPaddingToBase64(const QString& text) {
    switch (text.size() % 4) {
    case 2:
        return text + QStringLiteral("==");
    case 3:
        return text + QLatin1Char('=');
    default:
        return text;
    }
}

QString unicodeCode(char16_t unit) {
    return QStringLiteral("\\u") + QStringLiteral("%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
}

// JSON has no form for non-finite numbers; Qt would silently write them as null.
bool isWritable(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) {
            if (!isWritable(element))
                return false;
        }
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            if (!isWritable(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

std::optional<QJsonValue> toJsonValue(const QVariant& value);

template <class Map> std::optional<QJsonValue> mapToJsonValue(const Map& map) {
    QJsonObject object;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        std::optional<QJsonValue> member = toJsonValue(it.value());
        if (!member)
            return std::nullopt;
        object.insert(it.key(), *member);
    }
    return object;
}

// Converts what JSON can hold; anything else (byte arrays, geometry, objects) is refused instead of being written
// as null.
std::optional<QJsonValue> toJsonValue(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return QJsonValue(QJsonValue::Null);
    case QMetaType::Bool:
        return QJsonValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return QJsonValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong n = value.toULongLong();
        if (n <= qulonglong(std::numeric_limits<qint64>::max()))
            return QJsonValue(qint64(n));
        return QJsonValue(double(n));
    }
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return QJsonValue(d);
    }
    case QMetaType::QString:
        return QJsonValue(value.toString());
    case QMetaType::QStringList:
        return QJsonValue(QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        const QVariantList list = value.toList();
        for (const QVariant& element : list) {
            std::optional<QJsonValue> converted = toJsonValue(element);
            if (!converted)
                return std::nullopt;
            array.append(*converted);
        }
        return QJsonValue(array);
    }
    case QMetaType::QVariantMap:
        return mapToJsonValue(value.toMap());
    case QMetaType::QVariantHash:
        return mapToJsonValue(value.toHash());
    case QMetaType::QJsonValue:
        return value.toJsonValue();
    case QMetaType::QJsonObject:
        return QJsonValue(value.toJsonObject());
    case QMetaType::QJsonArray:
        return QJsonValue(value.toJsonArray());
    case QMetaType::QJsonDocument: {
        const QJsonDocument document = value.toJsonDocument();
        if (document.isObject())
            return QJsonValue(document.object());
        if (document.isArray())
            return QJsonValue(document.array());
        return QJsonValue(QJsonValue::Null);
    }
    default:
        return std::nullopt;
    }
}

QString encodeFailed() {
    // Our writer refuses whole values, never a character at a known position, so there is no character to name.
    LogHelper::writeInLog(QStringLiteral("Error encoding json, couldn't extract invalid character."), LogLevel::error);
    return QStringLiteral("{}");
}

QString writeCompact(const QJsonValue& value) {
    if (!isWritable(value))
        return encodeFailed();
    QByteArray json;
    if (value.isObject()) {
        json = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    } else if (value.isArray()) {
        json = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    } else {
        // The document writer takes only containers: write the scalar as the single element of an array.
        json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        json = json.mid(1, json.size() - 2);
    }
    return removeInvalidCharacters(QString::fromUtf8(json));
}

QString upperFirst(const QString& text) {
    if (text.isEmpty())
        return text;
    return QString(text.at(0)).toUpper() + text.mid(1);
}

bool hasLoneSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return true;
    }
    return false;
}

QString replaceLoneSurrogates(const QString& text) {
    if (!hasLoneSurrogate(text))
        return text;
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            result.append(c);
            result.append(text.at(++i));
        } else if (c.isSurrogate()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else {
            result.append(c);
        }
    }
    return result;
}

bool keptByFullUriEncoding(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return c < 0x80 && QByteArrayView("!#$&'()*+,-./:;=?@_~").contains(char(c));
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

QString StringHelper::jsonEncodeSafe(const QJsonValue& value) {
    return writeCompact(value);
}

QString StringHelper::jsonEncodeSafe(const QJsonObject& value) {
    return writeCompact(QJsonValue(value));
}

QString StringHelper::jsonEncodeSafe(const QJsonArray& value) {
    return writeCompact(QJsonValue(value));
}

QString StringHelper::jsonEncodeSafe(const QString& value) {
    return writeCompact(QJsonValue(value));
}

QString StringHelper::jsonEncodeSafe(const QVariant& value) {
    const std::optional<QJsonValue> converted = toJsonValue(value);
    return converted ? writeCompact(*converted) : encodeFailed();
}

QString StringHelper::jsonEncodeSafe(const OrderedMembers& members) {
    QString out = QStringLiteral("{");
    for (const auto& [key, value] : members) {
        if (!isWritable(value))
            return encodeFailed();
        if (out.size() > 1)
            out += QLatin1Char(',');
        out += writeCompact(QJsonValue(key)) + QLatin1Char(':') + writeCompact(value);
    }
    return out + QLatin1Char('}');
}

QJsonValue StringHelper::jsonDecodeSafe(const QString& text) {
    if (text.isEmpty())
        return QJsonValue(QStringLiteral(""));

    QString candidate;
    if (startsWithJsonBracket(text)) {
        candidate = text;
    } else {
        // Some stores and native bridges hand over JSON as Base64.
        if (const std::optional<QByteArray> bytes = base64DecodeSafe(text)) {
            std::optional<QString> decoded = decodeUtf8Strict(*bytes);
            if (decoded && startsWithJsonBracket(*decoded))
                candidate = std::move(*decoded);
        }
        if (candidate.isNull())
            return QJsonValue(text);
    }

    const QString cleaned = removeTrailingJsonCommas(removeInvalidCharacters(candidate));
    const QByteArray utf8 = cleaned.toUtf8();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isArray())
            return document.array();
        return document.object();
    }

    // The parser counts in UTF-8 bytes; name the character at that place of the text.
    const qsizetype position =
        error.offset >= 0 && error.offset <= utf8.size() ? QString::fromUtf8(utf8.left(error.offset)).size() : -1;
    if (position >= 0 && position < cleaned.size()) {
        const QChar c = cleaned.at(position);
        LogHelper::writeInLog(QStringLiteral("Error decoding json (invalid character or unicode): '") + c +
                                  QStringLiteral("' (Unicode: ") + unicodeCode(c.unicode()) + QStringLiteral(")"),
                              LogLevel::error);
    } else {
        LogHelper::writeInLog(QStringLiteral("Error decoding json, couldn't extract invalid character."),
                              LogLevel::error);
    }
    return QJsonValue(cleaned);
}

bool StringHelper::isBase64Encoded(const QString& text) {
    const QString padded = addPaddingToBase64(text);
    if (padded.size() % 4 != 0)
        return false;
    QStringView body(padded);
    for (int i = 0; i < 2 && body.endsWith(u'='); ++i)
        body.chop(1);
    if (body.isEmpty())
        return false;
    bool standard = false;
    bool urlSafe = false;
    for (QChar c : body) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            continue;
        if (u == u'+' || u == u'/')
            standard = true;
        else if (u == u'-' || u == u'_')
            urlSafe = true;
        else
            return false;
    }
    return !(standard && urlSafe);
}

std::optional<QByteArray> StringHelper::base64DecodeSafe(const QString& text) {
    if (!isBase64Encoded(text))
        return std::nullopt;
    const QString padded = addPaddingToBase64(text);
    const bool urlSafe = padded.contains(u'-') || padded.contains(u'_');
    const QByteArray::Base64Options options = (urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding) |
                                              QByteArray::AbortOnBase64DecodingErrors;
    QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(padded.toLatin1(), options);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

QString StringHelper::format(const QString& text, const QStringList& args) {
    if (text.isNull())
        return QStringLiteral("");
    QString result = text;
    for (qsizetype i = 0; i < args.size(); ++i)
        result.replace(QLatin1Char('{') + QString::number(i) + QLatin1Char('}'), args.at(i));
    return result;
}

QString StringHelper::format(const QString& text, const QString& arg) {
    if (text.isNull())
        return QStringLiteral("");
    QString result = text;
    return result.replace(QStringLiteral("{0}"), arg);
}

QString StringHelper::capitalizeFirstLetter(const QString& text) {
    return upperFirst(text);
}

QString StringHelper::capitalizeFirstLetterMultiple(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(' '));
    if (pieces.size() == 1)
        return capitalizeFirstLetter(text);
    QString result;
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        result += upperFirst(piece);
        result += QLatin1Char(' ');
    }
    return result;
}

QString StringHelper::utf8Decode(const QString& text) {
    if (text.isNull())
        return QStringLiteral("");
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return text;
        bytes.append(char(c.unicode()));
    }
    std::optional<QString> decoded = decodeUtf8Strict(bytes);
    return decoded ? *decoded : text;
}

StringHelper::VandryDomains StringHelper::defaultVandryDomains() {
    return {QStringLiteral("vandry.app"), QStringLiteral("vandry-dev.app")};
}

QString StringHelper::cleanVandryUrl(const QString& url, const VandryDomains& domains) {
    QString result = url;
    if (result.startsWith(QLatin1String("http://")))
        result.remove(0, 7);
    else if (result.startsWith(QLatin1String("https://")))
        result.remove(0, 8);
    if (!domains.production.isEmpty()) {
        const QString suffix = QLatin1Char('.') + domains.production;
        if (result.endsWith(suffix))
            result.chop(suffix.size());
    }
    if (!domains.development.isEmpty()) {
        const QString infix = QLatin1Char('.') + domains.development;
        const qsizetype at = result.indexOf(infix);
        if (at >= 0)
            result.remove(at, infix.size());
    }
    const qsizetype slash = result.indexOf(QLatin1Char('/'));
    return slash >= 0 ? result.left(slash) : result;
}

QString StringHelper::writeSecurePasswordOrSensitive(const QString& value, int type) {
    return jsonEncodeSafe(OrderedMembers{{QStringLiteral("Data"), value.isNull() ? QStringLiteral("") : value},
                                         {QStringLiteral("Type"), type}});
}

int StringHelper::caseInsensitiveCompare(const QString& a, const QString& b) {
    const QString lowerA = a.toLower();
    const QString lowerB = b.toLower();
    if (lowerA.isEmpty() || lowerB.isEmpty())
        return int(!lowerA.isEmpty()) - int(!lowerB.isEmpty());
    const auto sign = [](int c) {
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    const int folded = removeDiacritics(lowerA).compare(removeDiacritics(lowerB), Qt::CaseSensitive);
    if (folded != 0)
        return sign(folded);
    return sign(lowerA.compare(lowerB, Qt::CaseSensitive));
}

QList<StringHelper::SecretCharacter> StringHelper::highlightSpecialCharacterKinds(const QString& text) {
    QList<SecretCharacter> result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        const QString character = text.mid(start, end - start);
        bool digit = false;
        bool letter = false;
        bool upper = false;
        for (QChar c : character) {
            const char16_t u = c.unicode();
            digit = digit || (u >= u'0' && u <= u'9');
            upper = upper || (u >= u'A' && u <= u'Z');
            letter = letter || upper || (u >= u'a' && u <= u'z');
        }
        const SecretCharacterKind kind = digit    ? SecretCharacterKind::digit
                                         : upper  ? SecretCharacterKind::upperCaseLetter
                                         : letter ? SecretCharacterKind::letter
                                                  : SecretCharacterKind::other;
        result.append({character, kind});
        start = end;
    }
    return result;
}

QByteArray StringHelper::utf8Encode(const QString& text) {
    return replaceLoneSurrogates(text).toUtf8();
}

QString StringHelper::specialCharacters(const QString& text) {
    if (text.isNull())
        return QStringLiteral("");
    return replaceLoneSurrogates(text);
}

QString StringHelper::urlEncode(const QString& text) {
    if (hasLoneSurrogate(text))
        return text;
    static constexpr char hex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(text.size());
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (keptByFullUriEncoding(text.at(i).unicode()))
            continue;
        result.append(QStringView(text).mid(plainFrom, i - plainFrom));
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        const QByteArray bytes = QStringView(text).mid(i, length).toUtf8();
        for (char byte : bytes) {
            const auto b = static_cast<unsigned char>(byte);
            result.append(QLatin1Char('%'));
            result.append(QLatin1Char(hex[b >> 4]));
            result.append(QLatin1Char(hex[b & 0xF]));
        }
        i += length - 1;
        plainFrom = i + 1;
    }
    result.append(QStringView(text).mid(plainFrom));
    return result;
}

QString StringHelper::urlDecode(const QString& text) {
    if (!text.contains(QLatin1Char('%')))
        return text;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'%') {
            if (c.unicode() < 0x80) {
                bytes.append(char(c.unicode()));
            } else {
                const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
                bytes.append(QStringView(text).mid(i, length).toUtf8());
                i += length - 1;
            }
            continue;
        }
        if (i + 2 >= text.size())
            return text;
        const int high = hexValue(text.at(i + 1));
        const int low = hexValue(text.at(i + 2));
        if (high < 0 || low < 0)
            return text;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    std::optional<QString> decoded = decodeUtf8Strict(bytes);
    return decoded ? *decoded : text;
}

QString StringHelper::convertMinutesToDuration(int minutes, const Translator& translate) {
    if (minutes < 0)
        return QString::number(minutes) + QStringLiteral(" minutes");
    constexpr int minutesPerDay = 24 * 60;
    if (minutes >= 7 * minutesPerDay) {
        const QString key = QStringLiteral("lblDays");
        return QStringLiteral("7 ") + (translate ? translate(key) : Translate(key));
    }
    const int parts[] = {minutes / minutesPerDay, minutes % minutesPerDay / 60, minutes % 60};
    const char* const words[] = {" day", " hour", " minute"};
    QString result;
    for (int i = 0; i < 3; ++i) {
        if (parts[i] == 0)
            continue;
        result += QString::number(parts[i]) + QLatin1String(words[i]);
        if (parts[i] >= 2)
            result += QLatin1Char('s');
        result += QLatin1Char(' ');
    }
    result.chop(result.endsWith(QLatin1Char(' ')) ? 1 : 0);
    return result;
}

std::pair<int, int> StringHelper::convertMinutesToHoursMinutes(int minutes) {
    if (minutes < 0)
        return {0, 0};
    return {minutes / 60, minutes % 60};
}

QString StringHelper::uppercaseFirstLetterInTags(const QString& text) {
    static const QRegularExpression highlight(QStringLiteral("(\\b\\w+)?<h>(.*?)</h>"));
    QString result;
    qsizetype from = 0;
    QRegularExpressionMatchIterator it = highlight.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result.append(QStringView(text).mid(from, match.capturedStart() - from));
        const QString word = match.captured(1);
        const QString tagged = match.captured(2);
        if (!word.isEmpty())
            result += upperFirst(word) + QStringLiteral("<h>") + tagged + QStringLiteral("</h>");
        else
            result += QStringLiteral("<h>") + upperFirst(tagged) + QStringLiteral("</h>");
        from = match.capturedEnd();
    }
    result.append(QStringView(text).mid(from));
    return result;
}

std::optional<QString> StringHelper::formatHostsFromString(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    QString result = *text;
    return result.replace(QLatin1Char('\n'), QStringLiteral(", "));
}

} // namespace strovane
