#pragma once

#include "model/connection/generated/enums/connection_type.h"
#include "model/connection/generated/enums/data_entry_connection_type.h"

#include <QString>

#include <optional>

namespace strovane {

// The localised display name of an entry type: the connection type's, or for data entries the kind's.
class EntryTypeDefinitionHelper {
public:
    EntryTypeDefinitionHelper() = delete;

    static QString translateConnectionType(std::optional<cm::ConnectionType> type,
                                           std::optional<cm::DataEntryConnectionType> dataEntryType = std::nullopt);
};

} // namespace strovane
