#include "model/client/strovane_vault.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(StrovaneVaultJson, WritesIdAndName) {
    biz::Vault cloud;
    cloud.id = QStringLiteral("v1");
    cloud.name = QStringLiteral("Team");
    EXPECT_EQ(StrovaneVault::of(cloud).toJsonText(), QByteArray(R"({"id":"v1","name":"Team"})"));
    zorv::ZorvVault server;
    server.idString = QStringLiteral("s1");
    server.name = QStringLiteral("Srv");
    EXPECT_EQ(StrovaneVault::of(server), (StrovaneVault{QStringLiteral("s1"), QStringLiteral("Srv")}));
}

} // namespace
} // namespace strovane
