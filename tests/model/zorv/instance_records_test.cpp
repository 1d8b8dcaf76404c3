#include "model/zorv/generated/all_records.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

template <class T> T read(const char* json) {
    return T::fromJson(QByteArrayView(json));
}

TEST(InstanceRecordsTest, EmptyObjectsReadAsTheServersDefaults) {
    const ZorvLoginAccessEntity access = read<ZorvLoginAccessEntity>("{}");
    EXPECT_EQ(access.hasAccessPam, false);
    EXPECT_EQ(access.hasAccessToImport, false);
    EXPECT_FALSE(access.ownedVaults.has_value());
    const QByteArray accessText = access.toJsonText();
    EXPECT_EQ(test::keysOf(accessText).size(), 31);
    EXPECT_TRUE(accessText.contains(R"("ownedVaults":null)"));
    // Built in code, the flags have no value until set.
    EXPECT_FALSE(ZorvLoginAccessEntity().hasAccessPam.has_value());

    const PublicWebInstanceInfo pub = read<PublicWebInstanceInfo>("{}");
    EXPECT_FALSE(pub.isInMaintenanceMode);
    EXPECT_TRUE(pub.authenticationsDetails.isEmpty());
    EXPECT_EQ(pub.version, "");
    EXPECT_EQ(pub.strovaneBiometricSettings, nullptr);
    EXPECT_EQ(test::keysOf(pub.toJsonText()).size(), 15);

    const ZorvPrivateWebInstanceInfo priv = read<ZorvPrivateWebInstanceInfo>("{}");
    EXPECT_TRUE(priv.enableCheckUpdates && priv.enableQuorlenSend && priv.enableInternetAccess &&
                priv.enablePushNotification && priv.enablePwned);
    EXPECT_FALSE(priv.enableEmail || priv.enableGravatar || priv.failed || priv.quorlenGatewayEnabled);
    EXPECT_EQ(priv.inactivityTime, 0);
    EXPECT_EQ(priv.twoFactorDefault, TwoFactorAuthenticationType::None);
    EXPECT_EQ(test::keysOf(priv.toJsonText()).size(), 28);
}

TEST(InstanceRecordsTest, OwnedVaultsKeepNullElementsAndIntegerListsCutFractions) {
    const ZorvLoginAccessEntity access = read<ZorvLoginAccessEntity>(R"({"ownedVaults":["a",null,"b"]})");
    ASSERT_TRUE(access.ownedVaults.has_value());
    ASSERT_EQ(access.ownedVaults->size(), 3);
    EXPECT_FALSE(access.ownedVaults->at(1).has_value());
    EXPECT_TRUE(access.toJsonText().contains(R"("ownedVaults":["a",null,"b"])"));

    const auto priv = read<ZorvPrivateWebInstanceInfo>(R"({"pamUsageAvailableApplications":[2.0,3]})");
    EXPECT_EQ(priv.pamUsageAvailableApplications, (QList<qint64>{2, 3}));
    EXPECT_THROW(read<ZorvLoginAccessEntity>(R"({"hasAccessPam":"yes"})"), ReadError);
}

} // namespace
} // namespace strovane::zorv
