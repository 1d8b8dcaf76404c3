#include "model/zorv/pam_checkout_jit.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using Owner = cm::AllowCheckoutOwnerAsApproverOptions;

namespace {
PamCheckoutPolicy elevationDependent() {
    PamCheckoutPolicy p;
    p.id = QStringLiteral("p1");
    p.checkoutTime = 60;
    p.checkoutMFAMode = cm::CheckoutMFAMode::MandatoryOnElevationOnly;
    p.checkoutReasonMode = cm::CheckoutReasonMode::MandatoryOnElevationOnly;
    p.checkoutApprovalMode = cm::CheckoutApprovalMode::MandatoryOnElevationOnly;
    p.checkoutTicketNumberMode = cm::CheckoutTicketNumberMode::MandatoryOnElevationOnly;
    p.requireApprovalForExtensions = cm::CheckoutApprovalMode::MandatoryOnElevationOnly;
    p.allowCheckoutOwnerAsApprover = Owner::YesUnlessElevation;
    return p;
}

std::optional<ZorvPamConfigurationEntity> globalOwnerRule(Owner rule) {
    ZorvPamConfigurationEntity settings;
    settings.pamAllowCheckoutOwnerAsApprover = rule;
    return settings;
}
} // namespace

TEST(PamCheckoutPolicyJitResolutionTest, ElevationDependentModesResolveByField) {
    const PamCheckoutPolicy policy = elevationDependent();
    const auto with = PamCheckoutPolicyJitResolution::resolveJitRelatedValues(policy, true);
    ASSERT_TRUE(with.has_value());
    EXPECT_EQ(with->checkoutMFAMode, cm::CheckoutMFAMode::Mandatory);
    EXPECT_EQ(with->checkoutReasonMode, cm::CheckoutReasonMode::Mandatory);
    EXPECT_EQ(with->checkoutApprovalMode, cm::CheckoutApprovalMode::Mandatory);
    EXPECT_EQ(with->checkoutTicketNumberMode, cm::CheckoutTicketNumberMode::Mandatory);
    EXPECT_EQ(with->requireApprovalForExtensions, cm::CheckoutApprovalMode::Mandatory);
    EXPECT_EQ(with->allowCheckoutOwnerAsApprover, Owner::No);
    EXPECT_EQ(with->id, "p1");
    EXPECT_EQ(with->checkoutTime, 60);

    const auto without = PamCheckoutPolicyJitResolution::resolveJitRelatedValues(policy, false);
    EXPECT_EQ(without->checkoutMFAMode, cm::CheckoutMFAMode::None);
    EXPECT_EQ(without->checkoutReasonMode, cm::CheckoutReasonMode::Optional);
    EXPECT_EQ(without->checkoutApprovalMode, cm::CheckoutApprovalMode::None);
    EXPECT_EQ(without->checkoutTicketNumberMode, cm::CheckoutTicketNumberMode::Optional);
    EXPECT_EQ(without->requireApprovalForExtensions, cm::CheckoutApprovalMode::None);
    EXPECT_EQ(without->allowCheckoutOwnerAsApprover, Owner::Yes);
    // The given policy is left as it was.
    EXPECT_EQ(policy.checkoutMFAMode, cm::CheckoutMFAMode::MandatoryOnElevationOnly);

    PamCheckoutPolicy defaults;
    defaults.checkoutMFAMode = cm::CheckoutMFAMode::Default;
    defaults.allowCheckoutOwnerAsApprover = Owner::Default;
    const auto kept = PamCheckoutPolicyJitResolution::resolveJitRelatedValues(defaults, true);
    EXPECT_EQ(kept->checkoutMFAMode, cm::CheckoutMFAMode::Default);
    EXPECT_EQ(kept->allowCheckoutOwnerAsApprover, Owner::Default);
    EXPECT_FALSE(kept->checkoutReasonMode.has_value());
    EXPECT_FALSE(PamCheckoutPolicyJitResolution::resolveJitRelatedValues(std::nullopt, true).has_value());
}

TEST(PamCheckoutPolicyJitResolutionTest, OwnerApprovalFallsBackToTheGlobalSettings) {
    PamCheckoutPolicy defaultRule;
    defaultRule.allowCheckoutOwnerAsApprover = Owner::Default;
    PamCheckoutPolicy no;
    no.allowCheckoutOwnerAsApprover = Owner::No;
    struct Case {
        std::optional<PamCheckoutPolicy> policy;
        std::optional<ZorvPamConfigurationEntity> global;
        bool elevation;
        bool expected;
    };
    const Case cases[] = {
        {defaultRule, globalOwnerRule(Owner::YesUnlessElevation), false, true},
        {defaultRule, globalOwnerRule(Owner::YesUnlessElevation), true, false},
        {no, globalOwnerRule(Owner::Yes), false, false},
        {std::nullopt, std::nullopt, false, false},
        {std::nullopt, globalOwnerRule(Owner::Yes), true, true},
        {elevationDependent(), std::nullopt, false, true},
        {elevationDependent(), globalOwnerRule(Owner::Yes), true, false},
    };
    int i = 0;
    for (const Case& c : cases)
        EXPECT_EQ(PamCheckoutPolicyJitResolution::canApproveOwnCheckout(c.policy, c.global, c.elevation), c.expected)
            << "case " << i++;
}
