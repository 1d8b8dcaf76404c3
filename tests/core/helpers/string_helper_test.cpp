#include "core/helpers/string_helper.h"
#include "core/log/log_helper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace strovane {
namespace {

using Kind = StringHelper::SecretCharacterKind;

QJsonValue strictJson(const char* text) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QString base64(const QByteArray& bytes, QByteArray::Base64Options options = QByteArray::Base64Encoding) {
    return QString::fromLatin1(bytes.toBase64(options));
}

// Sends the log to a temporary folder so tests can read what the helpers wrote there.
class StringHelperLogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    void SetUp() override { LogHelper::setDirectoryForTesting(dir.path()); }
    void TearDown() override {
        LogHelper::dispose();
        LogHelper::setDirectoryForTesting({});
    }
    QString log() {
        LogHelper::dispose();
        QFile f(LogHelper::getLogFilePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(StringHelperLogTest, DecodeReadsJsonTolerantly) {
    const QByteArray plainJson = R"({"a":1})";
    // A JSON text whose Base64 form needs the URL-safe characters.
    const QByteArray urlSafeJson = R"({"k":"~~~??>>"})";
    const QString urlSafe = base64(urlSafeJson, QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    ASSERT_TRUE(urlSafe.contains(u'-') || urlSafe.contains(u'_'));

    struct Case {
        const char* name;
        QString input;
        QJsonValue expected; // an object or array, or the text that comes back
    };
    const Case cases[] = {
        {"empty", QString(), QJsonValue(QStringLiteral(""))},
        {"plain text", QStringLiteral("hello"), QJsonValue(QStringLiteral("hello"))},
        {"trailing commas", QStringLiteral(R"({"a":[1,2,],})"), strictJson(R"({"a":[1,2]})")},
        {"comma inside string", QStringLiteral(R"({"a":"x,}"})"), strictJson(R"({"a":"x,}"})")},
        {"escaped quote keeps string", QStringLiteral(R"({"a":"q\",]"})"), strictJson(R"({"a":"q\",]"})")},
        {"comma before line feed", QStringLiteral("[1,2, \n]"), strictJson("[1,2]")},
        {"leading blanks", QStringLiteral("  \n {\"a\":1}"), strictJson(R"({"a":1})")},
        {"leading byte-order mark", QStringLiteral("\uFEFF{\"a\":1}"), strictJson(R"({"a":1})")},
        {"top-level array", QStringLiteral(R"([1,"two",null])"), strictJson(R"([1,"two",null])")},
        {"invisible characters dropped", QStringLiteral("{\"a\":\"x\u00A0y\u200Bz\u2028\"}"),
         strictJson(R"({"a":"xyz"})")},
        {"raw tab and line feed dropped", QStringLiteral("{\"a\":\"x\ty\nz\"}"), strictJson(R"({"a":"xyz"})")},
        {"escaped tab kept", QStringLiteral(R"({"a":"x\ty"})"), strictJson(R"({"a":"x\ty"})")},
        {"unicode kept", QStringLiteral("{\"名\":\"é😀\"}"), QJsonObject{{QStringLiteral("名"), QStringLiteral("é😀")}}},
        {"padded base64", base64(plainJson), strictJson(R"({"a":1})")},
        {"unpadded base64", base64(plainJson, QByteArray::OmitTrailingEquals), strictJson(R"({"a":1})")},
        {"url-safe base64", urlSafe, strictJson(R"({"k":"~~~??>>"})")},
        {"base64 of json with trailing comma", base64(R"({"a":1,})"), strictJson(R"({"a":1})")},
        {"base64 of non-json", base64("hello world"), QJsonValue(base64("hello world"))},
        {"base64 of invalid utf-8", base64("\xC3\x28{}"), QJsonValue(base64("\xC3\x28{}"))},
        {"base64-looking word", QStringLiteral("abcd"), QJsonValue(QStringLiteral("abcd"))},
        {"number is not json here", QStringLiteral("42"), QJsonValue(QStringLiteral("42"))},
        {"json string is not json here", QStringLiteral(R"("str")"), QJsonValue(QStringLiteral(R"("str")"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StringHelper::jsonDecodeSafe(c.input), c.expected);
    }
    EXPECT_FALSE(log().contains(QStringLiteral("Error decoding json")));
}

TEST_F(StringHelperLogTest, DecodeFailureReturnsTheCleanedTextAndLogs) {
    struct Case {
        const char* name;
        QString input;
        QString returned;
    };
    const Case cases[] = {
        {"truncated", QStringLiteral(R"({"a":)"), QStringLiteral(R"({"a":)")},
        // A comma followed by nothing but blanks stays, so the parse fails.
        {"comma then only blanks", QStringLiteral("[1,2,  "), QStringLiteral("[1,2,  ")},
        {"cleaned before parsing", QStringLiteral("{\"a\":\u00A0,,}"), QStringLiteral(R"({"a":,})")},
        // For Base64 input the decoded JSON text comes back, not the Base64 text.
        {"base64 of broken json", base64(R"({"a":)"), QStringLiteral(R"({"a":)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonValue result = StringHelper::jsonDecodeSafe(c.input);
        ASSERT_TRUE(result.isString());
        EXPECT_EQ(result.toString(), c.returned);
    }
    const QString text = log();
    EXPECT_EQ(text.count(QStringLiteral("Error decoding json")), 4) << text.toStdString();
    // "{"a":,}" fails at a known character, which is named with its code.
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral(R"(Error decoding json \(invalid character or unicode\): '.' \(Unicode: \\u[0-9a-f]{4}\))"))))
        << text.toStdString();
}

struct SelfWriting {
    QString name;
    QJsonObject toJson() const { return {{QStringLiteral("name"), name}}; }
};

TEST_F(StringHelperLogTest, EncodeWritesCompactJsonWithoutInvisibleCharacters) {
    struct Case {
        const char* name;
        QString actual;
        QString expected;
    };
    const QJsonObject nested{{QStringLiteral("b"), QJsonArray{1, 2.5, true, QJsonValue()}},
                             {QStringLiteral("a"), QJsonObject{{QStringLiteral("x"), QStringLiteral("y")}}}};
    const Case cases[] = {
        {"nested, keys ordered", StringHelper::jsonEncodeSafe(nested),
         QStringLiteral(R"({"a":{"x":"y"},"b":[1,2.5,true,null]})")},
        {"no-break and zero-width spaces",
         StringHelper::jsonEncodeSafe(QJsonObject{{QStringLiteral("a"), QStringLiteral("x\u00A0y\u200Bz")}}),
         QStringLiteral(R"({"a":"xyz"})")},
        {"DEL, C1, separators, BOM", StringHelper::jsonEncodeSafe(QStringLiteral("a\u007F\u0085\u2028\u2029\uFEFFb")),
         QStringLiteral(R"("ab")")},
        {"tab escaped and kept", StringHelper::jsonEncodeSafe(QStringLiteral("x\ty")), QStringLiteral(R"("x\ty")")},
        {"unicode kept", StringHelper::jsonEncodeSafe(QStringLiteral("é😀名")), QStringLiteral("\"é😀名\"")},
        {"null", StringHelper::jsonEncodeSafe(QJsonValue()), QStringLiteral("null")},
        {"number", StringHelper::jsonEncodeSafe(QJsonValue(1.5)), QStringLiteral("1.5")},
        {"invalid variant is null", StringHelper::jsonEncodeSafe(QVariant()), QStringLiteral("null")},
        {"variant map",
         StringHelper::jsonEncodeSafe(
             QVariant(QVariantMap{{QStringLiteral("l"), QVariantList{1, QStringLiteral("s")}}})),
         QStringLiteral(R"({"l":[1,"s"]})")},
        {"document", StringHelper::jsonEncodeSafe(QJsonDocument(QJsonArray{QStringLiteral("d")})),
         QStringLiteral(R"(["d"])")},
        {"self-writing record", StringHelper::jsonEncodeSafe(SelfWriting{QStringLiteral("n")}),
         QStringLiteral(R"({"name":"n"})")},
        {"members in the order given",
         StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{{QStringLiteral("sub"), QStringLiteral("s\u200B")},
                                                                   {QStringLiteral("name"), QJsonValue()},
                                                                   {QStringLiteral("email"), 2},
                                                                   {QStringLiteral("a"), nested}}),
         QStringLiteral(R"({"sub":"s","name":null,"email":2,"a":{"a":{"x":"y"},"b":[1,2.5,true,null]}})")},
        {"ordered, empty", StringHelper::jsonEncodeSafe(StringHelper::OrderedMembers{}), QStringLiteral("{}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    // A tab survives the way back as well.
    EXPECT_EQ(StringHelper::jsonDecodeSafe(StringHelper::jsonEncodeSafe(QJsonArray{QStringLiteral("x\ty")})),
              QJsonValue(QJsonArray{QStringLiteral("x\ty")}));
    EXPECT_FALSE(log().contains(QStringLiteral("Error encoding json")));
}

TEST_F(StringHelperLogTest, EncodeOfUnwritableValueGivesEmptyObjectAndLogs) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString results[] = {
        StringHelper::jsonEncodeSafe(QVariant(QRect(1, 2, 3, 4))),
        StringHelper::jsonEncodeSafe(QVariant(QVariantMap{{QStringLiteral("bytes"), QByteArray("x")}})),
        StringHelper::jsonEncodeSafe(QJsonArray{1, nan}),
        StringHelper::jsonEncodeSafe(QJsonValue(std::numeric_limits<double>::infinity())),
        StringHelper::jsonEncodeSafe(
            StringHelper::OrderedMembers{{QStringLiteral("a"), 1}, {QStringLiteral("n"), nan}}),
    };
    for (const QString& result : results)
        EXPECT_EQ(result, QStringLiteral("{}"));
    EXPECT_EQ(log().count(QStringLiteral("Error encoding json, couldn't extract invalid character.")), 5);
}

TEST(StringHelperTest, SensitiveValueWrapper) {
    EXPECT_EQ(StringHelper::writeSecurePasswordOrSensitive(QStringLiteral("YWJj+/8="), 1),
              QStringLiteral(R"({"Data":"YWJj+/8=","Type":1})"));
    EXPECT_EQ(StringHelper::writeSecurePasswordOrSensitive(QString(), 0), QStringLiteral(R"({"Data":"","Type":0})"));
    const QJsonObject read =
        StringHelper::jsonDecodeSafe(StringHelper::writeSecurePasswordOrSensitive(QStringLiteral("Zm9v"), 0))
            .toObject();
    EXPECT_EQ(read.value(QStringLiteral("Data")).toString(), QStringLiteral("Zm9v"));
    EXPECT_EQ(read.value(QStringLiteral("Type")).toInt(-1), 0);
}

TEST(StringHelperTest, Base64TestAndDecoding) {
    struct Case {
        QString text;
        bool isBase64;
    };
    const Case tests[] = {
        {QString(), false},
        {QStringLiteral("abc"), true},
        {QStringLiteral("abcde"), false},
        {QStringLiteral("ab+c-d"), false},
        {QStringLiteral("a==b"), false},
        {QStringLiteral("abc==="), false},
        {QStringLiteral("="), false},
        {QStringLiteral("=="), false},
        {QStringLiteral("a"), false},
        {QStringLiteral("abcd"), true},
        {QStringLiteral("ab_-"), true},
        {QStringLiteral("ab+/"), true},
        {QStringLiteral("abc="), true},
        {QStringLiteral("ab=="), true},
        {QStringLiteral("ab c"), false},
        {QStringLiteral("abé="), false},
        {QStringLiteral("ab\n"), false},
    };
    for (const Case& c : tests)
        EXPECT_EQ(StringHelper::isBase64Encoded(c.text), c.isBase64) << c.text.toStdString();

    struct Decode {
        QString text;
        std::optional<QByteArray> bytes;
    };
    const Decode decodes[] = {
        {QStringLiteral("YWJj"), QByteArray("abc")},
        {QStringLiteral("YWI"), QByteArray("ab")},
        {QStringLiteral("YWI="), QByteArray("ab")},
        {QStringLiteral("+/8"), QByteArray("\xFB\xFF")},
        {QStringLiteral("-_8"), QByteArray("\xFB\xFF")},
        {QStringLiteral("-_8="), QByteArray("\xFB\xFF")},
        {QStringLiteral("a==b"), std::nullopt},
        {QStringLiteral("+_8="), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Decode& c : decodes)
        EXPECT_EQ(StringHelper::base64DecodeSafe(c.text), c.bytes) << c.text.toStdString();
}

TEST(StringHelperTest, FormatReplacesNumberedPlaceholders) {
    EXPECT_EQ(StringHelper::format(QStringLiteral("Hello {0}, {1}"), QStringList{QStringLiteral("a")}),
              QStringLiteral("Hello a, {1}"));
    EXPECT_EQ(StringHelper::format(QStringLiteral("x{0}{0}"), QStringLiteral("y")), QStringLiteral("xyy"));
    EXPECT_EQ(StringHelper::format(QStringLiteral("{0}{1}"), QStringLiteral("y")), QStringLiteral("y{1}"));
    EXPECT_EQ(StringHelper::format(QString(), QStringLiteral("y")), QStringLiteral(""));
    EXPECT_TRUE(StringHelper::format(QString(), QStringList{}).isEmpty());
    // A null element counts as the empty text; replacements are made one index after the other.
    EXPECT_EQ(StringHelper::format(QStringLiteral("[{0}|{1}|{2}]"),
                                   QStringList{QString(), QStringLiteral("{2}"), QStringLiteral("z")}),
              QStringLiteral("[|z|z]"));
}

TEST(StringHelperTest, Capitalisation) {
    struct Case {
        QString text, first, multiple;
    };
    const Case cases[] = {
        {QStringLiteral(""), QStringLiteral(""), QStringLiteral("")},
        {QStringLiteral("one"), QStringLiteral("One"), QStringLiteral("One")},
        {QStringLiteral("one two"), QStringLiteral("One two"), QStringLiteral("One Two ")},
        {QStringLiteral("lbl a  b"), QStringLiteral("Lbl a  b"), QStringLiteral("Lbl A B ")},
        {QStringLiteral(" x "), QStringLiteral(" x "), QStringLiteral("X ")},
        {QStringLiteral("élan"), QStringLiteral("Élan"), QStringLiteral("Élan")},
        {QStringLiteral("1st"), QStringLiteral("1st"), QStringLiteral("1st")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringHelper::capitalizeFirstLetter(c.text), c.first) << c.text.toStdString();
        EXPECT_EQ(StringHelper::capitalizeFirstLetterMultiple(c.text), c.multiple) << c.text.toStdString();
    }
}

TEST(StringHelperTest, Utf8RepairOfTextReadAsSingleBytes) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("")},
        {QStringLiteral("plain ascii"), QStringLiteral("plain ascii")},
        {QString::fromLatin1("\xC3\xA9t\xC3\xA9"), QStringLiteral("été")},
        {QString::fromLatin1("\xF0\x9F\x98\x80"), QStringLiteral("😀")},
        {QStringLiteral("é"), QStringLiteral("é")},                         // a lone 0xE9 is no UTF-8
        {QStringLiteral("€ and é"), QStringLiteral("€ and é")},             // a code unit above 255
        {QString::fromLatin1("\xC0\x80"), QString::fromLatin1("\xC0\x80")}, // overlong
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::utf8Decode(c.text), c.expected) << c.text.toStdString();
    EXPECT_FALSE(StringHelper::utf8Decode(QString()).isNull());
}

TEST(StringHelperTest, CleanVandryUrlKeepsTheOrganisation) {
    const StringHelper::VandryDomains domains{QStringLiteral("cloud.test"), QStringLiteral("dev-cloud.test")};
    struct Case {
        QString url, expected;
    };
    const Case cases[] = {
        {QStringLiteral("https://acme.cloud.test"), QStringLiteral("acme")},
        {QStringLiteral("http://acme.cloud.test"), QStringLiteral("acme")},
        {QStringLiteral("https://acme.dev-cloud.test/path/x"), QStringLiteral("acme")},
        // The production domain goes only at the very end.
        {QStringLiteral("https://acme.cloud.test/path"), QStringLiteral("acme.cloud.test")},
        {QStringLiteral("acme"), QStringLiteral("acme")},
        {QStringLiteral(""), QStringLiteral("")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::cleanVandryUrl(c.url, domains), c.expected) << c.url.toStdString();
    const StringHelper::VandryDomains defaults = StringHelper::defaultVandryDomains();
    EXPECT_EQ(StringHelper::cleanVandryUrl(QStringLiteral("https://acme.") + defaults.production),
              QStringLiteral("acme"));
}

TEST(StringHelperTest, CaseInsensitiveCompareFoldsCaseAndAccents) {
    struct Case {
        QString a, b;
        int expected;
    };
    const Case cases[] = {
        {QStringLiteral(""), QStringLiteral("a"), -1},
        {QStringLiteral("a"), QStringLiteral(""), 1},
        {QString(), QStringLiteral(""), 0},
        {QStringLiteral("ABC"), QStringLiteral("abc"), 0},
        {QStringLiteral("apple"), QStringLiteral("Banana"), -1},
        {QStringLiteral("Émile"), QStringLiteral("emile"), 1}, // equal folded, then "é" after "e"
        {QStringLiteral("emile"), QStringLiteral("Émile"), -1},
        {QStringLiteral("Écrire"), QStringLiteral("edit"), -1}, // folded "ecrire" before "edit"
        {QStringLiteral("Øre"), QStringLiteral("orf"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::caseInsensitiveCompare(c.a, c.b), c.expected)
            << c.a.toStdString() << " vs " << c.b.toStdString();
}

TEST(StringHelperTest, SecretCharactersAreClassifiedPerGrapheme) {
    using SC = StringHelper::SecretCharacter;
    EXPECT_EQ(StringHelper::highlightSpecialCharacterKinds(QStringLiteral("aB3$")),
              (QList<SC>{{QStringLiteral("a"), Kind::letter},
                         {QStringLiteral("B"), Kind::upperCaseLetter},
                         {QStringLiteral("3"), Kind::digit},
                         {QStringLiteral("$"), Kind::other}}));
    EXPECT_EQ(StringHelper::highlightSpecialCharacterKinds(QStringLiteral("e\u0301😀é ")),
              (QList<SC>{{QStringLiteral("e\u0301"), Kind::letter},
                         {QStringLiteral("😀"), Kind::other},
                         {QStringLiteral("é"), Kind::other},
                         {QStringLiteral(" "), Kind::other}}));
    EXPECT_TRUE(StringHelper::highlightSpecialCharacterKinds(QString()).isEmpty());
}

TEST(StringHelperTest, Utf8RoundTripReplacesUnpairedSurrogates) {
    const QString lone = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    EXPECT_EQ(StringHelper::utf8Encode(QStringLiteral("é😀")), QByteArray("\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(StringHelper::utf8Encode(lone), QByteArray("a\xEF\xBF\xBD"
                                                         "b"));
    EXPECT_EQ(StringHelper::specialCharacters(lone), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(StringHelper::specialCharacters(QStringLiteral("é😀")), QStringLiteral("é😀"));
    EXPECT_EQ(StringHelper::specialCharacters(QString()), QStringLiteral(""));
    EXPECT_FALSE(StringHelper::specialCharacters(QString()).isNull());
}

TEST(StringHelperTest, UrlCoding) {
    struct Case {
        QString plain, encoded;
    };
    const Case encodes[] = {
        {QStringLiteral("a b/c?d"), QStringLiteral("a%20b/c?d")},
        {QStringLiteral("!#$&'()*+,-./:;=?@_~"), QStringLiteral("!#$&'()*+,-./:;=?@_~")},
        {QStringLiteral("100%"), QStringLiteral("100%25")},
        {QStringLiteral("[x]\"<>"), QStringLiteral("%5Bx%5D%22%3C%3E")},
        {QStringLiteral("€😀"), QStringLiteral("%E2%82%AC%F0%9F%98%80")},
        {QString(), QString()},
    };
    for (const Case& c : encodes)
        EXPECT_EQ(StringHelper::urlEncode(c.plain), c.encoded) << c.plain.toStdString();
    const QString lone = QStringLiteral("a") + QChar(0xDC00);
    EXPECT_EQ(StringHelper::urlEncode(lone), lone);

    const Case decodes[] = {
        {QStringLiteral("€"), QStringLiteral("%E2%82%AC")},   {QStringLiteral("€"), QStringLiteral("%e2%82%ac")},
        {QStringLiteral("a b"), QStringLiteral("a%20b")},     {QStringLiteral("a+b"), QStringLiteral("a+b")},
        {QStringLiteral("%zz"), QStringLiteral("%zz")}, // not hexadecimal: unchanged
        {QStringLiteral("x%2"), QStringLiteral("x%2")}, // cut short: unchanged
        {QStringLiteral("%C3"), QStringLiteral("%C3")}, // not UTF-8: unchanged
        {QStringLiteral("é€"), QStringLiteral("é%E2%82%AC")},
    };
    for (const Case& c : decodes)
        EXPECT_EQ(StringHelper::urlDecode(c.encoded), c.plain) << c.encoded.toStdString();
}

TEST(StringHelperTest, Durations) {
    const StringHelper::Translator translate = [](const QString& key) {
        return key == QLatin1String("lblDays") ? QStringLiteral("Days") : key;
    };
    struct Case {
        int minutes;
        QString text;
    };
    const Case cases[] = {
        {0, QStringLiteral("")},
        {1, QStringLiteral("1 minute")},
        {2, QStringLiteral("2 minutes")},
        {61, QStringLiteral("1 hour 1 minute")},
        {120, QStringLiteral("2 hours")},
        {1441, QStringLiteral("1 day 1 minute")},
        {2880, QStringLiteral("2 days")},
        {10079, QStringLiteral("6 days 23 hours 59 minutes")},
        {10080, QStringLiteral("7 Days")},
        {600000, QStringLiteral("7 Days")},
        {-5, QStringLiteral("-5 minutes")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::convertMinutesToDuration(c.minutes, translate), c.text) << c.minutes;
    // Without a translation the key shows as it is.
    EXPECT_EQ(StringHelper::convertMinutesToDuration(10080), QStringLiteral("7 lblDays"));

    EXPECT_EQ(StringHelper::convertMinutesToHoursMinutes(135), std::make_pair(2, 15));
    EXPECT_EQ(StringHelper::convertMinutesToHoursMinutes(60), std::make_pair(1, 0));
    EXPECT_EQ(StringHelper::convertMinutesToHoursMinutes(-1), std::make_pair(0, 0));
}

TEST(StringHelperTest, HighlightedHitsAreCapitalised) {
    struct Case {
        QString text, expected;
    };
    const Case cases[] = {
        {QStringLiteral("pass<h>word</h>"), QStringLiteral("Pass<h>word</h>")},
        {QStringLiteral("<h>word</h> here"), QStringLiteral("<h>Word</h> here")},
        {QStringLiteral("my <h>key</h>s and <h>lock</h>"), QStringLiteral("my <h>Key</h>s and <h>Lock</h>")},
        {QStringLiteral("x-<h>y</h>"), QStringLiteral("x-<h>Y</h>")},
        {QStringLiteral("<h></h>"), QStringLiteral("<h></h>")},
        {QStringLiteral("no tags"), QStringLiteral("no tags")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StringHelper::uppercaseFirstLetterInTags(c.text), c.expected) << c.text.toStdString();
}

TEST(StringHelperTest, HostLists) {
    EXPECT_EQ(StringHelper::formatHostsFromString(std::nullopt), std::nullopt);
    EXPECT_EQ(StringHelper::formatHostsFromString(QStringLiteral("a.test\nb.test")), QStringLiteral("a.test, b.test"));
    EXPECT_EQ(StringHelper::formatHostsFromString(QStringLiteral("a.test")), QStringLiteral("a.test"));
}

} // namespace
} // namespace strovane
