#include "model/zorv/generated/zorv_vault.h"

#include "model/zorv/generated/zorv_account_info_entity.h"

namespace strovane::zorv {

const QString ZorvVault::kSystemVaultId = QStringLiteral("00000000-0000-0000-0000-000000910ba1");
const QString ZorvVault::kEmptyVaultId = QStringLiteral("00000000-0000-0000-0000-000000000000");

ZorvVault ZorvVault::systemVault() {
    ZorvVault v;
    v.id = kSystemVaultId;
    v.name = QStringLiteral("System Vault");
    return v;
}

ZorvVault ZorvVault::empty() {
    ZorvVault v;
    v.id = kEmptyVaultId;
    return v;
}

namespace {
// A vault type of 2 marks a PAM vault on servers that predate the content type.
constexpr qint64 kPamVaultType = 2;

bool holdsPam(const RepositorySettings* s) {
    return s && (s->vaultType == kPamVaultType || s->vaultContentType == cm::VaultContentType::PAM);
}
} // namespace

bool ZorvVault::isPamVault() const {
    return !pamVaultsMergeSupported && holdsPam(repositorySettings.get());
}

bool ZorvVault::hasPamContentBadge() const {
    return holdsPam(repositorySettings.get());
}

bool ZorvVault::isOwnUserVault(const ZorvAccountInfoEntity* accountInfo) const {
    if (!accountInfo)
        return false;
    if (isPrivate)
        return true;
    return repositorySettings && repositorySettings->vaultOwnerUsersAndRolesIDs.contains(accountInfo->id);
}

} // namespace strovane::zorv
