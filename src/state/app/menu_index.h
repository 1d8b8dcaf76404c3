#pragma once

namespace strovane {

// The sections of a data source's main menu; `empty` stands for no section.
enum class MenuIndex {
    administration,
    empty,
    noVaultsAccessible,
    otps,
    pamVaults,
    reports,
    systemVault,
    userVault,
    vaults
};

} // namespace strovane
