#include "model/connection/generated/all_records.h"
#include "services/general/entries/overview_field_signatures.h"

#include <gtest/gtest.h>

using namespace strovane;

namespace {

biz::DecryptedEntry withConnection(const QByteArray& json) {
    biz::DecryptedEntry e;
    e.connection = cm::Connection::fromJson(QByteArrayView(json));
    return e;
}

const QString kSep(QChar(char16_t(0)));
const QString kField(QChar(char16_t(1)));

} // namespace

TEST(OverviewFieldSignaturesTest, Groups) {
    const auto none = withConnection(R"({"ConnectionType":32})");
    const auto emptyList = withConnection(R"({"ConnectionType":32,"DataEntry":{"Alarms":[]}})");
    EXPECT_EQ(OverviewFieldSignatures::alarms(&none), QString());
    EXPECT_EQ(OverviewFieldSignatures::alarms(&emptyList), QString());
    EXPECT_EQ(OverviewFieldSignatures::alarms(nullptr), QString());

    const auto noteOnly = withConnection(R"({"ConnectionType":32,"DataEntry":{"Alarms":[{"Note":"n"}]}})");
    EXPECT_EQ(OverviewFieldSignatures::alarms(&noteOnly), "null" + kField + "null" + kField + "null" + kField + "n");

    const auto absentLocation = withConnection(R"({"ConnectionType":32,"DataEntry":{"DoorCodes":[{"SafeCode":"c"}]}})");
    const auto emptyLocation =
        withConnection(R"({"ConnectionType":32,"DataEntry":{"DoorCodes":[{"DoorLocation":"","SafeCode":"c"}]}})");
    EXPECT_NE(OverviewFieldSignatures::doorCodes(&absentLocation), OverviewFieldSignatures::doorCodes(&emptyLocation));

    const auto bareMeta = withConnection(R"({"ConnectionType":5,"MetaInformation":{}})");
    EXPECT_EQ(OverviewFieldSignatures::customFields(&bareMeta), QStringList(10, "null").join(kSep));
    const auto a = withConnection(
        R"({"ConnectionType":5,"MetaInformation":{"CustomFieldEntities":[{"CustomFieldTitle":"t","CustomFieldValue":"v"}]}})");
    const auto retitled = withConnection(
        R"({"ConnectionType":5,"MetaInformation":{"CustomFieldEntities":[{"CustomFieldTitle":"x","CustomFieldValue":"v"}]}})");
    const auto revalued = withConnection(
        R"({"ConnectionType":5,"MetaInformation":{"CustomFieldEntities":[{"CustomFieldTitle":"t","CustomFieldValue":"w"}]}})");
    EXPECT_EQ(OverviewFieldSignatures::customFields(&a), OverviewFieldSignatures::customFields(&retitled));
    EXPECT_NE(OverviewFieldSignatures::customFields(&a), OverviewFieldSignatures::customFields(&revalued));
}

TEST(SupportedEntryTypesTest, Lists) {
    struct Case {
        const char* json;
        bool supported;
    };
    const Case cases[] = {
        {R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":11}]}})", false},
        {R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[{"DataEntryConnectionType":6}]}})", true},
        {R"({"ConnectionType":32,"DataEntry":{"ConnectionTypeInfos":[]}})", false},
        {R"({"ConnectionType":20,"VPN":{"Application":10}})", true},
        {R"({"ConnectionType":20,"VPN":{"Application":0}})", false},
        {R"({"ConnectionType":45})", true},
        {R"({"ConnectionType":92})", true},
        {R"({"ConnectionType":2})", false},
        {R"({"ConnectionType":89})", false},
        {R"({"ConnectionType":26})", false},
    };
    for (const Case& c : cases) {
        auto e = withConnection(c.json);
        EXPECT_EQ(SupportedEntryTypes::isEntrySupported(e), c.supported) << c.json;
    }
    auto credential = withConnection(R"({"ConnectionType":26,"Credentials":{"UserName":"u"}})");
    EXPECT_TRUE(SupportedEntryTypes::isEntrySupported(credential));
    EXPECT_EQ(credential.connection->credentials()->credentialType(), cm::CredentialResolverConnectionType::Default);
    biz::DecryptedEntry empty;
    EXPECT_FALSE(SupportedEntryTypes::isEntrySupported(empty));
}
