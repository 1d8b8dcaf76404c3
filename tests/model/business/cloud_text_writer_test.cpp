#include "model/business/decrypted_entry.h"
#include "model/business/generated/entry.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace strovane::biz {
namespace {

TEST(CloudTextWriterTest, TextsAreEscapedAndReadBack) {
    const QString cases[] = {
        QString(),
        QStringLiteral("plain ascii text that is longer than eight bytes"),
        QStringLiteral("quote \" and backslash \\ inside"),
        QStringLiteral("tab\tnew line\ncarriage\rbell\x07 end"),
        QStringLiteral("ünïcödé → 🔑 and \"quotes\""),
        QString(QChar(0x1F)),
        QStringLiteral("1234567\""),  // the character to escape is the eighth byte
        QStringLiteral("12345678\\"), // ... and the ninth
    };
    for (const QString& text : cases) {
        Entry e;
        e.id = text;
        e.attachments = QList<QString>{text, text};
        const QByteArray json = e.toJsonText();
        const QJsonObject back = QJsonDocument::fromJson(json).object();
        EXPECT_EQ(back.value("id").toString(), text) << json.toStdString();
        EXPECT_EQ(back.value("attachments").toArray().at(1).toString(), text) << json.toStdString();
        EXPECT_EQ(Entry::fromJson(QByteArrayView(json)).id, text);
    }
}

TEST(CloudTextWriterTest, RecordsWriteTheSameInsideAWriterAndAlone) {
    const QByteArray json =
        R"({"id":"e1","audit":{"createdBy":"u","createdDate":"2024-05-06T07:08:09.000Z","createdOn":1714979289},)"
        R"("metadata":{"name":"n","permissions":{"groups":{},"users":{"u":{"viewEntries":true}}}},)"
        R"("attachments":[],"version":"v","aggregatedUserTemporaryPermissions":{"editEntries":{"value":true}}})";
    const Entry e = Entry::fromJson(QByteArrayView(json));
    const QByteArray alone = e.toJsonText();
    JsonWriter w;
    w.beginArray();
    e.write(w);
    w.value(nullptr);
    w.endArray();
    EXPECT_EQ(w.take(), "[" + alone + ",null]");
    EXPECT_EQ(writeList(QList<Entry>{e, Entry()}), "[" + alone + ",{}]");
    EXPECT_EQ(writeList(QList<Entry>{}), "[]");

    // A derived entry writes its own version in the base record's place.
    DecryptedEntry d;
    static_cast<Entry&>(d) = e;
    d.version = 7;
    EXPECT_EQ(QJsonDocument::fromJson(d.toJsonText()).object().value("version").toInt(), 7);
    EXPECT_EQ(d.toJsonText(), QByteArray(alone).replace(R"("version":"v")", R"("version":7)"));
}

// Local readings of instants around a daylight-saving change, against Qt's own conversion.
TEST(CloudTextWriterTest, LocalReadingsOfInstantsFollowTheZone) {
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const qint64 change = QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 instants[] = {change - 60'000, change - 1, change, change + 1, change + 3'600'000, -1, 0, 86'399'999};
    for (qint64 ms : instants) {
        const DateTime expected = fromQDateTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime());
        EXPECT_EQ(localFromUtcMilliseconds(ms), expected) << ms;
        EXPECT_EQ(localFromUtcMilliseconds(ms), expected) << ms << " (again, from the kept offset)";
    }
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

} // namespace
} // namespace strovane::biz
