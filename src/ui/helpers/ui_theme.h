#pragma once

#include "core/theme/theme_helper.h"

#include <QColor>

class QWidget;

namespace strovane {

// The brightness of the theme in force at `widget`, read from its palette (light without a widget).
Brightness brightnessOf(const QWidget* widget);

// The theme's success colour. It belongs to the theme's semantic colours; until those exist, the
// values live here, in the one place the widget layer reads them from.
QColor successColor(Brightness brightness);

// The font family of the program's dialogs and toasts; Qt falls back to the default family when
// it is not installed.
inline constexpr const char* kUiFontFamily = "Open Sans";

} // namespace strovane
