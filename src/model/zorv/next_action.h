#pragma once

// What the session opener does once the server has said what must happen before an entry's
// session opens.

#include "model/zorv/generated/zorv_next_action.h"

#include <optional>

namespace strovane::zorv {

// The program's own steps; never stored or sent.
enum class ZorvOpenSessionNextStep {
    CHECKOUT_ENTRY,
    CHECKOUT_CREDENTIAL,
    OPEN_SESSION,
    GOTO_REPOSITORY,
    TEMPORARY_ACCESS_REQUEST_CREATE,
    TEMPORARY_ACCESS_REQUEST_WAITING_APPROVAL,
    PAM_MODULE_NOT_AVAILABLE,
    PROMPT_CONNECTION,
    PROMPT_PASSWORD_LIST,
    ENTRY_CONNECTION_TYPE_NOT_AVAILABLE_PAM_BROKERING,
};

// "ZorvOpenSessionNextStep." and the member's name, as usage events report it.
QString toString(ZorvOpenSessionNextStep step);

struct ZorvNextStepSessionAction {
    ZorvOpenSessionNextStep nextStep;
    // The whole answer, so the opener can read the credential and the message.
    ZorvNextAction nextActionData;

    // None for Invalid or no code.
    static std::optional<ZorvNextStepSessionAction> entryNextActionToOpenSessionNextStep(const ZorvNextAction& action);
};

} // namespace strovane::zorv
