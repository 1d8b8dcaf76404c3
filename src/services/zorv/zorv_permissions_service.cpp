#include "services/zorv/zorv_permissions_service.h"

#include "core/i18n/translate.h"
#include "services/zorv/zorv_entries_service.h"
#include "services/zorv/zorv_version_gate.h"
#include "store/store_notices.h"

#include "model/business/generated/entry_permission.h"
#include "model/business/generated/entry_temporary_permission.h"

namespace strovane::zorv {

using Kind = ZorvEntryPermissionType;

// ---- prompts ----

namespace {
std::shared_ptr<ZorvPermissionPrompts>& installedPrompts() {
    static std::shared_ptr<ZorvPermissionPrompts> prompts = std::make_shared<ZorvPermissionPrompts>();
    return prompts;
}
} // namespace

void ZorvPermissionPrompts::showRefusal(const QString& message) {
    StoreNotices::current().showWarning(QStringLiteral("lblWarning"), message);
}

QCoro::Task<bool> ZorvPermissionPrompts::confirmPartial(QString message, QList<ZorvRefusedNode>, bool) {
    StoreNotices::current().showWarning(QStringLiteral("lblWarning"), message);
    co_return false;
}

ZorvPermissionPrompts& ZorvPermissionPrompts::current() {
    return *installedPrompts();
}

void ZorvPermissionPrompts::install(std::shared_ptr<ZorvPermissionPrompts> prompts) {
    installedPrompts() = prompts ? std::move(prompts) : std::make_shared<ZorvPermissionPrompts>();
}

// ---- rules ----

ZorvPermissionCheck ZorvPermissionsService::isAllowedOnEntry(Kind kind, const biz::EntryPermission* permission,
                                                             const biz::EntryTemporaryPermission* temporary) {
    if (!permission) {
        return {false, std::nullopt};
    }
    const biz::EntryPermission p =
        temporary ? biz::EntryPermission::mergeTemporaryPermission(*permission, *temporary) : *permission;
    auto flag = [](const std::optional<bool>& v) {
        return std::optional<bool>(v.value_or(false));
    };
    switch (kind) {
    case Kind::ViewEntries:
        return {flag(p.viewEntries), std::nullopt};
    case Kind::AddEntries:
        return {flag(p.addEntries), std::nullopt};
    case Kind::EditEntries:
        return {flag(p.editEntries), std::nullopt};
    case Kind::DeleteEntries:
        return {flag(p.deleteEntries), std::nullopt};
    case Kind::ExecuteEntries:
        return {flag(p.executeEntries), std::nullopt};
    case Kind::ViewPassword:
        return {flag(p.viewPassword), std::nullopt};
    case Kind::ViewPasswordHistory:
        return {flag(p.viewPasswordHistory), std::nullopt};
    case Kind::ManageAttachments:
        return {flag(p.manageAttachments), std::nullopt};
    case Kind::ManageDocumentation:
        return {flag(p.manageDocumentation), std::nullopt};
    case Kind::ViewEntryLogs:
        return {flag(p.viewEntryLogs), std::nullopt};
    case Kind::ViewEntryHistory:
        return {flag(p.viewEntryHistory), std::nullopt};
    case Kind::ViewSensitive:
        return {flag(p.viewSensitive), std::nullopt};
    case Kind::ViewSensitiveHistory:
        return {flag(p.viewSensitiveHistory), std::nullopt};
    case Kind::ViewAttachment:
    case Kind::MoveEntries:
        return {false, std::nullopt};
    }
    return {false, std::nullopt};
}

ZorvPermissionCheck ZorvPermissionsService::isAllowedOnPartialConnection(Kind kind,
                                                                         const PartialConnectionModel& node) {
    const PartialConnectionPermissions* own = node.permissions.get();
    const PartialConnectionPermissions* temporary = node.userTemporaryAccessPermissions.get();
    if (!own) {
        return {false, std::nullopt};
    }
    // A flag granted by either set counts.
    auto any = [&](bool PartialConnectionPermissions::*member) {
        return std::optional<bool>(own->*member || (temporary && temporary->*member));
    };
    switch (kind) {
    case Kind::AddEntries:
        return {any(&PartialConnectionPermissions::canAdd), std::nullopt};
    case Kind::EditEntries:
        return {any(&PartialConnectionPermissions::canEdit), 1};
    case Kind::DeleteEntries:
        return {any(&PartialConnectionPermissions::canDelete), 2};
    case Kind::ExecuteEntries:
        return {any(&PartialConnectionPermissions::canExecute), std::nullopt};
    case Kind::ViewPassword:
        return {any(&PartialConnectionPermissions::canViewPassword), std::nullopt};
    case Kind::ViewPasswordHistory:
        return {any(&PartialConnectionPermissions::canViewPasswordHistory), std::nullopt};
    case Kind::ViewAttachment:
        return {any(&PartialConnectionPermissions::canViewAttachments), std::nullopt};
    case Kind::ManageAttachments:
        return {any(&PartialConnectionPermissions::canManageAttachments), std::nullopt};
    case Kind::ManageDocumentation:
        return {any(&PartialConnectionPermissions::canEditHandbook), std::nullopt};
    case Kind::ViewSensitive:
        return {any(&PartialConnectionPermissions::canViewSensitiveInformation), std::nullopt};
    case Kind::MoveEntries:
        return {any(&PartialConnectionPermissions::canMove), 3};
    case Kind::ViewEntryLogs:
    case Kind::ViewEntryHistory:
    case Kind::ViewEntries:
    case Kind::ViewSensitiveHistory:
        return {false, std::nullopt};
    }
    return {false, std::nullopt};
}

ZorvPermissionCheck ZorvPermissionsService::canOnEntry(Kind kind, const ZorvAccountInfoEntity* user,
                                                       const ZorvVault* vault, const biz::DecryptedEntry* entry,
                                                       const std::shared_ptr<PartialConnectionModel>& node,
                                                       bool canDeleteSealedEntries,
                                                       std::optional<bool> hasAccessToAdd) {
    if (node && node->sealState == cm::SealState::Sealed && !(canDeleteSealedEntries && kind == Kind::DeleteEntries)) {
        return {false, 0};
    }
    if (vault && vault->isPrivate) {
        return {true, std::nullopt};
    }
    if (!entry && node) {
        return isAllowedOnPartialConnection(kind, *node);
    }
    if (!user || !entry) {
        return {false, std::nullopt};
    }
    const std::optional<QString> repository = entry->connection ? entry->connection->repositoryID() : std::nullopt;
    if (!repository || repository->isEmpty()) {
        return {true, std::nullopt};
    }
    if (vault && vault->isOwnUserVault(user)) {
        return {true, std::nullopt};
    }
    if (node && (node->permissions || node->userTemporaryAccessPermissions)) {
        if (isAllowedOnPartialConnection(kind, *node).allowed == true) {
            return {true, std::nullopt};
        }
    }
    if (kind == Kind::AddEntries && hasAccessToAdd && *hasAccessToAdd != true) {
        return {false, std::nullopt};
    }
    const biz::EntryPermission* permission =
        entry->aggregatedUserPermissions ? &*entry->aggregatedUserPermissions : nullptr;
    const biz::EntryTemporaryPermission* temporary =
        entry->aggregatedUserTemporaryPermissions ? &*entry->aggregatedUserTemporaryPermissions : nullptr;
    return isAllowedOnEntry(kind, permission, temporary);
}

// ---- folders ----

QCoro::Task<bool> ZorvPermissionsService::canOnChildren(std::shared_ptr<PartialConnectionModel> node,
                                                        ZorvFolderPermissionCheckResult& result,
                                                        QList<ZorvRefusedNode>& refused, Kind kind,
                                                        const ZorvAccountInfoEntity& user, const ZorvVault& vault) {
    const bool sealedDeletes = co_await ZorvVersionGate::isServerAtLeast(ZorvFeature::deleteSealedEntry);
    ZorvPermissionCheck check = canOnEntry(kind, &user, &vault, nullptr, node, sealedDeletes);
    if (kind == Kind::MoveEntries) {
        const ZorvPermissionCheck edit = canOnEntry(Kind::EditEntries, &user, &vault, nullptr, node);
        check = check.allowed == true ? ZorvPermissionCheck{edit.allowed.value_or(false), edit.reason}
                                      : ZorvPermissionCheck{false, check.reason};
    }
    if (check.allowed == false) {
        refused.append({node, node ? node->id : QString(), check.reason.value_or(0)});
        co_return false;
    }
    const QList<std::shared_ptr<PartialConnectionModel>> children =
        node ? node->partialConnections.value_or(QList<std::shared_ptr<PartialConnectionModel>>{})
             : QList<std::shared_ptr<PartialConnectionModel>>{};
    bool outcome = true;
    for (const auto& child : children) {
        const bool passed = co_await canOnChildren(child, result, refused, kind, user, vault);
        outcome = outcome && passed;
    }
    if (outcome && node) {
        if (!children.isEmpty()) {
            result.allowedFolderIds.append(node->id);
            for (const auto& child : children) {
                if (child) {
                    result.allowedLeafIds.removeAll(child->id);
                }
            }
        } else {
            result.allowedLeafIds.append(node->id);
        }
    }
    co_return outcome;
}

QString ZorvPermissionsService::folderMessage(FolderOperationType operation, const PartialConnectionModel* node,
                                              const ZorvFolderPermissionCheckResult& result,
                                              const QList<ZorvRefusedNode>& refused) {
    const qsizetype children = node && node->partialConnections ? node->partialConnections->size() : 0;
    const QString name = node ? node->name : QString();
    if (result.allowedLeafIds.isEmpty() && result.allowedFolderIds.isEmpty() && children >= 1) {
        switch (operation) {
        case FolderOperationType::DELETE:
            return Translate(QStringLiteral("TheEntryXCannotBeDeleted"), name);
        case FolderOperationType::MOVE:
            return Translate(QStringLiteral("TheEntryXCannotBeMoved"), name);
        case FolderOperationType::COPY:
            return Translate(QStringLiteral("AllChildEntriesWithinTheEntryXCannotBeCopied"), name);
        }
    }
    if (children == 0) {
        return biz::EntryPermission::getPermissionDeniedString(refused.isEmpty() ? 0 : refused.first().reason);
    }
    const QString count = QString::number(refused.size());
    switch (operation) {
    case FolderOperationType::DELETE:
        return Translate(QStringLiteral("TheEntryXHasXChildEntriesThatCannotBeDeleted"), name, count);
    case FolderOperationType::MOVE:
        return Translate(QStringLiteral("TheEntryXHasXChildEntriesThatCannotBeMoved"), name, count);
    case FolderOperationType::COPY:
        return Translate(QStringLiteral("TheEntryXHasXChildEntriesThatCannotBeCopied"), name, count);
    }
    return {};
}

QCoro::Task<ZorvFolderPermissionCheckResult>
ZorvPermissionsService::canOnFolderCheck(ZorvAccountInfoEntity user, std::shared_ptr<PartialConnectionModel> node,
                                         ZorvVault vault, Kind kind, FolderOperationType operation, bool silent) {
    ZorvFolderPermissionCheckResult result;
    QList<ZorvRefusedNode> refused;
    bool decision = co_await canOnChildren(node, result, refused, kind, user, vault);
    const bool hasChildren = node && node->partialConnections && !node->partialConnections->isEmpty();
    const bool someAllowed = !result.allowedLeafIds.isEmpty() || !result.allowedFolderIds.isEmpty();
    if (!decision && !silent) {
        const QString message = folderMessage(operation, node.get(), result, refused);
        if (!hasChildren) {
            ZorvPermissionPrompts::current().showRefusal(message);
        } else {
            const bool offerContinue = someAllowed || operation == FolderOperationType::COPY;
            decision = co_await ZorvPermissionPrompts::current().confirmPartial(message, refused, offerContinue);
        }
    }
    if (silent && hasChildren && someAllowed) {
        result.isAllowed = true;
        co_return result;
    }
    result.isAllowed = decision;
    co_return result;
}

QCoro::Task<ZorvFolderPermissionCheckResult>
ZorvPermissionsService::checkSelection(ZorvAccountInfoEntity user, ZorvVault vault,
                                       QList<std::shared_ptr<PartialConnectionModel>> nodes, Kind kind,
                                       FolderOperationType operation, bool silent) {
    ZorvFolderPermissionCheckResult answer;
    for (const auto& node : nodes) {
        const ZorvFolderPermissionCheckResult one =
            co_await canOnFolderCheck(user, node, vault, kind, operation, silent);
        if (one.isAllowed == false) {
            co_return ZorvFolderPermissionCheckResult::refused();
        }
        answer.allowedLeafIds += one.allowedLeafIds;
        answer.allowedFolderIds += one.allowedFolderIds;
        answer.isAllowed = true;
    }
    co_return answer;
}

QCoro::Task<ZorvFolderPermissionCheckResult>
ZorvPermissionsService::canOnFolder(ZorvAccountInfoEntity user, ZorvVault vault,
                                    std::shared_ptr<PartialConnectionModel> node, FolderOperationType operation,
                                    FolderOptions options) {
    if (!options.selectedNodeIds || !options.rootNode) {
        ZorvFolderPermissionCheckResult one =
            co_await canOnFolderCheck(user, node, vault, options.permissionType, operation, options.silent);
        co_return one;
    }
    QList<std::shared_ptr<PartialConnectionModel>> nodes;
    for (const QString& id : std::as_const(*options.selectedNodeIds)) {
        nodes.append(ZorvEntriesService::findPartialConnectionById(options.rootNode, id));
    }
    ZorvFolderPermissionCheckResult answer =
        co_await checkSelection(user, vault, nodes, options.permissionType, operation, options.silent);
    co_return answer;
}

QCoro::Task<ZorvFolderPermissionCheckResult> ZorvPermissionsService::canOnFolderWithoutTree(
    ZorvAccountInfoEntity user, ZorvVault vault, std::shared_ptr<PartialConnectionModel> partialConnectionModel,
    std::optional<QStringList> selectedNodeIds, bool silent, std::shared_ptr<PartialConnectionModel> currentTree) {
    if (selectedNodeIds) {
        QList<std::shared_ptr<PartialConnectionModel>> nodes;
        for (const QString& id : std::as_const(*selectedNodeIds)) {
            nodes.append(ZorvEntriesService::findPartialConnectionById(currentTree, id));
        }
        ZorvFolderPermissionCheckResult answer =
            co_await checkSelection(user, vault, nodes, Kind::DeleteEntries, FolderOperationType::DELETE, silent);
        co_return answer;
    }
    if (partialConnectionModel) {
        ZorvFolderPermissionCheckResult one = co_await canOnFolderCheck(
            user, partialConnectionModel, vault, Kind::DeleteEntries, FolderOperationType::DELETE, silent);
        co_return one;
    }
    co_return ZorvFolderPermissionCheckResult::refused();
}

} // namespace strovane::zorv
