#pragma once

#include "model/business/dropdown_value.h"

#include <QList>
#include <QString>

namespace strovane::cm {

// The drop-downs over connection-model enumerations offer the cloud model's choices: the label (a
// key of the localised texts, or a literal label) and the member's JSON code in decimal.
using biz::DropdownValue;

// Run-as credential source of the cloud command-line editor: codes 0 to 4 only.
struct RunAsCredentialSourceHelper {
    static QList<DropdownValue> getRunAsCredentialSourceDropdownV3();
};

// Mouse-click mode of the cloud SSH shell editor.
struct TerminalMouseClickModeHelper {
    static QList<DropdownValue> getTerminalMouseClickModeDropdown();
};

} // namespace strovane::cm
