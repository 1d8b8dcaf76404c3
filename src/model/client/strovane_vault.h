#pragma once

#include "model/business/generated/vault.h"
#include "model/zorv/generated/zorv_vault.h"

#include <QByteArray>
#include <QString>

namespace strovane {

// The common form of a vault of either back end.
struct StrovaneVault {
    QString id;
    QString name;

    static StrovaneVault of(const biz::Vault& vault) {
        return {vault.id.value_or(QString()), vault.name.value_or(QString())};
    }
    static StrovaneVault of(const zorv::ZorvVault& vault) { return {vault.id.value_or(vault.idString), vault.name}; }

    // {"id":...,"name":...}
    QByteArray toJsonText() const;
    bool operator==(const StrovaneVault&) const = default;
};

} // namespace strovane
