#include "model/zorv/next_action.h"

namespace strovane::zorv {

QString toString(ZorvOpenSessionNextStep step) {
    static const char* const kNames[] = {"CHECKOUT_ENTRY",
                                         "CHECKOUT_CREDENTIAL",
                                         "OPEN_SESSION",
                                         "GOTO_REPOSITORY",
                                         "TEMPORARY_ACCESS_REQUEST_CREATE",
                                         "TEMPORARY_ACCESS_REQUEST_WAITING_APPROVAL",
                                         "PAM_MODULE_NOT_AVAILABLE",
                                         "PROMPT_CONNECTION",
                                         "PROMPT_PASSWORD_LIST",
                                         "ENTRY_CONNECTION_TYPE_NOT_AVAILABLE_PAM_BROKERING"};
    return QStringLiteral("ZorvOpenSessionNextStep.") + QLatin1String(kNames[int(step)]);
}

std::optional<ZorvNextStepSessionAction>
ZorvNextStepSessionAction::entryNextActionToOpenSessionNextStep(const ZorvNextAction& action) {
    if (!action.nextAction)
        return std::nullopt;
    using A = ZorvEntryAction;
    using S = ZorvOpenSessionNextStep;
    std::optional<S> step;
    switch (*action.nextAction) {
    case A::EntryCheckout:
        step = S::CHECKOUT_ENTRY;
        break;
    case A::CredentialStartCheckout:
    case A::CredentialWaitForAvailability:
    case A::CredentialCheckoutPending:
    case A::CredentialCheckoutRequest:
        step = S::CHECKOUT_CREDENTIAL;
        break;
    case A::Ready:
        step = S::OPEN_SESSION;
        break;
    case A::TemporaryAccessRequestWaitingApproval:
        step = S::TEMPORARY_ACCESS_REQUEST_WAITING_APPROVAL;
        break;
    case A::TemporaryAccessRequestCreate:
        step = S::TEMPORARY_ACCESS_REQUEST_CREATE;
        break;
    case A::PamModuleNotAvailable:
        step = S::PAM_MODULE_NOT_AVAILABLE;
        break;
    case A::PromptConnection:
        step = S::PROMPT_CONNECTION;
        break;
    case A::PromptPasswordList:
        step = S::PROMPT_PASSWORD_LIST;
        break;
    case A::EntryConnectionTypeNotAvailablePamBrokering:
        step = S::ENTRY_CONNECTION_TYPE_NOT_AVAILABLE_PAM_BROKERING;
        break;
    case A::Invalid:
        break;
    }
    if (!step)
        return std::nullopt;
    return ZorvNextStepSessionAction{*step, action};
}

} // namespace strovane::zorv
