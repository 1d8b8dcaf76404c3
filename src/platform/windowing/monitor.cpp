#include "platform/windowing/monitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace strovane {
namespace {
constexpr int kHeightMargin = 80;
constexpr double kReferenceDpi = 96.0;
} // namespace

QSize monitorLogicalSize(const QRect& physical, double dpi) {
    const double scale = (dpi > 0 ? dpi : kReferenceDpi) / kReferenceDpi;
    const int width = static_cast<int>(std::round(physical.width() / scale));
    const int height = static_cast<int>(std::round(physical.height() / scale));
    return QSize(width, height - kHeightMargin);
}

std::optional<QRect> getFocusedMonitorGeometry() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return std::nullopt;
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return screen->geometry();
}

std::optional<QSize> getFocusedMonitorSize() {
    const std::optional<QRect> geometry = getFocusedMonitorGeometry();
    if (!geometry)
        return std::nullopt;
    // Qt reports geometry in logical pixels already, so the scale is 1 here.
    return monitorLogicalSize(*geometry, kReferenceDpi);
}

} // namespace strovane
