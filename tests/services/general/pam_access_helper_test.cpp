#include "model/zorv/generated/repository_settings.h"
#include "services/general/definitions/dropdown_helpers.h"
#include "services/general/pam/pam_access_helper.h"

#include <gtest/gtest.h>

using namespace strovane;

TEST(PamAccessHelperTest, ServerPolicyAndVaults) {
    struct Case {
        const char* name;
        std::optional<PamUsagePolicy> info;
        QString version;
        bool allowed;
    };
    const Case cases[] = {
        {"policies off", PamUsagePolicy{false, {}}, "2026.1.2.0", true},
        {"this client listed", PamUsagePolicy{true, {1, 5}}, "2026.2.0.0", true},
        {"this client not listed", PamUsagePolicy{true, {1, 2}}, "2026.1.2.0", false},
        {"older server ignores the policy", PamUsagePolicy{true, {}}, "2026.1.1.9", true},
        {"unknown version counts as new", PamUsagePolicy{true, {}}, "", false},
        {"no information", std::nullopt, "2026.1.2.0", true},
    };
    for (const Case& c : cases) {
        PamAccessHelper::seed("app", c.info, c.version);
        EXPECT_EQ(PamAccessHelper::serverAllowsPam("app"), c.allowed) << c.name;
    }
    EXPECT_TRUE(PamAccessHelper::serverAllowsPam("never-seeded"));
    EXPECT_TRUE(PamAccessHelper::serverAllowsPam(""));

    PamAccessHelper::seed("app", PamUsagePolicy{true, {}}, "2026.1.2.0");
    const auto snapshot = PamAccessHelper::serverPolicySnapshot();
    PamAccessHelper::clear("app");
    EXPECT_TRUE(PamAccessHelper::serverAllowsPam("app"));
    PamAccessHelper::restoreServerPolicy(snapshot);
    EXPECT_FALSE(PamAccessHelper::serverAllowsPam("app"));

    zorv::ZorvVault low, high;
    high.repositorySettings = std::make_shared<zorv::RepositorySettings>();
    high.repositorySettings->vaultSecurityLevel = 1;
    EXPECT_EQ(PamAccessHelper::unavailableReasonKey(&high, "app"),
              "PamIsNotEnabledForThisApplicationInPamUsagePolicies");
    EXPECT_EQ(PamAccessHelper::unavailableReasonKey(&low, "other"), "PamEntriesRequireHighSecurityVault");
    EXPECT_EQ(PamAccessHelper::unavailableReasonKey(&high, "other"), std::nullopt);
    EXPECT_FALSE(PamAccessHelper::isVaultPamEligible(nullptr));
    EXPECT_TRUE(PamAccessHelper::canUsePamSecrets(&high, "other", false, false));
    EXPECT_FALSE(PamAccessHelper::canUsePamSecrets(&high, "other", false, true));
    EXPECT_TRUE(PamAccessHelper::canUsePamSecrets(&high, "other", true, true));

    const auto& shared = CredentialSourceModeHelper::supportedZorvCredentialSourceModes();
    EXPECT_EQ(CredentialSourceModeHelper::filterPamModes(shared, QStringLiteral("app")).size(), 9);
    EXPECT_EQ(CredentialSourceModeHelper::filterPamModes(shared, QStringLiteral("other")).size(), 10);
    PamAccessHelper::clear("app");
}
