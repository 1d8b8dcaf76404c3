#include "model/zorv/device_grant.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace strovane::zorv {
namespace {

QJsonValue body(const char* json) {
    if (!*json)
        return QJsonValue();
    return QJsonDocument::fromJson(json).object();
}

TEST(ZorvDeviceGrantTest, OutcomeOfEachReply) {
    struct Case {
        std::optional<int> status;
        const char* json;
        ZorvDeviceGrantStatus expected;
    };
    const Case cases[] = {
        {200, R"({"access_token":"a"})", ZorvDeviceGrantStatus::granted},
        {200, "", ZorvDeviceGrantStatus::pending},
        {400, R"({"error":"slow_down"})", ZorvDeviceGrantStatus::pending},
        {400, R"({"error":"authorization_pending"})", ZorvDeviceGrantStatus::pending},
        {400, R"({"error":"access_denied"})", ZorvDeviceGrantStatus::rejected},
        {400, R"({"error":"expired_token"})", ZorvDeviceGrantStatus::rejected},
        {400, R"({"error":7})", ZorvDeviceGrantStatus::pending},
        {400, R"({})", ZorvDeviceGrantStatus::pending},
        {500, R"({"error":"access_denied"})", ZorvDeviceGrantStatus::pending},
        {std::nullopt, R"({"error":"access_denied"})", ZorvDeviceGrantStatus::pending},
    };
    for (const Case& c : cases) {
        const ZorvDeviceGrant g = ZorvDeviceGrant::fromTokenResponse(c.status, body(c.json));
        EXPECT_EQ(g.status(), c.expected) << c.json;
        EXPECT_EQ(g.tokenResponse().has_value(), c.expected == ZorvDeviceGrantStatus::granted) << c.json;
    }
    // A body that is an array is no token reply.
    EXPECT_EQ(ZorvDeviceGrant::fromTokenResponse(200, QJsonValue(QJsonArray{1})).status(),
              ZorvDeviceGrantStatus::pending);
    EXPECT_EQ(ZorvDeviceGrant::fromTokenResponse(200, body(R"({"access_token":"a"})"))
                  .tokenResponse()
                  ->value("access_token")
                  .toString(),
              "a");
}

} // namespace
} // namespace strovane::zorv
