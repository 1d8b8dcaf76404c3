#include "core/json/json_writer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <limits>

namespace strovane {
namespace {

TEST(JsonWriterTest, KeepsInsertionOrderAndNests) {
    JsonWriter w;
    w.beginObject();
    w.key("zeta").value(1);
    w.key("alpha").beginArray().value(true).value(nullptr).beginObject().endObject().endArray();
    w.key("mid").beginObject().key("b").value("x").key("a").value(false).endObject();
    w.key("empty").beginArray().endArray();
    w.endObject();
    EXPECT_TRUE(w.isComplete());
    EXPECT_EQ(w.take(), QByteArray(R"({"zeta":1,"alpha":[true,null,{}],"mid":{"b":"x","a":false},"empty":[]})"));
}

TEST(JsonWriterTest, EscapesStringsAndKeepsUnicode) {
    struct Case {
        QString in;
        QByteArray out;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), R"("plain")"},
        {QStringLiteral("quote\" back\\slash"), R"("quote\" back\\slash")"},
        {QStringLiteral("a\nb\tc\rd\be\ff"), R"("a\nb\tc\rd\be\ff")"},
        {QString(QChar(0x01)) + QChar(0x1f), R"("\u0001\u001f")"},
        {QStringLiteral("é€😀/"), QByteArray("\"") + QStringLiteral("é€😀/").toUtf8() + "\""},
    };
    for (const Case& c : cases) {
        JsonWriter w;
        w.value(c.in);
        EXPECT_EQ(w.data(), c.out) << c.in.toStdString();
        // Qt's parser reads back the same string.
        const QByteArray doc = "[" + w.data() + "]";
        EXPECT_EQ(QJsonDocument::fromJson(doc).array().at(0).toString(), c.in);
    }
}

TEST(JsonWriterTest, NumbersRoundTripAndRealsStayReal) {
    struct Case {
        double in;
        const char* out;
    };
    const Case cases[] = {
        {443.0, "443.0"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        JsonWriter w;
        w.value(c.in);
        EXPECT_EQ(w.data(), QByteArray(c.out));
    }
    JsonWriter w;
    w.beginArray()
        .value(qint64(-9223372036854775807LL - 1))
        .value(quint64(18446744073709551615ULL))
        .value(0)
        .endArray();
    EXPECT_EQ(w.data(), QByteArray("[-9223372036854775808,18446744073709551615,0]"));
}

TEST(JsonWriterTest, IndentedFormatMatchesQtLayout) {
    JsonWriter w(JsonWriter::Format::Indented);
    w.beginObject().key("a").value(1).key("b").beginArray().value("x").endArray().key("c").beginObject().endObject();
    w.endObject();
    EXPECT_EQ(w.data(), QByteArray("{\n    \"a\": 1,\n    \"b\": [\n        \"x\"\n    ],\n    \"c\": {}\n}"));
    EXPECT_EQ(QJsonDocument::fromJson(w.data()).object().value("a").toInt(), 1);
}

TEST(JsonWriterTest, RawValuesAndDomValuesNest) {
    QJsonObject dom{{"n", 3}, {"f", 2.5}, {"s", "t"}, {"l", QJsonArray{1, QJsonValue()}}};
    JsonWriter w;
    w.beginObject().key("raw").rawValue(R"({"x":[1,2]})").key("dom").value(dom).endObject();
    EXPECT_EQ(w.data(), QByteArray(R"({"raw":{"x":[1,2]},"dom":{"f":2.5,"l":[1,null],"n":3,"s":"t"}})"));
}

TEST(JsonWriterTest, TakeResetsForReuse) {
    JsonWriter w;
    w.value(1);
    EXPECT_EQ(w.take(), QByteArray("1"));
    EXPECT_FALSE(w.isComplete());
    w.beginArray().endArray();
    EXPECT_EQ(w.take(), QByteArray("[]"));
}

} // namespace
} // namespace strovane
