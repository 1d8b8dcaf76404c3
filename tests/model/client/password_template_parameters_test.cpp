#include "model/client/password_template_parameters.h"
#include "model/client/strovane_vault.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane {
namespace {

QJsonObject parse(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

TEST(PasswordTemplateParametersPreference, ReadsLenientlyWithDefaults) {
    const PasswordTemplateParameters defaults = PasswordTemplateParameters::fromPreferenceJson({});
    EXPECT_EQ(defaults.passwordLength, 20);
    EXPECT_EQ(defaults.minPasswordLength, 20);
    EXPECT_TRUE(defaults.digitCharUsage);
    EXPECT_TRUE(defaults.uppercaseCharUsage);
    EXPECT_FALSE(defaults.spaceCharUsage);
    EXPECT_EQ(defaults.customCharCount, 1);
    EXPECT_EQ(defaults.expirationAfterXDays, 0);
    EXPECT_FALSE(defaults.passphraseConfiguration);

    const PasswordTemplateParameters odd = PasswordTemplateParameters::fromPreferenceJson(parse(
        R"({"passwordLength":"32","digitCharUsage":0,"name":7,"xmlCompliant":"TRUE","spaceCharUsage":"yes",
            "minPasswordLength":12.9,"symbolCharCount":"many","lowercaseCharUsage":[1],"passwordGeneratorMode":6,
            "passphraseConfiguration":"no"})"));
    EXPECT_EQ(odd.passwordLength, 32);
    EXPECT_FALSE(odd.digitCharUsage);
    EXPECT_EQ(odd.name, QString());
    EXPECT_TRUE(odd.xmlCompliant);
    EXPECT_FALSE(odd.spaceCharUsage);
    EXPECT_EQ(odd.minPasswordLength, 12);
    EXPECT_EQ(odd.symbolCharCount, 1);
    EXPECT_TRUE(odd.lowercaseCharUsage);
    EXPECT_EQ(odd.passwordGeneratorMode, 6);
    EXPECT_FALSE(odd.passphraseConfiguration);

    EXPECT_TRUE(PasswordTemplateParameters::fromPreferenceJson(parse(R"({"passphraseConfiguration":{}})"))
                    .passphraseConfiguration);
}

TEST(StrovaneVaultJson, WritesIdAndName) {
    biz::Vault cloud;
    cloud.id = QStringLiteral("v1");
    cloud.name = QStringLiteral("Team");
    EXPECT_EQ(StrovaneVault::of(cloud).toJsonText(), QByteArray(R"({"id":"v1","name":"Team"})"));
    zorv::ZorvVault server;
    server.idString = QStringLiteral("s1");
    server.name = QStringLiteral("Srv");
    EXPECT_EQ(StrovaneVault::of(server), (StrovaneVault{QStringLiteral("s1"), QStringLiteral("Srv")}));
}

} // namespace
} // namespace strovane
