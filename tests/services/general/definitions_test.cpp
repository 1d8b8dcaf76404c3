#include "services/general/definitions/definitions.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace strovane;

namespace {

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(DefinitionsTest, MapMatchesTheGoldenTable) {
    QFile golden(QStringLiteral(STROVANE_TEST_DATA_DIR "/definitions/safe_unsafe_map.tsv"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly | QIODevice::Text));
    QHash<QString, QString> expected;
    QStringList order;
    for (const QByteArray& line : golden.readAll().split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> cells = line.split('\t');
        ASSERT_EQ(cells.size(), 2) << line.constData();
        expected.insert(QString::fromUtf8(cells[0]), QString::fromUtf8(cells[1]));
        order.append(QString::fromUtf8(cells[0]));
    }
    ASSERT_EQ(expected.size(), 424);
    EXPECT_EQ(Definitions::getSafeUnsafeMapEquivalents(), expected);

    // Table order is part of the tables: sensitive rows first in the golden file, then passwords.
    QStringList tables = Definitions::safeSensitivePropertyPaths();
    for (const JsonPath& q : Definitions::safePasswordPropertyPaths())
        tables.append(q.text());
    EXPECT_EQ(tables, order);
}

TEST(DefinitionsTest, RemoveSafe) {
    const std::pair<const char*, const char*> cases[] = {
        {"Credentials.CyberArkAimSafeApplicationId", "Credentials.CyberArkAimApplicationId"},
        {"$.Web.CustomAutoFillHtmlItems[*].SecureSafeValue", "$.Web.CustomAutoFillHtmlItems[*].SecureValue"},
        {"$.Credentials.PasswordList[*].OTPRecoveryCodes[*].SafeCode",
         "$.Credentials.PasswordList[*].OTPRecoveryCodes[*].Code"},
        {"DataEntry.SafeSafeDepositBoxNumber", "DataEntry.SafeDepositBoxNumber"},
        {"$.Credentials.SafeMatesoPasswordSafePassword", "$.Credentials.SafeMatesoPasswordPassword"},
        {"$.BeyondTrustPasswordSafeConsole.SafePassword", "$.BeyondTrustPasswordConsole.Password"},
        {"SafeFirst.Safe", "SafeFirst.Safe"},
        {"$.DataEntry.EmailIMAPEncryptedPassword", "$.DataEntry.EmailIMAPEncryptedPassword"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Definitions::removeSafe(in), QString::fromLatin1(out)) << in;
    const auto map = Definitions::getSafeUnsafeMapEquivalents();
    EXPECT_EQ(map.value("DataEntry.SafeCreditCard"), "DataEntry.CreditCardNumber");
    EXPECT_EQ(map.value("DataEntry.SafeCreditCardSC"), "DataEntry.CreditCardSecurity");
    EXPECT_EQ(map.value("DataEntry.SafeCreditCardSecureCode"), "DataEntry.CreditCardSecureCode");
}

TEST(DefinitionsTest, ReadAndWriteByPath) {
    const QJsonObject withList = object(R"({"Credentials":{"PasswordList":[{"SafePassword":"a"}],"SafePassword":null},
        "Web":{"CustomAutoFillHtmlItems":[{"SecureSafeValue":"x"}]}})");
    struct Case {
        const char* path;
        QJsonObject root;
        std::optional<QJsonValue> expected;
    };
    const QJsonValue list = withList["Credentials"].toObject()["PasswordList"];
    const Case cases[] = {
        {"$.Credentials.PasswordList[*].SafePassword", withList, list},
        {"$.CyberArkDashboard.RDPOverride.Credentials.PasswordList[*].SafePassword", withList, list},
        {"$.CyberArkDashboard.RDPOverride.Credentials.PasswordList[*].SafePassword", object("{}"), std::nullopt},
        {"$.Web.CustomAutoFillHtmlItems[*].SecureSafeValue", withList, std::nullopt},
        {"$.Credentials.SafePassword", withList, std::nullopt},
        {"$.Credentials.SafePassword", object(R"({"Credentials":null})"), std::nullopt},
        {"$.Credentials.SafePassword", object("{}"), std::nullopt},
        {"Web.CustomAutoFillHtmlItems", withList, withList["Web"].toObject()["CustomAutoFillHtmlItems"]},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Definitions::getFieldFromPath(c.path, c.root), c.expected) << c.path;

    QJsonObject root;
    Definitions::setFieldFromPath("DataEntry.SecureNoteRtf", "note", root);
    EXPECT_EQ(root, object(R"({"DataEntry":{"SecureNoteRtf":"note"}})"));
    root = object(R"({"DataEntry":"text","Web":{"A":1}})");
    Definitions::setFieldFromPath("$.DataEntry.SecureNoteRtf", QJsonValue(), root);
    Definitions::setFieldFromPath("$.Web.B", 2, root);
    EXPECT_EQ(root, object(R"({"DataEntry":{"SecureNoteRtf":null},"Web":{"A":1,"B":2}})"));
}

TEST(JsonPathTest, Selectors) {
    const QJsonValue doc = QJsonDocument::fromJson(R"({"Credentials":{"SafeOTPKey":"k","PasswordList":[
        {"SafeOTPKey":"a"},{"SafeOTPKey":"b"},{"Other":1}]},"OTP":{"SafeKey":null}})")
                               .object();
    struct Case {
        const char* query;
        QList<QJsonValue> nodes;
    };
    const Case cases[] = {
        {"$.Credentials.SafeOTPKey", {"k"}},
        {"$.Credentials.PasswordList[1].SafeOTPKey", {"b"}},
        {"$.Credentials.PasswordList[-3].SafeOTPKey", {"a"}},
        {"$.Credentials.PasswordList[7].SafeOTPKey", {}},
        {"$.Credentials.PasswordList[*].SafeOTPKey", {"a", "b"}},
        {"$['Credentials']['SafeOTPKey']", {"k"}},
        {"$.OTP.SafeKey", {QJsonValue::Null}},
        {"$.OTP.*", {QJsonValue::Null}},
        {"$.Missing.Key", {}},
    };
    for (const Case& c : cases) {
        const auto q = JsonPath::parse(c.query);
        ASSERT_TRUE(q) << c.query;
        EXPECT_EQ(q->select(doc), c.nodes) << c.query;
    }
    for (const char* bad : {"", "Credentials.A", "$.", "$..A", "$.A[", "$.A[x]", "$.A['b"})
        EXPECT_FALSE(JsonPath::parse(bad)) << bad;
}
