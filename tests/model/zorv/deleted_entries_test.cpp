#include "model/zorv/deleted_entries.h"

#include "model/connection/read_error.h"
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;

namespace {
QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

TEST(DeletedEntriesLogItemTest, ReadsAndWritesTheTwelveKeysInOrder) {
    const DeletedEntriesLogItem item = DeletedEntriesLogItem::fromJson(object(R"({
        "action": "Deleted", "connectionId": "c1", "connectionType": 1, "creationDate": "2026-03-01T10:00:00Z",
        "id": 42.7, "modifiedUsername": "bob", "name": "Web", "vaultId": "v1", "unknown": 3})"));
    EXPECT_EQ(item.connectionType, cm::ConnectionType::RDPConfigured);
    EXPECT_EQ(item.id, 42);
    EXPECT_EQ(item.toJson(), QByteArray(R"({"action":"Deleted","connectionId":"c1","connectionSubType":null,)"
                                        R"("connectionType":1,"creationDate":"2026-03-01T10:00:00.000Z",)"
                                        R"("groupName":null,"id":42,"modifiedDate":null,"modifiedLoggedUserName":null,)"
                                        R"("modifiedUsername":"bob","name":"Web","vaultId":"v1"})"));
}

TEST(DeletedEntriesLogItemTest, UnknownTypeCodeIsNoTypeButBadValuesFail) {
    const DeletedEntriesLogItem unknown = DeletedEntriesLogItem::fromJson(object(R"({"connectionType": 9999})"));
    EXPECT_FALSE(unknown.connectionType.has_value());
    EXPECT_TRUE(unknown.toJson().contains("\"connectionType\":null"));
    for (const char* bad :
         {R"({"creationDate": "yesterday"})", R"({"connectionType": "1"})", R"({"id": "7"})", R"({"name": 5})"})
        EXPECT_THROW(DeletedEntriesLogItem::fromJson(object(bad)), cm::ReadError) << bad;
}

TEST(DeletedEntriesListFieldsTest, ColumnsTravelByName) {
    EXPECT_EQ(fieldName(DeletedEntriesListFields::modifiedUsername), "modifiedUsername");
    EXPECT_EQ(toString(DeletedEntriesListFields::creationDate), "DeletedEntriesListFields.creationDate");
}
