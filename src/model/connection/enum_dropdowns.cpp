#include "model/connection/enum_dropdowns.h"

#include "model/connection/enum_meta.h"
#include "model/connection/generated/enums/run_as_credential_source.h"
#include "model/connection/generated/enums/terminal_mouse_click_mode.h"

namespace strovane::cm {

namespace {
template <class E> DropdownValue item(const char* label, E member) {
    return {QString::fromLatin1(label), QString::number(codeOf(member))};
}
} // namespace

QList<DropdownValue> RunAsCredentialSourceHelper::getRunAsCredentialSourceDropdownV3() {
    return {
        item("lblNone", RunAsCredentialSource::None),
        item("lblCurrentSession", RunAsCredentialSource::CurrentSession),
        item("lblUsernameAndPassword", RunAsCredentialSource::Custom),
        item("lblLinkedVault", RunAsCredentialSource::CredentialRepository),
        item("lblMyDefaultCredentials", RunAsCredentialSource::MyDefault),
    };
}

QList<DropdownValue> TerminalMouseClickModeHelper::getTerminalMouseClickModeDropdown() {
    return {
        item("lblDefault", TerminalMouseClickMode::Default),
        item("Windows", TerminalMouseClickMode::Windows),
        item("lblCompromise", TerminalMouseClickMode::Compromise),
        item("XTerm", TerminalMouseClickMode::XTerm),
    };
}

} // namespace strovane::cm
