#include "state/zorv/pam_checkout_request_data.h"

#include "core/json/json_writer.h"
#include "core/log/log_helper.h"
#include "model/zorv/pam_checkout_jit.h"
#include "model/zorv/zorv_json.h"
#include "state/zorv/zorv_user_model.h"

#include <algorithm>

namespace strovane::zorv {

const QString PamCheckoutRequestData::kAllApproversPseudoId = QStringLiteral("094199C4-EC56-483A-AEA8-EE32744EA2F6");

namespace {
// A request that fails gives nothing for its part.
template <class T> QCoro::Task<std::optional<T>> orNone(QCoro::Task<std::optional<T>> call) {
    try {
        std::optional<T> value = co_await std::move(call);
        co_return value;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<ZorvPamUserSummary>> orEmpty(QCoro::Task<QList<ZorvPamUserSummary>> call) {
    try {
        QList<ZorvPamUserSummary> value = co_await std::move(call);
        co_return value;
    } catch (...) {
        co_return QList<ZorvPamUserSummary>();
    }
}

QCoro::Task<std::optional<ProviderViewModel>> noProvider() {
    co_return std::nullopt;
}

std::optional<PamCredentialEntry> credentialEntryOf(const std::shared_ptr<PartialConnectionModel>& node) {
    if (!node || !node->data)
        return std::nullopt;
    JsonWriter w;
    writeValue(w, *node->data);
    try {
        return readDocument<PamCredentialEntry>(QByteArrayView(w.take()));
    } catch (const cm::ReadError& e) {
        // The form still opens, without the provider summary.
        LogHelper::writeInLog(QStringLiteral("PamCheckoutRequestData: unreadable credential entry: ") + e.message());
        return std::nullopt;
    }
}
} // namespace

QCoro::Task<PamCheckoutRequestData> PamCheckoutRequestData::load(std::optional<ZorvPamCheckout> checkout,
                                                                 std::shared_ptr<PartialConnectionModel> node,
                                                                 ZorvUserModel& userModel,
                                                                 ZorvServerCalls& serverCalls) {
    std::optional<QString> credentialId = checkout ? checkout->credentialID : std::nullopt;
    if (!credentialId && node)
        credentialId = node->id;
    const std::optional<PamCredentialEntry> entry = credentialEntryOf(node);
    const std::optional<QString> providerId = entry ? entry->providerId : std::nullopt;

    // The three requests run at once.
    QCoro::Task<std::optional<PamCheckoutPolicy>> policyCall = orNone(serverCalls.getCheckoutPolicy(credentialId));
    QCoro::Task<std::optional<ZorvPamConfigurationEntity>> settingsCall = orNone(serverCalls.getPamGlobalSettings());
    QCoro::Task<std::optional<ProviderViewModel>> providerCall =
        providerId ? orNone(serverCalls.getCheckoutProviderSummary(providerId)) : noProvider();

    PamCheckoutRequestData data;
    data.checkoutPolicy = co_await std::move(policyCall);
    data.pamGlobalSettings = co_await std::move(settingsCall);
    data.providerSummary = co_await std::move(providerCall);

    const auto approval = data.checkoutPolicy ? data.checkoutPolicy->checkoutApprovalMode : std::nullopt;
    const bool needsApproval =
        approval == cm::CheckoutApprovalMode::Mandatory ||
        (approval == cm::CheckoutApprovalMode::Default && data.pamGlobalSettings &&
         data.pamGlobalSettings->pamDefaultCheckoutApprovalMode == cm::CheckoutApprovalMode::Mandatory);
    if (needsApproval) {
        QCoro::Task<QList<ZorvPamUserSummary>> approversCall =
            orEmpty(serverCalls.getApprovers(node ? std::optional(node->id) : std::nullopt));
        QList<ZorvPamUserSummary> approvers = co_await std::move(approversCall);
        std::stable_sort(approvers.begin(), approvers.end(), [](const auto& a, const auto& b) {
            return a.getNonNullName().toLower() < b.getNonNullName().toLower();
        });
        if (!approvers.isEmpty()) {
            ZorvPamUserSummary all;
            all.id = kAllApproversPseudoId;
            approvers.prepend(all);
        }
        data.approvers = std::move(approvers);
    }

    const bool elevation = checkout && checkout->hasJitElevationRequested();
    if (PamCheckoutPolicyJitResolution::canApproveOwnCheckout(data.checkoutPolicy, data.pamGlobalSettings, elevation)) {
        QCoro::Task<std::optional<ZorvAccountInfoEntity>> userCall = userModel.getCurrentUser();
        data.currentUser = co_await std::move(userCall);
    }
    co_return data;
}

} // namespace strovane::zorv
