#include "model/business/generated/entry.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace strovane::biz {
namespace {

TEST(CloudEntryTest, EmptyObjectReadsAbsentAndWritesEmpty) {
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const Entry e = Entry::fromJson(QByteArrayView("{}"));
    EXPECT_FALSE(e.id || e.audit || e.data || e.metadata || e.attachments || e.version || e.vaultId);
    EXPECT_FALSE(e.aggregatedUserPermissions || e.aggregatedUserTemporaryPermissions);
    ASSERT_TRUE(e.offlineCreationDate);
    EXPECT_FALSE(e.offlineCreationDate->isUtc());
    EXPECT_GE(toUtcMicroseconds(*e.offlineCreationDate) / 1000, before - 1000);
    EXPECT_EQ(e.toJsonText(), "{}");
}

TEST(CloudEntryTest, FullEntryRoundTripsInOrderAndDropsUnknownKeys) {
    const QByteArray json =
        R"({"id":"e1","audit":{"createdBy":"u","createdDate":"2024-05-06T07:08:09.000Z","createdOn":1714979289.7},)"
        R"("data":"ZGF0YQ==","metadata":{"description":"d","name":"n","version":3.9,"passwordChanged":"2024-01-01T00:00:00.000",)"
        R"("type":1,"permissions":{"groups":{},"users":{"u":{"viewEntries":true}}},"parentId":"p","vaultVersion":2,)"
        R"("connectionType":1,"targetEntryId":null,"future":[1,{"a":2}]},"sensitiveKey":"s","passwordKey":"k",)"
        R"("attachments":["a1","a2"],"version":"v9","aggregatedUserPermissions":{"viewEntries":true},)"
        R"("aggregatedUserTemporaryPermissions":{"editEntries":{"expireInMinutes":5,"value":true}},"unknown":{"x":1}})";
    const Entry e = Entry::fromJson(QByteArrayView(json));
    EXPECT_EQ(e.metadata->version, 3);
    EXPECT_EQ(e.audit->createdOn, 1714979289);
    EXPECT_TRUE(e.audit->createdDate->isUtc());
    EXPECT_EQ(e.attachments, (QList<QString>{"a1", "a2"}));
    const QByteArray written = e.toJsonText();
    EXPECT_TRUE(written.startsWith(R"({"id":"e1","audit":{"createdBy":"u","createdDate":"2024-05-06T07:08:09.000Z")"));
    EXPECT_FALSE(written.contains("unknown"));
    EXPECT_FALSE(written.contains("future"));
    EXPECT_FALSE(written.contains("targetEntryId"));
    EXPECT_TRUE(written.contains(R"("version":3,)"));
    EXPECT_TRUE(written.endsWith(
        R"("aggregatedUserTemporaryPermissions":{"editEntries":{"expireInMinutes":5,"value":true}}})"));
    Entry back = Entry::fromJson(QByteArrayView(written));
    back.offlineCreationDate = e.offlineCreationDate;
    EXPECT_EQ(back, e);
}

TEST(CloudEntryTest, BadValuesFailTheWholeRead) {
    struct Case {
        const char* json;
        ReadError::Kind kind;
        const char* key;
    };
    const Case cases[] = {
        {R"({"version":3})", ReadError::Kind::Type, "version"},
        {R"({"id":true})", ReadError::Kind::Type, "id"},
        {R"({"attachments":["a",1]})", ReadError::Kind::Type, "attachments"},
        {R"({"attachments":["a",null]})", ReadError::Kind::Type, "attachments"},
        {R"({"metadata":[]})", ReadError::Kind::Type, "metadata"},
        {R"({"metadata":{"type":"4"}})", ReadError::Kind::Type, "metadata.type"},
        {R"({"metadata":{"version":1e300}})", ReadError::Kind::Type, "metadata.version"},
        {R"({"metadata":{"version":9223372036854775808}})", ReadError::Kind::Type, "metadata.version"},
        {R"({"metadata":{"passwordChanged":"yesterday"}})", ReadError::Kind::Format, "metadata.passwordChanged"},
        {R"({"audit":{"createdOn":true}})", ReadError::Kind::Type, "audit.createdOn"},
        {R"({"aggregatedUserTemporaryPermissions":{"viewEntries":true}})", ReadError::Kind::Type,
         "aggregatedUserTemporaryPermissions.viewEntries"},
        {R"({"id":"a"} x)", ReadError::Kind::Type, ""},
        {R"([])", ReadError::Kind::Type, ""},
    };
    for (const Case& c : cases) {
        try {
            Entry::fromJson(QByteArrayView(c.json));
            ADD_FAILURE() << c.json;
        } catch (const ReadError& e) {
            EXPECT_EQ(e.kind(), c.kind) << c.json;
            EXPECT_EQ(e.key(), QString::fromLatin1(c.key)) << c.json;
        }
    }
    EXPECT_EQ(Entry::fromJson(QByteArrayView(R"({"metadata":{"version":-9223372036854775808}})")).metadata->version,
              std::numeric_limits<qint64>::min());
}

TEST(CloudEntryTest, RootAndPamPredicates) {
    struct Case {
        const char* metadata;
        bool root;
        bool pam;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {R"({})", false, false},
        {R"({"type":4,"name":"x"})", true, false},
        {R"({"connectionType":92})", true, false},
        {R"({"name":"[Root]"})", true, false},
        {R"({"name":"[root]"})", false, false},
        {R"({"connectionType":124})", false, true},
        {R"({"connectionType":145})", false, true},
        {R"({"connectionType":1})", false, false},
    };
    for (const Case& c : cases) {
        const QByteArray json = c.metadata ? QByteArray(R"({"metadata":)") + c.metadata + "}" : QByteArray("{}");
        const Entry e = Entry::fromJson(QByteArrayView(json));
        EXPECT_EQ(e.isRootEntry(), c.root) << json.toStdString();
        EXPECT_EQ(e.isPamEntry(), c.pam) << json.toStdString();
    }
}

} // namespace
} // namespace strovane::biz
