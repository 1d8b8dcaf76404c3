#include "model/zorv/generated/partial_connection_permissions.h"

namespace strovane::zorv {

PartialConnectionPermissions PartialConnectionPermissions::merge(const PartialConnectionPermissions* standing,
                                                                 const PartialConnectionPermissions* temporary) {
    static const PartialConnectionPermissions none;
    const PartialConnectionPermissions& s = standing ? *standing : none;
    const PartialConnectionPermissions& t = temporary ? *temporary : none;
    PartialConnectionPermissions out;
    const auto either = [&](bool PartialConnectionPermissions::*flag) {
        out.*flag = s.*flag || t.*flag;
    };
    for (bool PartialConnectionPermissions::*flag : {&PartialConnectionPermissions::canView,
                                                     &PartialConnectionPermissions::canAdd,
                                                     &PartialConnectionPermissions::canEdit,
                                                     &PartialConnectionPermissions::canEditHandbook,
                                                     &PartialConnectionPermissions::canDeleteHandbook,
                                                     &PartialConnectionPermissions::canEditInformation,
                                                     &PartialConnectionPermissions::canExecute,
                                                     &PartialConnectionPermissions::canDelete,
                                                     &PartialConnectionPermissions::canViewConnectionHistory,
                                                     &PartialConnectionPermissions::canViewHandbook,
                                                     &PartialConnectionPermissions::canCopyPassword,
                                                     &PartialConnectionPermissions::canViewPassword,
                                                     &PartialConnectionPermissions::canViewPasswordHistory,
                                                     &PartialConnectionPermissions::canViewAttachments,
                                                     &PartialConnectionPermissions::canManageAttachments,
                                                     &PartialConnectionPermissions::canEditSecurity,
                                                     &PartialConnectionPermissions::canViewServerLogs,
                                                     &PartialConnectionPermissions::canExport,
                                                     &PartialConnectionPermissions::canMove,
                                                     &PartialConnectionPermissions::canCreateTemporaryAccessRequest,
                                                     &PartialConnectionPermissions::canGrantTemporaryAccess,
                                                     &PartialConnectionPermissions::canViewSensitiveInformation,
                                                     &PartialConnectionPermissions::canResetPassword,
                                                     &PartialConnectionPermissions::canApproveCheckout,
                                                     &PartialConnectionPermissions::canForceCheckin,
                                                     &PartialConnectionPermissions::canReadLogs,
                                                     &PartialConnectionPermissions::canEditVpnSSHGateway,
                                                     &PartialConnectionPermissions::canEditSessionsRecoding})
        either(flag);
    // canCheckout stays false: a merged set is never asked for it.
    return out;
}

} // namespace strovane::zorv
