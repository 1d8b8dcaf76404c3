#include "model/zorv/generated/partial_connection_permissions.h"

namespace strovane::zorv {

PartialConnectionPermissions PartialConnectionPermissions::merge(const PartialConnectionPermissions* standing,
                                                                 const PartialConnectionPermissions* temporary) {
    static const PartialConnectionPermissions none;
    const PartialConnectionPermissions& s = standing ? *standing : none;
    const PartialConnectionPermissions& t = temporary ? *temporary : none;
    PartialConnectionPermissions out;
    out.canView = s.canView || t.canView;
    out.canAdd = s.canAdd || t.canAdd;
    out.canEdit = s.canEdit || t.canEdit;
    out.canEditHandbook = s.canEditHandbook || t.canEditHandbook;
    out.canDeleteHandbook = s.canDeleteHandbook || t.canDeleteHandbook;
    out.canEditInformation = s.canEditInformation || t.canEditInformation;
    out.canExecute = s.canExecute || t.canExecute;
    out.canDelete = s.canDelete || t.canDelete;
    out.canViewConnectionHistory = s.canViewConnectionHistory || t.canViewConnectionHistory;
    out.canViewHandbook = s.canViewHandbook || t.canViewHandbook;
    out.canCopyPassword = s.canCopyPassword || t.canCopyPassword;
    out.canViewPassword = s.canViewPassword || t.canViewPassword;
    out.canViewPasswordHistory = s.canViewPasswordHistory || t.canViewPasswordHistory;
    out.canViewAttachments = s.canViewAttachments || t.canViewAttachments;
    out.canManageAttachments = s.canManageAttachments || t.canManageAttachments;
    out.canEditSecurity = s.canEditSecurity || t.canEditSecurity;
    out.canViewServerLogs = s.canViewServerLogs || t.canViewServerLogs;
    out.canExport = s.canExport || t.canExport;
    out.canMove = s.canMove || t.canMove;
    out.canCreateTemporaryAccessRequest = s.canCreateTemporaryAccessRequest || t.canCreateTemporaryAccessRequest;
    out.canGrantTemporaryAccess = s.canGrantTemporaryAccess || t.canGrantTemporaryAccess;
    out.canViewSensitiveInformation = s.canViewSensitiveInformation || t.canViewSensitiveInformation;
    out.canResetPassword = s.canResetPassword || t.canResetPassword;
    out.canApproveCheckout = s.canApproveCheckout || t.canApproveCheckout;
    out.canForceCheckin = s.canForceCheckin || t.canForceCheckin;
    out.canReadLogs = s.canReadLogs || t.canReadLogs;
    out.canEditVpnSSHGateway = s.canEditVpnSSHGateway || t.canEditVpnSSHGateway;
    out.canEditSessionsRecoding = s.canEditSessionsRecoding || t.canEditSessionsRecoding;
    // canCheckout stays false: a merged set is never asked for it.
    return out;
}

} // namespace strovane::zorv
