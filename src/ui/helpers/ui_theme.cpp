#include "ui/helpers/ui_theme.h"

#include <QPalette>
#include <QWidget>

namespace strovane {

Brightness brightnessOf(const QWidget* widget) {
    if (!widget)
        return Brightness::light;
    return widget->palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

} // namespace strovane
