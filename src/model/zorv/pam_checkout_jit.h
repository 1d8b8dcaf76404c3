#pragma once

// A check-out policy whose rules depend on whether the check-out asks for a just-in-time elevation, turned into
// plain rules once that is known, and whether the requester may approve his own check-out.

#include "model/zorv/generated/pam_checkout_policy.h"
#include "model/zorv/generated/zorv_pam_configuration_entity.h"

#include <optional>

namespace strovane::zorv {

class PamCheckoutPolicyJitResolution {
public:
    // A new policy (the given one is not changed); none without a policy.
    static std::optional<PamCheckoutPolicy> resolveJitRelatedValues(const std::optional<PamCheckoutPolicy>& policy,
                                                                    bool isJitElevationRequested);
    // The policy's owner-approval rule, or the global settings' when the policy leaves it to them.
    static bool canApproveOwnCheckout(const std::optional<PamCheckoutPolicy>& policy,
                                      const std::optional<ZorvPamConfigurationEntity>& globalSettings,
                                      bool isJitElevationRequested);
};

} // namespace strovane::zorv
