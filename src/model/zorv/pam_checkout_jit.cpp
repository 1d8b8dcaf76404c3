#include "model/zorv/pam_checkout_jit.h"

namespace strovane::zorv {

namespace {
// `MandatoryOnElevationOnly` becomes Mandatory with an elevation, else `otherwise`; every other value stays.
template <class Mode> std::optional<Mode> resolveMode(const std::optional<Mode>& mode, bool elevation, Mode otherwise) {
    if (mode == Mode::MandatoryOnElevationOnly)
        return elevation ? Mode::Mandatory : otherwise;
    return mode;
}
} // namespace

std::optional<PamCheckoutPolicy>
PamCheckoutPolicyJitResolution::resolveJitRelatedValues(const std::optional<PamCheckoutPolicy>& policy,
                                                        bool elevation) {
    if (!policy)
        return std::nullopt;
    PamCheckoutPolicy out;
    out.id = policy->id;
    out.name = policy->name;
    out.isDefault = policy->isDefault;
    out.checkoutTime = policy->checkoutTime;
    out.maxCheckoutTime = policy->maxCheckoutTime;
    out.includeAdminsAsApprovers = policy->includeAdminsAsApprovers;
    out.includeManagersAsApprovers = policy->includeManagersAsApprovers;
    out.allowCheckoutExtensions = policy->allowCheckoutExtensions;
    out.maxExtensionTime = policy->maxExtensionTime;
    out.isExtensionAllowed = policy->isExtensionAllowed;

    out.checkoutMFAMode = resolveMode(policy->checkoutMFAMode, elevation, cm::CheckoutMFAMode::None);
    out.checkoutReasonMode = resolveMode(policy->checkoutReasonMode, elevation, cm::CheckoutReasonMode::Optional);
    out.checkoutApprovalMode = resolveMode(policy->checkoutApprovalMode, elevation, cm::CheckoutApprovalMode::None);
    out.checkoutTicketNumberMode =
        resolveMode(policy->checkoutTicketNumberMode, elevation, cm::CheckoutTicketNumberMode::Optional);
    out.requireApprovalForExtensions =
        resolveMode(policy->requireApprovalForExtensions, elevation, cm::CheckoutApprovalMode::None);
    out.allowCheckoutOwnerAsApprover = policy->allowCheckoutOwnerAsApprover;
    if (policy->allowCheckoutOwnerAsApprover == cm::AllowCheckoutOwnerAsApproverOptions::YesUnlessElevation)
        out.allowCheckoutOwnerAsApprover =
            elevation ? cm::AllowCheckoutOwnerAsApproverOptions::No : cm::AllowCheckoutOwnerAsApproverOptions::Yes;
    return out;
}

bool PamCheckoutPolicyJitResolution::canApproveOwnCheckout(
    const std::optional<PamCheckoutPolicy>& policy, const std::optional<ZorvPamConfigurationEntity>& globalSettings,
    bool elevation) {
    using Options = cm::AllowCheckoutOwnerAsApproverOptions;
    const std::optional<PamCheckoutPolicy> resolved = resolveJitRelatedValues(policy, elevation);
    std::optional<Options> value = resolved ? resolved->allowCheckoutOwnerAsApprover : std::nullopt;
    if (!value || *value == Options::Default)
        value = globalSettings ? std::optional(globalSettings->pamAllowCheckoutOwnerAsApprover) : std::nullopt;
    if (value == Options::Yes)
        return true;
    if (value == Options::YesUnlessElevation)
        return !elevation;
    return false;
}

} // namespace strovane::zorv
