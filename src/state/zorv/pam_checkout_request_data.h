#pragma once

// Everything the check-out request form loads before it opens.

#include "model/zorv/generated/all_records.h"
#include "services/zorv/zorv_server_calls.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace strovane::zorv {

class ZorvUserModel;

struct PamCheckoutRequestData {
    // The id of the pseudo-approver that stands for all approvers at the head of the list.
    static const QString kAllApproversPseudoId;

    // As the server returns it, unresolved.
    std::optional<PamCheckoutPolicy> checkoutPolicy;
    std::optional<ZorvPamConfigurationEntity> pamGlobalSettings;
    std::optional<ProviderViewModel> providerSummary;
    // Empty when no approval is needed; else the pseudo-approver, then the approvers by name.
    QList<ZorvPamUserSummary> approvers;
    // Loaded only when the requester may approve his own check-out.
    std::optional<ZorvAccountInfoEntity> currentUser;

    // A failed request leaves its part empty; nothing fails.
    static QCoro::Task<PamCheckoutRequestData> load(std::optional<ZorvPamCheckout> checkout,
                                                    std::shared_ptr<PartialConnectionModel> node,
                                                    ZorvUserModel& userModel, ZorvServerCalls& serverCalls);
};

} // namespace strovane::zorv
