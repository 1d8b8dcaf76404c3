#include "model/zorv/resolved_credentials.h"
#include "support/json_keys.h"

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

TEST(ServerResolvedCredentialsTest, EqualityTakesTheSameNodeAndTheTextHidesThePassword) {
    auto node = std::make_shared<PartialConnectionModel>();
    node->id = QStringLiteral("n");
    ResolvedCredentials a;
    a.password = QStringLiteral("secret");
    a.userName = QStringLiteral("ann");
    a.linkedPartial = node;
    ResolvedCredentials b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.linkedPartial = std::make_shared<PartialConnectionModel>(*node);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.toString().contains("secret"));
    EXPECT_TRUE(a.toString().startsWith("ResolvedCredentials(domain: , password: ***, type: null"));
    EXPECT_TRUE(a.toString().endsWith("linkedPartial: PartialConnectionModel(n), isSealed: false)"));
}

} // namespace
} // namespace strovane::zorv
