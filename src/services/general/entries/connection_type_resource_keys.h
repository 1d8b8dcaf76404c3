#pragma once

// The general text-key tables of entry types by their declared names. The application helpers fill them; until
// they are installed no type has a table key.

#include <QString>

#include <memory>
#include <optional>

namespace strovane {

class ConnectionTypeResourceKeys {
public:
    virtual ~ConnectionTypeResourceKeys() = default;
    // Keyed by the declared name ("RDPConfigured", "CreditCard").
    virtual std::optional<QString> connectionTypeResourceKey(const QString& typeName) const = 0;
    virtual std::optional<QString> dataEntryTypeResourceKey(const QString& typeName) const = 0;

    static const ConnectionTypeResourceKeys* current();
    static void install(std::shared_ptr<const ConnectionTypeResourceKeys> keys);
};

} // namespace strovane
