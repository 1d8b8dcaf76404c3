#pragma once

#include <QList>
#include <QString>

namespace strovane::cm {

// One item of a drop-down over a connection-model enumeration: the label shown (a key of the
// localised texts, or a literal label) and the stored value, the member's JSON code in decimal.
struct EnumDropdownItem {
    QString name;
    QString value;
    friend bool operator==(const EnumDropdownItem&, const EnumDropdownItem&) = default;
};

// Run-as credential source of the cloud command-line editor: codes 0 to 4 only.
struct RunAsCredentialSourceHelper {
    static QList<EnumDropdownItem> getRunAsCredentialSourceDropdownV3();
};

// Mouse-click mode of the cloud SSH shell editor.
struct TerminalMouseClickModeHelper {
    static QList<EnumDropdownItem> getTerminalMouseClickModeDropdown();
};

} // namespace strovane::cm
