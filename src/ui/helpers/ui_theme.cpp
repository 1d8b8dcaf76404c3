#include "ui/helpers/ui_theme.h"

#include <QPalette>
#include <QWidget>

namespace strovane {

Brightness brightnessOf(const QWidget* widget) {
    if (!widget)
        return Brightness::light;
    return widget->palette().color(QPalette::Window).lightness() < 128 ? Brightness::dark : Brightness::light;
}

QColor successColor(Brightness brightness) {
    return QColor::fromRgba(brightness == Brightness::dark ? 0xFF3FBF08 : 0xFF0FB800);
}

} // namespace strovane
