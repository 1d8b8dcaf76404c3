#pragma once

#include "model/connection/generated/enums/rdp_log_off_method.h"
#include "services/general/definitions/generated/dropdown_helpers.h"

namespace strovane {

struct RDPLogOffMethodHelper : RDPLogOffMethodHelperLists {
    // The row of the log-off list that shows `method` (YELGOAgent shows as QuorlenAgent); 0 when
    // no row does.
    static int getDropdownIndex(cm::RDPLogOffMethod method);
};

struct CredentialSourceModeHelper : CredentialSourceModeHelperLists {
    // The list itself when the server allows privileged access, else a new list without the
    // privileged-account rows ("13", "14").
    static QList<biz::DropdownValue> filterPamModes(const QList<biz::DropdownValue>& rows, bool serverAllowsPam);
    // As above, with what the Zorv data source's server allows (PamAccessHelper).
    static QList<biz::DropdownValue> filterPamModes(const QList<biz::DropdownValue>& rows,
                                                    const QString& applicationId);
    // The same rows with the privileged-account ones shown but not selectable.
    static QList<biz::DropdownValue> disablePamModes(const QList<biz::DropdownValue>& rows);
    static bool isPamMode(const QString& value);
};

} // namespace strovane
