#pragma once

#include <QSize>
#include <QStringList>

#include <optional>

namespace strovane {

// What a process of the program shows. Secondary windows are separate processes started with
// "multi_window <id> <json>"; the JSON object's member values choose the kind.
enum class WindowMode {
    Main,
    TelemetryMonitor,
    QuickAccess,
    // A secondary window whose argument names no known kind: frameless, empty.
    BareSecondary,
};

// `arguments` is the command line without the program name.
WindowMode selectWindowMode(const QStringList& arguments);

// Main-window geometry rules.
struct MainWindowGeometry {
    static constexpr double defaultWidth = 1200;
    static constexpr double defaultHeight = 850;
    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 850;
};

// The stored size (defaults 1200 by 850), or the focused monitor's size when the stored size
// exceeds it in either dimension.
QSize initialWindowSize(std::optional<double> storedWidth, std::optional<double> storedHeight,
                        std::optional<QSize> focusedMonitor);

} // namespace strovane
