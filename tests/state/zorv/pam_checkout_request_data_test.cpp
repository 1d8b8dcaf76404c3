#include "state/zorv/pam_checkout_request_data.h"

#include "state/zorv/fake_zorv_state.h"
#include "state/zorv/zorv_user_model.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace strovane;
using namespace strovane::zorv;
using strovane::test::wait;

namespace {
ZorvPamUserSummary approver(const QString& name) {
    ZorvPamUserSummary s;
    s.id = name;
    s.fullName = name;
    return s;
}
PamCheckoutPolicy policy(cm::CheckoutApprovalMode approval,
                         cm::AllowCheckoutOwnerAsApproverOptions owner = cm::AllowCheckoutOwnerAsApproverOptions::No) {
    PamCheckoutPolicy p;
    p.checkoutApprovalMode = approval;
    p.allowCheckoutOwnerAsApprover = owner;
    return p;
}
std::shared_ptr<PartialConnectionModel> accountNode() {
    auto node = std::make_shared<PartialConnectionModel>();
    node->id = QStringLiteral("node1");
    return node;
}

struct Fixture {
    std::shared_ptr<test::FakeZorvState> state = std::make_shared<test::FakeZorvState>();
    ZorvUserModel users{state};
    PamCheckoutRequestData load(std::optional<ZorvPamCheckout> checkout = std::nullopt) {
        return wait(PamCheckoutRequestData::load(std::move(checkout), accountNode(), users, state->calls));
    }
};
} // namespace

TEST(PamCheckoutRequestDataTest, MandatoryApprovalListsApproversByNameAfterThePseudoApprover) {
    Fixture f;
    f.state->calls.policy = policy(cm::CheckoutApprovalMode::Mandatory);
    f.state->calls.approvers = {approver("b"), approver("A"), approver("c")};
    const PamCheckoutRequestData data = f.load();
    QStringList ids;
    for (const ZorvPamUserSummary& s : data.approvers)
        ids.append(s.id.value_or(QString()));
    EXPECT_EQ(ids, (QStringList{PamCheckoutRequestData::kAllApproversPseudoId, "A", "b", "c"}));
    EXPECT_FALSE(data.currentUser.has_value());
    EXPECT_EQ(f.state->accountCalls, 0);
    // Without an entry there is no provider to ask about.
    EXPECT_TRUE(f.state->calls.providerRequests.isEmpty());
}

TEST(PamCheckoutRequestDataTest, ApproversAreFetchedOnlyWhenApprovalIsMandatoryNow) {
    struct Case {
        std::optional<cm::CheckoutApprovalMode> policyMode;
        cm::CheckoutApprovalMode globalMode;
        int expectedCalls;
    };
    const Case cases[] = {
        {cm::CheckoutApprovalMode::MandatoryOnElevationOnly, cm::CheckoutApprovalMode::Mandatory, 0},
        {cm::CheckoutApprovalMode::Default, cm::CheckoutApprovalMode::Mandatory, 1},
        {cm::CheckoutApprovalMode::Default, cm::CheckoutApprovalMode::None, 0},
        {std::nullopt, cm::CheckoutApprovalMode::Mandatory, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.policyMode)
            f.state->calls.policy = policy(*c.policyMode);
        ZorvPamConfigurationEntity global;
        global.pamDefaultCheckoutApprovalMode = c.globalMode;
        f.state->calls.pamSettings = global;
        const PamCheckoutRequestData data = f.load();
        EXPECT_EQ(f.state->calls.approverCalls, c.expectedCalls);
        // No approver answered: no pseudo-approver either.
        EXPECT_TRUE(data.approvers.isEmpty());
    }
}

TEST(PamCheckoutRequestDataTest, CurrentUserIsLoadedOnlyWhenTheRequesterMayApproveHimself) {
    for (bool elevation : {false, true}) {
        Fixture f;
        f.state->calls.policy =
            policy(cm::CheckoutApprovalMode::None, cm::AllowCheckoutOwnerAsApproverOptions::YesUnlessElevation);
        ZorvAccountInfoEntity me;
        me.userId = QStringLiteral("u1");
        f.state->account = me;
        ZorvPamCheckout checkout;
        checkout.credentialID = QStringLiteral("cred");
        if (elevation) {
            checkout.credentialType = 3; // a directory account asking for groups
            checkout.jitElevationSettings = cm::RawJson{R"({"groupsRequested":[{"name":"g1"},{"name":"g2"}]})"};
        }
        const PamCheckoutRequestData data = f.load(checkout);
        EXPECT_EQ(data.currentUser.has_value(), !elevation) << elevation;
    }
}
