#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

class QJsonArray;
class QJsonObject;
class QVariant;

namespace strovane {

// Text and JSON helpers used all over the program. Every operation is a pure function of its arguments (apart from
// log lines) and may run on any thread. The tolerant operations never throw: they fall back to "{}", the input text,
// std::nullopt or false.
class StringHelper {
public:
    StringHelper() = delete;

    // Compact JSON text of a value, without the characters that break the stores, native bridges and servers
    // (see isInvalidJsonCharacter). A value that cannot be written (a non-finite number, a variant of a type JSON
    // has no form for) is logged and gives "{}". Object members come out in key order.
    static QString jsonEncodeSafe(const QJsonValue& value);
    static QString jsonEncodeSafe(const QJsonObject& value);
    static QString jsonEncodeSafe(const QJsonArray& value);
    static QString jsonEncodeSafe(const QString& value);
    static QString jsonEncodeSafe(const QVariant& value);
    // An object whose members come out in the order given: for texts whose member order is part of
    // their form. Nested objects come out in key order.
    using OrderedMembers = QList<std::pair<QString, QJsonValue>>;
    static QString jsonEncodeSafe(const OrderedMembers& members);
    // Records that write themselves to JSON (a toJson() giving a QJsonObject, QJsonArray or QJsonValue; not
    // QJsonDocument's text, which would otherwise sneak in as a string).
    template <class T>
    requires requires(const T& v) {
        { v.toJson() } -> std::convertible_to<QJsonValue>;
        requires !std::is_convertible_v<decltype(v.toJson()), const char*>;
    }
    static QString jsonEncodeSafe(const T& value) { return jsonEncodeSafe(QJsonValue(value.toJson())); }

    // Tolerant reading: an object or array when the text (or the Base64 text of it) is JSON, after invalid
    // characters and trailing commas are removed; otherwise a string value holding a text: "" for an empty input,
    // the input itself when it does not look like JSON, the cleaned text when parsing failed (logged). Callers test
    // the kind of the result.
    static QJsonValue jsonDecodeSafe(const QString& text);

    // Base64 in either the standard or the URL-safe alphabet (not both), padding optional.
    static bool isBase64Encoded(const QString& text);
    static std::optional<QByteArray> base64DecodeSafe(const QString& text);

    // Numbered placeholders: every "{i}" becomes args[i] (a null element counts as ""), one index after the other.
    // A null text gives "".
    static QString format(const QString& text, const QStringList& args);
    // Every "{0}" becomes arg; other placeholders stay.
    static QString format(const QString& text, const QString& arg);

    static QString capitalizeFirstLetter(const QString& text);
    // "lbl a  b" gives "Lbl A B " (each word followed by one blank) when the text has a blank.
    static QString capitalizeFirstLetterMultiple(const QString& text);

    // Repairs text whose UTF-8 bytes were read as single characters; the input unchanged when its code units are
    // not valid UTF-8 bytes; "" for a null text.
    static QString utf8Decode(const QString& text);

    // The cloud service's domains that cleanVandryUrl strips from organisation addresses.
    struct VandryDomains {
        QString production;
        QString development;
    };
    static VandryDomains defaultVandryDomains();
    // The organisation part of a cloud address: scheme, domain suffixes and path removed.
    static QString cleanVandryUrl(const QString& url, const VandryDomains& domains = defaultVandryDomains());

    // Stored form of an encrypted field of a cloud entry: {"Data":value,"Type":type}, compact. Type 1 marks the
    // entry's password key, 0 its sensitive key.
    static QString writeSecurePasswordOrSensitive(const QString& value, int type);

    // Case- and accent-insensitive ordering; empty (or null) texts sort first. Returns -1, 0 or 1.
    static int caseInsensitiveCompare(const QString& a, const QString& b);

    // How a revealed secret is coloured, one user-perceived character at a time.
    enum class SecretCharacterKind {
        digit,           // primary colour
        letter,          // text colour
        upperCaseLetter, // text colour, underlined
        other,           // red
    };
    struct SecretCharacter {
        QString text;
        SecretCharacterKind kind;
        bool operator==(const SecretCharacter&) const = default;
    };
    static QList<SecretCharacter> highlightSpecialCharacterKinds(const QString& text);

    // UTF-8 bytes; unpaired surrogates become U+FFFD.
    static QByteArray utf8Encode(const QString& text);
    // The text after a UTF-8 round trip (unpaired surrogates become U+FFFD); "" for a null text.
    static QString specialCharacters(const QString& text);

    // Encodes a full URI (reserved characters kept); the input unchanged when it holds an unpaired surrogate.
    static QString urlEncode(const QString& text);
    // Decodes percent-escapes as UTF-8 ("+" stays "+"); the input unchanged for a malformed escape or bytes that
    // are not UTF-8.
    static QString urlDecode(const QString& text);

    // Looks up the text of a translation key; an empty translator uses the program's localisation.
    using Translator = std::function<QString(const QString& key)>;
    // "1 day 2 hours 5 minutes"; seven days or more are capped at "7 " + lblDays.
    static QString convertMinutesToDuration(int minutes, const Translator& translate = {});
    static std::pair<int, int> convertMinutesToHoursMinutes(int minutes);

    // Upper-cases the first letter of each search hit marked with <h>...</h>, or of the word the hit starts in.
    static QString uppercaseFirstLetterInTags(const QString& text);

    // Alternate hosts, stored one per line, joined by ", ".
    static std::optional<QString> formatHostsFromString(const std::optional<QString>& text);

    // The characters that jsonEncodeSafe and jsonDecodeSafe remove: C0 and C1 controls, DEL, no-break space,
    // U+2000..U+200F, line and paragraph separators, byte-order mark.
    static constexpr bool isInvalidJsonCharacter(char16_t c) {
        return c <= 0x1F || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) || c == 0x2028 || c == 0x2029 ||
               c == 0xFEFF;
    }
};

} // namespace strovane
