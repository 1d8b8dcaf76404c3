#pragma once

#include "core/rx/rx.h"
#include "model/client/shared_enums.h"

#include <optional>

namespace strovane {

// The tool selected in the tools view; none at first, which shows the custom-installation tool.
class ToolsTypeNotifier : public rx::Notifier<std::optional<ToolsType>> {
public:
    void setState(ToolsType type) { rx::Notifier<std::optional<ToolsType>>::setState(type); }
    // The tool the tools view shows for the selection.
    ToolsType shownTool() const { return state().value_or(ToolsType::CustomInstaller); }

protected:
    std::optional<ToolsType> build() override { return std::nullopt; }
};

inline const rx::NotifierProvider<ToolsTypeNotifier> toolsTypeNotifierProvider{"toolsTypeNotifierProvider",
                                                                               rx::KeepAlive};

} // namespace strovane
