#include "app/window_mode.h"
#include "platform/windowing/monitor.h"

#include <gtest/gtest.h>

namespace strovane {
namespace {

TEST(WindowModeTest, CommandLineChoosesTheMode) {
    struct Case {
        QStringList args;
        WindowMode expected;
    };
    const Case cases[] = {
        {{}, WindowMode::Main},
        {{QStringLiteral("--something")}, WindowMode::Main},
        {{QStringLiteral("strovane://open")}, WindowMode::Main},
        {{QStringLiteral("multi_window")}, WindowMode::BareSecondary},
        {{QStringLiteral("multi_window"), QStringLiteral("1")}, WindowMode::BareSecondary},
        {{QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("not json")}, WindowMode::BareSecondary},
        {{QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("[\"telemetry_monitor\"]")},
         WindowMode::BareSecondary},
        {{QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral("{}")}, WindowMode::BareSecondary},
        {{QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral(R"({"args1":"create_sub_window"})")},
         WindowMode::QuickAccess},
        {{QStringLiteral("multi_window"), QStringLiteral("2"), QStringLiteral(R"({"args1":"telemetry_monitor"})")},
         WindowMode::TelemetryMonitor},
        // Any member may carry the kind.
        {{QStringLiteral("multi_window"), QStringLiteral("2"), QStringLiteral(R"({"other":"telemetry_monitor"})")},
         WindowMode::TelemetryMonitor},
        {{QStringLiteral("multi_window"), QStringLiteral("2"),
          QStringLiteral(R"({"a":"create_sub_window","b":"telemetry_monitor"})")},
         WindowMode::TelemetryMonitor},
        {{QStringLiteral("multi_window"), QStringLiteral("2"), QStringLiteral(R"({"args1":"unknown"})")},
         WindowMode::BareSecondary},
        // The argument is read tolerantly: trailing commas and Base64-wrapped JSON.
        {{QStringLiteral("multi_window"), QStringLiteral("1"), QStringLiteral(R"({"args1":"create_sub_window",})")},
         WindowMode::QuickAccess},
        {{QStringLiteral("multi_window"), QStringLiteral("2"),
          QString::fromLatin1(QByteArray(R"({"args1":"telemetry_monitor"})").toBase64())},
         WindowMode::TelemetryMonitor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(selectWindowMode(c.args), c.expected);
    }
}

TEST(WindowModeTest, InitialSizeFollowsPreferencesAndMonitor) {
    const QSize fullHd = monitorLogicalSize(QRect(0, 0, 1920, 1080), 96);
    EXPECT_EQ(fullHd, QSize(1920, 1000));
    // 150 % scaling: 1280 by 720 logical, less the margin.
    EXPECT_EQ(monitorLogicalSize(QRect(0, 0, 1920, 1080), 144), QSize(1280, 640));
    // A DPI that the monitor cannot report counts as 96.
    EXPECT_EQ(monitorLogicalSize(QRect(0, 0, 1920, 1080), 0), QSize(1920, 1000));

    struct Case {
        std::optional<double> w, h;
        std::optional<QSize> monitor;
        QSize expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, fullHd, QSize(1200, 850)},
        {1300.0, 900.0, fullHd, QSize(1300, 900)},
        {3000.0, 900.0, fullHd, fullHd},             // too wide: the whole monitor
        {1300.0, 1001.0, fullHd, fullHd},            // too high: the whole monitor
        {1920.0, 1000.0, fullHd, QSize(1920, 1000)}, // exactly fits
        {3000.0, 3000.0, std::nullopt, QSize(3000, 3000)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(initialWindowSize(c.w, c.h, c.monitor), c.expected);
}

} // namespace
} // namespace strovane
