#pragma once

#include "model/connection/generated/enums/forbidden_password_verification_mode.h"

#include <QString>

namespace strovane::cm {

// One hit of the forbidden-password check: the forbidden value a password matched, as its section
// stores it (not trimmed), and the verification mode of that section (Contains when it has none).
// A plain value: it is shown, never stored, so it has no JSON form.
struct ForbiddenPasswordMatch {
    QString matchedValue;
    ForbiddenPasswordVerificationMode verificationMode = ForbiddenPasswordVerificationMode::Contains;

    friend bool operator==(const ForbiddenPasswordMatch&, const ForbiddenPasswordMatch&) = default;
};

} // namespace strovane::cm
