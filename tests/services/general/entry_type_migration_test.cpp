#include "model/connection/generated/all_records.h"
#include "services/general/entries/entry_type_migration_helper.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;

TEST(EntryTypeMigrationTest, RevealedSecretsMoveToPlainFields) {
    biz::DecryptedEntry entry;
    entry.connection = cm::Connection::fromJson(QByteArrayView(R"({"ConnectionType":26,
        "Credentials":{"SafePassword":"s","PasswordList":[{"SafePassword":"p"},{"SafePassword":"[#XX#]"}]},
        "Web":{"SafePassword":"[#XX#]"},
        "MetaInformation":{"CustomFieldEntities":[{"SafeCustomFieldValueSensitive":"c"}]},
        "BeyondTrustPasswordSafeConsole":{"SafePassword":"b"}})"));
    EntryTypeMigrationHelper::mapSafeFieldsToPlainText(entry);
    const QJsonObject json = QJsonDocument::fromJson(entry.connection->toJsonText()).object();
    const QJsonObject credentials = json["Credentials"].toObject();
    EXPECT_EQ(credentials["Password"], "s");
    EXPECT_TRUE(credentials["SafePassword"].isNull() || credentials["SafePassword"].isUndefined());
    const QJsonArray list = credentials["PasswordList"].toArray();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].toObject()["Password"], "p");
    EXPECT_TRUE(list[0].toObject()["SafePassword"].isNull() || list[0].toObject()["SafePassword"].isUndefined());
    EXPECT_EQ(list[1].toObject()["SafePassword"], "[#XX#]");
    // A masked value never moves.
    EXPECT_EQ(json["Web"].toObject()["SafePassword"], "[#XX#]");
    EXPECT_TRUE(json["Web"].toObject()["Password"].isNull() || json["Web"].toObject()["Password"].isUndefined());
    const QJsonObject field = json["MetaInformation"].toObject()["CustomFieldEntities"].toArray()[0].toObject();
    EXPECT_EQ(field["CustomFieldValue"], "c");
    EXPECT_EQ(field["CustomFieldValueSensitive"], "c");
    // The rule would rename this payload; the value stays in a member the model knows.
    EXPECT_EQ(json["BeyondTrustPasswordSafeConsole"].toObject()["Password"], "b");
    EXPECT_FALSE(entry.connection->toJsonText().contains("BeyondTrustPasswordConsole"));

    EXPECT_EQ(EntryTypeMigrationHelper::plainPathKeepingPayload("$.BeyondTrustPasswordSafeConsole.SafePassword",
                                                                "$.BeyondTrustPasswordConsole.Password"),
              "$.BeyondTrustPasswordSafeConsole.Password");
    EXPECT_EQ(
        EntryTypeMigrationHelper::plainPathKeepingPayload("DataEntry.SafeCreditCard", "DataEntry.CreditCardNumber"),
        "DataEntry.CreditCardNumber");
    biz::DecryptedEntry empty;
    EntryTypeMigrationHelper::mapSafeFieldsToPlainText(empty);
    EXPECT_FALSE(empty.connection);
}
