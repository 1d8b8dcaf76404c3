#pragma once

#include "model/business/generated/all_records.h"
#include "model/zorv/generated/zorv_vault.h"

namespace strovane {

// The vaults cached in one open data-source store.
struct CachedVaults {
    QString appId;
    QList<biz::Vault> cloudVaults;
    QList<zorv::ZorvVault> serverVaults;
};

} // namespace strovane
