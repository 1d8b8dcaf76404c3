#pragma once

#include "core/theme/theme_helper.h"

#include <QColor>

class QWidget;

namespace strovane {

// The brightness of the theme in force at `widget`, read from its palette (light without a widget).
Brightness brightnessOf(const QWidget* widget);

// The font family of the program's dialogs and toasts; Qt falls back to the default family when
// it is not installed.
inline constexpr const char* kUiFontFamily = "Open Sans";

} // namespace strovane
