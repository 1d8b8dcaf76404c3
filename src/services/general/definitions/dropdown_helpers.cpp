#include "services/general/definitions/dropdown_helpers.h"

#include "services/general/pam/pam_access_helper.h"

namespace strovane {

int RDPLogOffMethodHelper::getDropdownIndex(cm::RDPLogOffMethod method) {
    if (method == cm::RDPLogOffMethod::YELGOAgent)
        method = cm::RDPLogOffMethod::QuorlenAgent;
    const QString value = QString::number(static_cast<int>(method));
    const QList<biz::DropdownValue> rows = getRdpLogOffMethodDropdown();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].value == value)
            return static_cast<int>(i);
    }
    return 0;
}

bool CredentialSourceModeHelper::isPamMode(const QString& value) {
    return value == QLatin1String("13") || value == QLatin1String("14");
}

QList<biz::DropdownValue> CredentialSourceModeHelper::filterPamModes(const QList<biz::DropdownValue>& rows,
                                                                     bool serverAllowsPam) {
    if (serverAllowsPam)
        return rows;
    QList<biz::DropdownValue> out;
    for (const biz::DropdownValue& row : rows) {
        if (!isPamMode(row.value))
            out.append(row);
    }
    return out;
}

QList<biz::DropdownValue> CredentialSourceModeHelper::filterPamModes(const QList<biz::DropdownValue>& rows,
                                                                     const QString& applicationId) {
    return filterPamModes(rows, PamAccessHelper::serverAllowsPam(applicationId));
}

QList<biz::DropdownValue> CredentialSourceModeHelper::disablePamModes(const QList<biz::DropdownValue>& rows) {
    QList<biz::DropdownValue> out = rows;
    for (biz::DropdownValue& row : out) {
        if (isPamMode(row.value))
            row.enabled = false;
    }
    return out;
}

} // namespace strovane
