#include "ui/widgets/w_pressable.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace strovane {

WPressable::WPressable(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void WPressable::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    if (!active)
        down_ = false;
    setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(active ? Qt::StrongFocus : Qt::NoFocus);
    update();
}

WidgetStates WPressable::states(WidgetStates extra) const {
    WidgetStates s = extra;
    if (!active_) {
        s |= WidgetState::disabled;
        return s;
    }
    if (hovered_)
        s |= WidgetState::hovered;
    if (down_)
        s |= WidgetState::pressed;
    if (hasFocus())
        s |= WidgetState::focused;
    return s;
}

void WPressable::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    emit hoverChanged(true);
    QWidget::enterEvent(event);
}

void WPressable::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    emit hoverChanged(false);
    QWidget::leaveEvent(event);
}

void WPressable::mousePressEvent(QMouseEvent* event) {
    if (active_ && event->button() == Qt::LeftButton) {
        down_ = true;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void WPressable::mouseReleaseEvent(QMouseEvent* event) {
    if (!down_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    down_ = false;
    update();
    event->accept();
    if (active_ && rect().contains(event->position().toPoint())) {
        // The action may delete this control.
        activate();
    }
}

void WPressable::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (active_ && (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WPressable::focusInEvent(QFocusEvent* event) {
    update();
    QWidget::focusInEvent(event);
}

void WPressable::focusOutEvent(QFocusEvent* event) {
    update();
    QWidget::focusOutEvent(event);
}

} // namespace strovane
