#pragma once

#include <QRect>
#include <QSize>

#include <optional>

namespace strovane {

// Logical size of a monitor whose full rectangle is `physical` device pixels at `dpi`
// (96 = 100 %), each side rounded half away from zero, less the 80-pixel margin on the height.
QSize monitorLogicalSize(const QRect& physical, double dpi);

// Size of the monitor under the mouse cursor (the primary one where the cursor position is not
// known, as on Wayland), in logical pixels, less the 80-pixel height margin. Nothing when no
// screen can be queried.
std::optional<QSize> getFocusedMonitorSize();

// The full rectangle of that monitor, in logical pixels of the virtual desktop.
std::optional<QRect> getFocusedMonitorGeometry();

} // namespace strovane
