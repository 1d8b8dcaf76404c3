#include "core/rx/provider_container.h"
#include "state/client/tools_type_notifier.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(ToolsTypeNotifier, StartsWithNoneWhichShowsTheCustomInstaller) {
    rx::ProviderContainer container;
    ToolsTypeNotifier& tools = container.notifier(toolsTypeNotifierProvider);
    EXPECT_FALSE(container.read(toolsTypeNotifierProvider).has_value());
    EXPECT_EQ(tools.shownTool(), ToolsType::CustomInstaller);

    int changes = 0;
    QObject::connect(&tools, &rx::NotifierBase::changed, [&changes] { ++changes; });
    tools.setState(ToolsType::Export);
    tools.setState(ToolsType::Export);
    EXPECT_EQ(container.read(toolsTypeNotifierProvider), ToolsType::Export);
    EXPECT_EQ(tools.shownTool(), ToolsType::Export);
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace strovane
