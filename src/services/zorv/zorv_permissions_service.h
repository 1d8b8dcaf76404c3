#pragma once

// Whether the signed-in user of a server may do one thing to an entry, a tree node or a folder with everything
// below it, decided from what the client already holds. The folder checks explain a refusal to the user.

#include "model/business/decrypted_entry.h"
#include "model/zorv/generated/partial_connection_model.h"
#include "model/zorv/generated/zorv_account_info_entity.h"
#include "model/zorv/generated/zorv_vault.h"

#include <QCoro/QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>

namespace strovane::zorv {

// What is asked for; the values are the positions the server and the callers use.
enum class ZorvEntryPermissionType {
    ViewEntries = 0,
    AddEntries = 1,
    EditEntries = 2,
    DeleteEntries = 3,
    ExecuteEntries = 4,
    ViewPassword = 5,
    ViewPasswordHistory = 6,
    ViewAttachment = 7,
    ManageAttachments = 8,
    ManageDocumentation = 9,
    ViewEntryLogs = 10,
    ViewEntryHistory = 11,
    ViewSensitive = 12,
    ViewSensitiveHistory = 13,
    MoveEntries = 14,
};

enum class FolderOperationType { COPY = 0, MOVE = 1, DELETE = 2 };

// Reason codes: 0 sealed, 1 cannot edit, 2 cannot delete, 3 cannot move.
struct ZorvPermissionCheck {
    std::optional<bool> allowed;
    std::optional<int> reason;
    bool operator==(const ZorvPermissionCheck&) const = default;
};

struct ZorvFolderPermissionCheckResult {
    std::optional<bool> isAllowed;
    QStringList allowedLeafIds;
    QStringList allowedFolderIds;
    static ZorvFolderPermissionCheckResult refused() { return {false, {}, {}}; }
};

// A node that a folder check refused, for the detailed warning.
struct ZorvRefusedNode {
    std::shared_ptr<PartialConnectionModel> node;
    QString id;
    int reason = 0;
};

// How a refused folder operation is explained. The shell installs the desktop forms; until then the short
// warning goes through the store notices and the detailed one declines (nothing partial goes ahead unasked).
class ZorvPermissionPrompts {
public:
    virtual ~ZorvPermissionPrompts() = default;
    // The small warning of a refused node without children; not waited for.
    virtual void showRefusal(const QString& message);
    // The detailed warning; true when the user chose to continue with what is allowed.
    virtual QCoro::Task<bool> confirmPartial(QString message, QList<ZorvRefusedNode> refused, bool offerContinue);

    static ZorvPermissionPrompts& current();
    static void install(std::shared_ptr<ZorvPermissionPrompts> prompts);
};

class ZorvPermissionsService {
public:
    // `hasAccessToAdd`: the login access rights' flag, none while they have not loaded.
    static ZorvPermissionCheck canOnEntry(ZorvEntryPermissionType kind, const ZorvAccountInfoEntity* user,
                                          const ZorvVault* vault, const biz::DecryptedEntry* entry,
                                          const std::shared_ptr<PartialConnectionModel>& node = nullptr,
                                          bool canDeleteSealedEntries = false,
                                          std::optional<bool> hasAccessToAdd = std::nullopt);

    struct FolderOptions {
        ZorvEntryPermissionType permissionType = ZorvEntryPermissionType::EditEntries;
        std::shared_ptr<PartialConnectionModel> rootNode;
        std::optional<QStringList> selectedNodeIds;
        bool silent = false;
    };
    static QCoro::Task<ZorvFolderPermissionCheckResult> canOnFolder(ZorvAccountInfoEntity user, ZorvVault vault,
                                                                    std::shared_ptr<PartialConnectionModel> node,
                                                                    FolderOperationType operation,
                                                                    FolderOptions options);
    // Always DeleteEntries for DELETE. `currentTree`: the current vault's tree.
    static QCoro::Task<ZorvFolderPermissionCheckResult> canOnFolderWithoutTree(
        ZorvAccountInfoEntity user, ZorvVault vault, std::shared_ptr<PartialConnectionModel> partialConnectionModel,
        std::optional<QStringList> selectedNodeIds, bool silent, std::shared_ptr<PartialConnectionModel> currentTree);

    static ZorvPermissionCheck isAllowedOnEntry(ZorvEntryPermissionType kind, const biz::EntryPermission* permission,
                                                const biz::EntryTemporaryPermission* temporary);
    static ZorvPermissionCheck isAllowedOnPartialConnection(ZorvEntryPermissionType kind,
                                                            const PartialConnectionModel& node);
    // The message of a refused folder operation (a localised text key with its values filled in).
    static QString folderMessage(FolderOperationType operation, const PartialConnectionModel* node,
                                 const ZorvFolderPermissionCheckResult& result, const QList<ZorvRefusedNode>& refused);

private:
    static QCoro::Task<bool> canOnChildren(std::shared_ptr<PartialConnectionModel> node,
                                           ZorvFolderPermissionCheckResult& result, QList<ZorvRefusedNode>& refused,
                                           ZorvEntryPermissionType kind, const ZorvAccountInfoEntity& user,
                                           const ZorvVault& vault);
    static QCoro::Task<ZorvFolderPermissionCheckResult> canOnFolderCheck(ZorvAccountInfoEntity user,
                                                                         std::shared_ptr<PartialConnectionModel> node,
                                                                         ZorvVault vault, ZorvEntryPermissionType kind,
                                                                         FolderOperationType operation, bool silent);
    static QCoro::Task<ZorvFolderPermissionCheckResult>
    checkSelection(ZorvAccountInfoEntity user, ZorvVault vault, QList<std::shared_ptr<PartialConnectionModel>> nodes,
                   ZorvEntryPermissionType kind, FolderOperationType operation, bool silent);
};

} // namespace strovane::zorv
